// What the commands reach of the pair-edit pane they work on: the model it
// shows, its caret and selection, its repaints and marks. The pane implements
// it, so that the commands need nothing of the editor's classes.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <vector>
#include <string>

class CDocument;
class CdataNBase;
class CdataNPane;
class CWnd;

// Ranges of a phrase highlight or a term: source ranges first, then the
// translation's; 44 bytes, as the engine's equivalent records.
struct DeditNHighlight {
    short nSource = 0;
    short nTranslation = 0;
    struct {
        short start;
        short length;
    } range[10] = {};
};
static_assert(sizeof(DeditNHighlight) == 44);

// A term marked in the pane: kind 1 when it comes from a term list, else 0.
struct DeditNTerm {
    int nKind = 0;
    DeditNHighlight ranges;
};

// The command argument block: twelve 32-bit words, each command reads its own.
struct DeditNCmdArgs {
    DWORD word[12] = {};
};

class CcmdPane {
public:
    virtual ~CcmdPane() = default;

    virtual CdataNBase* GetModel() = 0;
    // The pane as its model sees it.
    virtual CdataNPane* GetModelPane() = 0;
    // The document of the pane's view; null before the view gives it one.
    virtual CDocument* GetDocument() = 0;
    // The document window the pane's commands work on; null before the view
    // gives the pane its frame.
    virtual CWnd* GetCommandFrame() = 0;
    // The id of the last translation command the pane ran; -1 before any.
    virtual int GetLastTrsCmd() = 0;
    virtual bool IsEJ() const = 0;
    // 1 sentence numbers, else row indexes.
    virtual int GetAddressMode() const = 0;
    virtual int GetSentenceCount() = 0;
    virtual int GetLastSentence() = 0;
    // Every sentence's source text, one a line, to path (CP932); 0 or an error code.
    virtual short WriteSourceTextFile(const char* path) = 0;
    // The characters of one side of a sentence, counted as type says.
    virtual int GetCharCount(int sentence, int side, int type) = 0;

    // DATAN_SEL_* bits.
    virtual WORD GetSelectionType() = 0;
    virtual BOOL GetSelection(int* s1, int* p1, int* side1, int* s2, int* p2, int* side2) = 0;
    virtual int SelectSentences(int first, int last, BOOL redraw) = 0;
    // The whole document on side 0 or 1, or across both for any other side.
    virtual void SelectAll(int side) = 0;
    // A character range from (s1, p1, side1) to (s2, p2, side2); then 1 or 2
    // puts the caret at that end, 3 redraws all.
    virtual void SetSelection(int s1, int p1, int side1, int s2, int p2, int side2, int then) = 0;
    virtual void GetCaretPos(int* sentence, int* offset, short* length, short* side) = 0;
    virtual int GetCaretSentence() = 0;
    virtual void SetCaretPos(int key, int offset, int sub, int side, int units, int keep) = 0;
    virtual void MoveCaret(int sentence, int offset, int side) = 0;
    virtual int EnsureCaretVisible() = 0;

    virtual void Redraw(int all, int first, int count, int kind) = 0;
    virtual void RedrawSentence(int sentence, int a, int kind, int b) = 0;
    virtual void ClearMarks(int redraw) = 0;
    virtual void SetDirtySentence(int sentence) = 0;
    virtual void FlushDirtySentence(int repaint) = 0;
    // Repaints at the translation run's pace while on.
    virtual void PaceRepaints(BOOL on) = 0;
    // The mark of the sentence being translated.
    virtual void SetTranslatingMark(int sentence) = 0;
    virtual void ClearTermSearch() = 0;
    virtual void UpdateTermDisplay() = 0;
    virtual void PostSentenceChanged() = 0;
    // The terms marked under the caret's sentence; the caller repaints.
    virtual void SetTerms(const std::vector<DeditNTerm>& terms) { (void)terms; }
    // Whether the pane's document uses a term-list dictionary.
    virtual int HasTermDictionary() { return 0; }
    // The first phrase highlight: its sentence and block; FALSE without a display.
    virtual BOOL GetPhraseHighlight(int* sentence, DeditNHighlight* block)
    {
        (void)sentence, (void)block;
        return FALSE;
    }
    // The block as the first phrase highlight of the sentence.
    virtual void SetPhraseHighlight(int sentence, const DeditNHighlight& block) { (void)sentence, (void)block; }

    // The user phrase operations on the source side: a new phrase over the
    // selection (or the caret's word), the type of the phrase at the caret,
    // its removal. Their errors are reported by the pane.
    virtual short AddPhrase(int type) = 0;
    virtual void SetPhraseType(int type) = 0;
    virtual void DeletePhrase() = 0;
    // The find core (flags: the find options word) and the unknown-word search.
    virtual short FindText(int flags, const char* text, const char* replaceText, int showMessages) = 0;
    // The pane's copy of its direction's search strings.
    virtual void SetSearchStrings(const std::vector<CString>& strings) = 0;
    virtual void ShowReplaceDialog() = 0;
    virtual void SetJumpSentence(int sentence) = 0;
    virtual void JumpToSentence() = 0;
    virtual void StartUnknownWordSearch() = 0;
    virtual short FindUnknownWord(int* sentence, int* pos, CString* word, int continueToEnd) = 0;
    virtual void EndUnknownWordSearch() = 0;
    // The text of a selection within one line (at most size - 1 bytes); empty without one.
    virtual CString GetSelectedText(int size) = 0;
    virtual void ScrollToSentence(int sentence) = 0;
    virtual void SetFocusToView() = 0;
    // Bookmarks: set (nonzero) or clear those of the selected sentences, or
    // of the caret's; go to the next (forward) or previous one; the index of
    // a bookmark-number command, -1 for another id; that command on the
    // caret's sentence; the category dialog on the pane's model.
    virtual void AddBookmarkAtSelection(int set) { (void)set; }
    virtual void GotoBookmark(BOOL forward) { (void)forward; }
    virtual int GetBookmarkIndex(UINT id) { (void)id; return -1; }
    virtual void SetBookmarkCategory(int index) { (void)index; }
    virtual void EditBookmarkCategories() {}
    // The font the pane draws its text with; FALSE without one.
    virtual BOOL GetDisplayFont(LOGFONT* font) { (void)font; return FALSE; }
    // The word a look-up takes: the selected text, else the word at the caret (CP932).
    virtual std::string GetLookupWord() { return std::string(); }
    // The engine's equivalent of a word (its 44-byte block: the two counts,
    // then the source ranges and the translation ranges) highlighted in the
    // sentence: which 0 the phrase highlight the equivalent commands work on,
    // 1 the hover highlight; side -1 the caret's.
    virtual void SetEquivHighlight(int sentence, const void* block, int side, int which)
    {
        (void)sentence, (void)block, (void)side, (void)which;
    }
    // Whether the position lies in a range of the phrase highlight.
    virtual BOOL IsInEquivHighlight(int sentence, int position, int side)
    {
        (void)sentence, (void)position, (void)side;
        return FALSE;
    }
};
