// Pasting text into the model: inside the sentence at the caret, or as new
// rows made by the text I/O object; and the tags of a sentence made phrases.
#include "dataNBase.h"

namespace {

constexpr int PASTE_CHARACTERS = -1;
constexpr int PASTE_PAIRS = 2;
constexpr int PASTE_SEGMENTED = 3;

}  // namespace

// Characters join the sentence at the caret through InsertText, while the other kinds go through
// the I/O object and become rows. Both routes end by setting the modified flags and the paste undo
// bit, and an error return skips that end part.
int CdataNBase::InsertPastedText(int key, int pos, int side, const char* bytes, int length, int pasteKind, int mode,
                                 int segmenterFlag)
{
    if (!m_pPane || !m_pList || !m_pIo || !bytes || length < 1)
        return DATAN_ERR_ARG;
    recordCaret(key, pos, side, mode);
    const int sentences = m_pIo->CountSentences(bytes, length, segmenterFlag);
    const int row = resolveRowChecked(key, mode);
    if (!row)
        return DATAN_ERR_ARG;

    // A segmented paste holding fewer than two sentences is treated as characters, so it does not
    // open a new row.
    if (pasteKind == PASTE_CHARACTERS || (pasteKind == PASTE_SEGMENTED && sentences < 2)) {
        m_nUndo2First = m_nUndo2Last = row;
        int rc = CopyRowsToUndo(row, row, m_pUndo2.get());
        if (rc == DATAN_OK)
            rc = InsertText(key, pos, side, bytes, length, mode, 0);
        if (rc < 0)
            return rc;
        m_nUndoType &= ~DATAN_UNDO_TEXT;
        GetPane()->RedrawSentence(key, pos + length, side, 0);
        GetPane()->EnsureCaretVisible();
    } else {
        int first;
        // A row with visible text on either side stays, and the import goes after it; an empty one
        // is saved for undo, deleted and its place reused. For row 5 that gives first = 6 or first
        // = 5.
        if (sideLengthVisible(row, 0) > 0 || sideLengthVisible(row, 1) > 0) {
            m_pUndo2->Reset(0);
            first = row + 1;
        } else {
            int rc = CopyRowsToUndo(row, row, m_pUndo2.get());
            if (rc == DATAN_OK)
                rc = DeleteSentence(row, 0);
            if (rc < 0)
                return rc;
            first = row;
        }
        const int before = GetRowCount();
        int rc;
        if (pasteKind == 0 || pasteKind == 1)
            rc = m_pIo->ImportText(length, bytes, first - 1, side, 0);
        else if (pasteKind == PASTE_PAIRS)
            rc = m_pIo->ImportPairText(length, bytes, first - 1, 2, 0, 0);
        else
            rc = m_pIo->ImportAnalyzedText(length, bytes, first - 1, 0, side, segmenterFlag);
        // The row count, not the import's return value, tells what was made: first = 6 with three
        // new rows gives 8 as the last undo row.
        const int made = GetRowCount() - before;
        if (made <= 0) {
            ClearUndo();
            return rc < 0 ? rc : DATAN_ERR_ARG;
        }
        m_nUndo2First = first;
        m_nUndo2Last = first - 1 + made;
        GetPane()->SetCaretPos(m_nUndo2Last, sideLengthVisible(m_nUndo2Last, 0), 0, 0, 0, 0);
        if (!GetPane()->EnsureCaretVisible())
            GetPane()->Redraw(1, 1, -1, 6);
    }
    m_nModified = 1;
    GetPane()->SetModified();
    m_nUndoType |= DATAN_UNDO_PASTE;
    return DATAN_OK;
}

int CdataNBase::MarkTags(int key, int mode)
{
    int rc = MakeCurrent(key, 0, 0, mode, 0);
    if (rc != DATAN_OK)
        return rc;
    // The loaded sentence is marked first, then the I/O object continues with the same key if
    // there is one.
    m_pSent->MarkTagPhrases();
    return m_pIo ? m_pIo->MarkTagPhrases(key, mode) : DATAN_OK;
}
