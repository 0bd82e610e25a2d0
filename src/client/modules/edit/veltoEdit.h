// The workbench's pair-edit pane: its six command factories, the routing of
// the commands it handles, the input it refuses while its window translates,
// phrase clicks, double clicks and the input-method composition flag.
#pragma once

#include "editNEditBase.h"
#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/cmd/cmdPane.h"
#include "client/modules/data/dataNPairFile.h"

class CMenu;

#include <memory>
#include <vector>

class CdataAppParam;

// Command ids the pane sends on its own.
enum : UINT {
    EDITN_CMD_EQUIVALENTS = 36002,
    EDITN_CMD_CHANGE_EQUIV = 36003,
    EDITN_CMD_TRANSLATE = 36021,
    EDITN_CMD_STOP = 36022,
    EDITN_CMD_DICT_LOOKUP = 36034,
    EDITN_CMD_CHANGE_POS = 36107,
    EDITN_CMD_CLEAR_EQUIV = 36108,
    EDITN_CMD_TRS_INIT = 36109,
    EDITN_CMD_TRS_CLEAR = 36110,
    EDITN_CMD_HOVER = 36157,
    EDITN_CMD_CLEAR_POS_LEARN = 36116,
    EDITN_CMD_CLEAR_EQUIV_LEARN = 36125,
    EDITN_CMD_SHOW_TERMS = 36225,
};

// Messages of the phrase information on the status line.
enum : int {
    EDITN_MSG_PHRASE_LEVEL = 40049,
    EDITN_MSG_PHRASE_SENTENCE = 40051,
};

// Menu resources of the context menus.
enum : UINT {
    EDITN_MENU_EDIT_EJ = 700,
    EDITN_MENU_EDIT_JE = 701,
    EDITN_MENU_OPTION_EJ = 818,
    EDITN_MENU_OPTION_JE = 819,
};

// Registers the four menus unless they are already registered.
void EditNRegisterMenus();

// The upper pane owns the model shown on screen; its document opens, inserts,
// saves and backs up through it.
class CveltoEdit : public CeditNEdit, public CdataNPairFileOwner, public CcmdPane {
public:
    CveltoEdit(int direction, CView* view, CdataAppParam* appParam = nullptr);
    ~CveltoEdit() override;

    // The command handlers; the view calls the same for its menu commands.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnTranslate();
    void OnEquivalents();
    void OnChangeEquivalent();
    void OnChangePartOfSpeech();
    void OnTrsInitState();
    void OnTrsClearState();
    int IsTranslating();
    void Activate();
    // Whether a command the pane routes reaches a command object that runs it
    // (TRUE for ids the pane does not route).
    BOOL HasCommandObject(UINT id) const;
    // The equivalents pane's term display: command 36225 with `arg` in the
    // first word, unless the pane is hidden, the engine unusable or the
    // document uses no term-list dictionary (then 0).
    int ShowTerms(int arg) override;
    int HasTermDictionary() override;
    // One side's text of the sentences from *sentence up to the end of their
    // paragraph (a text ending in a line feed) or `last`, joined into the
    // caller's malloc block (grown by 1024 bytes at a time); *sentence ends at
    // the paragraph's last sentence. -1 for side 2 or a failed reallocation.
    int CollectSideText(int side, int* sentence, int last, char** buffer, int* capacity);
    // Whether a phrase can be added (forNew 1) or changed and removed (0) at
    // the caret or selection.
    short CanSetPhrase(int forNew);
    // The user phrases at the caret end on the source side: their count, and
    // the type of the innermost in `type`.
    int GetPhraseAtCaret(int* type);
    // A phrase of `type` over the selection, or the caret's position (EJ) or
    // word (JE); Shift held links it as a second range. -1 when the range is
    // not on the source side of one sentence.
    short AddPhrase(int type) override;
    void SetPhraseType(int type) override;
    void DeletePhrase() override;
    // Where a retype or delete looks for its phrase: the first selected
    // position of a range within one sentence (the caret end of a forward
    // selection lies just past the phrase), otherwise the caret end.
    void PhraseOperationPos(int* sentence, int* position);
    // The edit menu (text columns) or the option-translation menu (number
    // column) at the client point.
    void ShowContextMenu(int x, int y, int sentence, int position, int area);

    // Bookmarks, through the main frame's bookmark manager.
    void AddBookmark(int first, int last, int set);
    void AddBookmarkAtSelection(int set) override;
    void GotoBookmark(BOOL forward) override;
    int GetBookmarkIndex(UINT id) override;
    void SetBookmarkCategory(int index) override;
    void EditBookmarkCategories() override;
    // The category popup: one item per category of the model (36250 + index).
    void FillCategoryMenu(CMenu* menu);
    void RefreshBookmarkSentence(int sentence) override;
    void RefreshBookmarkPane() override;
    int GetLastBookmark() override;

    // The application's settings, read from the parameters the pane was
    // given (the dictionaries of the pane's own document window).
    void TakeDisplaySettings(const CdataAppParam& param) override;
    void TakeEditorSettings(const CdataAppParam& param) override;

    // CdataNPairFileOwner and CcmdPane
    using CeditNEditBase::GetModel;
    CdataNBase* GetModel() override { return m_pModel; }

    // CcmdPane, on the editor's own members
    CWnd* GetCommandFrame() override;
    CdataNPane* GetModelPane() override { return this; }
    CDocument* GetDocument() override;
    int GetLastSentence() override { return CeditNEdit::GetLastSentence(); }
    short WriteSourceTextFile(const char* path) override { return CeditNEdit::WriteSourceTextFile(path); }
    int GetCharCount(int sentence, int side, int type) override
    {
        return CeditNEdit::GetCharCount(sentence, side, type);
    }
    int GetLastTrsCmd() override { return m_nLastTrsCmd; }
    bool IsEJ() const override { return CeditNEdit::IsEJ(); }
    int GetAddressMode() const override { return CeditNEdit::GetAddressMode(); }
    int GetSentenceCount() override { return CeditNEdit::GetSentenceCount(); }
    WORD GetSelectionType() override { return CeditNEdit::GetSelectionType(); }
    BOOL GetSelection(int* s1, int* p1, int* side1, int* s2, int* p2, int* side2) override
    {
        return CeditNEdit::GetSelection(s1, p1, side1, s2, p2, side2);
    }
    int SelectSentences(int first, int last, BOOL redraw) override
    {
        return CeditNEdit::SelectSentences(first, last, redraw);
    }
    void SelectAll(int side) override { CeditNEdit::SelectAll(side); }
    void SetSelection(int s1, int p1, int side1, int s2, int p2, int side2, int then) override
    {
        CeditNEdit::SetSelection(s1, p1, side1, s2, p2, side2, then);
    }
    void GetCaretPos(int* sentence, int* offset, short* length, short* side) override
    {
        CeditNEdit::GetCaretPos(sentence, offset, length, side);
    }
    int GetCaretSentence() override { return CeditNEdit::GetCaretSentence(); }
    void SetCaretPos(int key, int offset, int sub, int side, int units, int keep) override
    {
        CeditNEdit::SetCaretPos(key, offset, sub, side, units, keep);
    }
    void MoveCaret(int sentence, int offset, int side) override { CeditNEdit::MoveCaret(sentence, offset, side); }
    int EnsureCaretVisible() override { return CeditNEdit::EnsureCaretVisible(); }
    void Redraw(int all, int first, int count, int kind) override { CeditNEdit::Redraw(all, first, count, kind); }
    void RedrawSentence(int sentence, int a, int kind, int b) override
    {
        CeditNEdit::RedrawSentence(sentence, a, kind, b);
    }
    void ClearMarks(int redraw) override { CeditNEdit::ClearMarks(redraw); }
    void SetDirtySentence(int sentence) override { CeditNEdit::SetDirtySentence(sentence); }
    void FlushDirtySentence(int repaint) override { CeditNEdit::FlushDirtySentence(repaint); }
    void PaceRepaints(BOOL on) override { CeditNEdit::PaceRepaints(on); }
    void SetTranslatingMark(int sentence) override;
    void ClearTermSearch() override { CeditNEdit::ClearTermSearch(); }
    // The caret's sentence's terms shown again, when the live display is on;
    // else their marks go.
    void UpdateTermDisplay() override;
    // The caret went to another sentence: its marks go, and the view is
    // told to show the new sentence's terms.
    void PostSentenceChanged() override;
    void SetTerms(const std::vector<DeditNTerm>& terms) override;
    BOOL GetPhraseHighlight(int* sentence, DeditNHighlight* block) override
    {
        if (!GetDisplay())
            return FALSE;
        GetDisplay()->GetPhraseHighlight(sentence, block, 0);
        return TRUE;
    }
    using CeditNEdit::SetPhraseHighlight;
    void SetPhraseHighlight(int sentence, const DeditNHighlight& block) override
    {
        CeditNEdit::SetPhraseHighlight(sentence, &block, -1, 0);
    }
    BOOL GetDisplayFont(LOGFONT* font) override;
    std::string GetLookupWord() override { return GetFindText(0).GetString(); }
    void SetEquivHighlight(int sentence, const void* block, int side, int which) override
    {
        static_assert(sizeof(DeditNHighlight) == 44, "the engine's equivalent block");
        SetPhraseHighlight(sentence, static_cast<const DeditNHighlight*>(block), side, which);
    }
    BOOL IsInEquivHighlight(int sentence, int position, int side) override
    {
        return FindHighlightedPhrase(sentence, position, side, nullptr);
    }
    int GetDirection() override { return m_nDirection; }
    CdataAppParam* GetAppParam() override { return m_pAppParam; }
    // The parameters of the pane's document window; null before the view
    // gives the pane its frame.
    CdataDocParam* GetDocParam() override;
    // The window keeps no dictionary-ID manager of its own yet.
    CengineAccessManageDictID* GetDictIDManager() override { return nullptr; }
    WORD* GetPaletteCodes() override;
    HWND GetFrameWnd() override { return m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr; }
    // The defined words live in the window's manager when it has one.
    BOOL SaveDefwords(std::vector<BYTE>* block) override;
    BOOL LoadDefwords(const BYTE* block, int length) override;

    // CcmdPane: the find core and the unknown-word search.
    short FindText(int flags, const char* text, const char* replaceText, int showMessages) override
    {
        return CeditNEdit::FindText(flags, text, replaceText, showMessages);
    }
    void SetSearchStrings(const std::vector<CString>& strings) override;
    void ShowReplaceDialog() override { CeditNEdit::ShowReplaceDialog(); }
    void SetJumpSentence(int sentence) override { m_nJumpSentence = sentence; }
    void JumpToSentence() override { CeditNEdit::JumpToSentence(); }
    void StartUnknownWordSearch() override { CeditNEdit::StartUnknownWordSearch(); }
    short FindUnknownWord(int* sentence, int* pos, CString* word, int continueToEnd) override
    {
        return CeditNEdit::FindUnknownWord(sentence, pos, word, continueToEnd);
    }
    void EndUnknownWordSearch() override { CeditNEdit::EndUnknownWordSearch(); }
    CString GetSelectedText(int size) override;
    void ScrollToSentence(int sentence) override { CeditNEdit::ScrollToSentence(sentence); }
    void SetFocusToView() override;
    CengineAccessBase* GetFindEngine() override;
    BOOL CanRegisterWord() override;
    void RegisterWord(const char* word) override;

    int m_nLastTrsCmd = -1;
    int m_nEquivMenuIndex = -1;
    int m_nPosMenuIndex = -1;
    int m_nLearnFlag = 1;
    int m_nEquivFlag = 0;
    int m_bComposing = 0;
    int m_nDirection = 0;
    CdataAppParam* m_pAppParam = nullptr;
    CView* m_pOwnerView = nullptr;
    CWnd* m_pFrame = nullptr;

protected:
    // Whether the engine of the window's direction can be used, and whether
    // the main frame runs a translation-memory search; the application answers.
    virtual BOOL IsEngineUsable();
    virtual BOOL IsTmSearching();
    // OPTION MouseOver, read when it is needed (the options may change it).
    virtual int MouseOverSetting();

    void OnKeyDown(UINT vk) override;
    void OnChar(UINT ch) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT flags, POINT pt) override;
    void OnRButtonUp(UINT flags, POINT pt) override;
    BOOL OnSetCursor() override;
    void OnVScroll(UINT code, UINT pos) override;
    void OnImeComposition(bool started) override;

    void SelectWordAt(int sentence, int position, int side);
    // The phrases covering a position, innermost last: their types and numbers.
    int phrasesAt(int sentence, int position, int side, std::vector<short>* types, std::vector<short>* numbers);
    // The phrases under a click on the status line, or in a box with Ctrl.
    void showPhraseInfo(int sentence, int position, int side, bool ctrl);
    // The document's dictionary settings offer learning: m_nLearnFlag.
    void takeLearnFlag();
    // Runs `id` on one factory as the command table routes it; FALSE for an id
    // the pane does not handle.
    BOOL routeCommand(UINT id);
    // The factory of a routing family; null when the family has none.
    CcmdFactory* factoryOf(int family) const;

    std::unique_ptr<CcmdFactory> m_pEditFactory, m_pFindFactory, m_pTrsFactory, m_pAttrFactory, m_pTrmFactory,
        m_pTdicFactory;
};
