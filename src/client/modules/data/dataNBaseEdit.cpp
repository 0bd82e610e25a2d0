// Edits of the model: inside one sentence, selections, split and join, the
// single-level undo, and the one-side line-break insert and join.
#include "client/modules/util/utilSjis.h"
#include "dataNBase.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>

// A detached copy of one stored row: state flags, kind, info offset, bookmark mask, note, and both
// sides' text, attributes and phrases. Side 0 is the source and side 1 the translation. Splits
// build one for the tail and joins read one per donor row, so the list can change while the copy
// stays usable. An attribute array has one element more than its text has bytes, for the
// terminator.
struct CdataNBase::Row {
    WORD flags = 0;
    WORD kind = 0;
    int info = -1;
    uint64_t mask = 0;
    std::string note;
    std::string text[2];
    std::vector<WORD> attrs[2];
    // The first short is the number of phrases, followed by five shorts for each, so an empty
    // table is a single 0 and a table of 2 phrases has 11 shorts.
    std::vector<short> phrases[2];
};

namespace {

// Copies one stored row of a list behind row `after` of another.
int copyRow(CdataNSentList* from, int row, CdataNSentList* to, int after)
{
    const DdataNRow* r = from->GetHeader()->Row(row);
    if (!r)
        return DATAN_ERR_ARG;
    std::vector<WORD> attrs[2];
    for (int s = 0; s < 2; ++s) {
        // One element more than the text has bytes, because the attribute array carries a
        // terminator.
        attrs[s].resize(std::strlen(from->GetText(row, 0, s)) + 1);
        from->CopyAttrs(row, s, attrs[s].data(), static_cast<int>(attrs[s].size()));
    }
    // The 64-bit bookmark mask travels as two DWORDs, low half first.
    int rc = to->InsertRow(after, 0, r->flags, r->kind, r->infoOffset, from->GetNote(row, 0),
                           from->GetText(row, 0, 0), attrs[0].data(), from->GetPhrases(row, 0, 0),
                           from->GetText(row, 0, 1), attrs[1].data(), from->GetPhrases(row, 0, 1),
                           DWORD(r->mask), DWORD(r->mask >> 32));
    // Only a negative result is an error. Whatever else InsertRow returns becomes DATAN_OK, so
    // callers can compare with that one value.
    return rc < 0 ? rc : DATAN_OK;
}

// Compares the class bits alone; other attribute bits do not matter. Both join paths use it to
// decide whether a blank must go between two pieces of text.
bool isSingleByte(WORD attr) { return (attr & DATAN_AT_CLASS) == SJIS_CLASS_SINGLE; }

// Scans back over bytes that are not shown, so a join judges the character the user sees last.
// Returns -1 when nothing is shown.
int lastShown(const WORD* attrs, int length)
{
    for (int i = length - 1; i >= 0; --i)
        if (datan::isShown(attrs[i]))
            return i;
    return -1;
}

int firstShown(const WORD* attrs, int length)
{
    for (int i = 0; i < length; ++i)
        if (datan::isShown(attrs[i]))
            return i;
    return -1;
}

// Counts with datan::isCounted, a different test from the isShown used above. JoinRows takes the
// result as the insert position at the end of a side.
int countedBytes(const WORD* attrs, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i)
        if (datan::isCounted(attrs[i]))
            ++n;
    return n;
}

}  // namespace

// Reads from the list, not from the loaded sentence, so pending edits must be stored first. A row
// that does not exist gives a default Row, whose attribute and phrase arrays are empty.
CdataNBase::Row CdataNBase::readRow(int row)
{
    Row d;
    const DdataNRow* r = m_pList->GetHeader()->Row(row);
    if (!r)
        return d;
    d.flags = r->flags;
    d.kind = r->kind;
    d.info = r->infoOffset;
    d.mask = r->mask;
    const char* note = m_pList->GetNote(row, 0);
    // A std::string cannot be built from a null pointer, so a missing note becomes an empty one.
    d.note = note ? note : "";
    for (int s = 0; s < 2; ++s) {
        d.text[s] = m_pList->GetText(row, 0, s);
        d.attrs[s].resize(d.text[s].size() + 1);
        m_pList->CopyAttrs(row, s, d.attrs[s].data(), static_cast<int>(d.attrs[s].size()));
        const short* t = m_pList->GetPhrases(row, 0, s);
        // Takes the count word plus five shorts per phrase: with t[0] = 3 that is 16 shorts.
        d.phrases[s].assign(t, t + t[0] * 5 + 1);
    }
    return d;
}

int CdataNBase::insertRow(int after, const Row& d)
{
    int rc = m_pList->InsertRow(after, 0, d.flags, d.kind, d.info, d.note.c_str(), d.text[0].c_str(),
                                d.attrs[0].data(), d.phrases[0].data(), d.text[1].c_str(), d.attrs[1].data(),
                                d.phrases[1].data(), DWORD(d.mask), DWORD(d.mask >> 32));
    return rc < 0 ? rc : DATAN_OK;
}

// Writes text, attributes and phrases side by side, then the note, and stops at the first failure.
// Info offset, kind, flags and bookmark mask are set only when all of that went through; what was
// written before a failure stays written.
int CdataNBase::writeRow(int row, const Row& d)
{
    int rc = DATAN_OK;
    for (int s = 0; s < 2 && rc == DATAN_OK; ++s) {
        rc = m_pList->SetText(row, 0, s, d.text[s].c_str());
        if (rc == DATAN_OK)
            rc = m_pList->SetAttrs(row, 0, s, d.attrs[s].data());
        if (rc == DATAN_OK)
            rc = m_pList->SetPhrases(row, 0, s, d.phrases[s].data());
    }
    if (rc == DATAN_OK)
        rc = m_pList->SetNote(row, 0, d.note.c_str());
    if (rc == DATAN_OK) {
        m_pList->SetInfoOffset(row, 0, d.info);
        m_pList->SetKind(row, 0, d.kind);
        m_pList->SetFlags(row, 0, d.flags);
        m_pList->SetBookmarkMask(row, 0, d.mask);
    }
    return rc;
}

// ------------------------------------------------------ edits in one sentence

int CdataNBase::InsertChar(int key, int pos, int side, BYTE ch, WORD attr, int mode)
{
    side = ResolveSide(key, side, mode);
    if (m_pPane)
        GetPane()->ClearTermSearch();
    // The edit works on the loaded sentence m_pSent, so the sentence with this key has to be made
    // current first; if that fails, nothing is edited.
    int rc = MakeCurrent(key, pos, side, mode, 0);
    return rc == DATAN_OK ? m_pSent->InsertChar(pos, side, ch, attr) : rc;
}

int CdataNBase::DeleteChar(int key, int pos, int side, int mode)
{
    side = ResolveSide(key, side, mode);
    if (m_pPane)
        GetPane()->ClearTermSearch();
    // The sentence is made current with the position behind the character, while the delete itself
    // uses pos.
    int rc = MakeCurrent(key, pos + 1, side, mode, 1);
    return rc == DATAN_OK ? m_pSent->DeleteChar(pos, side, mode == 1) : rc;
}

int CdataNBase::PutChar(int key, int pos, int side, int mode, WORD ch, int restartUndo)
{
    side = ResolveSide(key, side, mode);
    int rc = MakeCurrent(key, pos, side, mode, restartUndo);
    return rc == DATAN_OK ? m_pSent->PutDbcsChar(pos, side, ch) : rc;
}

int CdataNBase::InsertText(int key, int pos, int side, const char* bytes, int length, int mode, int restartUndo)
{
    side = ResolveSide(key, side, mode);
    if (m_pPane)
        GetPane()->ClearTermSearch();
    int rc = MakeCurrent(key, pos, side, mode, restartUndo);
    return rc == DATAN_OK ? m_pSent->InsertText(pos, side, bytes, length, restartUndo) : rc;
}

int CdataNBase::InsertTextWithAttrs(int key, int pos, int side, const char* bytes, const WORD* attrs, int length,
                                    int mode, int notify)
{
    side = ResolveSide(key, side, mode);
    if (m_pPane)
        GetPane()->ClearTermSearch();
    int rc = MakeCurrent(key, pos, side, mode, notify);
    return rc == DATAN_OK ? m_pSent->InsertTextWithAttrs(pos, side, bytes, attrs, length, mode == 1, notify) : rc;
}

int CdataNBase::DeleteRange(int key, int pos, int side, int length, int mode, int notify)
{
    side = ResolveSide(key, side, mode);
    if (m_pPane)
        GetPane()->ClearTermSearch();
    int rc = MakeCurrent(key, pos, side, mode, notify);
    return rc == DATAN_OK ? m_pSent->DeleteRange(pos, side, length, notify) : rc;
}

int CdataNBase::ReplaceChars(int key, int pos, int side, int replaceLength, const char* bytes, int count, int mode,
                             int restartUndo)
{
    side = ResolveSide(key, side, mode);
    int rc = MakeCurrent(key, pos, side, mode, restartUndo);
    if (rc != DATAN_OK)
        return rc;
    // The new text goes in first, so a failed insert returns with the old characters still there.
    rc = m_pSent->InsertText(pos, side, bytes, count, 1);
    if (rc != DATAN_OK)
        return rc;
    // The insert has pushed the old characters back by count. With pos 4, count 3 and
    // replaceLength 2, they now start at 7, and two are deleted there.
    return m_pSent->DeleteRange(pos + count, side, replaceLength, 1);
}

// ------------------------------------------------------------ structural edits

int CdataNBase::startStructural()
{
    // Common start of the structural edits that can be undone. It writes pending typing to the
    // list, because these edits copy and move stored rows, and then drops the previous undo step.
    // If storing fails, that older undo step is kept.
    if (!m_pPane || !m_pList)
        return DATAN_ERR_ARG;
    m_nModified = 1;
    GetPane()->SetModified();
    GetPane()->FlushDirtySentence(0);
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    ClearUndo();
    return DATAN_OK;
}

// Remembers where Undo puts the caret back; restoreCaret reads these four fields.
void CdataNBase::recordCaret(int key, int pos, int side, int mode)
{
    m_nUndoKey = key;
    m_nUndoPos = pos;
    m_nUndoSide = static_cast<short>(side);
    m_nUndoMode = static_cast<short>(mode);
}

bool CdataNBase::hasText(int key, int side)
{
    const char* text = GetText(key, side, 1);
    return text && *text;
}

// False when a sentence of first..last has translation information and the
// user answers No to `question` (UTF-8) about losing it.
bool CdataNBase::mayLoseInfo(int first, int last, const char* question)
{
    // Asks at most once, at the first sentence with an info offset of 0 or more; a range without
    // any passes with no question.
    for (int k = first; k <= last; ++k) {
        if (GetInfoOffset(k, 1) >= 0) {
            Message(MSGSTYLE_QUESTION_CANCEL, platform::utf8ToCp932(question).c_str());
            return MessageResult() != MSGRESULT_NO;
        }
    }
    return true;
}

// Counts visible bytes of the stored row, so call store() first if the sentence may have pending
// edits. Missing text or attributes count as 0.
int CdataNBase::sideLengthVisible(int row, int side)
{
    const char* text = m_pList->GetText(row, 0, side);
    const WORD* attrs = m_pList->GetAttrs(row, 0, side);
    return text && attrs ? datan::visibleCount(attrs, static_cast<int>(std::strlen(text))) : 0;
}

int CdataNBase::ClearUndo()
{
    // With no undo step recorded, the lists and row ranges are left as they are. CopyRowsToUndo
    // therefore empties its list itself before filling it.
    if (m_nUndoType == 0)
        return DATAN_OK;
    m_nUndoType = 0;
    if (m_pUndo1)
        m_pUndo1->Reset(0);
    if (m_pUndo2)
        m_pUndo2->Reset(0);
    m_nUndo1First = m_nUndo1Last = m_nUndo2First = m_nUndo2Last = -1;
    recordCaret(1, 0, 0, 0);
    return DATAN_OK;
}

int CdataNBase::CopyRowsToUndo(int first, int last, CdataNSentList* list)
{
    if (!list)
        return DATAN_ERR_ARG;
    list->Reset(0);
    int rc = DATAN_OK;
    // std::max makes the loop copy row `first` even when `last` is smaller. Each row goes behind
    // the current last one, which keeps the order.
    for (int r = first; r <= std::max(first, last); ++r) {
        rc = copyRow(m_pList.get(), r, list, list->GetRowCount());
        if (rc != DATAN_OK)
            break;
    }
    return rc;
}

int CdataNBase::RecordRowsForUndo(int firstRow, int lastRow)
{
    if (!m_pPane || !m_pList || firstRow < 1 || lastRow < firstRow || lastRow > GetRowCount())
        return DATAN_ERR_ARG;
    // Pending edits must reach the list before rows are copied, or the undo copy would lack them.
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    // Must come before the copy, since it empties m_pUndo1 when an undo step exists.
    ClearUndo();
    rc = CopyRowsToUndo(firstRow, lastRow, m_pUndo1.get());
    if (rc != DATAN_OK)
        return rc;
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    GetPane()->GetCaretPos(&sentence, &offset, &length, &side);
    recordCaret(sentence, offset, side, GetPane()->GetAddressMode() == 1 ? 1 : 0);
    m_nUndo1First = firstRow;
    m_nUndo1Last = lastRow;
    // With kind 0, Undo deletes rows firstRow..lastRow and then inserts the saved ones. The edit
    // that follows must therefore leave as many rows in that range as it found.
    m_nDeleteKind = 0;
    m_nUndoType = DATAN_UNDO_DELETE;
    return DATAN_OK;
}

int CdataNBase::RestoreRowsFromUndo(int row, CdataNSentList* list)
{
    // Inserts the saved rows behind `row`: with row 4 and three saved rows they become rows 5, 6
    // and 7. The list is emptied afterwards even when an insert fails, so a restore cannot be
    // repeated.
    if (!list)
        return DATAN_ERR_ARG;
    int rc = store();
    for (int i = 1; rc == DATAN_OK && i <= list->GetRowCount(); ++i)
        rc = copyRow(list, i, m_pList.get(), row + i - 1);
    list->Reset(0);
    return rc;
}

int CdataNBase::DeleteSelection(int startKey, int startPos, int startSide, int endKey, int endPos, int endSide,
                                int mode)
{
    int rc = startStructural();
    if (rc != DATAN_OK)
        return rc;
    // The low bit tells source from translation. Both ends must also agree on the
    // DATAN_SIDE_CONTENT bit to count as the same side.
    bool sameSide = (startSide & 1) == (endSide & 1) && !((startSide ^ endSide) & DATAN_SIDE_CONTENT);
    // Inside one side of one sentence this is a plain range delete. The whole row is saved first,
    // so Undo can replace it instead of reinserting characters.
    if (startKey == endKey && sameSide) {
        recordCaret(startKey, startPos, startSide, mode);
        int r = resolveRowChecked(startKey, mode);
        if (!r)
            return DATAN_ERR_ARG;
        m_nUndo1First = m_nUndo1Last = r;
        CopyRowsToUndo(r, r, m_pUndo1.get());
        rc = DeleteRange(startKey, startPos, startSide, endPos - startPos, mode, 0);
        m_nDeleteKind = 0;
        GetPane()->ClearMarks(0);
        GetPane()->RedrawSentence(startKey, startPos, startSide, 0);
        m_nUndoType = DATAN_UNDO_DELETE;
        return rc;
    }
    recordCaret(startKey, 0, startSide, mode);
    // Keys count sentences in mode 1 and rows otherwise. A start at or below 1 takes row 1 and an
    // end at or past the count takes the last row, so unnumbered rows at the edges belong to the
    // range too.
    int count = mode == 1 ? GetSentenceCount() : GetRowCount();
    int first = startKey <= 1 ? 1 : resolveRowChecked(startKey, mode);
    int last = endKey >= count ? GetRowCount() : resolveRowChecked(endKey, mode);
    if (!first || !last || last < first)
        return DATAN_ERR_ARG;
    m_nUndo1First = first;
    m_nUndo1Last = last;
    CopyRowsToUndo(first, last, m_pUndo1.get());
    GetPane()->BeginUpdate();
    if (sameSide) {
        // A selection on one side across several sentences empties that side but keeps the rows,
        // so Undo has to delete them before it inserts the saved ones.
        m_nDeleteKind = 0;
        for (int k = startKey; k <= endKey; ++k) {
            int side = ResolveSide(k, startSide, mode);
            rc = MakeCurrent(k, 0, side, mode, 0);
            if (rc == DATAN_OK)
                rc = m_pSent->SetText(side, "", side == 0);
            if (rc != DATAN_OK) {
                GetPane()->EndUpdate();
                return rc;
            }
        }
        store();
    } else {
        // Across both sides whole rows go away. Kind 1 tells Undo that nothing is left to delete
        // before the saved rows are inserted.
        m_nDeleteKind = 1;
        // Runs from the end up, so the numbers of the rows still to be deleted do not change.
        for (int r = last; r >= first; --r)
            m_pList->DeleteRow(r, 0);
        // The list is not left without rows. Kind 2 makes Undo remove this placeholder sentence
        // first.
        if (GetRowCount() == 0) {
            InsertSentence(0, "", "", 0, 0, 0, nullptr, 1, 0, 0);
            m_nDeleteKind = 2;
        }
    }
    GetPane()->ClearMarks(0);
    // Keeps the caret on an existing sentence: deleting sentences 3 to 5 of 5 leaves two, so it
    // goes to sentence 2.
    int caret = std::min(startKey, std::max(GetSentenceCount(), 1));
    GetPane()->SetCaretPos(caret, 0, 0, startSide, mode, 0);
    GetPane()->EnsureCaretVisible();
    GetPane()->EndUpdate();
    m_nUndoType = DATAN_UNDO_DELETE;
    return DATAN_OK;
}

int CdataNBase::SplitRow(int row, int offset, int side, int mode)
{
    // SplitRow changes rows only; undo data and caret belong to SplitSentence. The row is cut at a
    // byte offset: at or past the end an empty sentence goes behind it, at 0 or less in front of
    // it, and otherwise the tail moves into a new row.
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    if (!m_pList->GetHeader()->Row(row))
        return DATAN_ERR_ARG;
    int length = static_cast<int>(std::strlen(m_pList->GetText(row, 0, side)));
    if (offset >= length) {
        rc = InsertSentence(row, "", "", 0, 0, 0, nullptr, 1, 0, 0);
    } else if (offset <= 0) {
        // The line-break row of a pane's split then goes in front of the new
        // empty sentence, which stays on the line of the sentence it precedes.
        --row;
        rc = InsertSentence(row, "", "", 0, 0, 0, nullptr, 1, 0, 0);
    } else {
        rc = SelectSentence(row, 0, side, 0);
        if (rc != DATAN_OK)
            return rc;
        m_pSent->RemoveMarkupPhrases(0);
        CdataNSent* s = m_pSent.get();
        // Measured again on the loaded sentence after its markup phrases are gone, because this
        // text is the one cut below.
        length = s->GetTextLength(side);
        Row tail;
        WORD st = s->GetState();
        // A tail cut from the translation counts as translated. A tail cut from the source has an
        // empty translation, so the translated and lock flags are taken off.
        tail.flags = side == 1 ? (st | DATAN_ST_TRANSLATED) : (st & ~(DATAN_ST_TRANSLATED | DATAN_ST_TRLOCK));
        tail.kind = s->GetKind();
        tail.note = s->GetNote();
        tail.text[side].assign(s->GetText(side) + offset, s->GetText(side) + length);
        // Takes the terminator along: a 10-byte text cut at 4 gives 6 bytes of text and 7
        // attributes.
        tail.attrs[side].assign(s->GetAttrs(side) + offset, s->GetAttrs(side) + length + 1);
        tail.text[1 - side].clear();
        // Even the empty side needs its terminator attribute.
        tail.attrs[1 - side].assign(1, DATAN_AT_TERMINATOR);
        tail.phrases[0].assign(1, 0);
        tail.phrases[1].assign(1, 0);
        if (side == 0) {
            // The source phrases behind the split go to the new row; the head keeps the rest.
            short table[DATAN_PHRASE_WORDS];
            std::memcpy(table, s->GetPhrases(0), sizeof table);
            short head[DATAN_PHRASE_WORDS] = {0};
            for (int e = 0; e < table[0]; ++e) {
                const short* p = table + 1 + e * 5;
                // The start alone decides: a phrase that begins before the cut stays with the
                // head, even if it reaches across. With offset 10, a phrase at 12..15 moves to
                // 2..5 in the tail. A negative second range means there is none and is kept
                // unchanged.
                if (p[PH_START] >= offset) {
                    short q[5] = {p[PH_TYPE], short(p[PH_START] - offset), short(p[PH_END] - offset),
                                  short(p[PH_START2] >= 0 ? p[PH_START2] - offset : p[PH_START2]),
                                  short(p[PH_END2] >= 0 ? p[PH_END2] - offset : p[PH_END2])};
                    tail.phrases[0].insert(tail.phrases[0].end(), q, q + 5);
                    ++tail.phrases[0][0];
                } else {
                    std::memcpy(head + 1 + head[0] * 5, p, sizeof(short) * 5);
                    ++head[0];
                }
            }
            s->SetPhrases(0, head);
        }
        // Done only now that the tail's text and attributes have been copied.
        s->DeleteRange(offset, side, length - offset, 0);
        // The shortened head is stored before the tail is inserted behind it.
        rc = store();
        if (rc == DATAN_OK)
            rc = insertRow(row, tail);
        if (rc != DATAN_OK)
            return rc;
    }
    if (rc < 0)
        return rc;
    // Mode 1 puts an unnumbered line-break row right behind `row`, which pushes the tail to row +
    // 2. SplitSentence counts on this when it sets the undo range.
    if (mode == 1) {
        rc = InsertSentence(row, "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, nullptr, 1, 0, 0);
        if (rc < 0)
            return rc;
    }
    return store();
}

int CdataNBase::SplitSentence(int key, int pos, int side, int mode)
{
    int rc = startStructural();
    if (rc != DATAN_OK)
        return rc;
    recordCaret(key, pos, side, mode);
    int first = mode == 1 ? resolveRowChecked(key, 1) : (m_pList->GetHeader()->Row(key) ? key : 0);
    if (!first)
        return DATAN_ERR_ARG;
    // The rows the split leaves behind: head, line break and tail in mode 1, otherwise just head
    // and tail. Undo deletes this range and puts back the single saved row.
    int last = mode == 1 ? first + 2 : first + 1;
    side = ResolveSide(first, side, 0);
    // In mode 1 the position counts visible bytes and has to be turned into a byte offset;
    // otherwise it already is one.
    int offset = mode == 1 ? GetByteOffset(key, side, pos, 1, 2) : pos;
    m_nUndo2First = first;
    m_nUndo2Last = last;
    rc = CopyRowsToUndo(first, first, m_pUndo2.get());
    if (rc != DATAN_OK)
        return rc;
    GetPane()->BeginUpdate();
    rc = SplitRow(first, offset, side, mode);
    GetPane()->EndUpdate();
    m_nUndoType = DATAN_UNDO_SPLIT;
    if (rc != DATAN_OK)
        return rc;
    // In mode 0 key + 1 is a different row, so its side is resolved anew.
    int caretSide = mode == 0 ? ResolveSide(key + 1, DATAN_SIDE_CONTENT, 0) : side;
    GetPane()->SetCaretPos(key + 1, 0, 0, caretSide, mode, 0);
    GetPane()->EnsureCaretVisible();
    return DATAN_OK;
}

int CdataNBase::SplitAt(int key, int index, int mode)
{
    // Splits the source near the visible byte `index`, preferably at a character boundary a little
    // before it. Works on the stored row, so pending edits are stored first.
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    int row = resolveRowChecked(key, mode);
    if (!row)
        return DATAN_ERR_ARG;
    const char* text = m_pList->GetText(row, 0, 0);
    std::vector<WORD> attrs(std::strlen(text) + 1);
    m_pList->CopyAttrs(row, 0, attrs.data(), static_cast<int>(attrs.size()));
    int n = static_cast<int>(attrs.size()) - 1;
    // Byte offset of the visible byte with number `index`.
    int point = datan::visibleToByte(text, attrs.data(), n, index, 3, nullptr);
    int candidate = -1;
    int passed = 0;
    // Looks through the first index - 4 shown bytes and keeps the last place behind a double-byte
    // character or a word-break character. With index 20, the scan ends after 16 shown bytes.
    for (int i = 0; i < n && passed < index - 4; ++i) {
        if (!datan::isShown(attrs[i]))
            continue;
        ++passed;
        WORD cls = attrs[i] & DATAN_AT_CLASS;
        if (cls == SJIS_CLASS_TRAIL)
            candidate = i + 1;
        else if ((cls == SJIS_CLASS_SINGLE || cls == SJIS_CLASS_SPACE) && IsWordBreakChar(static_cast<BYTE>(text[i]), 0))
            candidate = i + 1;
    }
    // Without a usable break the cut goes to `index` itself. If that falls on a trail byte, it
    // steps back one so the double-byte character stays whole.
    if (candidate < 0 || candidate > point) {
        candidate = point;
        if (candidate > 0 && candidate < n && (attrs[candidate] & DATAN_AT_CLASS) == SJIS_CLASS_TRAIL)
            --candidate;
    }
    int visible = datan::byteToVisible(attrs.data(), n, candidate);
    int offset = datan::visibleToByte(text, attrs.data(), n, visible, 2, m_pList->GetPhrases(row, 0, 0));
    // Mode 0, so no line-break row is put between the halves.
    rc = SplitRow(row, offset, 0, 0);
    store();
    return rc;
}

int CdataNBase::JoinRows(int first, int last)
{
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    if (!m_pList->GetHeader()->Row(first) || !m_pList->GetHeader()->Row(last))
        return DATAN_ERR_ARG;
    // Taken before anything is appended, to tell at the end whether the joined translation has
    // grown.
    int visibleTranslation = sideLengthVisible(first, 1);
    // Each row is appended to `first` while all rows are still in the list, so the numbers stay
    // valid; the donors are deleted after the loop.
    for (int i = first + 1; i <= last; ++i) {
        rc = SelectSentence(i, 0, 0, 0);
        if (rc != DATAN_OK)
            return rc;
        m_pSent->RemoveMarkupPhrases(0);
        // The donor's cleaned text must be in the list before readRow copies it.
        store();
        Row r = readRow(i);
        bool unnumbered = r.flags & DATAN_ST_UNNUMBERED;
        // A line-break row carries no text of its own and would put a newline into the joined
        // sentence.
        if (unnumbered && (r.text[0] == "\n" || r.text[1] == "\n"))
            continue;
        rc = SelectSentence(first, 0, 0, 0);
        if (rc != DATAN_OK)
            return rc;
        CdataNSent* s = m_pSent.get();
        // An unnumbered receiver takes over the state and bookmarks of the numbered donor, so the
        // joined sentence keeps its number.
        if ((s->GetState() & DATAN_ST_UNNUMBERED) && !unnumbered) {
            s->SetState(r.flags, 0);
            s->SetBookmarkMask(r.mask);
        }
        // A donor with text passes on its state, and its bookmarks are added to those already
        // there.
        if (!r.text[0].empty() || !r.text[1].empty()) {
            s->SetState(r.flags, 0);
            s->SetBookmarkMask(s->GetBookmarkMask() | r.mask);
        }
        for (int side = 0; side < 2; ++side) {
            int n = static_cast<int>(r.text[side].size());
            if (countedBytes(r.attrs[side].data(), n) == 0)
                continue;
            int at = countedBytes(s->GetAttrs(side), s->GetTextLength(side));
            int tail = lastShown(s->GetAttrs(side), s->GetTextLength(side));
            int head = firstShown(r.attrs[side].data(), n);
            // Two single-byte characters would run together: "end" and "The" become "end The".
            // Next to a double-byte character no blank is added.
            if (tail >= 0 && head >= 0 && isSingleByte(s->GetAttrs(side)[tail]) &&
                isSingleByte(r.attrs[side][head])) {
                static const WORD blank = 0x4801;
                s->InsertTextWithAttrs(at, side, " ", &blank, 1, 0, 0);
                ++at;
            }
            s->InsertTextWithAttrs(at, side, r.text[side].data(), r.attrs[side].data(), n, 0, 0);
            if (side == 0) {
                for (int e = 0; e < r.phrases[0][0]; ++e) {
                    const short* p = r.phrases[0].data() + 1 + e * 5;
                    // Phrase positions move by the length in front of them: with at = 12, a phrase
                    // at 3..5 becomes 15..17.
                    s->AddPhrase(p[PH_TYPE], p[PH_START] + at, p[PH_END] + at, 0, 0, 0, 1);
                }
            }
        }
        // The first non-empty note wins, and likewise the first valid info offset below.
        if (!*s->GetNote())
            s->SetNote(r.note.c_str());
        if (s->GetInfoOffset() < 0)
            s->SetInfoOffset(r.info);
        // The next round loads another row into m_pSent, so the receiver is written back first.
        store();
    }
    rc = SelectSentence(first, 0, 0, 0);
    if (rc != DATAN_OK)
        return rc;
    CdataNSent* s = m_pSent.get();
    // A translation that had visible text and got longer is locked, for instance from 8 to 20
    // visible bytes. One that was empty before the join is not.
    if (visibleTranslation > 0 &&
        datan::visibleCount(s->GetAttrs(1), s->GetTextLength(1)) > visibleTranslation)
        s->SetState(s->GetState() | DATAN_ST_TRLOCK, 0);
    s->RemoveMarkupPhrases(0);
    store();
    // From the end up, so the remaining row numbers stay valid.
    for (int r = last; r > first; --r)
        m_pList->DeleteRow(r, 0);
    return DATAN_OK;
}

int CdataNBase::JoinSentence(int key, int side, int mode)
{
    int rc = startStructural();
    if (rc != DATAN_OK)
        return rc;
    recordCaret(key, 0, side, mode);
    // Joins with the previous sentence. In mode 1 the range runs from the row of sentence key - 1
    // to that of key and so takes in line-break rows between them. Key 1 has no predecessor, gives
    // 0 and is refused.
    int first = mode == 1 ? (key > 1 ? resolveRowChecked(key - 1, 1) : 0) : (key > 1 ? key - 1 : 0);
    int last = mode == 1 ? resolveRowChecked(key, 1) : key;
    if (first < 1 || last <= first || last > GetRowCount())
        return DATAN_ERR_ARG;
    side = ResolveSide(last, side, 0);
    m_nUndo2First = first;
    m_nUndo2Last = last;
    rc = CopyRowsToUndo(first, last, m_pUndo2.get());
    if (rc != DATAN_OK)
        return rc;
    SelectSentence(last, 0, side, 0);
    m_pSent->RemoveMarkupPhrases(0);
    // Measured before the join, in visible bytes for mode 1 and in bytes otherwise. The joined
    // length minus this is where the old start of the sentence now lies: 30 - 12 puts the caret at
    // 18.
    int tailLength = mode == 1 ? datan::visibleCount(m_pSent->GetAttrs(side), m_pSent->GetTextLength(side))
                               : m_pSent->GetTextLength(side);
    store();
    GetPane()->BeginUpdate();
    rc = JoinRows(first, last);
    GetPane()->EndUpdate();
    m_nUndoType = DATAN_UNDO_JOIN;
    if (rc != DATAN_OK)
        return rc;
    int newLength = mode == 1 ? sideLengthVisible(first, side)
                              : static_cast<int>(std::strlen(m_pList->GetText(first, 0, side)));
    GetPane()->SetCaretPos(key - 1, newLength - tailLength, 0, side, mode, 0);
    GetPane()->EnsureCaretVisible();
    return DATAN_OK;
}

// -------------------------------------------------------------------- undo

void CdataNBase::restoreCaret()
{
    // Also closes the update that the caller opened, so each BeginUpdate in Undo ends here.
    GetPane()->SetCaretPos(m_nUndoKey, m_nUndoPos, 0, m_nUndoSide, m_nUndoMode, 0);
    GetPane()->EnsureCaretVisible();
    GetPane()->EndUpdate();
}

int CdataNBase::Undo()
{
    if (!m_pPane || !m_pList)
        return DATAN_ERR_ARG;
    if (m_nUndoType == 0) {
        Message(MSGSTYLE_STATUS_LOST, DATAN_MSG_NOTHING_TO_UNDO);
        return DATAN_ERR_ARG;
    }
    GetPane()->SetFocusToOwner();
    // The kind is the type's exact value: typing into the new sentence after a
    // split makes 0x11, which is a text edit, not a split.
    int type = m_nUndoType & ~DATAN_UNDO_DELETE;
    // Deletes from the end up to keep the remaining numbers valid.
    auto deleteRange = [&](int first, int last) {
        for (int r = last; r >= first; --r)
            m_pList->DeleteRow(r, 0);
    };
    if (type == DATAN_UNDO_PASTE) {
        GetPane()->BeginUpdate();
        store();
        deleteRange(m_nUndo2First, m_nUndo2Last);
        RestoreRowsFromUndo(m_nUndo2First - 1, m_pUndo2.get());
        // Only the paste bit goes, so a deletion recorded in the same step, as when pasting over a
        // selection, is still undone further down.
        m_nUndoType &= ~DATAN_UNDO_PASTE;
        GetPane()->RefreshBookmarkPane();
        restoreCaret();
    } else if (type == DATAN_UNDO_SPLIT || type == DATAN_UNDO_JOIN) {
        GetPane()->BeginUpdate();
        store();
        // A split left two or three rows to remove, limited to the rows that exist; a join left
        // just the merged row.
        if (type == DATAN_UNDO_SPLIT)
            deleteRange(m_nUndo2First, std::min(m_nUndo2Last, GetRowCount()));
        else
            deleteRange(m_nUndo2First, m_nUndo2First);
        RestoreRowsFromUndo(m_nUndo2First - 1, m_pUndo2.get());
        GetPane()->RefreshBookmarkPane();
        restoreCaret();
    } else if ((type & DATAN_UNDO_TEXT) && m_pSent->IsLoaded()) {
        // Caret and mode are read before Clear, which drops them with the loaded sentence. There
        // is no store() here, unlike in the other branches: the unsaved typing is thrown away and
        // the stored row shows again.
        int key = m_pSent->GetKey();
        int pos = m_pSent->GetCaretPos();
        int side = m_pSent->GetCaretSide();
        int mode = m_pSent->GetMode();
        m_pSent->Clear();
        GetPane()->Redraw(1, 1, -1, 6);
        const WORD* attrs = GetAttrs(key, side, mode);
        int off = GetByteOffset(key, side, pos, mode, 3);
        // The old position may now fall inside a double-byte character; one step forward puts the
        // caret behind it.
        if (attrs && off > 0 && (attrs[off] & DATAN_AT_CLASS) == SJIS_CLASS_TRAIL)
            ++pos;
        GetPane()->SetCaretPos(key, pos, 0, side, mode, 0);
        m_nUndoType &= ~DATAN_UNDO_TEXT;
        GetPane()->ClearMarks(0);
        GetPane()->Redraw(1, 1, -1, 6);
        GetPane()->EnsureCaretVisible();
        GetPane()->RefreshBookmarkSentence(key);
    }
    // Undone last because the deletion came first; its rows have to return to the list as it was
    // before the later edit.
    if (m_nUndoType & DATAN_UNDO_DELETE) {
        GetPane()->BeginUpdate();
        store();
        // Kind 0 left the emptied or shortened rows in place, so they go before the saved ones
        // return. Kind 2 left one placeholder row, and kind 1 left nothing.
        if (m_nDeleteKind == 0)
            deleteRange(m_nUndo1First, m_nUndo1Last);
        else if (m_nDeleteKind == 2)
            m_pList->DeleteRow(1, 1);
        bool single = m_nDeleteKind == 0 && m_nUndo1First == m_nUndo1Last;
        RestoreRowsFromUndo(m_nUndo1First - 1, m_pUndo1.get());
        if (single)
            GetPane()->RefreshBookmarkSentence(m_nUndoKey);
        else
            GetPane()->RefreshBookmarkPane();
        restoreCaret();
    }
    // There is a single undo level, so the step is gone once it has been used.
    ClearUndo();
    GetPane()->FlushDirtySentence(0);
    Message(MSGSTYLE_STATUS, DATAN_MSG_UNDONE);
    return DATAN_OK;
}

// ----------------------------------------------- one-side break and join

int CdataNBase::InsertOneSideBreak(int s, int pos, int side)
{
    if (!m_pPane || !m_pList)
        return DATAN_ERR_ARG;
    side = side ? 1 : 0;
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    int last = GetSentenceCount();
    if (s < 1 || s > last)
        return DATAN_ERR_ARG;
    int target;
    // The text of this side moves down by one sentence. If the last sentence has text there, a new
    // one must take it; if it is empty, it serves as the free place and no row is added.
    if (hasText(last, side)) {
        target = last + 1;
    } else {
        target = last;
        // The last sentence is empty on this side, so there is nothing to move.
        if (s >= last) {
            Message(MSGSTYLE_STATUS, platform::utf8ToCp932("片側改行挿入はされません。").c_str());
            return DATAN_OK;
        }
    }
    if (!mayLoseInfo(s, last, "片側改行挿入を実行すると翻訳情報が失われます。\nよろしいですか？"))
        return DATAN_OK;
    GetPane()->BeginUpdate();
    rc = ShiftSideDown(s, pos, side, target, last, target == last + 1);
    m_nModified = 1;
    GetPane()->SetModified();
    GetPane()->FlushDirtySentence(0);
    // This edit records no undo rows, and an older step would refer to text that has since moved.
    if (m_nUndoType)
        ClearUndo();
    GetPane()->EndUpdate();
    GetPane()->SetCaretPos(s + 1, 0, 0, side, 1, 0);
    GetPane()->EnsureCaretVisible();
    return rc;
}

int CdataNBase::ShiftSideDown(int s, int pos, int side, int target, int last, int append)
{
    int rc = DATAN_OK;
    if (append) {
        rc = InsertSentence(last, "", "", 0, 0, 1, nullptr, 1, 0, 0);
        if (rc < 0)
            return rc;
    }
    // Worked out before the loop, while sentence s still has its full text.
    int b = GetByteOffset(s, side, pos, 1, 2);
    // Moves one sentence's side into the next, from the end up.
    for (int d = target; d > s; --d) {
        int f = d - 1;
        // The previous round left its receiver loaded and changed; it is stored before the next
        // sentence is read.
        store();
        std::string text = GetText(f, side, 1);
        // The last round moves only the part behind the cut. With s = 2 and target = 4, all of
        // sentence 3 goes to 4, then the tail of 2 goes to 3. std::min keeps substr from throwing
        // when the offset lies past the end.
        if (f == s)
            text = text.substr(std::min<size_t>(size_t(b), text.size()));
        const char* noteText = GetNote(f, 1);
        std::string note = noteText ? noteText : "";
        WORD status = static_cast<WORD>(GetFlags(f, 1));
        uint64_t mask = GetBookmarkMask(f, 1);
        rc = SetText(d, side, text.c_str(), 1, 0);
        if (rc != DATAN_OK)
            return rc;
        CdataNSent* sent = m_pSent.get();
        // Notes travel with the source side; a shift of the translation leaves them alone.
        if (side == 0)
            sent->SetNote(note.c_str());
        // Info offset and phrases describe the text that was here before, so they are dropped.
        sent->SetInfoOffset(-1);
        sent->ClearPhrases(0);
        sent->ClearPhrases(1);
        sent->RemoveMarkupPhrases(0);
        sent->SetState(status | DATAN_ST_TRLOCK, 0);
        sent->SetBookmarkMask(mask);
    }
    store();
    // Sentence s + 1 has just received a copy of the bookmarks of s. They stay with s if some text
    // remains there; with a cut at 0 everything moved, so s loses them instead.
    if (b > 0)
        SetBookmarkMask(s + 1, 0, 1, 0);
    else
        SetBookmarkMask(s, 0, 1, 0);
    store();
    int row = resolveRowChecked(s, 1);
    int length = static_cast<int>(std::strlen(m_pList->GetText(row, 0, side)));
    // Kept so the state can be set back after the cut below.
    WORD status = static_cast<WORD>(m_pList->GetFlags(row, 0));
    rc = SelectSentence(row, 0, side, 0);
    if (rc != DATAN_OK)
        return rc;
    if (b < length) {
        m_pSent->DeleteRange(b, side, length - b, 0);
        m_pSent->RemoveMarkupPhrases(0);
    }
    m_pSent->SetInfoOffset(-1);
    // The whole source moved down, and its note went with it.
    if (side == 0 && b == 0)
        m_pSent->SetNote("");
    m_pSent->SetState(status, 0);
    store();
    // The cut was at the end, so no text moved. The note stays with s and its copy in s + 1 is
    // removed.
    if (side == 0 && b >= length) {
        MakeCurrent(s + 1, 0, 0, 1, 0);
        m_pSent->SetNote("");
        store();
    }
    return DATAN_OK;
}

int CdataNBase::JoinOneSide(int s, int side, int direction)
{
    if (!m_pPane || !m_pList)
        return DATAN_ERR_ARG;
    side = side ? 1 : 0;
    int last = GetSentenceCount();
    if (s < 1 || s > last)
        return DATAN_ERR_ARG;
    const CString refused = platform::utf8ToCp932("片側文結合はされません。");
    int receiver;
    bool deleteLast = false;
    if (direction != 0) {
        // Looks back for the last sentence behind s with text on this side. If there is none,
        // nothing can be pulled up.
        int k = last;
        while (k > s && !hasText(k, side))
            --k;
        if (k == s)
            last = s;
        if (direction == 1 && s == last) {
            Message(MSGSTYLE_STATUS, refused);
            return DATAN_OK;
        }
        receiver = s;
    } else {
        if (s == 1) {
            Message(MSGSTYLE_STATUS, refused);
            return DATAN_OK;
        }
        receiver = s - 1;
        // After the shift the last sentence is empty on this side. If its other side is empty too,
        // the whole sentence is deleted.
        deleteLast = !hasText(last, 1 - side);
    }
    int rc = store();
    if (rc != DATAN_OK)
        return rc;
    if (!mayLoseInfo(receiver, last, "片側文結合を実行すると翻訳情報が失われます。\nよろしいですか？"))
        return DATAN_OK;
    GetPane()->BeginUpdate();
    int joinPoint = ShiftSideUp(s, side, direction, last, deleteLast);
    m_nModified = 1;
    GetPane()->SetModified();
    GetPane()->FlushDirtySentence(0);
    ClearUndo();
    GetPane()->EndUpdate();
    // A negative value is an error code; otherwise it is the visible position where the two texts
    // meet, used for the caret.
    if (joinPoint < 0)
        return joinPoint;
    GetPane()->SetCaretPos(receiver, joinPoint, 0, side, 1, 0);
    GetPane()->EnsureCaretVisible();
    return DATAN_OK;
}

int CdataNBase::ShiftSideUp(int s, int side, int direction, int last, int deleteLast)
{
    int joinPoint = 0;
    // Gives a receiver its donor's status and drops what no longer fits its text.
    auto settle = [&](int d, WORD status) {
        MakeCurrent(d, 0, side, 1, 0);
        CdataNSent* sent = m_pSent.get();
        sent->SetState(status, 0);
        sent->SetInfoOffset(-1);
        sent->ClearPhrases(0);
        sent->ClearPhrases(1);
        sent->RemoveMarkupPhrases(0);
        sent->SetState(sent->GetState() & ~DATAN_ST_TRANSLATED, 0);
        store();
    };
    // Direction 1 pulls i + 1 into i and stops one earlier; otherwise i goes into i - 1. With s =
    // 3 and last = 5, that is 4 to 3 and 5 to 4, against 3 to 2, 4 to 3 and 5 to 4.
    int end = direction == 1 ? last - 1 : last;
    for (int i = s; i <= end; ++i) {
        int d = direction == 1 ? i : i - 1;
        int e = direction == 1 ? i + 1 : i;
        store();
        WORD status = static_cast<WORD>(GetFlags(e, 1));
        // Only the first pair is really joined. Each later receiver has already given its text
        // away, so it is simply overwritten.
        if (i == s) {
            int donorLength = GetLength(e, side, 1, 0);
            int rc = JoinSideTexts(side, resolveRowChecked(d, 1), resolveRowChecked(e, 1));
            if (rc != DATAN_OK)
                return rc;
            // JoinSideTexts has already added these bookmarks to the receiver.
            SetBookmarkMask(e, 0, 1, 0);
            store();
            // The new length less the donor's own length, so a blank added between the texts lies
            // in front of the caret.
            joinPoint = GetLength(d, side, 1, 0) - donorLength;
        } else {
            std::string text = GetText(e, side, 1);
            const char* noteText = GetNote(e, 1);
            std::string note = noteText ? noteText : "";
            int rc = SetText(d, side, text.c_str(), 1, 0);
            if (rc != DATAN_OK)
                return rc;
            if (side == 0)
                m_pSent->SetNote(note.c_str());
            store();
        }
        settle(d, status);
    }
    // The text of the last sentence has moved up, so its side is emptied here, or the whole
    // sentence is deleted below.
    if (!deleteLast) {
        WORD status = static_cast<WORD>(GetFlags(last, 1));
        SetText(last, side, "", 1, 0);
        if (side == 0)
            m_pSent->SetNote("");
        store();
        settle(last, status);
    } else {
        store();
        DeleteSentence(last, 1);
    }
    return joinPoint;
}

int CdataNBase::JoinSideTexts(int side, int row, int lastRow)
{
    // Appends one side of the rows behind `row` to it and leaves the donor rows in place;
    // ShiftSideUp overwrites or empties them. Phrases are not carried over, since ShiftSideUp
    // clears them in the receiver.
    if (!row || !lastRow)
        return DATAN_ERR_ARG;
    for (int m = row + 1; m <= lastRow; ++m) {
        store();
        int sideM = ResolveSide(m, side, 0);
        Row r = readRow(m);
        bool unnumbered = r.flags & DATAN_ST_UNNUMBERED;
        if (unnumbered && r.text[sideM] == "\n")
            continue;
        int rc = SelectSentence(row, 0, sideM, 0);
        if (rc != DATAN_OK)
            return rc;
        CdataNSent* s = m_pSent.get();
        // State and bookmarks come from a donor that has text on this side, or from a numbered
        // donor when the receiver is unnumbered.
        if (((s->GetState() & DATAN_ST_UNNUMBERED) && !unnumbered) || !r.text[sideM].empty()) {
            s->SetState(r.flags, 0);
            s->SetBookmarkMask(s->GetBookmarkMask() | r.mask);
        }
        int n = static_cast<int>(r.text[sideM].size());
        if (n > 0) {
            if (m_pPane)
                GetPane()->ClearTermSearch();
            int tail = lastShown(s->GetAttrs(sideM), s->GetTextLength(sideM));
            int head = firstShown(r.attrs[sideM].data(), n);
            // Same rule as in JoinRows: a blank goes in only where two single-byte characters
            // would meet.
            if (s->GetTextLength(sideM) > 0 && tail >= 0 && head >= 0 && isSingleByte(s->GetAttrs(sideM)[tail]) &&
                isSingleByte(r.attrs[sideM][head])) {
                static const WORD blank = 0x4801;
                s->InsertTextWithAttrs(s->GetTextLength(sideM), sideM, " ", &blank, 1, 0, 0);
            }
            s->InsertTextWithAttrs(s->GetTextLength(sideM), sideM, r.text[sideM].data(), r.attrs[sideM].data(), n,
                                   0, 0);
        }
        // Notes belong to the source side, and a note the receiver already has is kept.
        if (sideM == 0 && !*s->GetNote())
            s->SetNote(r.note.c_str());
        store();
    }
    return DATAN_OK;
}
