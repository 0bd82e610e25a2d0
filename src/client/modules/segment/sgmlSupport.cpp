// Scanner support, reporting and the parser arena.
#include "sgmlSupport.h"

#include "platform/codepage.h"
#include "platform/msgbox.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// UTF-8 literals converted once to CP932 for the boxes.
const std::string& cp932(const char* utf8, std::string& slot)
{
    // An empty slot means "not converted yet", so each literal needs its own static string; two
    // literals sharing a slot would both yield the first text.
    if (slot.empty())
        slot = platform::utf8ToCp932(utf8);
    return slot;
}

// Borrowed, not owned: whoever sets a target clears it before the target goes away.
DsgmlReportTarget* g_target = nullptr;
long g_lineNo = 0;
std::string g_inputName;

}  // namespace

const char* ScanOverflowText()
{
    static std::string s;
    return cp932("字句解析条件用スタックオーバーフロー\n", s).c_str();
}

const char* ScanUnderflowText()
{
    static std::string s;
    return cp932("字句解析条件用スタックアンダーフロー\n", s).c_str();
}

const char* ScanJisText()
{
    static std::string s;
    return cp932("入力ファイルはJISコードでエンコードされています。", s).c_str();
}

namespace {

struct DheldBox {
    std::string text;
    std::string caption;
};

// Holds nest and are counted per thread, so a hold on one thread does not delay another thread's
// boxes.
thread_local int g_boxHolds = 0;
thread_local std::vector<DheldBox> g_heldBoxes;

void showBox(const char* text, const char* caption)
{
    // Text and caption are copied, since a caller such as SgmlMarkedDepthError passes a local
    // buffer that is gone when the box is finally shown.
    if (g_boxHolds > 0)
        g_heldBoxes.push_back({text ? text : "", caption});
    else
        MessageBoxA(nullptr, text ? text : "", caption, MB_OK);
}

}  // namespace

CSgmlBoxHold::CSgmlBoxHold() { ++g_boxHolds; }

CSgmlBoxHold::~CSgmlBoxHold()
{
    if (--g_boxHolds > 0)
        return;
    // The queue is moved to a local before the first box opens: a box runs the event loop, and a
    // box held meanwhile must go into a fresh queue, not the one being walked.
    const std::vector<DheldBox> boxes = std::move(g_heldBoxes);
    g_heldBoxes.clear();
    for (const DheldBox& box : boxes)
        MessageBoxA(nullptr, box.text.c_str(), box.caption.c_str(), MB_OK);
}

void SgmlErrorBox(const char* text) { showBox(text, ""); }

void SgmlWarningBox(const char* text)
{
    static std::string caption;
    showBox(text, cp932("警告", caption).c_str());
}

void SgmlSetReportTarget(DsgmlReportTarget* target) { g_target = target; }
void SgmlClearReportTarget() { g_target = nullptr; }
DsgmlReportTarget* SgmlGetReportTarget() { return g_target; }

void SgmlError(const char* text)
{
    if (!g_target)
        return;
    // Errors count whether the text goes to the file or to a box; SgmlWarning leaves the counts
    // alone.
    ++g_target->errorCount;
    if (g_target->errorFile)
        std::fprintf(g_target->errorFile, "error: %s", text ? text : "");
    else
        SgmlErrorBox(text);
}

void SgmlWarning(const char* text)
{
    if (!g_target)
        return;
    if (g_target->errorFile)
        std::fprintf(g_target->errorFile, "warning: %s", text ? text : "");
    else
        SgmlWarningBox(text);
}

long SgmlGetLineNo() { return g_lineNo; }
void SgmlSetLineNo(long line) { g_lineNo = line; }
void SgmlAddLineNo(long lines) { g_lineNo += lines; }
void SgmlSetInputName(const char* name) { g_inputName = name ? name : ""; }
const char* SgmlGetInputName() { return g_inputName.c_str(); }

int CountLineEnds(const char* text, int length)
{
    // One test per byte: both line ends lie below every printable byte.
    int lf = 0, cr = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= '\r') {
            lf += c == '\n';
            cr += c == '\r';
        }
    }
    // Two CR LF pairs give 2 and 2, so 2; mixed ends give the larger count, not the sum.
    return lf > cr ? lf : cr;
}

bool CScanStateStack::ScanStatePush(int state)
{
    if (m_depth >= MaxDepth) {
        SgmlErrorBox(ScanOverflowText());
        return false;
    }
    m_items[m_depth++] = state;
    return true;
}

bool CScanStateStack::ScanStatePop(int state)
{
    int depth = m_depth;
    if (state == 0) {
        --depth;
    } else {
        // With entries 1, 5, 7, popping 5 stops at depth 2 and the next step makes it 1, leaving
        // entry 1 on top. A state not on the stack ends at -1 and is refused below; m_depth is
        // written only on success, so a refused pop changes nothing.
        while (depth > 0 && m_items[depth - 1] != state)
            --depth;
        --depth;  // the matching entry itself
    }
    // The state below must remain: popping the last one is an underflow.
    if (depth < 1) {
        SgmlErrorBox(ScanUnderflowText());
        return false;
    }
    m_depth = depth;
    return true;
}

CSgmlArena::~CSgmlArena() { FreeAll(); }

void* CSgmlArena::Alloc(size_t size, int pool)
{
    if (pool < 0 || pool >= PoolCount)
        return nullptr;
    // Sizes are rounded up to even (7 takes 8), which keeps the offsets in a block even.
    if (size & 1)
        ++size;
    Pool& p = m_pools[pool];
    // Only the current block is tried, so its unused tail stays unused once a request does not
    // fit. A request above BlockSize gets a block of exactly its size.
    if (!p.current || p.current->remaining < size) {
        const size_t blockSize = size > size_t(BlockSize) ? size : size_t(BlockSize);
        Block* b = static_cast<Block*>(std::malloc(sizeof(Block)));
        char* mem = b ? static_cast<char*>(std::malloc(blockSize)) : nullptr;
        if (!mem) {
            std::free(b);
            return nullptr;
        }
        *b = Block{nullptr, mem, blockSize, blockSize};
        if (p.current)
            p.current->next = b;
        else
            p.first = b;
        p.current = b;
    }
    char* out = p.current->memory + (p.current->size - p.current->remaining);
    p.current->remaining -= size;
    // Only the first byte is cleared, enough to read as an empty string; callers fill in the rest.
    if (size)
        out[0] = 0;
    return out;
}

void CSgmlArena::FreePool(int pool)
{
    if (pool < 0 || pool >= PoolCount)
        return;
    Pool& p = m_pools[pool];
    for (Block* b = p.first; b;) {
        Block* next = b->next;
        std::free(b->memory);
        std::free(b);
        b = next;
    }
    // This also zeroes the live count, so a later Release on the pool does nothing until Retain is
    // called again.
    p = Pool{};
}

void CSgmlArena::FreeAll()
{
    for (int i = 0; i < PoolCount; ++i)
        FreePool(i);
}

void CSgmlArena::Retain(int pool)
{
    if (pool >= 4 && pool <= 6)
        ++m_pools[pool].live;
}

void CSgmlArena::Release(int pool)
{
    if (pool >= 4 && pool <= 6 && m_pools[pool].live > 0 && --m_pools[pool].live == 0)
        FreePool(pool);
}

size_t CSgmlArena::PoolUsed(int pool) const
{
    size_t used = 0;
    for (const Block* b = m_pools[pool].first; b; b = b->next)
        used += b->size - b->remaining;
    return used;
}

size_t CSgmlArena::PoolBlockBytes(int pool) const
{
    size_t total = 0;
    for (const Block* b = m_pools[pool].first; b; b = b->next)
        total += b->size;
    return total;
}

CSgmlArena& SgmlArena()
{
    static CSgmlArena arena;
    return arena;
}
