// The clipboard calls on QClipboard. Setting data between EmptyClipboard and
// CloseClipboard builds one QMimeData, handed to the desktop at the close.
#include "platform/clipboard.h"

#include "platform/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Emulates global memory and clipboard sessions on top of Qt. A handle is the address of a Block
// and counts as valid while that address is in the one State all the calls share, without a mutex.
// Between open and close, SetClipboardData fills a pending QMimeData, and GetClipboardData reads
// that one, or the desktop's when nothing is pending. Blocks passed in or out during that time
// belong to the clipboard, and CloseClipboard frees them after publishing.
struct Block {
    std::vector<char> bytes;
    bool ownedByClipboard = false;
};

struct State {
    // Holds every live block: GlobalAlloc and newBlock add to it, freeBlock takes out.
    std::set<Block*> blocks;
    std::vector<std::string> names;  // index + 0xC000 is the id
    // Runs parallel to names. Entries are only appended, so an id keeps its meaning for the whole
    // run.
    std::vector<std::string> mimeTypes;
    bool open = false;
    // Null until the session empties or sets something; CloseClipboard then leaves the desktop's
    // clipboard as it is.
    std::unique_ptr<QMimeData> pending;
    std::vector<Block*> handedOut;  // GetClipboardData blocks, freed at the close
};

State& state()
{
    static State s;
    return s;
}

Block* block(HGLOBAL h)
{
    Block* b = static_cast<Block*>(h);
    // The address is looked up before anything reads through it, so a null or unknown handle just
    // gives null.
    return state().blocks.count(b) ? b : nullptr;
}

constexpr UINT FIRST_REGISTERED = 0xC000;

bool sameName(const std::string& a, const char* b)
{
    // Lengths are compared first because strncasecmp stops after a.size() bytes: "Text" would
    // otherwise match "TextEx".
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

HGLOBAL newBlock(const char* data, size_t n)
{
    auto* b = new Block;
    b->bytes.assign(data, data + n);
    state().blocks.insert(b);
    return b;
}

void freeBlock(Block* b)
{
    state().blocks.erase(b);
    delete b;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    (void)flags;  // blocks are always zero-filled
    auto* b = new Block;
    b->bytes.assign(bytes, '\0');
    state().blocks.insert(b);
    return b;
}

LPVOID GlobalLock(HGLOBAL h)
{
    Block* b = block(h);
    // The buffer is not resized after creation, so the pointer holds until the block is freed,
    // unlocked or not. A block of zero bytes gives null.
    return b && !b->bytes.empty() ? b->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL h) { return block(h) ? TRUE : FALSE; }

SIZE_T GlobalSize(HGLOBAL h)
{
    Block* b = block(h);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    Block* b = block(h);
    if (!b || b->ownedByClipboard)
        return h;
    freeBlock(b);
    return nullptr;
}

UINT RegisterClipboardFormatA(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    State& s = state();
    for (size_t i = 0; i < s.names.size(); ++i)
        if (sameName(s.names[i], name))
            return FIRST_REGISTERED + UINT(i);
    s.names.emplace_back(name);
    s.mimeTypes.push_back("application/x-quillon-" + platform::cp932ToUtf8(name));
    return FIRST_REGISTERED + UINT(s.names.size() - 1);
}

// The result points into the table of names, and a later registration may invalidate it.
const char* platform::clipboardMimeType(UINT format)
{
    if (format == CF_TEXT)
        return "text/plain";
    const State& s = state();
    // Wraps around for formats below 0xC000, so the return line tests the format as well as the
    // index. 0xC001 gives index 1.
    const size_t i = format - FIRST_REGISTERED;
    return format >= FIRST_REGISTERED && i < s.mimeTypes.size() ? s.mimeTypes[i].c_str() : nullptr;
}

BOOL OpenClipboard(HWND owner)
{
    (void)owner;
    State& s = state();
    if (s.open || !QGuiApplication::clipboard())
        return FALSE;
    s.open = true;
    return TRUE;
}

BOOL EmptyClipboard()
{
    State& s = state();
    if (!s.open)
        return FALSE;
    // An empty set is still published, so closing without setting anything clears the desktop's
    // clipboard.
    s.pending = std::make_unique<QMimeData>();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    State& s = state();
    Block* b = block(data);
    const char* mime = platform::clipboardMimeType(format);
    if (!s.open || !b || !mime)
        return nullptr;
    // Without EmptyClipboard the set also starts from nothing: the close replaces all the
    // desktop's data with the formats set here.
    if (!s.pending)
        s.pending = std::make_unique<QMimeData>();
    if (format == CF_TEXT) {
        // Other programs get Unicode text with the desktop's line ends.
        std::string text(b->bytes.data(), strnlen(b->bytes.data(), b->bytes.size()));
        QString unicode = platform::fromCp932(text);
        unicode.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.pending->setText(unicode);
    } else {
        s.pending->setData(QString::fromLatin1(mime), QByteArray(b->bytes.data(), int(b->bytes.size())));
    }
    // The data now lives in the MIME data; the block is the clipboard's until the close.
    b->ownedByClipboard = true;
    s.handedOut.push_back(b);
    return data;
}

namespace {
// Other programs often offer their text as UTF-8 only, which QMimeData's
// hasText does not count, though text() reads it.
bool hasPlainText(const QMimeData* data)
{
    return data->hasText() || data->hasFormat(QStringLiteral("text/plain;charset=utf-8"));
}
}  // namespace

HANDLE GetClipboardData(UINT format)
{
    State& s = state();
    const char* mime = platform::clipboardMimeType(format);
    if (!s.open || !mime)
        return nullptr;
    // Pending data comes first, so a program can read back what it has set before the close.
    const QMimeData* data = s.pending ? s.pending.get() : QGuiApplication::clipboard()->mimeData();
    if (!data)
        return nullptr;
    HGLOBAL h;
    if (format == CF_TEXT) {
        if (!hasPlainText(data))
            return nullptr;
        const std::string text = platform::toCp932Text(data->text());
        // The extra byte takes the terminating NUL: a text of three bytes gives a block of four.
        h = newBlock(text.c_str(), text.size() + 1);
    } else {
        const QString type = QString::fromLatin1(mime);
        if (!data->hasFormat(type))
            return nullptr;
        const QByteArray bytes = data->data(type);
        h = newBlock(bytes.constData(), size_t(bytes.size()));
    }
    static_cast<Block*>(h)->ownedByClipboard = true;
    s.handedOut.push_back(static_cast<Block*>(h));
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    const char* mime = platform::clipboardMimeType(format);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || !data)
        return FALSE;
    return format == CF_TEXT ? hasPlainText(data) : data->hasFormat(QString::fromLatin1(mime));
}

BOOL CloseClipboard()
{
    State& s = state();
    if (!s.open)
        return FALSE;
    s.open = false;
    // setMimeData takes ownership; release also leaves pending null for the next session.
    if (s.pending)
        QGuiApplication::clipboard()->setMimeData(s.pending.release());
    for (Block* b : s.handedOut)
        freeBlock(b);
    s.handedOut.clear();
    return TRUE;
}
