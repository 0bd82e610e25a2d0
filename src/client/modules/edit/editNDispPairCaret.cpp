// The pair display's caret, selection, phrase highlights, typing, editing keys
// and mouse handling.
#include "editNDisplay.h"

#include "editNCanvas.h"
#include "editNEditBase.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/util/utilSjis.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns keys and mouse events into caret moves, selections and model edits for a view that shows
// each sentence as source (side 0) and translation (side 1). Caret moves go out through placeCaret
// to the pane, while SetCaret stores the position here and redraws the caret. A selection runs
// between m_caret and m_saved, so handlers place the caret first and then call SelectFromCaret. A
// press records the hit area and anchor sentence, drag and release act by that recorded area, and
// release turns the caret back on. Edits go to the model, followed by a refresh of the bookmarks
// they can affect.
constexpr WORD kClass = 0xF000;

}  // namespace

void CeditNDispPair::refuse() { m_pPane->Refuse(); }

// Asks the pane to move the caret instead of writing m_caret here. Handlers that extend a
// selection pass TRUE for keep and then use m_saved as the fixed end.
void CeditNDispPair::placeCaret(int sentence, int position, int sub, int side, BOOL keep)
{
    m_pPane->SetCaretPos(sentence, position, sub, side, 1, keep ? 1 : 0);
}

void CeditNDispPair::clearHighlightsBoth() { m_pPane->ClearMarks(1); }

void CeditNDispPair::updateIme(int side)
{
    // Columns other than the two text sides leave the input method as it was.
    if (side != 0 && side != 1)
        return;
    // Switching only on a change of side leaves alone an open state the user set by hand while
    // staying in one column.
    if (m_nImeSide == side)
        return;
    BOOL japanese = sideJapanese(side);
    if (m_pPane->m_hWnd)
        ImeSetOpenStatus(m_pPane->m_hWnd, japanese);
    m_nImeSide = static_cast<short>(side);
}

void CeditNDispPair::ShowCaret(int mode)
{
    // Between a button press and its release m_nCaretOn is 0, so caret moves made during a drag
    // draw nothing.
    if (m_nCaretOn != 1 || !m_pCanvas || frozen())
        return;
    int x = -1000, y = -1000;
    short r = PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
    // A result above 0, or -10, means there is no place to draw the caret. It is then parked at
    // -1000, -1000 and marked invisible. Other negative results, such as the -1 and -2 that the
    // arrow keys test for, still count as drawable.
    if (mode == 1) {
        if (r > 0 || r == -10) {
            x = y = -1000;
            m_nCaretVisible = 0;
        } else
            m_nCaretVisible = 1;
    }
    m_pCanvas->ShowCaretAt(x, y, mode);
}

void CeditNDispPair::SetCaret(int sentence, int position, short sub, int side)
{
    // Compared before m_caret is overwritten. The caret is redrawn for any difference, but the
    // pane is told of a sentence change only when the sentence number itself differs.
    bool changed = m_caret.nSentence != sentence || m_caret.nPos != position || m_caret.nSub != sub ||
                   m_caret.wSide != side;
    bool sentenceChanged = m_caret.nSentence != sentence;
    m_caret = DeditNCaret{sentence, position, sub, static_cast<WORD>(side)};
    if (changed && m_pPane && m_pPane->IsActivePane()) {
        ShowCaret(0);
        ShowCaret(1);
    }
    if (sentenceChanged && m_pPane)
        m_pPane->PostSentenceChanged();
}

// The flags are bits and can be combined: 1 sends the caret to the start of sentence 1, 2 drops
// the selection, 4 drops the selection and the first phrase block, 8 drops the second block and
// its mark. Reset(12, ...) therefore clears the selection and both blocks but leaves the caret
// alone.
void CeditNDispPair::Reset(int flags, BOOL repaint)
{
    if (flags & 1) {
        SetCaret(1, 0, 0, 0);
        m_nLastHitArea = 0;
        if (m_pPane)
            updateIme(0);
    }
    if (flags & (2 | 4)) {
        m_sel = DeditNSelection();
        m_nTranslatingMark = 0;
    }
    if (flags & 4) {
        m_nHighlightSentence = 0;
        m_blockA.nSource = m_blockA.nTranslation = 0;
    }
    if (flags & 8) {
        m_blockB.nSource = m_blockB.nTranslation = 0;
        m_second.wType = 0;
    }
    if (repaint && m_pPane)
        m_pPane->Redraw(0, 1, -1, 6);
}

WORD CeditNDispPair::SetSelection(int s1, int p1, int side1, int s2, int p2, int side2, BOOL repaint)
{
    // Puts the ends in document order: by sentence, then source before translation, then by
    // position. A drag from sentence 5 up to sentence 3 is stored as 3 to 5. Within one sentence,
    // an end on side 0 comes first whatever the positions are.
    bool swap = s2 < s1 || (s1 == s2 && side1 == side2 && p2 < p1) || (s1 == s2 && side1 != side2 && side2 == 0);
    if (swap) {
        std::swap(s1, s2);
        std::swap(p1, p2);
        std::swap(side1, side2);
    }
    // Equal ends mean there is nothing to select, so this becomes a plain clearing of the
    // selection.
    if (s1 == s2 && side1 == side2 && p1 == p2) {
        Reset(2, repaint);
        return m_sel.wType;
    }
    const DeditNSelection old = m_sel;
    if (old.wType == 0 && old.nFirst == s1 && old.nFirstPos == p1 && old.wFirstSide == side1 && old.nLast == s2 &&
        old.nLastPos == p2 && old.wLastSide == side2)
        return 0;
    // A selection over several sentences or both sides that keeps its sentences and sides is not
    // repainted when just a position within them moves. This avoids redrawing at each mouse move.
    bool sameShape = (old.wType & EDITN_SEL_MULTI) && old.nFirst == s1 && old.nLast == s2 &&
                     old.wFirstSide == side1 && old.wLastSide == side2;
    // Sentence 0 in the old record means there was no selection, so it must not pull the repaint
    // range down to 0. With an old selection of 4 to 6 and a new one of 5 to 9, lines of 4 to 9
    // are redrawn, which also wipes the old highlight.
    int lo = old.nFirst ? std::min(old.nFirst, s1) : s1;
    int hi = std::max(old.nLast, s2);
    m_sel.nFirst = s1;
    m_sel.nFirstPos = p1;
    m_sel.wFirstSide = static_cast<WORD>(side1);
    m_sel.nLast = s2;
    m_sel.nLastPos = p2;
    m_sel.wLastSide = static_cast<WORD>(side2);
    // An end in sentence 0 is stored but gets type 0, which the rest of the code reads as no
    // selection. Differing sides give the two-sided type even inside a single sentence.
    if (s1 == 0 || s2 == 0)
        m_sel.wType = 0;
    else if (side1 != side2)
        m_sel.wType = 0x13;
    else if (s1 == s2)
        m_sel.wType = side1 ? EDITN_SEL_TRANS : EDITN_SEL_SOURCE;
    else
        m_sel.wType = side1 ? 0x12 : 0x11;
    m_nTranslatingMark = 0;
    // If the old or new selection is a multi type, both columns are redrawn (2). Otherwise the
    // side of the new selection is enough.
    if (repaint && !(sameShape && (m_sel.wType & EDITN_SEL_MULTI))) {
        if ((old.wType & EDITN_SEL_MULTI) || (m_sel.wType & EDITN_SEL_MULTI))
            RedrawLines(lo, hi, 2, 0, FALSE);
        else
            RedrawLines(lo, hi, side1, 0, FALSE);
    }
    return m_sel.wType;
}

WORD CeditNDispPair::SelectFromCaret(int s2, int p2, int side2, BOOL repaint)
{
    // The caret's text offset is nPos + nSub, so a caret held at the end of a wrapped line selects
    // up to the same character as one at the start of the next line.
    return SetSelection(m_caret.nSentence, m_caret.nPos + m_caret.nSub, m_caret.wSide, s2, p2, side2, repaint);
}

void CeditNDispPair::SelectSentenceRange(int s1, int s2, BOOL repaint)
{
    if (m_sel.wType == EDITN_SEL_RANGE && m_sel.nFirst == s1 && m_sel.nLast == s2)
        return;
    // The side value 4 is neither text column, so GetSelectedText finds no match for side 0 or 1
    // and returns no text. SelectSentence does the same with 5.
    m_sel = DeditNSelection{EDITN_SEL_RANGE, s1, 0, 4, s2, 0, 4};
    m_nTranslatingMark = 0;
    if (repaint && m_pPane)
        m_pPane->Redraw(0, 1, -1, 4);
}

void CeditNDispPair::SelectSentence(int s, BOOL repaint)
{
    if (m_sel.wType == EDITN_SEL_SENTENCE && m_sel.nFirst == s)
        return;
    m_sel = DeditNSelection{EDITN_SEL_SENTENCE, s, 0, 5, s, 0, 5};
    m_nTranslatingMark = 0;
    if (repaint && m_pPane)
        m_pPane->Redraw(0, 1, -1, 5);
}

void CeditNDispPair::RepaintSourceColumn(int, BOOL repaint)
{
    if (repaint && m_pPane)
        m_pPane->Redraw(0, 1, -1, 14);
}

void CeditNDispPair::SetPhraseHighlight(int s, const DeditNHighlight* ranges, int side, int which)
{
    // The high bit of side asks for the side the caret is on.
    if (side & 0x8000)
        side = m_caret.wSide;
    // Clears the slot being replaced first, so a call with null or empty ranges simply removes the
    // highlight.
    Reset(which == 0 ? 4 : 8, TRUE);
    if (!ranges || (ranges->nSource <= 0 && ranges->nTranslation <= 0))
        return;
    // Both slots share this one sentence number, so GetPhraseHighlight reports the sentence of the
    // latest call for either slot.
    m_nHighlightSentence = s;
    (which == 0 ? m_blockA : m_blockB) = *ranges;
    // The translation is marked when it is asked for or when there are no source ranges. The array
    // holds the source ranges first and the translation ranges after them: with nSource 2, the
    // first translation range is range[2].
    int marked = side == 1 || ranges->nSource <= 0 ? 1 : 0;
    const auto& r = ranges->range[marked == 0 ? 0 : std::max<int>(0, ranges->nSource)];
    DeditNSelection& rec = which == 0 ? m_sel : m_second;
    rec.nFirst = rec.nLast = s;
    rec.nFirstPos = r.start;
    rec.nLastPos = r.start + r.length;
    rec.wFirstSide = rec.wLastSide = static_cast<WORD>(marked);
    // The first slot becomes the real selection and takes the caret to its start. The second is
    // just an extra mark and leaves the caret where it is.
    if (which == 0) {
        SetCaret(s, r.start, 0, marked);
        m_sel.wType = EDITN_SEL_PHRASE;
    } else
        m_second.wType = EDITN_SEL_SECOND;
    RedrawLines(s, s, 2, 0, FALSE);
}

void CeditNDispPair::GetPhraseHighlight(int* sentence, DeditNHighlight* out, int which)
{
    if (sentence)
        *sentence = m_nHighlightSentence;
    if (out)
        *out = which == 0 ? m_blockA : m_blockB;
}

// The result points into the shared member buffer, so a caller must use or copy it before anything
// else fills that buffer. Returns null without a model or buffer, or when the buffer cannot grow.
const char* CeditNDispPair::GetSentenceText(int sentence, int side)
{
    if (!m_pModel || !m_pText)
        return nullptr;
    const char* text = m_pModel->GetText(sentence, side, 1);
    int len = text ? static_cast<int>(std::strlen(text)) : 0;
    if (reserveBuffers(len + 1) < 0)
        return nullptr;
    m_pModel->GetPlainText(sentence, side, m_pText, m_nBufferSize, 1);
    // The buffer now holds this plain text, so whatever was recorded as prepared in it no longer
    // counts.
    m_nPrepared = -1;
    return m_pText;
}

// Copies the selected text of one side, or the word at the caret when nothing is selected. It
// returns 1 if at least one byte was copied and -1 otherwise, with out left as an empty string.
// Selections that cross sentences or sides are turned down.
short CeditNDispPair::GetSelectedText(char* out, int side)
{
    if (!out)
        return -1;
    out[0] = 0;
    if ((m_sel.wType & EDITN_SEL_MULTI) || m_sel.nFirst != m_sel.nLast || m_sel.wFirstSide != m_sel.wLastSide)
        return -1;
    if (side & 0x8000)
        side = m_caret.wSide;
    int s, from, to;
    if (m_sel.wType == 0) {
        if (side != m_caret.wSide)
            return -1;
        s = m_caret.nSentence;
        int q = m_caret.nPos + m_caret.nSub;
        // Searches for a word break backwards and then forwards from the caret's offset, so the
        // word is found from anywhere inside it.
        from = m_pModel->FindWordBreak(s, side, q, -1, 1, 0, 0);
        to = m_pModel->FindWordBreak(s, side, q, 1, 1, 0, 0);
    } else if (m_sel.wType == EDITN_SEL_PHRASE) {
        // Only the first phrase range of the requested side is taken. For the translation its
        // index is the number of source ranges.
        int first = side == 0 ? 0 : m_blockA.nSource;
        if ((side == 0 ? m_blockA.nSource : m_blockA.nTranslation) <= 0)
            return -1;
        s = m_nHighlightSentence;
        from = m_blockA.range[first].start;
        to = from + m_blockA.range[first].length;
    } else {
        if (m_sel.wFirstSide != side)
            return -1;
        s = m_sel.nFirst;
        from = m_sel.nFirstPos;
        to = m_sel.nLastPos;
    }
    if (to <= from)
        return -1;
    const char* text = m_pModel->GetText(s, side, 1);
    const WORD* attrs = m_pModel->GetAttrs(s, side, 1);
    if (!text || !attrs)
        return -1;
    int b0 = m_pModel->GetByteOffset(s, side, from, 1, 0);
    int b1 = m_pModel->GetByteOffset(s, side, to, 1, 1);
    int n = 0;
    for (int i = b0; i < b1 && text[i]; ++i) {
        // Bytes without this attribute bit are left out of the copy.
        if (!(attrs[i] & 0x0800))
            continue;
        // Past 250 bytes only a trail byte is still accepted, so a double-byte character is never
        // cut in half. A lead byte stored as byte 251 can bring its trail byte in as 252, so with
        // the terminator out needs room for 253 bytes.
        if (n > 250 && (attrs[i] & kClass) != SJIS_CLASS_TRAIL)
            break;
        out[n++] = (attrs[i] & kClass) == SJIS_CLASS_SPACE ? ' ' : text[i];
    }
    out[n] = 0;
    return n ? 1 : -1;
}

void CeditNDispPair::InsertChar(char byte, WORD attribute, BOOL)
{
    if (byte == '\n' || byte == '\t' || !m_pModel)
        return;
    // A phrase highlight marks text without offering it for replacement, so typing drops it and
    // deletes nothing.
    if (m_sel.wType == EDITN_SEL_PHRASE)
        Reset(12, FALSE);
    // A range of whole sentences is deleted by nothing, typing included: its
    // ends stand for whole sentences, and deleting between them would empty
    // every translation of the range.
    if (m_sel.wType && m_sel.wType != EDITN_SEL_RANGE)
        m_pModel->DeleteSelection(m_sel.nFirst, m_sel.nFirstPos, m_sel.wFirstSide, m_sel.nLast, m_sel.nLastPos,
                                  m_sel.wLastSide, 1);
    // m_caret is read here, after the deletion, so a caret moved by the deletion is respected.
    m_pModel->InsertChar(m_caret.nSentence, m_caret.nPos + m_caret.nSub, m_caret.wSide, static_cast<BYTE>(byte),
                         attribute, 1);
    if (m_caret.wSide == 0)
        m_pPane->RefreshBookmarkSentence(m_caret.nSentence);
}

void CeditNDispPair::deleteSelection()
{
    // Deleting on a phrase highlight removes the marks and leaves the text in place.
    if (m_sel.wType == EDITN_SEL_PHRASE) {
        m_pPane->ClearMarks(1);
        return;
    }
    if (m_sel.wType == EDITN_SEL_RANGE)
        return;
    MakeVisible(m_sel.nFirst, m_sel.nFirstPos, 0, m_sel.wFirstSide, FALSE);
    m_pModel->DeleteSelection(m_sel.nFirst, m_sel.nFirstPos, m_sel.wFirstSide, m_sel.nLast, m_sel.nLastPos,
                              m_sel.wLastSide, 1);
    m_pPane->RefreshBookmarkPane();
}

void CeditNDispPair::refreshAfterStructure(int sentence)
{
    // Splitting or joining shifts the numbers of later sentences. Bookmarks that all lie before
    // this sentence keep their numbers and need no refresh.
    if (sentence <= m_pPane->GetLastBookmark())
        m_pPane->RefreshBookmarkPane();
}

void CeditNDispPair::OnKey(int code, BOOL ctrl, BOOL shift)
{
    if (!m_pModel)
        return;
    // Taken once before the edit. q is the text offset, while m_caret.nPos may lie one character
    // before it when nSub is set.
    const int s = m_caret.nSentence, side = m_caret.wSide, q = m_caret.nPos + m_caret.nSub;
    switch (code) {
    case EDITN_KEY_TAB: case EDITN_KEY_HOME: case EDITN_KEY_END: case EDITN_KEY_RIGHT: case EDITN_KEY_LEFT:
        MoveCaretByKey(code, ctrl, shift);
        return;
    case EDITN_KEY_PAGEDOWN: PageMove(1); return;
    case EDITN_KEY_PAGEUP: PageMove(-1); return;
    case EDITN_KEY_UP: case EDITN_KEY_DOWN:
        if (ctrl)
            ScrollLines(code == EDITN_KEY_UP ? -1 : 1);
        else
            MoveCaretByKey(code, ctrl, shift);
        return;
    case EDITN_KEY_ENTER:
        EnsureCaretVisible();
        m_pModel->ClearUndo();
        if (shift) {
            m_pModel->InsertOneSideBreak(s, q, side);
            // Shift+Enter breaks one side only, while plain Enter splits the sentence. With a
            // selection, plain Enter deletes it and adds no break.
            m_pPane->RefreshBookmarkPane();
        } else if (m_sel.wType)
            deleteSelection();
        else {
            m_pModel->SplitSentence(s, q, side, 1);
            refreshAfterStructure(s);
        }
        return;
    case EDITN_KEY_BACK:
        EnsureCaretVisible();
        if (shift) {
            m_pModel->JoinOneSide(s, side, 0);
            m_pPane->RefreshBookmarkPane();
        } else if (m_sel.wType)
            deleteSelection();
        else if (q > 0) {
            const WORD* attrs = m_pModel->GetAttrs(s, side, 1);
            int pos = m_caret.nPos;
            bool dbl = m_caret.nSub == 2;
            int at;
            // With nSub set, the caret stands just after the character that starts at nPos. For
            // nPos 7 and nSub 2 the offset is 9, and the double-byte character to delete starts at
            // 7.
            if (m_caret.nSub == 1 || m_caret.nSub == 2)
                at = pos;
            else {
                at = pos - 1;
                int b = m_pModel->GetByteOffset(s, side, pos - 1, 1, 0);
                // Without nSub the character before the caret is looked up. If byte 8 is a trail
                // byte and the caret is at 9, deletion starts at 7 and takes two bytes.
                if (attrs && b >= 0 && (attrs[b] & kClass) == SJIS_CLASS_TRAIL) {
                    at = pos - 2;
                    dbl = true;
                }
            }
            m_pModel->DeleteChar(s, at, side, 1);
            // The second byte is deleted at the same position because the first deletion moved it
            // down. Leaving it out would strand half a character.
            if (dbl)
                m_pModel->DeleteChar(s, at, side, 1);
            m_pPane->RefreshBookmarkSentence(s);
        } else if (s > 1) {
            // At the start of the text Backspace joins this sentence to the one before. Sentence 1
            // has none, so the key is refused.
            m_pModel->JoinSentence(s, side, 1);
            refreshAfterStructure(s);
        } else
            refuse();
        return;
    case EDITN_KEY_DELETE:
        EnsureCaretVisible();
        if (shift) {
            m_pModel->JoinOneSide(s, side, 1);
            m_pPane->RefreshBookmarkPane();
        } else if (m_sel.wType)
            deleteSelection();
        else if (q < m_pModel->GetLength(s, side, 1, 0)) {
            const WORD* attrs = m_pModel->GetAttrs(s, side, 1);
            int b = m_pModel->GetByteOffset(s, side, q, 1, 0);
            // The offset lies on a character start, so a lead byte here means two bytes must go.
            // Delete at the end of the text joins the next sentence, s + 1, to this one.
            bool lead = attrs && (attrs[b] & kClass) == SJIS_CLASS_LEAD;
            m_pModel->DeleteChar(s, q, side, 1);
            if (lead)
                m_pModel->DeleteChar(s, q, side, 1);
            m_pPane->RefreshBookmarkSentence(s);
        } else if (s < GetSentenceCount()) {
            m_pModel->JoinSentence(s + 1, side, 1);
            refreshAfterStructure(s);
        } else
            refuse();
        return;
    default: return;
    }
}

void CeditNDispPair::MoveCaretByKey(int code, BOOL ctrl, BOOL shift)
{
    if (!m_pModel || !m_pCanvas)
        return;
    int x = 0, y = 0;
    // The caret may have been scrolled out of sight. Up and Down work from its screen point, so
    // they give up if it still has none; the other keys can continue from the text offset alone.
    if (PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y) > 0) {
        EnsureCaretVisible();
        if (code == EDITN_KEY_UP || code == EDITN_KEY_DOWN) {
            if (PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y) > 0) {
                refuse();
                return;
            }
        }
    }
    int s = m_caret.nSentence, side = m_caret.wSide, q = m_caret.nPos + m_caret.nSub, sub = 0;
    const int count = GetSentenceCount();
    int len = m_pModel->GetLength(s, side, 1, 0);
    if (len < 0 || s > count)
        return;
    SetStatusText("");
    const int lh = m_pCanvas->GetLineHeight(), m = margin();
    const WORD* attrs = m_pModel->GetAttrs(s, side, 1);
    auto widthAt = [&](int pos) {
        int b = m_pModel->GetByteOffset(s, side, pos, 1, 0);
        return attrs && (attrs[b] & kClass) == SJIS_CLASS_LEAD ? 2 : 1;
    };
    auto widthBefore = [&](int pos) {
        int b = m_pModel->GetByteOffset(s, side, pos - 1, 1, 0);
        return attrs && b >= 0 && (attrs[b] & kClass) == SJIS_CLASS_TRAIL ? 2 : 1;
    };
    bool refused = false;
    int hitS = s, hitQ = q;
    short hitSub = 0, area = 0, edge = 0;
    // Finds the text position at a screen point for Up and Down. A miss, or a hit outside the two
    // text columns, refuses the move and leaves the target unchanged.
    auto hitAt = [&](int hx, int hy) {
        int hs = 0, hp = 0;
        short r = HitTest(hx, hy, &hs, &hp, &hitSub, &area, &edge);
        if (r < 0 || (area != 0 && area != 1)) {
            refused = true;
            return;
        }
        hitS = hs;
        hitQ = hp;
        side = area;
        sub = hitSub;
    };
    switch (code) {
    case EDITN_KEY_TAB:
        side = 1 - side;
        q = 0;
        m_nLastHitArea = static_cast<short>(side);
        break;
    case EDITN_KEY_HOME:
        q = 0;
        if (ctrl)
            s = 1;
        break;
    case EDITN_KEY_END:
        if (ctrl)
            s = count;
        // Measured again because Ctrl may have changed s, so len can belong to another sentence.
        q = m_pModel->GetLength(s, side, 1, 0);
        break;
    case EDITN_KEY_RIGHT: {
        if (q >= len) {
            if (s >= count)
                refused = true;
            else {
                ++s;
                q = 0;
            }
            break;
        }
        int w = 0;
        if (ctrl)
            w = m_pModel->FindWordBreak(s, side, q, 1, 1, 0, 0) - q;
        // If no word break lies ahead, Ctrl+Right falls back to one character, so the key still
        // moves the caret.
        if (w <= 0)
            w = widthAt(q);
        short r = PositionToPoint(s, q, static_cast<short>(w), side, nullptr, nullptr);
        if (r > 0)
            ScrollLines(1);
        r = PositionToPoint(s, q, static_cast<short>(w), side, nullptr, nullptr);
        // An offset at a line wrap has two screen places. On -2 the caret keeps q and puts the
        // width in sub, which holds it at the end of the line. The next Right then just drops sub:
        // nPos 10 with nSub 1 becomes nPos 11 with nSub 0, the same offset shown at the start of
        // the next line.
        if (r == -2)
            sub = w;
        else if (m_caret.nSub != 0 &&
                 PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, nullptr, nullptr) == -2)
            sub = 0;
        else
            q += w;
        break;
    }
    case EDITN_KEY_LEFT: {
        if (q == 0) {
            if (s <= 1)
                refused = true;
            else {
                --s;
                q = m_pModel->GetLength(s, side, 1, 0);
            }
            break;
        }
        int w = 0;
        if (ctrl)
            w = q - m_pModel->FindWordBreak(s, side, q - 1, -1, 1, 0, 0);
        if (w <= 0)
            w = widthBefore(q);
        // The reverse of the wrap step in Right. From the start of a wrapped line at offset 11,
        // Left gives position 10 with sub 1: the offset stays the same but the caret shows at the
        // end of the line above. That line is scrolled in if it is out of view.
        bool atLineStart =
            PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, nullptr, nullptr) == -1;
        q -= w;
        if (atLineStart) {
            sub = w;
            if (PositionToPoint(s, q, static_cast<short>(w), side, nullptr, nullptr) > 0)
                ScrollLines(-1);
        }
        break;
    }
    case EDITN_KEY_UP: {
        // Moves the fixed end back to the end of the previous sentence. Shift+Up from position 0
        // then selects inside that sentence instead of across two.
        if (!m_sel.wType && q == 0 && s > 1) {
            m_saved.nSentence = s - 1;
            m_saved.nPos = m_pModel->GetLength(s - 1, m_saved.wSide, 1, 0);
            m_saved.nSub = 0;
        }
        PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
        // Screen rows count from 1. With margin 4 and line height 16, y = 36 gives row 3.
        int k = y <= m ? 1 : (y - m) / lh + 1;
        if (m_pLines[k].nLine > 1) {
            if (k <= 1) {
                ScrollLines(-1);
                PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
            }
            // Aims at the middle of the row above: with y = 36 and line height 16 the point is 27,
            // in row 2. The scroll before it makes sure such a row exists.
            hitAt(x, y - lh / 2 - 1);
        } else if (s <= 1)
            refused = true;
        else {
            int total = LinesOfSentence(s - 1);
            CeditNWrap* wrap = side ? m_pTransWrap : m_pSourceWrap;
            int n = 1;
            // Finds the last line of the previous sentence that has text on this side, since the
            // other side may be longer. A line has text when its end lies beyond the end of the
            // line before it.
            for (int l = total - 1; l >= 1; --l)
                if (wrap->LineEnd(l) > (l > 1 ? wrap->LineEnd(l - 1) : 0) || (l == 1 && wrap->LineEnd(1))) {
                    n = l;
                    break;
                }
            int aboveTop = k - (total - n) - 1;
            if (aboveTop < 1) {
                ScrollToLine(s - 1, n);
                repaintAll();
                PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
            }
            hitAt(x, y - lh / 2 - (total - n) * lh - 1);
        }
        break;
    }
    case EDITN_KEY_DOWN: {
        // The mirror of Up: the fixed end moves to the start of the next sentence, so Shift+Down
        // from the end of the text does not select across the boundary.
        if (!m_sel.wType && q == len && s < count) {
            m_saved.nSentence = s + 1;
            m_saved.nPos = 0;
            m_saved.nSub = 0;
        }
        PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
        int k = y <= m ? 1 : (y - m) / lh + 1;
        const int vis = visibleLines();
        // The next row counts only if it belongs to this sentence and has text on this side. Blank
        // rows beside a longer other side are skipped.
        bool nextShows = k + 1 < m_nEntries && m_pLines[k + 1].nSentence == s && sideEnd(m_pLines[k + 1], side);
        if (nextShows) {
            if (k >= vis) {
                ScrollLines(1);
                PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
            }
            hitAt(x, y + lh + lh / 2 + 1);
        } else if (s >= count)
            refused = true;
        else {
            int r = LinesOfSentence(s) + 1 - m_pLines[k].nLine;
            if (k + r > vis) {
                // Line k + r becomes the last visible line.
                int over = k + r - vis;
                for (int i = 0; i < over; ++i)
                    ScrollLines(1);
                PositionToPoint(m_caret.nSentence, m_caret.nPos, m_caret.nSub, m_caret.wSide, &x, &y);
            }
            hitAt(x, y + lh / 2 + r * lh + 1);
        }
        break;
    }
    default: return;
    }
    // Leaves before placeCaret, so a refused key does not move the caret or change the selection.
    if (refused) {
        refuse();
        return;
    }
    // hitAt has already set side and sub; only the sentence and offset remain to be taken over.
    if (code == EDITN_KEY_UP || code == EDITN_KEY_DOWN) {
        s = hitS;
        q = hitQ;
    }
    updateIme(side);
    placeCaret(s, q, sub, side, shift);
    // SelectFromCaret starts from m_caret, so it has to follow placeCaret.
    if (shift)
        SelectFromCaret(m_saved.nSentence, m_saved.nPos + m_saved.nSub, m_saved.wSide, TRUE);
    else if (m_sel.wType || m_second.wType)
        clearHighlightsBoth();
    EnsureCaretVisible();
}

// ------------------------------------------------------------------- mouse

short CeditNDispPair::hitScrolling(int x, int y, int* s, int* p, short* sub, short* area)
{
    // The hit is taken before the scroll, so the caller gets the position as the view stood.
    // Repeated mouse events beyond an edge scroll one line each.
    short edge = 0;
    short r = HitTest(x, y, s, p, sub, area, &edge);
    // A drag beyond the top or bottom edge pulls the next line into view.
    if (edge == EDITN_EDGE_ABOVE)
        ScrollLines(-1);
    else if (edge == EDITN_EDGE_BELOW)
        ScrollLines(1);
    return r;
}

void CeditNDispPair::OnButtonDown(int x, int y, BOOL shift)
{
    int s = 0, p = 0;
    short sub = 0, area = 0, edge = 0;
    short r = HitTest(x, y, &s, &p, &sub, &area, &edge);
    if (r < 0)
        return;
    const bool hadSelection = m_sel.wType != 0;
    // Keeps the caret from being drawn until OnButtonUp or OnRightButton sets this to 1 again.
    m_nCaretOn = 0;
    m_nAnchorSentence = s;
    m_nLastHitArea = area;
    switch (area) {
    case EDITN_AREA_SOURCE: case EDITN_AREA_TRANS:
        placeCaret(s, p, sub, area, shift);
        if (shift || !m_sel.wType)
            SelectFromCaret(m_saved.nSentence, m_saved.nPos + m_saved.nSub, m_saved.wSide, TRUE);
        else
            clearHighlightsBoth();
        return;
    case EDITN_AREA_NUMBER: SelectSentenceRange(s, s, TRUE); break;
    case EDITN_AREA_MARK: SelectSentence(s, TRUE); break;
    default: break;
    }
    if (hadSelection)
        repaintAll();
}

void CeditNDispPair::OnDrag(int x, int y)
{
    if (m_sel.wType == EDITN_SEL_PHRASE)
        return;
    int s = 0, p = 0;
    short sub = 0, area = 0;
    short r = hitScrolling(x, y, &s, &p, &sub, &area);
    if (r < 0)
        return;
    switch (m_nLastHitArea) {
    case EDITN_AREA_SOURCE: case EDITN_AREA_TRANS: {
        // Outside both text columns the drag counts as being in the column opposite the one
        // pressed. The second hit test, at that column's left edge and the same height, supplies a
        // sentence and position there.
        int side = area == 0 || area == 1 ? area : 1 - m_nLastHitArea;
        if (area != 0 && area != 1) {
            short edge = 0;
            HitTest(side == 0 ? GetSourceLeft() + margin() : GetTranslationLeft() + margin(), y, &s, &p, &sub, &area,
                    &edge);
        }
        placeCaret(s, p, sub, side, TRUE);
        SelectFromCaret(m_saved.nSentence, m_saved.nPos + m_saved.nSub, m_saved.wSide, TRUE);
        break;
    }
    case EDITN_AREA_NUMBER:
        // Works in both directions: anchor 7 and pointer at 4 select 4 to 7. Leaving the number
        // column drops the selection, and coming back selects again from the same anchor.
        if (area == EDITN_AREA_NUMBER)
            SelectSentenceRange(std::min(m_nAnchorSentence, s), std::max(m_nAnchorSentence, s), TRUE);
        else {
            Reset(12, FALSE);
            m_pPane->Redraw(0, 1, -1, 4);
        }
        break;
    case EDITN_AREA_MARK:
        if (area == EDITN_AREA_MARK && s == m_nAnchorSentence)
            SelectSentence(m_nAnchorSentence, TRUE);
        else {
            Reset(12, FALSE);
            m_pPane->Redraw(0, 1, -1, 5);
        }
        break;
    default: break;
    }
}

short CeditNDispPair::OnButtonUp(int x, int y)
{
    if (m_sel.wType != EDITN_SEL_PHRASE) {
        int s = 0, p = 0;
        short sub = 0, area = 0;
        short r = hitScrolling(x, y, &s, &p, &sub, &area);
        if (r >= 0) {
            switch (m_nLastHitArea) {
            case EDITN_AREA_SOURCE: case EDITN_AREA_TRANS:
                if (area != 0 && area != 1) {
                    // A copy of the fixed end, so that both the selection and the final caret use
                    // it even if placeCaret changes m_saved. The caret ends up back where the drag
                    // began.
                    DeditNCaret keep = m_saved;
                    int other = 1 - m_nLastHitArea;
                    placeCaret(s, p, sub, other, TRUE);
                    SelectFromCaret(keep.nSentence, keep.nPos + keep.nSub, keep.wSide, TRUE);
                    placeCaret(keep.nSentence, keep.nPos, keep.nSub, keep.wSide, TRUE);
                } else {
                    updateIme(area);
                    placeCaret(s, p, sub, area, TRUE);
                    SelectFromCaret(m_saved.nSentence, m_saved.nPos + m_saved.nSub, m_saved.wSide, TRUE);
                }
                break;
            case EDITN_AREA_NUMBER:
                if (area != EDITN_AREA_NUMBER)
                    m_nLastHitArea = EDITN_AREA_OUTSIDE;
                break;
            case EDITN_AREA_MARK:
                // The lock toggles only when press and release hit the mark of the same sentence,
                // so sliding off cancels the click. Bookmarks below follow the same rule.
                if (area == EDITN_AREA_MARK && s == m_nAnchorSentence) {
                    m_pModel->SetLock(s, m_pModel->GetLockState(s, 1) ? 0 : 1, 1, 1);
                    Reset(2, FALSE);
                    m_pPane->Redraw(0, 1, -1, 5);
                }
                break;
            case EDITN_AREA_BOOKMARK:
                if (area == EDITN_AREA_BOOKMARK && s == m_nAnchorSentence) {
                    m_pPane->ToggleBookmark(s);
                    m_pPane->Redraw(0, 1, -1, 5);
                }
                break;
            default: break;
            }
        }
    }
    // Reached on every path, even with a phrase highlight or a failed hit test; otherwise
    // ShowCaret would stay switched off after the press.
    m_nCaretOn = 1;
    ShowCaret(1);
    return m_nLastHitArea;
}

short CeditNDispPair::OnRightButton(int x, int y)
{
    if (m_sel.wType != EDITN_SEL_PHRASE) {
        int s = 0, p = 0;
        short sub = 0, area = 0;
        short r = hitScrolling(x, y, &s, &p, &sub, &area);
        if (r >= 0 && area == EDITN_AREA_MARK) {
            // Right click switches between lock value 2 and none by testing one flag bit, whereas
            // the left click clears any lock state and otherwise sets 1.
            const bool userLock = (m_pModel->GetFlags(s, 1) & 0x0010) != 0;
            m_pModel->SetLock(s, userLock ? 0 : 2, 1, 1);
            Reset(2, FALSE);
            m_pPane->Redraw(0, 1, -1, 5);
        }
    }
    m_nCaretOn = 1;
    ShowCaret(1);
    return m_nLastHitArea;
}

void CeditNDispPair::SetAreaCursor(int x, int)
{
    if (!m_pPane)
        return;
    // Columns are tested from left to right, so each test needs just a right edge. With both
    // columns on and widths 16 and 12, x = 20 fails the bookmark test and falls below 28, in the
    // mark column.
    if (x > width())
        m_pPane->SetCursorFor(0);
    else if (m_metrics[EDITN_OPT_BOOKMARK] && x < m_metrics[1])
        m_pPane->SetCursorFor(EDITN_CURSOR_NUMBER);
    else if (m_metrics[EDITN_OPT_ATTR] && x < m_metrics[1] + m_metrics[2])
        m_pPane->SetCursorFor(EDITN_CURSOR_MARK);
    else if (x < GetSourceLeft())
        m_pPane->SetCursorFor(EDITN_CURSOR_NUMBER);
    else
        m_pPane->SetCursorFor(1);
}
