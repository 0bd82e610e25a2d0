// Wrapping one side of a sentence to the text column.
#include "editNWrap.h"

#include "editNCanvas.h"
#include "client/modules/util/utilSjis.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr WORD kShown = 0x0800;
constexpr WORD kClass = 0xF000;

bool isDouble(WORD a) { return (a & kClass) == SJIS_CLASS_LEAD; }

}  // namespace

int EditNCharWidth(CeditNCanvas* canvas, BOOL japanese, const char* text, const WORD* attrs, int i, int* bytes)
{
    WORD a = attrs[i];
    if (!(a & kShown)) {
        *bytes = 0;
        return 0;
    }
    WORD cls = a & kClass;
    if (cls == SJIS_CLASS_LEAD && text[i + 1]) {
        *bytes = 2;
        canvas->SelectFont(0);
        return canvas->TextWidth(text + i, 2);
    }
    *bytes = 1;
    canvas->SelectFont(japanese ? 0 : 1);
    if (cls == SJIS_CLASS_SPACE)
        return canvas->TextWidth(" ", 1);
    if (cls == SJIS_CLASS_SINGLE || cls == SJIS_CLASS_HALFKANA)
        return canvas->TextWidth(text + i, 1);
    return 0;
}

CeditNWrap::~CeditNWrap() { std::free(m_pOffsets); }

short CeditNWrap::Init(CeditNCanvas* canvas)
{
    if (!canvas)
        return -1;
    m_pCanvas = canvas;
    m_pOffsets = static_cast<int*>(std::calloc(100, sizeof(int)));
    if (!m_pOffsets)
        return -1000;
    m_nCapacity = 100;
    return 0;
}

short CeditNWrap::Grow(int n)
{
    if (m_nCapacity >= n + 10)
        return 0;
    int cap = m_nCapacity;
    while (cap < n + 10)
        cap += 100;
    void* p = std::realloc(m_pOffsets, cap * sizeof(int));
    if (!p)
        return -1000;
    m_pOffsets = static_cast<int*>(p);
    std::memset(m_pOffsets + m_nCapacity, 0, (cap - m_nCapacity) * sizeof(int));
    m_nCapacity = cap;
    return 0;
}

void CeditNWrap::Clear()
{
    m_nLines = 0;
    if (m_pOffsets)
        std::memset(m_pOffsets, 0, m_nCapacity * sizeof(int));
}

std::vector<int> CeditNWrap::GetLines() const
{
    return m_pOffsets ? std::vector<int>(m_pOffsets, m_pOffsets + m_nLines + 1) : std::vector<int>();
}

short CeditNWrap::SetLines(const std::vector<int>& lines)
{
    if (lines.empty() || Grow(int(lines.size())) < 0)
        return -1;
    Clear();
    std::memcpy(m_pOffsets, lines.data(), lines.size() * sizeof(int));
    m_nLines = int(lines.size()) - 1;
    return 0;
}

int CeditNWrap::LineEnd(int k) const
{
    if (k < 0 || k > m_nLines || !m_pOffsets)
        return 0;
    return m_pOffsets[k];
}

int CeditNWrap::Wrap(BOOL japanese, int width, const char* text, const WORD* attrs)
{
    if (!m_pCanvas || !m_pOffsets)
        return 0;
    short opened = m_pCanvas->BeginDraw();
    if (opened < 0)
        return 0;
    auto close = [&] {
        if (opened == 1)
            m_pCanvas->EndDraw();
    };
    Clear();
    m_pOffsets[0] = 0;
    int count = 1;
    if (!text || !attrs) {
        close();
        return 1;
    }
    int lineWidth = 0;
    int breakAt = 0, breakWidth = 0;
    int prevDouble = -1;  // -1 before the first shown character
    int i = 0;
    bool stopped = false;
    while (text[i]) {
        int bytes = 0;
        int w = EditNCharWidth(m_pCanvas, japanese, text, attrs, i, &bytes);
        if (bytes == 0) {
            ++i;
            continue;
        }
        int dbl = isDouble(attrs[i]) ? 1 : 0;
        if (prevDouble >= 0 && dbl != prevDouble) {
            breakAt = i;
            breakWidth = lineWidth;
        }
        if (lineWidth + w > width) {
            if (Grow(count + 1) < 0) {
                Clear();
                close();
                return 0;
            }
            if (breakAt > m_pOffsets[count - 1]) {
                m_pOffsets[count] = breakAt;
                lineWidth -= breakWidth;
            } else {
                if (i == 0) {
                    stopped = true;
                    break;
                }
                m_pOffsets[count] = i;
                lineWidth = 0;
            }
            ++count;
            breakAt = 0;
            breakWidth = 0;
        }
        lineWidth += w;
        i += bytes;
        if (dbl || IsWordBreakChar(static_cast<BYTE>(text[i - bytes]), 0)) {
            breakAt = i;
            breakWidth = lineWidth;
        }
        prevDouble = dbl;
    }
    if (stopped) {
        // A column narrower than the first character: one line without text.
        m_nLines = 0;
        close();
        return 1;
    }
    int len = static_cast<int>(std::strlen(text));
    m_pOffsets[count] = len;
    m_nLines = count;
    close();
    return count;
}
