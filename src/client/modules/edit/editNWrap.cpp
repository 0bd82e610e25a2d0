// Wrapping one side of a sentence to the text column.
#include "editNWrap.h"

#include "editNCanvas.h"
#include "client/modules/util/utilSjis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each byte of text has an attribute word. Bit 0x0800 marks the byte as shown, and the top four
// bits hold its character class, compared with the SJIS_CLASS_ values.
constexpr WORD kShown = 0x0800;
constexpr WORD kClass = 0xF000;

bool isDouble(WORD a) { return (a & kClass) == SJIS_CLASS_LEAD; }

}  // namespace

// The index must lie before the text's terminator, because a lead byte makes the function look at
// the byte after it. A hidden byte returns the defaults: no bytes, not drawn.
DeditNShownChar EditNShownChar(BOOL japanese, const char* text, const WORD* attrs, int i)
{
    DeditNShownChar c;
    const WORD a = attrs[i];
    if (!(a & kShown))
        return c;
    const WORD cls = a & kClass;
    if (cls == SJIS_CLASS_LEAD && text[i + 1]) {
        c.bytes = 2;
        c.drawn = true;
        return c;
    }
    // A lead byte cut off by the terminator also lands here. It counts as one byte and is not
    // drawn, so callers still step over it.
    c.bytes = 1;
    c.font = japanese ? 0 : 1;
    c.drawn = cls == SJIS_CLASS_SPACE || cls == SJIS_CLASS_SINGLE || cls == SJIS_CLASS_HALFKANA;
    return c;
}

void EditNLineEdges(CeditNCanvas* canvas, BOOL japanese, const char* text, const WORD* attrs, int count,
                    std::vector<double>& edges)
{
    count = std::max(count, 0);
    // The result has count + 1 entries even on null input, so edges[count] can be read in any
    // case.
    edges.assign(size_t(count) + 1, 0.0);
    if (!canvas || !text || !attrs)
        return;
    // The current run of one font as it is drawn, with the byte of the text
    // each of its bytes stands for; bytes that draw nothing take the edge of
    // what follows them.
    std::string run;
    // Both bytes of a double-byte character store the offset of its lead byte. The flush
    // recognises a trail byte by that repeated value.
    std::vector<int> from;
    std::vector<double> runEdges;
    std::vector<bool> known(size_t(count) + 1, false);
    int font = -1, i = 0;
    double x = 0;
    // Measures the collected run in its font and shifts the result by x, the width of the runs
    // before it. RunEdges must give one more edge than there are bytes, since the last one is the
    // run's width.
    auto flush = [&] {
        if (run.empty())
            return;
        canvas->SelectFont(font);
        canvas->RunEdges(run.data(), int(run.size()), runEdges);
        for (size_t k = 0; k < run.size(); ++k) {
            // A trail byte takes its lead's edge. With offsets {4, 4}, edges[5] copies edges[4],
            // so no position falls inside the character.
            const bool trail = k > 0 && from[k] == from[k - 1];
            const size_t at = size_t(from[k]) + (trail ? 1 : 0);
            edges[at] = trail ? edges[at - 1] : x + runEdges[k];
            known[at] = true;
        }
        x += runEdges[run.size()];
        run.clear();
        from.clear();
    };
    while (i < count && text[i]) {
        const DeditNShownChar c = EditNShownChar(japanese, text, attrs, i);
        // Undrawn bytes are passed over without ending the run. A hidden byte reports 0 bytes, so
        // the step is at least 1 or the loop would never advance.
        if (!c.drawn) {
            i += std::max(c.bytes, 1);
            continue;
        }
        // The flush comes before font changes, because it selects the old value. On the first
        // character the run is empty and the flush returns before -1 could be selected.
        if (c.font != font)
            flush();
        font = c.font;
        const bool blank = (attrs[i] & kClass) == SJIS_CLASS_SPACE;
        for (int k = 0; k < c.bytes; ++k) {
            run += blank ? ' ' : text[i + k];
            from.push_back(i);
        }
        i += c.bytes;
    }
    flush();
    edges[size_t(count)] = x;
    // Walking backwards lets a gap fill from its right: with bytes 1 and 2 undrawn, edges[2] takes
    // edges[3], then edges[1] takes edges[2].
    for (int k = count - 1; k >= 0; --k)
        if (!known[size_t(k)])
            edges[size_t(k)] = edges[size_t(k) + 1];
}

// The offsets come from calloc and realloc, so they go back through free. The canvas is borrowed
// and not released here.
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

// Keeps at least 10 spare entries in steps of 100: n = 95 needs 105, so a capacity of 100 becomes
// 200.
short CeditNWrap::Grow(int n)
{
    if (m_nCapacity >= n + 10)
        return 0;
    int cap = m_nCapacity;
    while (cap < n + 10)
        cap += 100;
    // The result goes to a separate pointer first, so on failure the old array and its capacity
    // remain valid.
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

// The list has one entry more than there are lines, because the end of the last line is stored
// too.
std::vector<int> CeditNWrap::GetLines() const
{
    return m_pOffsets ? std::vector<int>(m_pOffsets, m_pOffsets + m_nLines + 1) : std::vector<int>();
}

short CeditNWrap::SetLines(const std::vector<int>& lines)
{
    // An empty list is refused because the line count is the size less one: {0, 12, 20} gives two
    // lines.
    if (lines.empty() || Grow(int(lines.size())) < 0)
        return -1;
    Clear();
    std::memcpy(m_pOffsets, lines.data(), lines.size() * sizeof(int));
    m_nLines = int(lines.size()) - 1;
    return 0;
}

// Line k, counted from 0, runs from LineEnd(k) to LineEnd(k + 1). Index 0 gives the start of the
// text, and an index out of range gives 0.
int CeditNWrap::LineEnd(int k) const
{
    if (k < 0 || k > m_nLines || !m_pOffsets)
        return 0;
    return m_pOffsets[k];
}

// Returns the number of lines, or 0 on failure. Null input, or a column too narrow for the first
// character, returns 1 while GetLineCount stays 0.
int CeditNWrap::Wrap(BOOL japanese, int width, const char* text, const WORD* attrs)
{
    if (!m_pCanvas || !m_pOffsets)
        return 0;
    short opened = m_pCanvas->BeginDraw();
    if (opened < 0)
        return 0;
    // Drawing is ended only if BeginDraw returned 1, so a drawing already open is left to its
    // owner. Each later exit has to call this.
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
    // Widths come from the sentence laid out as it is drawn; a line's width
    // is the distance between two edges.
    const int len = static_cast<int>(std::strlen(text));
    std::vector<double> edges;
    EditNLineEdges(m_pCanvas, japanese, text, attrs, len, edges);
    double lineLeft = 0;
    int breakAt = 0;
    int prevDouble = -1;  // -1 before the first shown character
    int i = 0;
    bool stopped = false;
    while (text[i]) {
        const int bytes = EditNShownChar(japanese, text, attrs, i).bytes;
        if (bytes == 0) {
            ++i;
            continue;
        }
        const int end = std::min(i + bytes, len);
        int dbl = isDouble(attrs[i]) ? 1 : 0;
        // A change between single-byte and double-byte text allows a break in front of the new
        // character.
        if (prevDouble >= 0 && dbl != prevDouble)
            breakAt = i;
        // A hair over the column is rounding, not a glyph that would be cut.
        if (edges[size_t(end)] - lineLeft > width + 0.01) {
            // Room is made for the entry written now and for the closing entry after the loop.
            if (Grow(count + 1) < 0) {
                Clear();
                close();
                return 0;
            }
            // A break point counts only if it lies beyond the current line's start; otherwise the
            // line is cut right before this character. With double-byte characters 20 wide and a
            // width of 50, the third ends at 60, breakAt is 4, and the next line starts at byte 4.
            if (breakAt > m_pOffsets[count - 1]) {
                m_pOffsets[count] = breakAt;
                lineLeft = edges[size_t(breakAt)];
            } else {
                if (i == 0) {
                    stopped = true;
                    break;
                }
                m_pOffsets[count] = i;
                lineLeft = edges[size_t(i)];
            }
            ++count;
            breakAt = 0;
        }
        i += bytes;
        // The index has already moved on, so the character just placed is at i - bytes and the
        // break falls after it.
        if (dbl || IsWordBreakChar(static_cast<BYTE>(text[i - bytes]), 0))
            breakAt = i;
        prevDouble = dbl;
    }
    if (stopped) {
        // A column narrower than the first character: one line without text.
        m_nLines = 0;
        close();
        return 1;
    }
    // The text length closes the last line. An empty text gives offsets {0, 0} and a count of one
    // line.
    m_pOffsets[count] = len;
    m_nLines = count;
    close();
    return count;
}
