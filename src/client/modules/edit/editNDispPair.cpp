// The pair display: members and buffers, layout, the line table, repainting,
// the painter of one line and the colour rules of its bytes.
#include "editNDisplay.h"

#include "editNCanvas.h"
#include "editNEditBase.h"
#include "editNWrap.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/util/utilSjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shows a document's sentence pairs as two wrapped text columns beside mark and number columns.
// Layout sizes the columns and the line table, ScrollToLine and RebuildFrom fill the table from
// the two wraps, and PaintLine paints one entry, backgrounds before marks and text. Entry 1 is the
// top visible line; entry 0 and the one after the last visible line hold its neighbours. The wraps
// describe only the sentence measured last, and the text and attribute buffers are scratch that
// prepareRange fills just before a line is drawn or hashed. Init has to succeed before the display
// is used.
constexpr WORD kShown = 0x0800;
constexpr WORD kClass = 0xF000;
// Set in the first attribute word, it hands part of the colouring to the second word;
// EditNByteLook decodes the pair.
constexpr WORD kOverride = 0x0400;
// Same value as kShown but for the other word: kShown is tested in the model's attributes,
// kInPhrase in m_pAttrB.
constexpr WORD kInPhrase = 0x0800;

// FNV-1a over the bytes of what an area of a line shows.
struct ShownHash {
    uint64_t h = 1469598103934665603ull;
    template <typename T>
    ShownHash& add(const T* data, size_t count)
    {
        // Hashes raw memory, so the values added should have no padding bytes, whose content is
        // not defined.
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        for (size_t k = 0; k < count * sizeof(T); ++k)
            h = (h ^ p[k]) * 1099511628211ull;
        return *this;
    }
    template <typename T>
    ShownHash& add(const T& value)
    {
        return add(&value, 1);
    }
};

// Which areas a part code repaints.
struct Areas {
    bool marks, number, source, trans;
};
// Codes not listed, such as the widely used 6, select all four areas.
Areas areasOf(int part)
{
    switch (part) {
    case 0: case 14: return {false, false, true, false};
    case 1: return {false, false, false, true};
    case 2: return {false, false, true, true};
    case 4: return {false, true, false, false};
    case 5: case 13: return {true, false, false, false};
    default: return {true, true, true, true};
    }
}

bool inRanges(const DeditNHighlight& h, int side, int p)
{
    // Both sides share one array of ten ranges, the source's first: with 2 source and 3
    // translation ranges the translation owns indexes 2 to 4. Each range is half open, so start 5
    // with length 3 covers 5, 6 and 7.
    int first = side == 0 ? 0 : h.nSource;
    int n = side == 0 ? h.nSource : h.nTranslation;
    for (int k = 0; k < n && first + k < 10; ++k) {
        const auto& r = h.range[first + k];
        if (r.start <= p && p < r.start + r.length)
            return true;
    }
    return false;
}

}  // namespace

// Gives at least 2 and at most 10: 99 yields 2, 100 yields 3 and 12,345 yields 5. The limit is a
// long long because it grows past the range of int on the last step.
short CountDigits(int n)
{
    short d = 2;
    for (long long limit = 100; n >= limit && d < 10; limit *= 10)
        ++d;
    return d;
}

DeditNByteLook EditNByteLook(WORD a, WORD b)
{
    DeditNByteLook look{a & 0x7F, (a >> 7) & 7, 0, 0, (b & 0x8000) ? 1 : 0};
    if (a & kOverride) {
        // With the override bit set, the low seven bits of b replace one colour: b = 0x0204 is
        // mode 2 with text colour 4, b = 0x010E is mode 1 with background 14. Mode 3 also replaces
        // the background, and mode 0 replaces neither. The modes are those of
        // CeditNCanvas::SetColors.
        look.mode = (b >> 8) & 3;
        if (look.mode == 2)
            look.text = b & 0x7F;
        else if (look.mode == 1 || look.mode == 3)
            look.back = b & 0x7F;
    }
    bool term = (b & 0x0400) != 0, term0 = (b & 0x4000) != 0;
    // Turns the two term bits set by MarkTerms into the underline codes of CeditNCanvas::DrawText.
    look.underline = term && term0 ? 3 : term ? 1 : term0 ? 2 : 0;
    return look;
}

// ------------------------------------------------------------ base defaults

CeditNDisplay::CeditNDisplay()
{
    m_metrics[EDITN_OPT_ATTR] = 1;
    m_metrics[EDITN_OPT_NUMBER] = 1;
}

// The buffers come from malloc and realloc, so free has to release them, not delete.
CeditNDisplay::~CeditNDisplay()
{
    std::free(m_pText);
    std::free(m_pAttrA);
    std::free(m_pAttrB);
}

// Indexes out of range are ignored here and read as 0 by GetMetric. An option that decides a
// column's width takes effect at the next Layout.
void CeditNDisplay::SetMetric(int index, int value)
{
    if (index >= 0 && index < EDITN_METRICS)
        m_metrics[index] = value;
}

int CeditNDisplay::GetMetric(int index) { return index >= 0 && index < EDITN_METRICS ? m_metrics[index] : 0; }

// Each output may be null when the caller does not need it.
void CeditNDisplay::GetCaret(int* sentence, int* position, short* sub, short* side)
{
    if (sentence)
        *sentence = m_caret.nSentence;
    if (position)
        *position = m_caret.nPos;
    if (sub)
        *sub = m_caret.nSub;
    if (side)
        *side = static_cast<short>(m_caret.wSide);
}

WORD CeditNDisplay::GetSelection(int* s1, int* p1, short* side1, int* s2, int* p2, short* side2)
{
    if (s1) *s1 = m_sel.nFirst;
    if (p1) *p1 = m_sel.nFirstPos;
    if (side1) *side1 = static_cast<short>(m_sel.wFirstSide);
    if (s2) *s2 = m_sel.nLast;
    if (p2) *p2 = m_sel.nLastPos;
    if (side2) *side2 = static_cast<short>(m_sel.wLastSide);
    return m_sel.wType;
}

void CeditNDisplay::SetTranslatingMark(int sentence) { m_nTranslatingMark = sentence; }

short CeditNDisplay::EnsureCaretVisible()
{
    return MakeVisible(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, FALSE);
}

// Works in layers: an old override is cleared, the sentence's status picks a text colour, and the
// highlight class is applied last so that it wins over the status.
void CeditNDisplay::ApplyStatusColors(int side, int cls, WORD status, WORD* a, WORD* b)
{
    *a &= ~kOverride;
    *b &= ~0x0300;
    // Status bit 0x0008 gives text colour 4 on either side. Without it only the translation looks
    // at bits 8 to 11: the values 2, 3 and 4 select the mark colour of the same number, and 3 does
    // so only where the text colour was 7.
    if (status & 0x0008)
        *a = (*a & 0xFF84) | 4;
    else if (side == 1) {
        WORD gen = status & 0x0F00;
        if (gen == 0x0200) {
            *a = (*a & 0xFF80) | kOverride;
            *b |= 0x0202;
        } else if (gen == 0x0300 && (*a & 0x7F) == 7) {
            *a = (*a & 0xFF80) | kOverride;
            *b |= 0x0203;
        } else if (gen == 0x0400) {
            *a = (*a & 0xFF80) | kOverride;
            *b |= 0x0204;
        }
    }
    // Class 1 becomes text 6 on background 7 and class 2 text 5 on background 6. Both clear the
    // override bit, so whatever the status left in b no longer counts. Class 3 changes only the
    // text, to mark colour 5.
    if (cls == 1)
        *a = (*a & 0xFB86) | 0x0386;
    else if (cls == 2)
        *a = (*a & 0xFB05) | 0x0305;
    else if (cls == 3) {
        *a = (*a & 0xFF80) | kOverride;
        *b |= 0x0205;
    }
}

// Gives the same colour pairs as classes 1 and 2 of ApplyStatusColors, but leaves the override bit
// as it was; other classes return a unchanged.
WORD CeditNDisplay::SelectionAttr(int cls, WORD a)
{
    if (cls == 1)
        return (a & 0xFF86) | 0x0386;
    if (cls == 2)
        return (a & 0xFF05) | 0x0305;
    return a;
}

// ------------------------------------------------------------- pair display

CeditNDispPair::CeditNDispPair() = default;

CeditNDispPair::~CeditNDispPair()
{
    delete m_pSourceWrap;
    delete m_pTransWrap;
    std::free(m_pLines);
}

// Returns -1 without a pane and -1000 when memory runs out. The size counts characters, and an
// attribute is a two-byte WORD, hence 2048 bytes for 1024 of them.
short CeditNDispPair::initBuffers(CeditNEditBase* pane)
{
    if (!pane)
        return -1;
    m_pPane = pane;
    m_pModel = pane->GetModel();
    m_pCanvas = pane->GetCanvas();
    m_pText = static_cast<char*>(std::malloc(1024));
    m_pAttrA = static_cast<WORD*>(std::malloc(2048));
    m_pAttrB = static_cast<WORD*>(std::malloc(2048));
    if (!m_pText || !m_pAttrA || !m_pAttrB)
        return -1000;
    m_nBufferSize = 1024;
    return 0;
}

// Grows the three buffers together: len = 2000 allocates 2256 bytes of text and 4512 bytes for
// each attribute array. Each pointer is stored as soon as its realloc succeeds, so a later failure
// loses no block and leaves the recorded size unchanged.
short CeditNDispPair::reserveBuffers(int len)
{
    if (m_nBufferSize >= len + 10)
        return 0;
    void* t = std::realloc(m_pText, len + 256);
    if (!t)
        return -1000;
    m_pText = static_cast<char*>(t);
    void* a = std::realloc(m_pAttrA, 2 * len + 512);
    if (!a)
        return -1000;
    m_pAttrA = static_cast<WORD*>(a);
    void* b = std::realloc(m_pAttrB, 2 * len + 512);
    if (!b)
        return -1000;
    m_pAttrB = static_cast<WORD*>(b);
    m_nBufferSize = len + 1;
    return 0;
}

// initBuffers runs first because it sets the canvas that both wraps are initialised with. Any
// negative code is returned at once, and Reset is not reached then.
short CeditNDispPair::Init(CeditNEditBase* pane)
{
    short rc = initBuffers(pane);
    if (rc < 0)
        return rc;
    m_pSourceWrap = new CeditNWrap;
    m_pTransWrap = new CeditNWrap;
    if ((rc = m_pSourceWrap->Init(m_pCanvas)) < 0 || (rc = m_pTransWrap->Init(m_pCanvas)) < 0)
        return rc;
    Reset(7, TRUE);
    m_nAnchorSentence = -1;
    m_nLastHitArea = -1;
    m_nImeSide = -1;
    return 0;
}

// The four sizes read 0 without a pane, so the geometry code can use them without testing for one.
int CeditNDispPair::visibleLines() const { return m_pPane ? m_pPane->m_nVisibleLines : 0; }
int CeditNDispPair::margin() const { return m_pPane ? m_pPane->m_nMargin : 0; }
int CeditNDispPair::width() const { return m_pPane ? m_pPane->m_nTextWidth : 0; }
int CeditNDispPair::height() const { return m_pPane ? m_pPane->m_nHeight : 0; }
bool CeditNDispPair::isEJ() const { return m_pPane && m_pPane->IsEJ(); }
// Painting and scrolling index one entry above and one below the visible lines, hence the two
// extra.
bool CeditNDispPair::tableReady() const { return m_pLines && m_nEntries >= visibleLines() + 2; }

// A frozen pane is painted whole, its caret placed and its scroll done once,
// when its update ends.
bool CeditNDispPair::frozen() const { return m_pPane && (m_pPane->m_wFlags & EDITN_FLAG_FROZEN); }
// The Japanese side: the translation of an English-to-Japanese document, the source of the other.
bool CeditNDispPair::sideJapanese(int side) const { return side == 1 ? isEJ() : !isEJ(); }
int CeditNDispPair::columnLeft(int side) { return side == 0 ? GetSourceLeft() : GetTranslationLeft(); }

int CeditNDispPair::lineStart(int i, int side) const
{
    if (i <= 0 || i >= m_nEntries || m_pLines[i].nLine <= 1)
        return 0;
    return sideEnd(m_pLines[i - 1], side);
}

int CeditNDispPair::GetTopSentence() { return m_pLines && m_nEntries > 1 ? m_pLines[1].nSentence : 0; }
// A column's left edge is the sum of the widths before it: with bookmark 12, marks 12 and number
// 32, the number column starts at 24 and the source at 56.
int CeditNDispPair::GetSourceLeft() { return m_metrics[1] + m_metrics[2] + m_metrics[3]; }
int CeditNDispPair::GetNumberLeft() { return m_metrics[1] + m_metrics[2]; }
int CeditNDispPair::GetMarkColumnWidth() { return m_metrics[2]; }
int CeditNDispPair::GetTranslationLeft() { return GetSourceLeft() + m_metrics[4]; }
int CeditNDispPair::GetSentenceCount() { return m_pModel ? m_pModel->GetSentenceCount() : 0; }

void CeditNDispPair::Layout(BOOL repaint)
{
    if (!m_pPane)
        return;
    // The table only grows. When it cannot be enlarged the old one stays in use, and tableReady
    // then answers false, which stops scrolling and painting.
    int need = visibleLines() + 2;
    if (!m_pLines) {
        m_pLines = static_cast<DeditNLine*>(std::malloc(need * sizeof(DeditNLine)));
        m_nEntries = m_pLines ? need : 0;
        for (int i = 0; i < m_nEntries; ++i)
            m_pLines[i] = DeditNLine();
    } else if (need > m_nEntries) {
        void* p = std::realloc(m_pLines, need * sizeof(DeditNLine));
        if (p) {
            m_pLines = static_cast<DeditNLine*>(p);
            for (int i = m_nEntries; i < need; ++i)
                m_pLines[i] = DeditNLine();
            m_nEntries = need;
        }
    }
    const int cw = m_pCanvas ? m_pCanvas->GetCharWidth() : 0;
    const int m = margin();
    // With character width 8, margin 4 and 3 digits, half the margin is 2, the bookmark and mark
    // columns are 12 each and the number column is 32. Switched off, the bookmark column vanishes
    // while the other two keep half a character as spacing.
    m_metrics[0] = std::max(1, m / 2);
    m_metrics[1] = m_metrics[EDITN_OPT_BOOKMARK] ? cw + 2 * m_metrics[0] : 0;
    m_metrics[2] = m_metrics[EDITN_OPT_ATTR] ? cw + 2 * m_metrics[0] : cw / 2;
    m_metrics[3] = m_metrics[EDITN_OPT_NUMBER] ? m_nDigits * cw + 2 * m : cw / 2;
    // Without a width there is nothing to divide yet; the table and the fixed columns are kept for
    // the next call.
    if (width() < 1)
        return;
    // Both text columns get half of what is left: a width of 800 with the source at 56 gives 372
    // each.
    m_metrics[4] = (width() - GetSourceLeft()) / 2;
    // Keys taken under the old geometry say nothing about the new one, so the areas must count as
    // unknown.
    forgetShown();
    // The leading pane repaints itself and its partner; a following pane
    // repaints itself too, since a resize or a splitter move lays out the two
    // in turn and the one laid out last would keep the picture of its old size.
    if (repaint)
        m_pPane->Redraw(1, 1, -1, 6);
}

// ------------------------------------------------------------- line table

int CeditNDispPair::LinesOfSentence(int s)
{
    if (!m_pModel || !m_pSourceWrap || !m_pTransWrap)
        return 1;
    const char* src = m_pModel->GetText(s, 0, 1);
    const WORD* srcA = m_pModel->GetAttrs(s, 0, 1);
    const char* trn = m_pModel->GetText(s, 1, 1);
    const WORD* trnA = m_pModel->GetAttrs(s, 1, 1);
    // A margin is kept free on both sides of the column's text.
    int w = m_metrics[4] - 2 * margin();
    const char* const text[2] = {src, trn};
    const WORD* const attrs[2] = {srcA, trnA};
    int count[2];
    if (!wrapFromMemo(s, w, text, attrs, count)) {
        count[0] = m_pSourceWrap->Wrap(!isEJ(), w, src, srcA);
        count[1] = m_pTransWrap->Wrap(isEJ(), w, trn, trnA);
        rememberWrap(s, w, text, attrs, count);
    }
    m_nWrapped = s;
    // A side without attributes makes the sentence count as a single line.
    if (!srcA || !trnA)
        return 1;
    return std::max(count[0], count[1]) + 1;
}

namespace {

// Sentences whose wrapped lines are kept, by sentence number. Measured
// (editor_bench, a keystroke into a long sentence, CPU time, load 70): one
// slot 12.7 ms, 256 slots 8.1 ms, 4,096 slots 8.1 ms.
constexpr size_t kWrapMemoSlots = 256;

// Comparing the lengths first keeps memcmp inside the stored copy. Attributes are compared too,
// because a wrap is made from both.
bool sameSide(const std::string& text, const std::vector<WORD>& attrs, const char* now, const WORD* nowAttrs)
{
    const size_t n = std::strlen(now);
    // An empty side has no bytes to compare (its stores may be null).
    return n == text.size() && (n == 0 || (std::memcmp(now, text.data(), n) == 0 &&
                                           std::memcmp(nowAttrs, attrs.data(), n * sizeof(WORD)) == 0));
}

}  // namespace

// The slot is the sentence number modulo 256, so sentences 5 and 261 share one. The number itself
// is not compared: a hit needs equal width, direction, font serial, bytes and attributes,
// everything that is handed to the wrap, so equal content may serve under another number.
bool CeditNDispPair::wrapFromMemo(int sentence, int width, const char* const text[2], const WORD* const attrs[2],
                                  int count[2])
{
    if (m_wrapMemo.empty() || !m_pCanvas || sentence < 0)
        return false;
    const WrapMemo& memo = m_wrapMemo[size_t(sentence) % kWrapMemoSlots];
    if (!memo.valid || memo.width != width || memo.ej != isEJ() || memo.fonts != m_pCanvas->GetFontSerial())
        return false;
    for (int side = 0; side < 2; ++side)
        if (!text[side] || !attrs[side] || !sameSide(memo.text[side], memo.attrs[side], text[side], attrs[side]))
            return false;
    // Loads the remembered line ends into both wraps, which leaves them as a fresh Wrap would. If
    // either refuses, the caller measures both sides again.
    if (m_pSourceWrap->SetLines(memo.lines[0]) < 0 || m_pTransWrap->SetLines(memo.lines[1]) < 0)
        return false;
    count[0] = memo.count[0];
    count[1] = memo.count[1];
    return true;
}

// To be called straight after both wraps have run on these texts, since the lines are copied from
// the wraps as they stand.
void CeditNDispPair::rememberWrap(int sentence, int width, const char* const text[2], const WORD* const attrs[2],
                                  const int count[2])
{
    if (!m_pCanvas || sentence < 0)
        return;
    // The slots are allocated when the first sentence is remembered; until then wrapFromMemo
    // answers false.
    if (m_wrapMemo.empty())
        m_wrapMemo.resize(kWrapMemoSlots);
    WrapMemo& memo = m_wrapMemo[size_t(sentence) % kWrapMemoSlots];
    // A wrap that failed (no drawing context, no room) is measured again next time.
    memo.valid = text[0] && text[1] && attrs[0] && attrs[1] && count[0] > 0 && count[1] > 0;
    // The slot stays marked invalid, so what an earlier sentence left in it cannot match.
    if (!memo.valid)
        return;
    memo.ej = isEJ();
    memo.width = width;
    memo.fonts = m_pCanvas->GetFontSerial();
    CeditNWrap* wraps[2] = {m_pSourceWrap, m_pTransWrap};
    for (int side = 0; side < 2; ++side) {
        const size_t n = std::strlen(text[side]);
        memo.text[side].assign(text[side], n);
        memo.attrs[side].assign(attrs[side], attrs[side] + n);
        memo.lines[side] = wraps[side]->GetLines();
        memo.count[side] = count[side];
    }
}

// Correct only while the wraps describe this sentence, that is, right after LinesOfSentence has
// been called for it.
DeditNLine CeditNDispPair::entryFor(int sentence, int line)
{
    return DeditNLine{sentence, line, m_pSourceWrap->LineEnd(line), m_pTransWrap->LineEnd(line)};
}

void CeditNDispPair::fillFrom(int index, int sentence, int line, int total)
{
    const int count = GetSentenceCount();
    // One entry below the visible lines is filled too, because lineToPaint looks at the next entry
    // to see whether a sentence goes on.
    const int last = std::min(visibleLines() + 1, m_nEntries - 1);
    for (int i = index; i <= last; ++i) {
        if (sentence > count || sentence < 1) {
            m_pLines[i] = DeditNLine();
            continue;
        }
        ++line;
        if (line > total) {
            ++sentence;
            line = 1;
            // The sentence before was the last one; the loop goes on in order to blank the
            // remaining entries.
            if (sentence > count) {
                m_pLines[i] = DeditNLine();
                continue;
            }
            total = LinesOfSentence(sentence);
        } else if (line > 1 && m_nWrapped != sentence) {
            // Every caller measured `sentence` just before; only a sentence
            // measured in between makes the wraps describe another one.
            LinesOfSentence(sentence);
        }
        m_pLines[i] = entryFor(sentence, line);
    }
}

void CeditNDispPair::ScrollToLine(int sentence, int line)
{
    const int count = GetSentenceCount();
    if (!m_pPane || !m_pSourceWrap || count < 1 || visibleLines() < 1 || !tableReady())
        return;
    // Requests outside the document are moved to the nearest sentence instead of being refused.
    sentence = std::clamp(sentence, 1, count);
    line = std::max(line, 1);
    int total;
    if (line == 1) {
        if (sentence == 1)
            m_pLines[0] = DeditNLine();
        else {
            // The line above the top is the previous sentence's closing line. Its entry has to be
            // taken before the next LinesOfSentence call points the wraps at the new sentence.
            int prevLines = LinesOfSentence(sentence - 1);
            m_pLines[0] = entryFor(sentence - 1, prevLines);
        }
        total = LinesOfSentence(sentence);
    } else {
        total = LinesOfSentence(sentence);
        line = std::min(line, total + 1);
        m_pLines[0] = entryFor(sentence, line - 1);
    }
    m_pLines[1] = entryFor(sentence, line);
    fillFrom(2, sentence, line, total);
}

// Measures an edited sentence again and refills the table from its first visible line. Returns the
// entry where it starts, 0 when it is not on screen and -1 when the table cannot be used. *part
// becomes 6 when the last visible line has changed, a sign that the lines below moved and need
// painting too.
int CeditNDispPair::RebuildFrom(int sentence, int* part, int* lines)
{
    if (!m_pPane || !m_pSourceWrap || GetSentenceCount() < 1 || visibleLines() < 1 || !tableReady())
        return -1;
    const int vis = visibleLines();
    int lastIndex = -1;
    for (int i = vis; i >= 1; --i)
        if (m_pLines[i].nSentence) {
            lastIndex = i;
            break;
        }
    if (lastIndex < 0)
        return -1;
    // The last filled line serves as a fingerprint: as long as the same sentence and line stand
    // there, the edit did not shift what follows.
    const DeditNLine before = m_pLines[lastIndex];
    auto lastChanged = [&] {
        int now = -1;
        for (int i = vis; i >= 1; --i)
            if (m_pLines[i].nSentence) {
                now = i;
                break;
            }
        // If no filled line is left, now is -1 and the first comparison already decides, before
        // now is used as an index.
        return now != lastIndex || m_pLines[now].nSentence != before.nSentence || m_pLines[now].nLine != before.nLine;
    };
    // A sentence on the top line may begin above the screen, so the table is rebuilt from the same
    // top line, entry 0 included.
    if (m_pLines[1].nSentence == sentence) {
        ScrollToLine(m_pLines[1].nSentence, m_pLines[1].nLine);
        if (lastChanged())
            *part = 6;
        if (lines)
            *lines = LinesOfSentence(sentence);
        return 1;
    }
    int k = -1;
    for (int i = 2; i <= vis; ++i)
        if (m_pLines[i].nSentence == sentence) {
            k = i;
            break;
        }
    if (k < 0)
        return 0;
    int total = LinesOfSentence(sentence);
    if (lines)
        *lines = total;
    // The sentence begins below the top here, so its first line goes into entry k and the entries
    // above stay valid.
    m_pLines[k] = entryFor(sentence, 1);
    fillFrom(k + 1, sentence, 1, total);
    if (lastChanged())
        *part = 6;
    return k;
}

// Returns the pixels from the line's start to byte upTo; a negative upTo means all of count, and
// larger values are held to count. The edges come from the same layout that forEachRun paints by,
// so measured and painted positions agree.
int CeditNDispPair::SideTextWidth(BOOL japanese, const char* text, const WORD* a, int count, int upTo)
{
    if (!m_pCanvas || !text || !a || count <= 0)
        return 0;
    short opened = m_pCanvas->BeginDraw();
    if (opened < 0)
        return 0;
    std::vector<double> edges;
    EditNLineEdges(m_pCanvas, japanese, text, a, count, edges);
    // Closes the drawing only if this call opened it; a painter further up may still be using it.
    if (opened == 1)
        m_pCanvas->EndDraw();
    return static_cast<int>(std::lround(edges[size_t(std::clamp(upTo < 0 ? count : upTo, 0, count))]));
}

// ---------------------------------------------------------------- repaints

bool CeditNDispPair::widenDigits()
{
    short d = CountDigits(GetSentenceCount());
    // The column only widens: going from 99 to 100 sentences raises it from 2 to 3 digits, and
    // deleting sentences does not narrow it again.
    if (d <= m_nDigits)
        return false;
    m_nDigits = d;
    // No repaint here, as the true result makes the caller paint everything. The partner gets the
    // same digit count, so that its columns match, and paints itself.
    Layout(FALSE);
    if (CeditNEditBase* partner = m_pPane->m_pPartner)
        if (CeditNDispPair* other = partner->GetDisplay()) {
            other->SetDigits(d);
            other->Layout(TRUE);
        }
    return true;
}

void CeditNDispPair::Redraw(BOOL rebuild, int firstLine, int lastLine, int part)
{
    if (!m_pPane || frozen())
        return;
    // A wider number column moves the text columns, so a request for a few lines turns into a full
    // one.
    if (widenDigits()) {
        rebuild = TRUE;
        firstLine = 1;
        lastLine = -1;
        part = 6;
    }
    if (m_nEntries < 1 || !tableReady())
        return;
    ShowCaret(FALSE);
    if (GetSentenceCount() < 1) {
        // Showing an empty document is not an edit: the sentence goes in
        // without the modified mark and without an undo record.
        m_pModel->InsertSentence(0, "", "", 0, 0, 1, "", 1, 0, 0);
        ScrollToLine(1, 1);
    } else if (rebuild == 1)
        ScrollToLine(m_pLines[1].nSentence, m_pLines[1].nLine);
    // A lastLine before firstLine, usually -1, stands for the last visible line.
    int last = lastLine >= firstLine ? lastLine : visibleLines();
    short opened = m_pCanvas->BeginDraw();
    if (firstLine <= 1)
        PaintLine(0, part);
    for (int i = std::max(firstLine, 1); i <= last; ++i)
        PaintLine(i, part);
    // The mark column fill of a line runs margin() pixels into the next line, so the line after
    // the last one is painted again to restore its marks.
    if ((lastLine >= firstLine || lastLine < 0) && last + 1 < m_nEntries)
        PaintLine(last + 1, part);
    if (opened == 1)
        m_pCanvas->EndDraw();
    ShowCaret(TRUE);
}

// Repaints after an edit with as little drawing as it can: the table shows which lines moved, and
// m_bSkipShown lets keepChangedAreas drop areas whose picture is still right.
void CeditNDispPair::RedrawSentence(int sentence, int position, int part)
{
    if (!m_pPane)
        return;
    m_bSkipShown = true;
    // Clears the flag on each way out, the early return included, so that later paints are not
    // thinned out by mistake.
    struct SkipEnds {
        bool& skip;
        ~SkipEnds() { skip = false; }
    } skipEnds{m_bSkipShown};
    if (widenDigits()) {
        Redraw(TRUE, 1, -1, 6);
    } else {
        // Part codes 0 and 1 are the source and translation sides, so the code doubles as the side
        // for the caret.
        if (part == 0 || part == 1)
            m_pPane->SetCaretPos(sentence, position, 0, part, 1, 0);
        int lines = 1;
        int k = RebuildFrom(sentence, &part, &lines);
        if (k < 0)
            Redraw(TRUE, 1, -1, 6);
        else if (m_pPane->IsActivePane() && EnsureCaretVisible() == 1) {
        } else if (part == 6) {
            // With part 6 the lines below may have moved, so painting runs from the sentence to
            // the bottom of the screen.
            Redraw(FALSE, k, -1, 6);
            return;
        } else if (k > 0 || lines > 0) {
            // A source edit repaints all areas. For a sentence of 3 lines starting at entry 4 the
            // range is 4 to 5, and Redraw adds the line after it, 6, which is the closing line.
            int shown = part == 0 ? 6 : part;
            Redraw(FALSE, std::max(k, 1), std::max(k, 1) + lines - 2, shown);
        }
    }
    if (part == 1)
        Redraw(FALSE, 1, -1, 5);
}

// Paints from the table as it stands and measures nothing, which suits changes of colour or
// selection that move no lines. With keepCaret the caller hides and shows the caret, as
// RedrawSentenceAt does.
void CeditNDispPair::RedrawLines(int first, int last, int part, int, BOOL keepCaret)
{
    if (!m_pPane || !tableReady() || !m_pCanvas || frozen())
        return;
    short opened = m_pCanvas->BeginDraw();
    if (opened < 0)
        return;
    if (!keepCaret)
        ShowCaret(FALSE);
    for (int j = 1; j <= visibleLines(); ++j)
        if (m_pLines[j].nSentence >= first && m_pLines[j].nSentence <= last && m_pLines[j].nSentence)
            PaintLine(j, part);
    if (!keepCaret)
        ShowCaret(TRUE);
    if (opened == 1)
        m_pCanvas->EndDraw();
}

void CeditNDispPair::RedrawSentenceAt(int sentence, int byteOffset, int side)
{
    if (!tableReady())
        return;
    // The caret is addressed by character position, so the byte offset is converted before it is
    // set.
    int pos = m_pModel->GetCharIndex(sentence, side, byteOffset, 1);
    m_pPane->SetCaretPos(sentence, pos, 0, side, 1, 0);
    ShowCaret(FALSE);
    RedrawLines(sentence, sentence, 6, 0, TRUE);
    ShowCaret(TRUE);
}

// A scroll of whole lines keeps the lines that stay on screen: their pixels
// move up or down and only the lines that came into view are painted, with
// the mark columns, whose fills reach into the line below. False when the
// pane must be painted whole instead.
bool CeditNDispPair::scrollPainted(const std::vector<DeditNLine>& before)
{
    // `before` is the line table as it was ahead of the scroll; its size must match, since both
    // tables are compared entry by entry.
    const int vis = visibleLines();
    if (!m_pPane || m_pPane->DeferPaint() || !m_pCanvas || !tableReady() || int(before.size()) != m_nEntries ||
        vis < 2 || (m_pPane->m_wFlags & EDITN_FLAG_FROZEN) || m_pPane->IsHidden() || !m_pPane->IsActivePane() ||
        CountDigits(GetSentenceCount()) > m_nDigits)
        return false;
    // A partner that follows this pane and shows is painted whole with it.
    if (const CeditNEditBase* partner = m_pPane->m_pPartner;
        partner && m_pPane->m_nLeading == 1 && !(partner->m_wFlags & EDITN_FLAG_FROZEN) && !partner->IsHidden())
        return false;
    // Lines moved up by `shift` (down when negative): screen line i now shows
    // what line i + shift showed. The line below the last one kept must be the
    // same too: a line's marks show whether the next line goes on its sentence.
    int shift = 0;
    // Tries small shifts first. With 10 visible lines and a scroll by 3, the new entries 1 to 8
    // have to equal the old entries 4 to 11; the second test covers the opposite direction.
    for (int n = 1; n < vis && !shift; ++n) {
        if (std::equal(m_pLines + 1, m_pLines + 2 + vis - n, before.begin() + 1 + n))
            shift = n;
        else if (std::equal(before.begin() + 1, before.begin() + 2 + vis - n, m_pLines + 1 + n))
            shift = -n;
    }
    if (!shift)
        return false;
    const short opened = m_pCanvas->BeginDraw();
    CDC* dc = m_pCanvas->GetDC();
    if (opened < 0 || !dc || !dc->target())
        return false;
    ShowCaret(FALSE);
    const int lh = m_pCanvas->GetLineHeight();
    const RECT lines{0, 0, dc->target()->width(), margin() + vis * lh};
    // Lines moving up need a negative distance: shift 3 at line height 16 moves the pixels by -48.
    // The rectangle ends with the last visible line.
    dc->ScrollDC(0, -shift * lh, &lines, &lines, nullptr, nullptr);
    // The area keys are stored by screen line, and the pixels have just moved to other lines.
    forgetShown();
    for (int i = 0; i <= vis + 1 && i < m_nEntries; ++i) {
        const bool shown = i >= 1 && i <= vis && (shift > 0 ? i <= vis - shift : i > -shift);
        PaintLine(i, shown ? 5 : 6);
    }
    m_pCanvas->SetScroll(GetSentenceCount(), GetTopSentence());
    ShowCaret(TRUE);
    if (opened == 1)
        m_pCanvas->EndDraw();
    return true;
}

void CeditNDispPair::repaintAll()
{
    // Goes through the pane, not straight to this display's Redraw, and asks for no rebuild, so
    // the line table is used as it is.
    if (m_pPane)
        m_pPane->Redraw(0, 1, -1, 6);
}

// ---------------------------------------------------------------- painting

void CeditNDispPair::PaintLine(int i, int part)
{
    // Besides the visible lines, entry 0 and the one below the screen are accepted; they get
    // backgrounds and column lines but no marks or text.
    if (!m_pPane || !m_pCanvas || i < 0 || i >= m_nEntries)
        return;
    PaintedLine l = lineToPaint(i, part);
    // Once the areas are known to show the right picture, nothing at all is drawn for the line.
    if (l.onScreen && !keepChangedAreas(l))
        return;
    fillLineAreas(l);
    m_pCanvas->SetColors(1, l.back, l.useMark ? 1 : 0);
    if (m_metrics[EDITN_OPT_NUMBER])
        m_pCanvas->DrawLine(l.srcLeft, l.top, l.srcLeft, l.top + l.lh, 5);
    // The area fills begin exactly on the column lines and cover them, so the lines are drawn
    // after the fills.
    m_pCanvas->DrawLine(l.trnLeft, l.top, l.trnLeft, l.top + l.lh, 5);
    if (!l.onScreen || l.s < 1)
        return;
    drawLineMarks(l);
    drawLineTexts(l);
}

// Where screen line i stands, which of its areas `part` paints, and the
// colours its selection gives the marks, the number and the two sides.
CeditNDispPair::PaintedLine CeditNDispPair::lineToPaint(int i, int part)
{
    PaintedLine l;
    l.i = i;
    const Areas ar = areasOf(part);
    l.marks = ar.marks;
    l.number = ar.number;
    l.source = ar.source;
    l.trans = ar.trans;
    l.lh = m_pCanvas->GetLineHeight();
    l.m = margin();
    l.top = l.m + (i - 1) * l.lh;
    l.areaTop = (i - 1) * l.lh;
    const int vis = visibleLines();
    l.onScreen = i >= 1 && i <= vis;
    l.s = m_pLines[i].nSentence;
    l.next = (l.onScreen && i + 1 < m_nEntries) ? m_pLines[i + 1].nSentence : l.s;
    const int s = l.s, next = l.next;
    // The mark is inverted while the next line belongs to the same sentence, which leaves the
    // closing line normal. The last sentence of a range is treated the same way below.
    l.markInverse = m_sel.wType == EDITN_SEL_SENTENCE && s == m_sel.nFirst && next == s;
    const bool inRange = (m_sel.wType & EDITN_SEL_MULTI || m_sel.wType == EDITN_SEL_RANGE) && s &&
                         ((m_sel.nFirst <= s && s < m_sel.nLast) || (s == m_sel.nLast && next == s));
    if (inRange && (m_sel.wType & EDITN_SEL_MULTI)) {
        // In a multiple selection the two low bits of the type name the sides: 1 the source, 2 the
        // translation, 3 both.
        l.srcClass = (m_sel.wType & 1) ? 1 : 0;
        l.trnClass = (m_sel.wType & 2) ? 1 : 0;
    } else if (inRange && m_sel.wType == EDITN_SEL_RANGE) {
        // In a range only the sentence with the translating mark has its text coloured; the others
        // show the range by an inverted number.
        if (s == m_nTranslatingMark) {
            l.srcClass = 2;
            l.trnClass = m_nSourceOnlyMark ? 0 : 2;
        } else
            l.numberInverse = true;
    }
    l.valid = s >= 1 && s <= GetSentenceCount();
    // Odd sentences take mark colour 14 and even ones 15, so neighbours differ; lines without a
    // sentence use normal background 0.
    l.back = l.valid ? (s % 2 ? 14 : 15) : 0;
    l.useMark = l.valid ? 1 : 0;
    l.srcLeft = GetSourceLeft();
    l.trnLeft = GetTranslationLeft();
    l.w = width();
    return l;
}

// While an edited sentence repaints, the areas that would show what they show
// already are left out; false when none is left. Any other paint forgets what
// the areas showed.
bool CeditNDispPair::keepChangedAreas(PaintedLine& l)
{
    if (m_shown.size() < size_t(m_nEntries))
        m_shown.resize(size_t(m_nEntries));
    Shown& shown = m_shown[size_t(l.i)];
    bool* areas[4] = {&l.marks, &l.number, &l.source, &l.trans};
    if (!m_bSkipShown) {
        // 0 is a key that lineKey does not return, so the next repaint with m_bSkipShown set
        // cannot mistake this area for unchanged.
        for (int a = 0; a < 4; ++a)
            if (*areas[a])
                shown.area[a] = 0;
        return true;
    }
    const int s = l.s, count = GetSentenceCount();
    const bool bookmarked = s >= 1 && s <= count && m_pModel->IsBookmarked(s, 1);
    const DeditNLine& e = m_pLines[l.i];
    ShownHash common;
    // Whatever influences the picture of a line beyond its text has to enter this hash. A new
    // option or state that is painted but not added here would leave an old picture on screen
    // after an edit.
    common.add(s).add(l.next).add(e.nLine).add(e.nSourceEnd == 0).add(e.nTransEnd == 0).add(l.top).add(l.lh)
        .add(l.back).add(l.useMark).add(l.markInverse).add(l.numberInverse).add(bookmarked).add(m_nDigits)
        .add(l.srcLeft).add(l.trnLeft).add(l.w).add(m_nTextRendering).add(m_metrics, EDITN_METRICS);
    if (s >= 1 && s <= count)
        common.add(m_pModel->GetFlags(s, 1)).add(m_pModel->GetKind(s, 1)).add(m_pModel->GetCurrentCategoryColor());
    bool any = false;
    for (int a = 0; a < 4; ++a) {
        if (!*areas[a])
            continue;
        // Area 3 is the translation and is keyed with side 1 and its own class. For the marks and
        // the number lineKey ignores both arguments.
        const uint64_t key = lineKey(l.i, a, common.h, a == 3 ? 1 : 0, a == 3 ? l.trnClass : l.srcClass);
        if (key == shown.area[a])
            *areas[a] = false;
        else {
            // The key is stored before the painting happens, as PaintLine goes on to draw each
            // area that is left switched on.
            shown.area[a] = key;
            any = true;
        }
    }
    return any;
}

// The backgrounds of the areas being painted: the mark columns, the number
// column and the two text columns with their margins; a side whose text ends
// before this line is filled in its selection colour.
void CeditNDispPair::fillLineAreas(const PaintedLine& l)
{
    const int m = l.m, lh = l.lh, top = l.top, back = l.back, useMark = l.useMark;
    const int m1 = m_metrics[1], m2 = m_metrics[2], m3 = m_metrics[3], m4 = m_metrics[4];
    // The fill is margin() taller than a line and starts at areaTop, so it covers the first pixels
    // of the next line's marks. Painting from top to bottom lets the next line draw over them.
    auto markColumns = [&](bool inverse) {
        if (m_metrics[EDITN_OPT_BOOKMARK]) {
            m_pCanvas->FillBack(0, l.areaTop, m1 - 1, m + lh, 8, 0);
            m_pCanvas->FillBack(m1 - 1, l.areaTop, 1, m + lh, 9, 0);
        }
        if (inverse)
            m_pCanvas->FillBack(m1, l.areaTop, m2, m + lh, 6, 0);
        else
            m_pCanvas->FillBack(m1, l.areaTop, m2, m + lh, isEJ() ? 12 : 13, 1);
    };
    auto classFill = [&](int x, int width, int cls) {
        if (cls == 1)
            m_pCanvas->FillBack(x, top, width, lh, 7, 0);
        else if (cls == 2)
            m_pCanvas->FillBack(x, top, width, lh, 6, 0);
        else
            m_pCanvas->FillBack(x, top, width, lh, back, useMark);
    };
    // A line outside the visible range carries no selection colours, and its columns are filled as
    // plain background.
    if (!l.onScreen) {
        if (l.marks)
            markColumns(false);
        if (l.number)
            m_pCanvas->FillBack(m1 + m2, top, m3, lh, back, useMark);
        if (l.source)
            m_pCanvas->FillBack(l.srcLeft, top, m4, lh, back, useMark);
        if (l.trans)
            m_pCanvas->FillBack(l.trnLeft, top, m4, lh, back, useMark);
        return;
    }
    if (l.marks)
        markColumns(l.markInverse);
    if (l.number) {
        // The number column is filled in pieces: the margins keep the line's colour, and only the
        // part between them is inverted for a selected range.
        m_pCanvas->FillBack(m1 + m2, top, m, lh, back, useMark);
        m_pCanvas->FillBack(l.srcLeft - m, top, m, lh, back, useMark);
        m_pCanvas->FillBack(m1 + m2 + m - 1, top, m3 - 2 * m + 3, lh, l.numberInverse ? 6 : back,
                            l.numberInverse ? 0 : useMark);
    }
    if (l.source) {
        m_pCanvas->FillBack(l.srcLeft, top, m, lh, back, useMark);
        m_pCanvas->FillBack(l.trnLeft - m, top, m, lh, back, useMark);
        // An end of 0 means that this side has no text here, so the middle is filled at once.
        // Otherwise DrawSideText paints the background along with the text, up to the right
        // margin.
        if (m_pLines[l.i].nSourceEnd == 0)
            classFill(l.srcLeft + m, m4 - 2 * m, l.srcClass);
    }
    if (l.trans) {
        m_pCanvas->FillBack(l.trnLeft, top, m, lh, back, useMark);
        m_pCanvas->FillBack(l.w - m, top, m, lh, back, useMark);
        if (m_pLines[l.i].nTransEnd == 0)
            classFill(l.trnLeft + m, l.w - 2 * m - l.trnLeft, l.trnClass);
    }
}

// The first line of a sentence shows its bookmark flag, its lock or kind mark
// and its number; the second shows the flag when the mark column holds it.
void CeditNDispPair::drawLineMarks(const PaintedLine& l)
{
    const int s = l.s, hm = m_metrics[0], m1 = m_metrics[1];
    const WORD status = static_cast<WORD>(m_pModel->GetFlags(s, 1));
    const int lineNo = m_pLines[l.i].nLine;
    // Without a bookmark column the flag shares the mark column. It then goes to the sentence's
    // second line, where it does not cover the lock or kind mark of the first. At line height 16
    // it sits 6 pixels below areaTop.
    if (lineNo == 2 && l.marks && !m_metrics[EDITN_OPT_BOOKMARK] && m_metrics[EDITN_OPT_ATTR] &&
        m_pModel->IsBookmarked(s, 1))
        m_pCanvas->DrawBookmarkFlag(hm, l.areaTop + 3 * l.lh / 8, m_pModel->GetCurrentCategoryColor());
    if (lineNo != 1)
        return;
    int x = hm;
    if (m_metrics[EDITN_OPT_BOOKMARK]) {
        if (m_pModel->IsBookmarked(s, 1))
            m_pCanvas->DrawBookmarkFlag(x, l.areaTop + 3 * l.lh / 8, m_pModel->GetCurrentCategoryColor());
        // The kind mark belongs to the next column, so x moves past the bookmark column whether or
        // not a flag was drawn.
        x += m1;
    }
    if (l.marks && m_metrics[EDITN_OPT_ATTR])
        drawKindMark(x, l.areaTop, s, status, l.markInverse ? 1 : 0);
    if (l.number && m_metrics[EDITN_OPT_NUMBER]) {
        m_pCanvas->SelectFont(1);
        char fmt[16];
        // The format is built from the digit count: 4 digits give "%04ld", which prints sentence 7
        // as 0007.
        if (m_metrics[EDITN_OPT_ZERO])
            std::snprintf(fmt, sizeof fmt, "%%0%dld", m_nDigits);
        // Status bits 8 to 11 choose the number's text colour; DrawNumber replaces values above 4
        // by 6.
        const int g = (status >> 8) & 0x0F;
        m_pCanvas->DrawNumber(l.srcLeft - l.m, l.top, s, g, l.back, l.numberInverse ? 1 : 0,
                              m_metrics[EDITN_OPT_ZERO] ? fmt : nullptr);
    }
}

// The mark of a sentence's state: a lock wins over the kind of the sentence.
void CeditNDispPair::drawKindMark(int x, int y, int s, WORD status, int inv)
{
    const int kind = m_pModel->GetKind(s, 1);
    // Two status bits mean a lock, and 0x0002 is tested before 0x0010, so a sentence with both
    // shows the translation lock.
    if (status & 0x0002)
        m_pCanvas->DrawTranslationLockMark(x, y, inv);
    else if (status & 0x0010)
        m_pCanvas->DrawUserLockMark(x, y, inv);
    else if (isEJ()) {
        if (kind == 1) m_pCanvas->DrawKindMark1(x, y, inv);
        else if (kind == 2) m_pCanvas->DrawKindMark2(x, y, inv);
        else if (kind == 3) m_pCanvas->DrawKindMark3(x, y, inv);
    } else if (kind >= 1) {
        if (kind == 11)
            m_pCanvas->DrawKindMark4(x, y, inv);
        else if (kind >= 12 && kind <= 15)
            m_pCanvas->DrawKindMark5(x, y, inv);
        else {
            char buf[16];
            // Kinds without a glyph of their own show as a number one lower, so kind 4 prints 3.
            // Kind 0 does not get here and shows nothing.
            const int n = std::snprintf(buf, sizeof buf, "%d", kind - 1);
            m_pCanvas->SelectFont(1);
            m_pCanvas->SetColors(1, isEJ() ? 12 : 13, 1);
            m_pCanvas->DrawText(x, y, buf, n, 0, 0);
        }
    }
}

// The text of each side being painted, or, on a line where neither side has
// text left, the ruled line.
void CeditNDispPair::drawLineTexts(const PaintedLine& l)
{
    const DeditNLine& e = m_pLines[l.i];
    // A sentence's first line takes this branch even when both sides are empty, so it is not
    // mistaken for the closing line and ruled.
    if (e.nSourceEnd || e.nTransEnd || e.nLine == 1) {
        if (l.source) {
            const int start = lineStart(l.i, 0);
            // Both sides use the same buffers, so each side has to be drawn before the other one
            // is prepared.
            prepareRange(l.s, 0, l.srcClass, start, e.nSourceEnd);
            DrawSideText(!isEJ(), l.top, start, m_pText, m_pAttrA, m_pAttrB, e.nSourceEnd - start, 0, l.srcClass,
                         l.back, l.useMark);
        }
        if (l.trans) {
            // On the line after a side's last text the end is 0 while start is still the previous
            // end, which makes the count negative. DrawSideText then returns, and the background
            // from fillLineAreas stays.
            const int start = lineStart(l.i, 1);
            prepareRange(l.s, 1, l.trnClass, start, e.nTransEnd);
            DrawSideText(isEJ(), l.top, start, m_pText, m_pAttrA, m_pAttrB, e.nTransEnd - start, 1, l.trnClass,
                         l.back, l.useMark);
        }
    } else if (m_metrics[EDITN_OPT_RULED]) {
        // The rule lies half a margin above the line's bottom and is drawn per area, so a partial
        // repaint restores just the piece it filled over.
        const int y = l.top + l.lh - m_metrics[0], m1 = m_metrics[1], m2 = m_metrics[2];
        if (l.number && m_metrics[EDITN_OPT_NUMBER])
            m_pCanvas->DrawLine(m1 + m2, y, l.srcLeft, y, 6);
        if (l.source)
            m_pCanvas->DrawLine(l.srcLeft, y, l.trnLeft, y, 6);
        if (l.trans)
            m_pCanvas->DrawLine(l.trnLeft, y, l.w, y, 6);
    }
}


void CeditNDispPair::PrepareSide(int s, int side, int cls) { prepareRange(s, side, cls, 0, -1); }

// The key of one area of screen line i: what the whole line shares, and for a
// text area the bytes and colours it shows.
uint64_t CeditNDispPair::lineKey(int i, int area, uint64_t common, int side, int cls)
{
    ShownHash key;
    key.add(common).add(area);
    // Marks and number depend only on the common part, so no text is prepared for them.
    if (area < 2)
        return key.h | 1;
    const DeditNLine& e = m_pLines[i];
    const int start = lineStart(i, side), end = sideEnd(e, side);
    // The bytes themselves, not where they stand in the sentence: the lines
    // after an insertion keep their text at shifted offsets.
    key.add(cls).add(end - start);
    if (end > start && e.nSentence >= 1) {
        // Running the real preparation puts highlights, terms and selection colours into the key
        // together with the bytes. The test below covers the case where it returned early and the
        // buffers do not reach to end.
        prepareRange(e.nSentence, side, cls, start, end);
        if (m_pText && end <= m_nBufferSize)
            key.add(m_pText + start, size_t(end - start))
                .add(m_pAttrA + start, size_t(end - start))
                .add(m_pAttrB + start, size_t(end - start));
    }
    return key.h | 1;  // never 0, which means unknown
}

// PrepareSide for the bytes from..to (to -1: the end): a painted line needs
// only its own bytes, so a long sentence is not walked once for each line.
void CeditNDispPair::prepareRange(int s, int side, int cls, int from, int to)
{
    // ApplyLineBackground reads the odd or even line colour from this member, so it is set before
    // any byte is coloured.
    m_nPrepared = s;
    if (!m_pModel)
        return;
    const char* text = m_pModel->GetText(s, side, 1);
    const WORD* attrs = m_pModel->GetAttrs(s, side, 1);
    const short* phrases = m_pModel->GetPhrases(s, side, 1);
    if (!text || !attrs)
        return;
    const WORD status = static_cast<WORD>(m_pModel->GetFlags(s, 1));
    int len = static_cast<int>(std::strlen(text));
    // The buffers are indexed by the byte's offset in the sentence, so the whole side must fit
    // even when a short range is prepared.
    if (reserveBuffers(len + 1) < 0)
        return;
    if (to < 0 || to > len)
        to = len;
    from = std::clamp(from, 0, to);
    for (int i = from; i < to; ++i) {
        // The mask clears bits 7 to 9, the background index, which MarkPhrase then counts up as
        // the nesting depth.
        m_pAttrA[i] = attrs[i] & 0xFC7F;
        m_pAttrB[i] = 0;
    }
    if (phrases) {
        // The first short is the number of phrases, five shorts each follow, and the count is
        // capped at DATAN_PHRASE_MAX.
        int n = std::min<int>(phrases[0], DATAN_PHRASE_MAX);
        for (int k = 0; k < n; ++k) {
            const short* ph = phrases + 1 + k * 5;
            int type = ph[PH_TYPE];
            // A phrase's end is inclusive while `to` is not: a phrase from 3 to 9 on a line
            // holding bytes 5 to 7 marks 5, 6 and 7.
            for (int j = std::max<int>(from, ph[PH_START]); j <= ph[PH_END] && j < to; ++j)
                MarkPhrase(side, type & 0xF0, type & 0x0F, &m_pAttrA[j], &m_pAttrB[j]);
        }
    }
    // The display position of `from`: the shown bytes before it.
    int p = 0;
    for (int i = 0; i < from; ++i)
        if (text[i] && (attrs[i] & kShown))
            ++p;
    auto one = [&](int i, int c, WORD t) {
        WORD a = attrs[i], b = 0;
        ApplyStatusColors(side, c, status, &a, &b);
        ApplyLineBackground(c, status, &a, &b);
        m_pText[i] = text[i];
        // Inside a phrase, text without a highlight keeps the phrase colours set above and only
        // gains the term bits. Everywhere else the status and line colours are stored.
        if (c == 0 && (m_pAttrB[i] & kInPhrase))
            m_pAttrB[i] |= t;
        else {
            m_pAttrA[i] = a;
            m_pAttrB[i] = b | t | (c == 3 ? 0x8000 : 0);
        }
    };
    for (int i = from; i < to; ++i) {
        if (!text[i])
            continue;
        // A class given for the whole side wins; with class 0 each position is looked up.
        int c = cls ? cls : HighlightClass(s, side, p);
        WORD t = 0;
        MarkTerms(s, side, p, &t);
        // Highlight ranges and selection ends count shown bytes only, so p stands still on hidden
        // ones while i moves on.
        if (attrs[i] & kShown)
            ++p;
        one(i, c, t);
        // The trail byte takes over the class and terms found for the lead byte, so a two-byte
        // character cannot end up in two colours even if a range ends between its bytes.
        if ((attrs[i] & kClass) == SJIS_CLASS_LEAD && i + 1 < to) {
            ++i;
            if (attrs[i] & kShown)
                ++p;
            one(i, c, t);
        }
    }
    // The terminator stands at the end of the sentence, not at `to`. Bytes outside from..to keep
    // what an earlier call left there and must not be read.
    m_pText[len] = 0;
    m_pAttrA[len] = 0x3801;
    m_pAttrB[len] = 0;
}

// The order of the tests is their priority: class 2 from block A replaces class 3 from block B,
// and the range and selection tests below return at once and beat both.
short CeditNDispPair::HighlightClass(int s, int side, int p)
{
    short cls = 0;
    if (m_second.wType == EDITN_SEL_SECOND && s == m_nHighlightSentence && inRanges(m_blockB, side, p))
        cls = 3;
    if (m_sel.wType == EDITN_SEL_PHRASE && s == m_nHighlightSentence && inRanges(m_blockA, side, p))
        cls = 2;
    if (m_sel.wType == EDITN_SEL_RANGE && s == m_nTranslatingMark)
        return (m_nSourceOnlyMark == 0 || side == 0) ? 2 : 0;
    if (m_sel.wType == EDITN_SEL_MULTI && s >= m_sel.nFirst && s <= m_sel.nLast &&
        (side == m_sel.wFirstSide || side == m_sel.wLastSide))
        return 1;
    // The selection is half open: from 3 to 7 it covers positions 3, 4, 5 and 6 of the one side it
    // lies on.
    if ((m_sel.wType == 1 || m_sel.wType == 2 || m_sel.wType == EDITN_SEL_PHRASE) && s == m_sel.nFirst &&
        side == m_sel.wFirstSide && m_sel.nFirstPos <= p && p < m_sel.nLastPos)
        return 1;
    return cls;
}

// Gives text without a highlight the background of its line, so that it does not stand out from
// the odd or even fill around it. Classes other than 0 keep the background they have.
void CeditNDispPair::ApplyLineBackground(int cls, WORD, WORD* a, WORD* b)
{
    if (cls != 0 || m_nPrepared <= 0)
        return;
    if (*a & kOverride) {
        // Mode 2 keeps a text colour in the low bits of b, where the background has to go, so the
        // colour moves to a and the mode becomes 3. In an odd sentence b = 0x0204 ends as 0x030E
        // with text colour 4 in a.
        if (*b & 0x0200) {
            *a = (*a & 0xFF80) | (*b & 0x7F);
            *b = (*b & ~0x0300) | 0x0300;
        } else
            *b = (*b & ~0x0300) | 0x0100;
    } else {
        *a |= kOverride;
        *b |= 0x0100;
    }
    *b = (*b & 0xFF80) | (m_nPrepared % 2 ? 14 : 15);
}

void CeditNDispPair::MarkPhrase(int side, int typeHigh, int typeLow, WORD* a, WORD* b)
{
    *b |= kInPhrase;
    // Each phrase covering the byte raises its background index by one, up to 4, so text inside
    // three nested phrases gets index 3.
    int level = (*a >> 7) & 7;
    if (level < 4)
        *a = static_cast<WORD>((*a & ~0x0380) | ((level + 1) << 7));
    // Only the source changes its text colour: a high type part gives 3, and without one a low
    // part of 1 gives 0.
    if (side == 0) {
        if (typeHigh)
            *a = (*a & 0xFF80) | 3;
        else if (typeLow == 1)
            *a = (*a & 0xFF80) | 0;
    }
}

void CeditNDispPair::MarkTerms(int sentence, int side, int position, WORD* b)
{
    *b &= ~(0x0400 | 0x4000);
    // Terms are marked in the caret's sentence alone; elsewhere the two bits are just cleared.
    if (sentence != m_caret.nSentence)
        return;
    for (const auto& term : m_terms)
        if (inRanges(term.ranges, side, position)) {
            *b |= term.nKind ? 0x0400 : 0x4000;
            // The first term that covers the position decides, so overlapping terms do not
            // combine.
            return;
        }
}

void CeditNDispPair::DrawSideText(BOOL japanese, int y, int start, const char* text, const WORD* a, const WORD* b,
                                  int count, int side, int fillClass, int fillIndex, BOOL fillFromMarks)
{
    if (!text || !a || !b || count < 0 || reserveBuffers(count) < 0)
        return;
    // Rendering 0 writes opaque text straight to the current context; any other value composes the
    // line in a buffer and copies it over in one step. The pointers are moved to the line's first
    // byte here, so both painters count from 0.
    if (m_nTextRendering == 0)
        drawDirect(japanese, y, text + start, a + start, b + start, count, side, fillClass, fillIndex, fillFromMarks);
    else
        drawBitmap(japanese, y, text + start, a + start, b + start, count, side, fillClass, fillIndex,
                   fillFromMarks);
}

namespace {

// Walks the shown characters of a line in runs of one look and one font, so
// that a run is drawn in one call; each run stands where the line laid out as
// a whole puts its first character, as the caret and hit tests measure it.
template <typename Fn>
void forEachRun(CeditNCanvas* canvas, BOOL japanese, const char* text, const WORD* a, const WORD* b, int count, Fn fn)
{
    std::vector<double> edges;
    EditNLineEdges(canvas, japanese, text, a, count, edges);
    // Widths are differences of rounded edges, so neighbouring runs meet without a gap: edges 10.4
    // and 20.6 give x = 10 and width 11, and the next run starts at 21.
    auto at = [&](int byte) { return static_cast<int>(std::lround(edges[size_t(byte)])); };
    char run[512];
    int n = 0, font = -1, first = 0;
    DeditNByteLook look{};
    auto flush = [&](int end) {
        if (n)
            fn(run, n, at(first), at(end) - at(first), font, look);
        n = 0;
    };
    int i = 0;
    for (; i < count && text[i];) {
        const DeditNShownChar c = EditNShownChar(japanese, text, a, i);
        if (!c.drawn) {
            // Moves on by at least one byte, so a character reported with length 0 cannot stall
            // the loop.
            i += std::max(c.bytes, 1);
            continue;
        }
        DeditNByteLook l = EditNByteLook(a[i], b[i]);
        bool same = n && c.font == font && l.text == look.text && l.back == look.back && l.mode == look.mode &&
                    l.underline == look.underline && l.bold == look.bold;
        // A run ends when font or look changes, or when the next character no longer fits into the
        // 512 bytes.
        if (!same || n + c.bytes > static_cast<int>(sizeof run)) {
            flush(i);
            first = i;
        }
        font = c.font;
        look = l;
        // A space goes into the run as one blank whatever bytes it has, so the run's length need
        // not equal the bytes it covers.
        if ((a[i] & kClass) == SJIS_CLASS_SPACE)
            run[n++] = ' ';
        else
            for (int k = 0; k < c.bytes; ++k)
                run[n++] = text[i + k];
        i += c.bytes;
    }
    // A two-byte character at the very end can carry i past count, while the edges stop at count.
    flush(std::min(i, count));
}

// Uses the same class colours as fillLineAreas, so the rest of a line with text looks like a line
// without any.
void fillRest(CeditNCanvas* canvas, int x, int y, int width, int lh, int fillClass, int fillIndex, BOOL marks)
{
    if (width <= 0)
        return;
    if (fillClass == 1)
        canvas->FillBack(x, y, width, lh, 7, 0);
    else if (fillClass == 2)
        canvas->FillBack(x, y, width, lh, 6, 0);
    else
        canvas->FillBack(x, y, width, lh, fillIndex, marks);
}

}  // namespace

void CeditNDispPair::drawDirect(BOOL japanese, int y, const char* text, const WORD* a, const WORD* b, int count,
                                int side, int fillClass, int fillIndex, BOOL fillFromMarks)
{
    const int m = margin(), lh = m_pCanvas->GetLineHeight();
    const int left = m + columnLeft(side);
    // x follows the right end of the last run. With no run it stays at the left edge, and fillRest
    // covers the whole width.
    int x = left;
    const int right = side == 0 ? GetTranslationLeft() - m : width() - m;
    m_pCanvas->SetTransparent(0);
    forEachRun(m_pCanvas, japanese, text, a, b, count,
               [&](const char* run, int n, int at, int w, int font, const DeditNByteLook& l) {
                   x = left + at;
                   // The opaque text cell covers only part of the line.
                   if (m_pCanvas->CellShort(font))
                       m_pCanvas->FillBack(x, y, w, lh, l.back, l.mode == 1 || l.mode == 3);
                   m_pCanvas->SelectFont(font);
                   m_pCanvas->DrawColoredText(x, y, run, n, l.text, l.back, l.mode, l.bold, l.underline);
                   x += w;
               });
    fillRest(m_pCanvas, x, y, right - x, lh, fillClass, fillIndex, fillFromMarks);
}

void CeditNDispPair::drawBitmap(BOOL japanese, int y, const char* text, const WORD* a, const WORD* b, int count,
                                int side, int fillClass, int fillIndex, BOOL fillFromMarks)
{
    if (!m_pCanvas->GetDC())
        return;
    const int m = margin(), lh = m_pCanvas->GetLineHeight();
    const int x0 = m + columnLeft(side);
    // The box is the text column without its margins. Drawing inside the buffer counts from 0; x0
    // and y come in when EndBuffer copies the picture to the window.
    const int boxWidth = side == 0 ? GetTranslationLeft() - 2 * m - GetSourceLeft() : width() - 2 * m - GetTranslationLeft();
    if (boxWidth <= 0)
        return;
    if (!m_pCanvas->BeginBuffer(boxWidth, lh))
        return;
    int x = 0;
    forEachRun(m_pCanvas, japanese, text, a, b, count,
               [&](const char*, int, int at, int w, int, const DeditNByteLook& l) {
                   // All backgrounds are painted before any text, which then goes on
                   // transparently. In a single pass the background of one run could cut off glyph
                   // parts that overhang from the run before it.
                   m_pCanvas->FillBack(at, 0, w, lh, l.back, l.mode == 1 || l.mode == 3);
                   x = at + w;
               });
    fillRest(m_pCanvas, x, 0, boxWidth - x, lh, fillClass, fillIndex, fillFromMarks);
    m_pCanvas->SetTransparent(1);
    forEachRun(m_pCanvas, japanese, text, a, b, count,
               [&](const char* run, int n, int at, int, int font, const DeditNByteLook& l) {
                   m_pCanvas->SelectFont(font);
                   m_pCanvas->DrawColoredText(at, 0, run, n, l.text, l.back, l.mode, l.bold, l.underline);
               });
    m_pCanvas->SetTransparent(0);
    m_pCanvas->EndBuffer(x0, y, boxWidth, lh);
}
