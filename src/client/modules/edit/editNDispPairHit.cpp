// The pair display's hit test, caret points and scrolling.
#include "editNDisplay.h"

#include "editNCanvas.h"
#include "editNEditBase.h"
#include "client/modules/data/dataNBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Maps between pane pixels and text places through the line table, and scrolls by rewriting that
// table. Row i of the screen is entry i, counted from 1; entry 0 holds the line above the view and
// one more entry follows the last visible row. Hit testing goes from a point to a row, then to a
// character; PositionToPoint goes the other way, and the scrolling code reads any result above 0
// as off screen. Scrolls while the pane is frozen are stored and run later by MakeVisibleDue.
// LinesOfSentence must run before a sentence's wraps are read, since they describe one sentence at
// a time.
short CeditNDispPair::HitTest(int x, int y, int* sentence, int* position, short* sub, short* area, short* edge)
{
    if (!m_pPane || !m_pCanvas || !area)
        return -1;
    const int lh = m_pCanvas->GetLineHeight(), m = margin();
    short e = 0;
    // A point outside is pulled back to the border and still resolved, so a caller gets the
    // nearest place along with the edge that was crossed. A vertical crossing overwrites a
    // horizontal one in the edge result.
    if (x < 0) {
        *area = EDITN_AREA_OUTSIDE;
        e = EDITN_EDGE_LEFT;
        x = GetSourceLeft();
    } else if (x > width()) {
        *area = EDITN_AREA_OUTSIDE;
        e = EDITN_EDGE_RIGHT;
        x = width();
    } else if (x < m_metrics[1] && m_metrics[EDITN_OPT_BOOKMARK])
        *area = EDITN_AREA_BOOKMARK;
    else if (x < m_metrics[1] + m_metrics[2] && m_metrics[EDITN_OPT_ATTR])
        *area = EDITN_AREA_MARK;
    else if (x < GetSourceLeft())
        *area = EDITN_AREA_NUMBER;
    else
        *area = x >= GetTranslationLeft() ? EDITN_AREA_TRANS : EDITN_AREA_SOURCE;
    if (y < 0) {
        e = EDITN_EDGE_ABOVE;
        y = 0;
    } else if (y > height()) {
        e = EDITN_EDGE_BELOW;
        y = height() - lh;
    }
    if (edge)
        *edge = e;
    // Without all three outputs the caller wants just the area, so no line is looked up.
    if (!sentence || !position || !sub)
        return *area;
    *position = -1;
    *sub = -1;
    if (!m_pLines || lh <= 0)
        return -1;
    // Rows count from 1 and the margin belongs to row 1. With a margin of 4 and a line height of
    // 20, y = 23 gives 19 / 20 + 1 = 1 and y = 24 gives 2.
    int g = y > m ? (y - m) / lh + 1 : 1;
    if (g >= m_nEntries)
        return -1;
    // Entries with sentence 0 are unused rows below the text; walking up makes a point there land
    // on the last used line.
    while (g >= 0 && m_pLines[g].nSentence == 0)
        --g;
    if (g < 0)
        return -1;
    if (g + 1 < m_nEntries && m_pLines[g + 1].nSentence && m_pLines[g + 1].nSentence != m_pLines[g].nSentence &&
        (m + g * lh) - y < lh / 2)
        --g;
    if (g < 1 || g > visibleLines())
        return -1;
    const int s = m_pLines[g].nSentence;
    *sentence = s;
    // These areas stand for the whole sentence: the sentence is set, while position and sub stay
    // -1.
    if (*area == EDITN_AREA_NUMBER || *area == EDITN_AREA_MARK)
        return *area;
    const int side = *area == EDITN_AREA_SOURCE ? 0 : 1;
    // The two sides of a sentence can wrap to different numbers of lines, so a row may hold
    // nothing on this side. Step up to a row with text here, but not above the sentence's first
    // line.
    while (g > 1 && lineStart(g, side) == 0 && sideEnd(m_pLines[g], side) == 0 && m_pLines[g].nLine >= 2)
        --g;
    const int start = lineStart(g, side), end = sideEnd(m_pLines[g], side);
    const int dx = x - (m + columnLeft(side));
    if (dx < 0) {
        *position = m_pModel->GetCharIndex(s, side, start, 1);
        *sub = 0;
        return *area;
    }
    const char* text = m_pModel->GetText(s, side, 1);
    const WORD* attrs = m_pModel->GetAttrs(s, side, 1);
    if (!text || !attrs)
        return -1;
    short opened = m_pCanvas->BeginDraw();
    const BOOL jp = sideJapanese(side);
    int lastByte = -1, lastBytes = 0, hitByte = -1;
    // An end of 0 means the row has no text on this side; the limit then lets the loop look at one
    // byte at most, and the span below becomes 0.
    const int limit = end == 0 ? start + 1 : end;
    // The line measured as it is drawn (from its first byte to its last).
    const int span = std::max(end - start, 0);
    std::vector<double> edges;
    EditNLineEdges(m_pCanvas, jp, text + start, attrs + start, span, edges);
    // The clamp keeps the index within 0 to span even if a character reaches past the measured
    // bytes.
    auto edgeAt = [&](int byte) { return edges[size_t(std::clamp(byte - start, 0, span))]; };
    for (int i = start; text[i] && i < limit;) {
        const int bytes = EditNShownChar(jp, text, attrs, i).bytes;
        // Nothing is shown for this byte, so it can't be hit and must not become the last
        // character either.
        if (!bytes) {
            ++i;
            continue;
        }
        const double left = edgeAt(i), right = edgeAt(i + bytes);
        // The first character whose right edge reaches the point is the hit, and its midpoint
        // decides the side. For edges 40 and 56, dx = 47 gives sub 0, before the character; dx =
        // 50 gives its byte count, after it.
        if (right >= dx) {
            hitByte = i;
            *sub = (left + right) / 2 >= dx ? 0 : static_cast<short>(bytes);
            break;
        }
        lastByte = i;
        lastBytes = bytes;
        i += bytes;
    }
    if (opened == 1)
        m_pCanvas->EndDraw();
    // Returns 1 for a point on a character and 0 for one past the last, where the place is the
    // last character with its full byte count as sub.
    if (hitByte >= 0) {
        *position = m_pModel->GetCharIndex(s, side, hitByte, 1);
        return 1;
    }
    if (lastByte >= 0) {
        *position = m_pModel->GetCharIndex(s, side, lastByte, 1);
        *sub = static_cast<short>(lastBytes);
    } else {
        *position = m_pModel->GetCharIndex(s, side, start, 1);
        *sub = 0;
    }
    return 0;
}

// Returns -10 for arguments or state it can't use, -1 at a line's start, -2 at a line's end, 0
// inside a line and 1 when the place is on no visible row. Either of x and y may be null.
short CeditNDispPair::PositionToPoint(int sentence, int position, short sub, int side, int* x, int* y)
{
    if (!m_pPane || !m_pCanvas || sentence < 1 || sentence > GetSentenceCount() || !m_pLines)
        return -10;
    if (!m_pModel->GetAttrs(sentence, side, 1))
        return -10;
    const char* text = m_pModel->GetText(sentence, side, 1);
    const WORD* attrs = m_pModel->GetAttrs(sentence, side, 1);
    const int b = m_pModel->GetByteOffset(sentence, side, position, 1, 0);
    const int lh = m_pCanvas->GetLineHeight(), m = margin();
    const int left = m + columnLeft(side);
    const BOOL jp = sideJapanese(side);
    int n = -1;
    for (int i = 1; i <= visibleLines() && i < m_nEntries; ++i) {
        const DeditNLine& e = m_pLines[i];
        if (e.nSentence != sentence)
            continue;
        if (n < 0) {
            // Counted once, at the first row of the sentence. The closing line, numbered n, takes
            // no caret and is skipped.
            n = LinesOfSentence(sentence);
        }
        if (e.nLine >= n)
            continue;
        const int t = lineStart(i, side), o = sideEnd(e, side);
        const int u = i + 1 < m_nEntries && m_pLines[i + 1].nSentence == sentence ? sideEnd(m_pLines[i + 1], side) : 0;
        const int top = m + (i - 1) * lh;
        // A row without text on this side is accepted just when its start is 0, so that an empty
        // side still has a caret place.
        if (b == t && sub == 0 && (o != 0 || t == 0)) {
            if (x) *x = left;
            if (y) *y = top;
            return -1;
        }
        // A wrap point belongs to two rows and sub chooses. With rows 0-10 and 10-18, byte 8 with
        // sub 2 is the end of the first row, while byte 10 with sub 0 is the start of the second.
        // Byte 18 with sub 0 stays at the end, as no text follows.
        if (b + sub == o && o != 0 && (sub != 0 || u == 0)) {
            if (x) *x = left + SideTextWidth(jp, text + t, attrs + t, o - t);
            if (y) *y = top;
            return -2;
        }
        if (t <= b && b + sub < o) {
            // The whole row is measured and the inner offset asked for, so the caret stands where
            // the drawn text has that byte.
            if (x) *x = left + SideTextWidth(jp, text + t, attrs + t, o - t, b + sub - t);
            if (y) *y = top;
            return 0;
        }
    }
    return 1;
}

// Unlike HitTest, this doesn't pull points back to the border: one outside, or on an unused row,
// gives FALSE.
BOOL CeditNDispPair::SentenceAtPoint(int x, int y, int* sentence, int* line)
{
    if (!m_pLines || !m_pCanvas || x < 0 || x > width() || y < 0 || y > height())
        return FALSE;
    const int lh = m_pCanvas->GetLineHeight(), m = margin();
    int g = y > m ? (y - m) / lh + 1 : 1;
    if (g >= m_nEntries || !m_pLines[g].nSentence)
        return FALSE;
    if (sentence)
        *sentence = m_pLines[g].nSentence;
    if (line)
        *line = m_pLines[g].nLine;
    return TRUE;
}

BOOL CeditNDispPair::IsOnBlankLineEnd(int x, int y, int* sentence)
{
    if (!m_metrics[EDITN_OPT_NUMBER] || !m_pLines || !m_pCanvas)
        return FALSE;
    const int lh = m_pCanvas->GetLineHeight(), m = margin();
    int g = y > m ? (y - m) / lh + 1 : 1;
    if (g >= m_nEntries || g < 1)
        return FALSE;
    const DeditNLine& e = m_pLines[g];
    // Accepts just a row after the sentence's first line with no text on either side.
    if (!e.nSentence || e.nLine < 2 || e.nSourceEnd || e.nTransEnd)
        return FALSE;
    const int bottom = m + g * lh;
    // The sensitive strip ends at the translation column and covers the lower four fifths of the
    // row: 16 of 20 pixels.
    if (x < GetTranslationLeft() - m_metrics[3] || x > GetTranslationLeft() || y < bottom - 4 * lh / 5 || y > bottom)
        return FALSE;
    if (sentence)
        *sentence = e.nSentence;
    return TRUE;
}

// ---------------------------------------------------------------- scrolling

void CeditNDispPair::ScrollLines(int direction)
{
    if (!m_pPane || !tableReady() || !m_pLines[1].nSentence)
        return;
    const int last = visibleLines() + 1;
    if (direction < 0) {
        if (m_pLines[1].nSentence == 1 && m_pLines[1].nLine == 1)
            return;
        // Shift the table down by one; the old entry 0 becomes the top row and only the new entry
        // 0 has to be worked out.
        std::memmove(m_pLines + 1, m_pLines, last * sizeof(DeditNLine));
        const DeditNLine top = m_pLines[1];
        if (top.nLine > 1) {
            // The count is dropped; the call is made so that the wraps describe this sentence
            // before entryFor.
            LinesOfSentence(top.nSentence);
            m_pLines[0] = entryFor(top.nSentence, top.nLine - 1);
        } else if (top.nSentence > 1) {
            int n = LinesOfSentence(top.nSentence - 1);
            m_pLines[0] = entryFor(top.nSentence - 1, n);
        } else
            m_pLines[0] = DeditNLine();
    } else {
        const int count = GetSentenceCount();
        const int s = m_pLines[1].nSentence;
        if (s == count && m_pLines[1].nLine + 1 >= LinesOfSentence(s))
            return;
        std::memmove(m_pLines, m_pLines + 1, last * sizeof(DeditNLine));
        // After the shift this is the old final entry; the freed slot continues from it.
        const DeditNLine prev = m_pLines[last - 1];
        if (!prev.nSentence)
            m_pLines[last] = DeditNLine();
        else {
            int total = LinesOfSentence(prev.nSentence);
            fillFrom(last, prev.nSentence, prev.nLine, total);
        }
    }
    repaintAll();
}

void CeditNDispPair::ScrollPage(int direction)
{
    if (!m_pPane || !tableReady() || !m_pLines[1].nSentence)
        return;
    const int vis = visibleLines();
    if (direction < 0) {
        int s = m_pLines[1].nSentence, line = m_pLines[1].nLine;
        int left = vis;
        while (left > 0) {
            if (line > 1) {
                int step = std::min(left, line - 1);
                line -= step;
                left -= step;
            } else if (s > 1) {
                --s;
                line = LinesOfSentence(s);
                --left;
            } else
                break;
        }
        ScrollToLine(s, line);
    } else {
        const int count = GetSentenceCount();
        // The last visible row becomes the top one, so consecutive pages share a line.
        DeditNLine target = m_pLines[vis];
        if (!target.nSentence || target.nSentence == count) {
            int lastText = std::max(1, LinesOfSentence(count) - 1);
            if (!target.nSentence || target.nLine > lastText)
                target = DeditNLine{count, lastText, 0, 0};
        }
        if (target.nSentence == m_pLines[1].nSentence && target.nLine == m_pLines[1].nLine)
            return;
        ScrollToLine(target.nSentence, target.nLine);
    }
    repaintAll();
}

void CeditNDispPair::PageMove(int direction)
{
    if (!m_pPane || !tableReady())
        return;
    clearHighlightsBoth();
    const int side = m_caret.wSide;
    const int vis = visibleLines();
    int x, y;
    int screenLine = 1, offset = 0;
    short r = PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, side, &x, &y);
    if (r > 0) {
        MakeVisible(m_caret.nSentence, m_caret.nPos, m_caret.nSub, side, TRUE);
    } else {
        const int b = m_pModel->GetByteOffset(m_caret.nSentence, side, m_caret.nPos + m_caret.nSub, 1, 0);
        for (int i = 1; i <= vis; ++i) {
            if (m_pLines[i].nSentence != m_caret.nSentence)
                continue;
            int t = lineStart(i, side), o = sideEnd(m_pLines[i], side);
            if (b >= t && (b < o || (b == o && (o != 0 || t == 0)))) {
                screenLine = i;
                offset = m_pModel->GetCharIndex(m_caret.nSentence, side, b, 1) -
                         m_pModel->GetCharIndex(m_caret.nSentence, side, t, 1);
                // At a wrap point with sub 0 the caret is drawn on the next row, so the search
                // goes on and that row replaces this match.
                if (b == o && m_caret.nSub == 0 && i + 1 <= vis && m_pLines[i + 1].nSentence == m_caret.nSentence &&
                    lineStart(i + 1, side) == o)
                    continue;
                break;
            }
        }
    }
    ScrollPage(direction);
    // The nearest line at or below, else above, that shows text on the side.
    auto shows = [&](int i, int sd) {
        // A sentence's first line counts even when empty, so an empty side can still take the
        // caret.
        return m_pLines[i].nSentence && (sideEnd(m_pLines[i], sd) != 0 || (m_pLines[i].nLine == 1));
    };
    int target = -1, useSide = side;
    for (int pass = 0; pass < 2 && target < 0; ++pass) {
        // The other side is tried only when no row shows text on the caret's own side.
        useSide = pass == 0 ? side : 1 - side;
        for (int i = screenLine; i <= vis && target < 0; ++i)
            if (shows(i, useSide))
                target = i;
        for (int i = screenLine - 1; i >= 1 && target < 0; --i)
            if (shows(i, useSide))
                target = i;
    }
    if (target < 0 || !m_pLines[screenLine].nSentence) {
        const int count = GetSentenceCount();
        int len = m_pModel->GetLength(count, side, 1, 0);
        if (!m_pLines[screenLine].nSentence || target < 0) {
            m_pPane->SetCaretPos(count, len, 0, side, 1, 0);
            EnsureCaretVisible();
            return;
        }
    }
    const DeditNLine& e = m_pLines[target];
    const int t = lineStart(target, useSide), o = sideEnd(e, useSide);
    const int startPos = m_pModel->GetCharIndex(e.nSentence, useSide, t, 1);
    const int endPos = m_pModel->GetCharIndex(e.nSentence, useSide, o, 1);
    int pos = startPos + offset;
    int sub = 0;
    if (pos >= endPos && o != 0) {
        // Past the line: at its end, in the line-end form when another line follows.
        int w = 1;
        if (o >= 2) {
            const WORD* attrs = m_pModel->GetAttrs(e.nSentence, useSide, 1);
            if (attrs && (attrs[o - 1] & 0xF000) == 0x2000)
                w = 2;
        }
        // The line-end form names the last character plus a sub: an end of 12 with w = 1 gives
        // position 11, sub 1. Position 12 with sub 0 would show on the following row.
        pos = endPos - w;
        sub = static_cast<short>(w);
        if (pos < startPos) {
            pos = startPos;
            sub = 0;
        }
    }
    m_pPane->SetCaretPos(e.nSentence, pos, sub, useSide, 1, 0);
}

short CeditNDispPair::MakeVisible(int s, int p, short sub, int side, BOOL toTop)
{
    if (frozen()) {
        // A later request replaces this one. The 0 returned here means stored, not visible.
        m_visibleDue = VisibleDue{true, s, p, side, sub, toTop};
        return 0;
    }
    return scrollIntoView(s, p, sub, side, toTop);
}

void CeditNDispPair::MakeVisibleDue()
{
    if (!m_visibleDue.due)
        return;
    const VisibleDue v = m_visibleDue;
    m_visibleDue.due = false;
    // The sentence count may have changed since the request was stored, so the number is checked
    // again.
    if (v.sentence >= 1 && v.sentence <= GetSentenceCount())
        scrollIntoView(v.sentence, v.position, v.sub, v.side, v.toTop);
}

short CeditNDispPair::scrollIntoView(int s, int p, short sub, int side, BOOL toTop)
{
    short r = PositionToPoint(s, p, sub, side, nullptr, nullptr);
    if (r <= 0)
        return r;
    // Must come before the LineEnd calls below, which read the wraps this leaves for the sentence.
    int total = LinesOfSentence(s);
    int b = m_pModel->GetByteOffset(s, side, p, 1, 0);
    CeditNWrap* wrap = side ? m_pTransWrap : m_pSourceWrap;
    int g = -1, lastText = 1;
    for (int k = 1; k < total; ++k) {
        int end = wrap->LineEnd(k);
        if (end)
            lastText = k;
        if (end > b || (end == b && sub == 1)) {
            g = k;
            break;
        }
    }
    // No line ends beyond the place, so it is at the end of the text: take the last line that has
    // any.
    if (g < 0)
        g = lastText;
    if (g >= total)
        g = std::max(1, total - 1);
    // Copied because the scroll overwrites the table, and the comparison below needs the old rows.
    const std::vector<DeditNLine> before(m_pLines, m_pLines + m_nEntries);
    const DeditNLine& first = m_pLines[1];
    // A place above the view goes to the top row and one below it to the bottom row, which keeps
    // the movement small.
    if (toTop || s < first.nSentence || (s == first.nSentence && g <= first.nLine))
        ScrollToLine(s, g);
    else
        ScrollToBottom(s, g);
    // Only a scroll changes what the screen shows; the run moves the caret
    // sentence by sentence and would otherwise repaint the whole pane each time.
    if (m_pLines[1] != before[1] && !scrollPainted(before))
        repaintAll();
    return 1;
}

void CeditNDispPair::ScrollToSentence(int s)
{
    ScrollToLine(s, 1);
    repaintAll();
}

// Does not call repaintAll itself; scrollIntoView compares the tables afterwards and decides on
// the painting.
void CeditNDispPair::ScrollToBottom(int sentence, int line)
{
    if (!m_pPane || !tableReady() || GetSentenceCount() < 1)
        return;
    const int vis = visibleLines();
    sentence = std::clamp(sentence, 1, GetSentenceCount());
    if (sentence == 1 && line <= 1) {
        ScrollToLine(1, 1);
        return;
    }
    // Walk up vis - 1 lines from (sentence, line) to find the first visible line.
    int s = sentence, l = std::max(1, line);
    for (int left = vis - 1; left > 0; --left) {
        if (l > 1)
            --l;
        else if (s > 1) {
            --s;
            l = LinesOfSentence(s);
        } else {
            // The text begins fewer than a screen above the line, so the view starts at the very
            // first line.
            ScrollToLine(1, 1);
            return;
        }
    }
    ScrollToLine(s, l);
}
