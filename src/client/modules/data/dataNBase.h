// The sentence-pair model of one document window: rows, the sentence being
// edited, undo copies, the work file and the bookmark categories.
#pragma once

#include "dataBookmarkCategory.h"
#include "dataNClip.h"
#include "dataNIo.h"
#include "dataNPane.h"
#include "dataNSent.h"
#include "dataNSentList.h"
#include "dataNWio.h"
#include "editNPalette.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CdataAppParam;

// What the bookmark list's worker thread reads: the masks of the numbered
// sentences in order, taken on the user-interface thread.
struct DdataBookmarkSnapshot {
    int sentenceCount = 0;
    std::vector<uint64_t> masks;  // masks[n - 1] for sentence n
};

// Undo type bits.
enum : short {
    DATAN_UNDO_TEXT = 0x01,
    DATAN_UNDO_DELETE = 0x02,
    DATAN_UNDO_PASTE = 0x08,
    DATAN_UNDO_SPLIT = 0x10,
    DATAN_UNDO_JOIN = 0x20,
};

enum : int {
    DATAN_MSG_UNDONE = 40060,
    DATAN_MSG_NOTHING_TO_UNDO = 40064,
};

// Side with this bit: the side that holds the sentence's content.
constexpr int DATAN_SIDE_CONTENT = 0x8000;

class CdataNBase {
public:
    CdataNBase();
    ~CdataNBase();
    CdataNBase(const CdataNBase&) = delete;
    CdataNBase& operator=(const CdataNBase&) = delete;

    // Life.
    int Init(CdataNPane* pane, WORD modelFlags, const char* systemFolder, const char* workFolder, int number);
    int CreateLists();
    void FreeLists();
    int ResetDocument(int repaint, int resetColors);

    // The current sentence.
    bool IsCurrent(int key, int mode);
    int MakeCurrent(int key, int caretPos, int caretSide, int mode, int restartUndo);
    int SelectSentence(int key, int caretPos, int caretSide, int mode);
    int CommitCurrent();
    void BeginEdit();
    void ClearModified();
    bool IsModified() const { return m_nModified != 0; }

    // Counts and rows.
    int GetRowCount() const;
    int GetSentenceCount() const;
    int GetRowIndex(int sentence);
    int GetSentenceNo(int row, int* numbered);
    bool IsEmptyDocument();
    int InsertSentence(int key, const char* source, const char* translation, WORD flags, WORD kind, int mode,
                       const char* note, int compute, DWORD maskLow, DWORD maskHigh);
    // The phrases a text is marked with, as AddPhraseChecked takes them:
    // type, start, end, start2, end2.
    using Marks = std::vector<std::array<int, 5>>;
    using MarksOf = std::function<void(const char* text, Marks* marks)>;
    // A source-only sentence inserted with the phrases marksOf finds in its
    // text as stored, marked as AddPhraseChecked marks them on the current
    // row (the undo restarted), but built before the row goes in rather than
    // loaded and stored back: straight into the row's phrase table and words
    // when no two marks share a byte, else in the edit buffer; either way no
    // row is left current, as after any insert of a whole row. *marked
    // receives the first refused mark's code (the row then keeps no markup
    // phrases), else 0.
    int InsertMarkedSentence(int key, const char* source, WORD kind, const char* note, const MarksOf& marksOf,
                             int* marked);
    // The row InsertMarkedSentence would insert for the marks given, added
    // to the end of batch instead when it needs no edit buffer; otherwise
    // DATAN_NOT_PLAIN and nothing added. Nothing is marked on the undo until
    // the batch goes in.
    int AddMarkedSentence(CdataNSentList::Batch& batch, const char* source, WORD kind, const char* note,
                          const Marks& marks);
    // AppendSentences of a batch that AddMarkedSentence filled; with marked
    // (a row of it has marks) the undo is restarted as InsertMarkedSentence
    // leaves it.
    int AppendMarkedSentences(int key, CdataNSentList::Batch& batch, bool marked);
    // Inserts the batch's rows (see CdataNSentList::AddComputedRow) after the
    // row (key, mode) names, as InsertSentence of each in turn with compute.
    int AppendSentences(int key, int mode, CdataNSentList::Batch& batch);
    int DeleteSentence(int key, int mode);
    // Makes room in the document for rows more rows whose texts and notes
    // come to about the given bytes, before a bulk insert: the stores then
    // grow once. Only a hint: a failure leaves the rows to take their room
    // one by one.
    int ReserveRows(int rows, int64_t srcBytes, int64_t trnBytes, int64_t noteBytes);

    // Field accessors.
    int GetFlags(int key, int mode);
    int SetFlags(int key, WORD flags, int mode, int notify);
    int HasTranslation(int key, int mode);
    int SetTranslatedFlag(int key, int on, int mode, int notify);
    int GetLockState(int key, int mode);
    int SetLock(int key, int lockState, int mode, int notify);
    int SetLocks(int first, int last, int lockState, int mode);
    int GetKind(int key, int mode);
    int SetKind(int key, WORD kind, int mode, int notify);
    const char* GetNote(int key, int mode);
    int GetInfoOffset(int key, int mode);
    int SetInfoOffset(int key, int offset, int mode, int notify);
    uint64_t GetBookmarkMask(int key, int mode);
    int SetBookmarkMask(int key, uint64_t mask, int mode, int notify);
    // SetBookmarkMask(row, mask, 0, 0) of each entry in turn, with the same
    // end: every row's mask, the current row and its buffer, the modified
    // mark and the undo. The code is the first that a call gave other than
    // DATAN_OK, else DATAN_OK.
    int SetBookmarkMasks(const std::vector<std::pair<int32_t, uint64_t>>& entries);
    const char* GetText(int key, int side, int mode);
    const WORD* GetAttrs(int key, int side, int mode);
    const short* GetPhrases(int key, int side, int mode);
    int SetText(int key, int side, const char* text, int mode, int notify);
    int ReplaceText(int key, int side, const char* text, int mode, int compute, int notify);
    int SetAttrs(int key, int side, const WORD* attrs, int mode, int notify);
    int SetPhrases(int key, int side, int mode, const short* table, int notify);
    int ClearPhrases(int key, int side, int mode, int notify);
    int GetVisibleText(int key, char* buffer, int mode);
    int GetVisibleTextAt(int key, char* buffer, int mode);
    int ResolveSide(int key, int side, int mode);

    // Bookmarks of sentences.
    bool IsBookmarked(int key, int mode);
    int SetBookmark(int key, int on, int mode, int notify);
    int SetBookmarks(int first, int last, int on);
    void ClearAllBookmarks();
    DdataBookmarkSnapshot GetBookmarkSnapshot();

    // Bookmark categories.
    void LoadDefaultCategories();
    void GetBookmarkCategories(std::vector<CString>& names) const;
    void GetBookmarkCategories(std::vector<DdataBookmarkCategory>& list) const;
    void SetBookmarkCategoryList(const std::vector<DdataBookmarkCategory>& list);
    int SetBookmarkCategory(unsigned index);
    unsigned GetBookmarkCategory() const { return m_nCategory; }
    COLORREF GetCurrentCategoryColor() const;
    int AddBookmarkCategory(const char* name, COLORREF color);
    int DeleteBookmarkCategory(unsigned index);
    CString GetBookmarkCategoryString() const;
    void SetBookmarkCategoryString(const char* text);
    // The application parameters whose category list LoadDefaultCategories copies.
    static void SetAppParam(CdataAppParam* appParam);

    void SetSplitState(WORD state) { if (state) m_wSplitState = state; }
    WORD GetSplitState() const { return m_wSplitState; }

    // Positions, search, phrases and translation info.
    int GetByteOffset(int key, int side, int pos, int mode, int align);
    int GetCharIndex(int key, int side, int offset, int mode);
    int GetLength(int key, int side, int type, int doubleLineEnds);
    int GetCharAt(int key, int pos, int side, char* ch, WORD* attr, int type);
    int GetPrevChar(int key, int pos, int side, int mode);
    int FindWordBreak(int key, int side, int pos, int direction, int type, int quoteMode, int skip);
    int GetWordBreak(int key, int side, int pos, int direction, int type);
    int GetPlainText(int key, int side, char* buffer, int size, int mode);
    int FindText(int* key, int* pos, int side, int mode, const char* text, int flags);
    int MatchPattern(const char* pattern, const char* text, int flags);
    int GetPhraseKind(int key, int side, int mode);
    int GetPhraseTable(int key, int side, int mode, short* engineTable);
    int GetPhrasesAt(int key, int pos, int side, int mode, short* classes, short* entries);
    bool CheckPhraseAt(int key, int* pos, int side, int mode);
    int AddPhrase(int key, int start, int end, int side, int mode, int classIndex, int keepRange, int restartUndo,
                  int notify);
    int SetPhraseType(int key, int pos, int side, int mode, int classIndex, int restartUndo);
    int DeletePhrase(int key, int pos, int side, int mode, int restartUndo);
    int AddPhraseRaw(int key, int start, int end, int mode, int type, int restartUndo);
    int AddPhraseChecked(int key, int start, int end, int start2, int end2, int mode, int type, int restartUndo);
    int RemoveMarkupPhrases(int key, int mode, int notify, int statusNotify);
    int MapTranslationPhrases(int key, int mode, const short* engineTable, int restartUndo);
    int SetTranslateInfo(int key, int mode, int length, const void* info, const short* srcTable,
                         const short* trnTable, int color);
    int GetTranslateInfo(int key, int mode, int* length, void* buffer, int bufferSize, short* srcTable,
                         short* trnTable);
    int ApplyTranslateColors(int key, int mode, const void* info, int length, const short* phraseList);

    // Edits inside one sentence.
    int InsertChar(int key, int pos, int side, BYTE ch, WORD attr, int mode);
    int DeleteChar(int key, int pos, int side, int mode);
    int PutChar(int key, int pos, int side, int mode, WORD ch, int restartUndo);
    int InsertText(int key, int pos, int side, const char* bytes, int length, int mode, int restartUndo);
    int InsertTextWithAttrs(int key, int pos, int side, const char* bytes, const WORD* attrs, int length, int mode,
                            int notify);
    int DeleteRange(int key, int pos, int side, int length, int mode, int notify);
    int ReplaceChars(int key, int pos, int side, int replaceLength, const char* bytes, int count, int mode,
                     int restartUndo);

    // Structural edits and undo.
    int InsertPastedText(int key, int pos, int side, const char* bytes, int length, int pasteKind, int mode,
                         int segmenterFlag);
    int MarkTags(int key, int mode);
    int DeleteSelection(int startKey, int startPos, int startSide, int endKey, int endPos, int endSide, int mode);
    int SplitSentence(int key, int pos, int side, int mode);
    int SplitRow(int row, int offset, int side, int mode);
    int SplitAt(int key, int index, int mode);
    int JoinSentence(int key, int side, int mode);
    int JoinRows(int first, int last);
    int GetUndoType() const { return m_pPane ? m_nUndoType : 0; }
    int ClearUndo();
    int CopyRowsToUndo(int first, int last, CdataNSentList* list);
    // Rows first..last are kept as the undo record, so that one undo puts
    // them back however many edits follow inside them (replace-all).
    int RecordRowsForUndo(int firstRow, int lastRow);
    int RestoreRowsFromUndo(int row, CdataNSentList* list);
    int Undo();

    // One-side line-break insert and join.
    int InsertOneSideBreak(int sentence, int pos, int side);
    int JoinOneSide(int sentence, int side, int direction);
    int ShiftSideDown(int s, int pos, int side, int target, int last, int append);
    int ShiftSideUp(int s, int side, int direction, int last, int deleteLast);
    int JoinSideTexts(int side, int row, int lastRow);

    // Parts and owner.
    // The pane the model tells what it changed: the one of its pair that
    // leads (it repeats every repaint to its partner), else the owner. Told
    // only to the owner, a change made in the lower pane stopped at the owner
    // while it was hidden or followed, and the pane typed in kept its caret
    // and its old picture.
    CdataNPane* GetPane() const { return m_pLeading ? m_pLeading : m_pPane; }
    // The pane that last received the focus, and the one that leads its pair;
    // both the owner pane after Init.
    CdataNPane* GetLastFocusPane() const { return m_pLastFocus; }
    void SetLastFocusPane(CdataNPane* pane) { m_pLastFocus = pane; }
    CdataNPane* GetLeadingPane() const { return m_pLeading; }
    void SetLeadingPane(CdataNPane* pane) { m_pLeading = pane; }
    WORD GetModelFlags() const { return m_wFlags; }
    bool IsEJ() const { return (m_wFlags & 0x0100) != 0; }
    CdataNSentList* GetList() const { return m_pList.get(); }
    CdataNSent* GetSent() const { return m_pSent.get(); }
    CdataNWio* GetWorkFile() const { return m_pWio.get(); }
    CdataNIo* GetIo() const { return m_pIo.get(); }
    CdataNClip* GetClip() const { return m_pClip.get(); }
    // The pair editor's colour table; both panes of the view draw with it.
    CeditNPalette* GetPalette() const { return m_pPalette.get(); }
    void SetImportMode(WORD mode) { if (m_pIo) m_pIo->SetImportMode(mode); }
    void SetOriginalExt(const char* text) { if (m_pIo) m_pIo->SetOriginalExt(text); }
    CdataNSentList* GetUndoList(int n) const { return n == 1 ? m_pUndo1.get() : m_pUndo2.get(); }
    int GetDeleteKind() const { return m_nDeleteKind; }

    // Status text or message box through the main frame's message object.
    int Message(int style, int number);
    int Message(int style, const char* text);
    int MessageResult() const;

private:
    struct Row;
    Row readRow(int row);
    int writeRow(int row, const Row& data);
    int insertRow(int after, const Row& data);
    int resolveRowChecked(int key, int mode);
    // The row the edit buffer holds, 0 when none.
    int loadedRow();
    int startStructural();
    void recordCaret(int key, int pos, int side, int mode);
    int store();
    bool hasText(int key, int side);
    bool mayLoseInfo(int first, int last, const char* question);
    void restoreCaret();
    int sideLengthVisible(int row, int side);
    // InsertMarkedSentence straight into the row's phrase table and words when
    // no two marks share a byte; DATAN_NOT_PLAIN (nothing inserted) otherwise.
    int insertApartMarks(int key, const char* source, WORD kind, const char* note, const Marks& marks);
    // The phrase table of marks that share no byte, with the ranges they
    // hide into m_hiddenRanges; false when they need the edit buffer.
    bool apartMarks(const char* source, const Marks& marks, short* table);
    // The undo as marking phrases on the current row leaves it.
    void restartTextUndo();

    CdataNPane* m_pPane = nullptr;
    CdataNPane* m_pLastFocus = nullptr;
    CdataNPane* m_pLeading = nullptr;
    WORD m_wSplitState = 1;
    WORD m_wFlags = 0;
    short m_nModified = 0;
    std::unique_ptr<CdataNWio> m_pWio;
    std::unique_ptr<CdataNIo> m_pIo;
    std::unique_ptr<CdataNClip> m_pClip;
    std::unique_ptr<CeditNPalette> m_pPalette;
    std::unique_ptr<CdataNSentList> m_pList;
    std::unique_ptr<CdataNSent> m_pSent;
    std::unique_ptr<CdataNSentList> m_pUndo1;
    std::unique_ptr<CdataNSentList> m_pUndo2;

    short m_nUndoType = 0;
    short m_nDeleteKind = 0;
    int m_nUndo1First = -1, m_nUndo1Last = -1;
    int m_nUndo2First = -1, m_nUndo2Last = -1;
    int m_nUndoKey = 1, m_nUndoPos = 0;
    short m_nUndoSide = 0, m_nUndoMode = 0;

    unsigned m_nCategory = 0;
    std::vector<DdataBookmarkCategory> m_categories;

    // The decoded correspondences of the last colouring, kept for the next one:
    // a run colours every sentence it stores.
    std::vector<WORD> m_colourTable;
    Marks m_markOrder;
    std::vector<std::pair<int, int>> m_hiddenRanges;
};
