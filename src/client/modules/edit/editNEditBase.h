// The pair-edit pane: the window that shows one sentence-pair model through its
// pair display and canvas, keeps the two panes of a view in step, answers the
// model's repaint requests and turns window input into display calls.
#pragma once

#include "client/modules/data/dataNBase.h"
#include "dataNPane.h"
#include "editNCanvas.h"
#include "editNDisplay.h"
#include "editNPalette.h"
#include "editNSettings.h"
#include "platform/cstring.h"
#include "platform/collections.h"
#include "platform/surface.h"
#include "platform/window.h"

#include <chrono>
#include <memory>

class CView;
class CmsgApi;
class CengineAccessBase;
class CfindReplaceDlg;
class CfindUnknownWordDlg;

// Flags word of a pane.
enum : WORD {
    EDITN_FLAG_MODE = 0x000F,
    EDITN_FLAG_FROZEN = 0x0010,
    EDITN_FLAG_EJ = 0x0100,
    EDITN_FLAG_UPPER = 0x0400,
    EDITN_FLAG_LOWER = 0x0800,
    EDITN_FLAG_OWNER = 0x1000,
};

constexpr UINT EDITN_CURSOR_NUMBER = 6011;
constexpr UINT EDITN_CURSOR_MARK = 6012;
constexpr UINT_PTR EDITN_SCROLL_TIMER = 1;
constexpr UINT_PTR EDITN_PAINT_TIMER = 2;

class CeditNEditBase : public CWnd, public CdataNPane, protected platform::SurfaceInput {
public:
    CeditNEditBase();
    ~CeditNEditBase() override;

    short Create(CView* view, WORD flags, CdataNBase* model, int margin, const char* systemFolder,
                 const char* workFolder, int documentNumber);

    // Placement in the view.
    void PlaceInView(int move);
    void SetUpperHeight(int height);
    void SetPaneRect(int x, int y, int width, int height, int move);

    // Repaints and notifications (the model's pane services among them).
    void Redraw(int all, int first, int count, int kind) override;
    void RedrawSentence(int sentence, int a, int kind, int b) override;
    void RedrawLines(int first, int count, int arg);
    void RepaintSentence(int sentence);
    void BeginUpdate() override;
    void EndUpdate() override;
    void SetDirtySentence(int sentence);
    void FlushDirtySentence(int repaint) override;
    void UpdateLayout();
    // A translation run moves the caret and repaints a sentence every few
    // milliseconds, painting each time cost it more than the engine's own
    // time: while paced, the pane paints at most once a frame of 100 ms and
    // then whole, and once more when the pacing ends. At the run's pace every
    // line shown is new by the frame's end, so a paint costs the same however
    // often it comes.
    void PaceRepaints(BOOL on);
    // True when the paint asked for now is left to the end of the frame.
    bool DeferPaint();
    void ResetAttrColors() override;
    int GetAttrColorIndex(int code) override;
    void SetModified() override;
    void ClearModified() override;
    // Frees the term marks (repainting when there were any) and the
    // equivalents bar's term result.
    void ClearTermSearch() override;
    void SetFocusToOwner() override;
    void RefreshBookmarkSentence(int) override {}
    void RefreshBookmarkPane() override {}
    CmsgApi* GetMsgApi() override { return m_pMsgApi; }
    void SetMsgApi(CmsgApi* msg);
    virtual void UpdateTermDisplay() {}
    virtual void PostSentenceChanged() {}
    // The term display of the equivalents pane; the workbench's pane has one.
    virtual int ShowTerms(int) { return 0; }
    void Lock() { ++m_nLockCount; }
    void Unlock() { --m_nLockCount; }
    // The fonts, line-drawing method and colours of the settings: the
    // partner's canvas first while this pane leads, then this pane's, then the
    // shared palette with the document's dictionary colours (a refusal of a
    // full slot table is shown owned by `owner`).
    void ApplyDisplay(const DeditNSettings& settings, HWND owner);
    // The editor display switches into this pane's display and the partner's.
    void ApplyEditorSwitches(const DeditNSettings& settings);
    // The last bookmarked sentence, 0 when none is.
    virtual int GetLastBookmark();
    // Adds or removes the current category's bookmark of one sentence.
    virtual void ToggleBookmark(int sentence);

    // Caret, selection and display forwarders.
    int GetTopSentence();
    int GetTextLeft();
    int EnsureCaretVisible() override;
    short HitTest(int x, int y, int* sentence, int* offset, short* area);
    void ResetCaret(int redraw) override;
    void ClearSelection(int redraw) override;
    void ClearMarks(int redraw) override;
    void GetCaretPos(int* sentence, int* offset, short* length, short* side) override;
    int GetCaretSentence();
    void SetCaretPos(int key, int offset, int sub, int side, int units, int keep) override;
    void MoveCaret(int sentence, int offset, int side);
    void SaveCaret(const DeditNCaret& caret);
    void SelectToAnchor(BOOL redraw);
    WORD GetSelectionType() override;
    // The selection's ends for the model's clipboard; FALSE without one.
    BOOL GetSelection(int* s1, int* p1, int* side1, int* s2, int* p2, int* side2) override;
    HWND GetClipboardOwner() override { return GetSafeHwnd(); }
    int GetSelectionKind();
    int HasHighlight(int second);
    void SetSelection(int s1, int o1, int side1, int s2, int o2, int side2, int then);
    // The whole document on one side (0, 1), or across both (any other side).
    void SelectAll(int side);
    // The one-side line break and joins at the caret, as their keys give them.
    void InsertOneSideBreak();
    void JoinWithPrevious();
    void JoinWithNext();
    // Sentences first..last selected whole, as by their numbers.
    int SelectSentences(int first, int last, BOOL redraw);
    int FindHighlightedPhrase(int sentence, int offset, int side, int* start);
    void SetPhraseHighlight(int sentence, const DeditNHighlight* table, int side, int kind);
    void ScrollToSentence(int sentence);
    int IsCaretShown();
    int GetAddressMode() const override { return (m_wFlags & EDITN_FLAG_MODE) == 0 ? 1 : -1; }
    int GetLastSentence();

    // Find and replace: the text to search for (the selection's, or with no
    // selection the word at the caret, which autoSelect then selects), kept in
    // m_strFindText; and whether the selection's text is one of `strings`,
    // that string in `found`.
    CString GetFindText(int autoSelect);
    int MatchSearchStrings(int flags, const CStringArray& strings, CString* found);
    // The find core. flags: the find options word (FIND_OPT_*), the sign bit
    // takes m_wFindOptions; text null: m_astrSearch. FindText: -1 nothing
    // found or done, else the model's find result (the match length for a
    // regular expression), 2 after a replacement (or the model's negative
    // code when it refused it).
    short FindText(int flags, const char* text, const char* replaceText, int showMessages);
    short ReplaceText(int flags, const char* text, const char* replaceText, int showMessages);
    // The number of replacements; the whole run is one undo step.
    int ReplaceAll(int flags, const char* replaceText);
    void JumpToSentence();
    // The modal replace dialog on this pane.
    void ShowReplaceDialog();
    // The unknown-word search through the engine (request 31): 1 found and
    // selected (pos behind it, word its text), 0 none, -1 engine failure.
    short FindUnknownWord(int* sentence, int* pos, CString* word, int continueToEnd);
    void EndUnknownWordSearch();
    void StartUnknownWordSearch();
    // The engine connection of the pane's window; null without one.
    virtual CengineAccessBase* GetFindEngine() { return nullptr; }
    // The word registration of the dictionary commands (36035), and whether
    // it can run here.
    virtual BOOL CanRegisterWord() { return FALSE; }
    virtual void RegisterWord(const char* word) { (void)word; }

    // What the display reads of its pane.
    bool IsEJ() const { return (m_wFlags & EDITN_FLAG_EJ) != 0; }
    BOOL IsEnglishSource() const override { return IsEJ(); }
    bool IsActivePane() const { return !m_pPartner || m_nLeading == 1; }
    bool IsHidden() const;
    void Refuse();
    void SetCursorFor(UINT id);

    CdataNBase* GetModel() const { return m_pModel; }
    CeditNCanvas* GetCanvas() const { return m_pCanvas.get(); }
    CeditNDispPair* GetDisplay() const { return m_pDispPair.get(); }
    CeditNPalette* GetPalette() const { return m_pPalette; }
    platform::Surface* GetSurface() const;

    CView* m_pView = nullptr;
    short m_nLeading = 0;
    WORD m_wFlags = 0;
    int m_nTextWidth = 0;
    int m_nHeight = 0;
    int m_nVisibleLines = 0;
    int m_nMargin = 4;
    int m_nDirtySentence = 0;
    CeditNEditBase* m_pPartner = nullptr;
    short m_nSplitBar = 5;
    int m_nUpperHeight = 10000;
    UINT_PTR m_nScrollTimer = 0;
    POINT m_ptMouse{-1, -1};
    HCURSOR m_hcurArrow = nullptr, m_hcurIBeam = nullptr, m_hcurNumber = nullptr, m_hcurMark = nullptr,
            m_hcurWait = nullptr, m_hcurBookmark = nullptr;
    WORD m_wFindOptions = 2;
    CString m_strFindText;
    CStringArray m_astrSearch;
    int m_nJumpSentence = 0;
    CString m_strUnknownWord;
    CfindReplaceDlg* m_pReplaceDlg = nullptr;
    CfindUnknownWordDlg* m_pUnknownWordDlg = nullptr;
    // A replace-all runs: replacements start no undo record and the panes
    // repaint once at its end.
    bool m_bReplacingAll = false;
    int m_nLockCount = 0;

protected:
    // The canvas this pane draws with; tests give one that measures without fonts.
    virtual std::unique_ptr<CeditNCanvas> createCanvas();

    // Window input (Windows handlers by their message names).
    virtual void OnKeyDown(UINT vk);
    virtual void OnChar(UINT ch);
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT flags, POINT pt);
    virtual void OnMouseMove(UINT flags, POINT pt);
    virtual void OnLButtonDblClk(UINT flags, POINT pt);
    virtual void OnRButtonDown(UINT flags, POINT pt);
    virtual void OnRButtonUp(UINT flags, POINT pt);
    virtual BOOL OnSetCursor();
    virtual BOOL OnMouseWheel(UINT flags, short delta);
    virtual void OnVScroll(UINT code, UINT pos);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnPaint();
    virtual void OnSize(int cx, int cy);
    virtual void OnImeComposition(bool started);
    afx_msg void OnTimer(UINT_PTR id);

    // platform::SurfaceInput
    void surfaceKeyDown(UINT vk) override { OnKeyDown(vk); }
    void surfaceChar(BYTE ch) override { OnChar(ch); }
    void surfaceButtonDown(int x, int y, UINT flags, bool right) override;
    void surfaceButtonUp(int x, int y, UINT flags, bool right) override;
    void surfaceDoubleClick(int x, int y, UINT flags) override { OnLButtonDblClk(flags, POINT{x, y}); }
    void surfaceMouseMove(int x, int y, UINT flags) override;
    void surfaceWheel(int delta, UINT flags) override { OnMouseWheel(flags, static_cast<short>(delta)); }
    void surfaceVScroll(int code, int pos) override { OnVScroll(code, pos); }
    void surfaceFocus(bool in) override;
    void surfaceSize(int width, int height) override { OnSize(width, height); }
    void surfacePaint() override { OnPaint(); }
    void surfaceComposition(bool started) override { OnImeComposition(started); }

    CdataNBase* m_pModel = nullptr;
    std::unique_ptr<CeditNCanvas> m_pCanvas;
    CeditNDisplay* m_pDisplay = nullptr;
    std::unique_ptr<CeditNDispPair> m_pDispPair;
    CeditNPalette* m_pPalette = nullptr;
    // The second byte of a double-byte character is awaited. Kept per pane: a
    // program-wide flag paired the bytes of two panes when the focus moved
    // between them and corrupted both sentences.
    bool m_bLeadByte = false;
    bool m_bPaced = false;
    bool m_bPaintDue = false;
    std::chrono::steady_clock::time_point m_lastPaint;
    void paintDue();

private:
    std::unique_ptr<CmsgApi> m_pOwnMsg;
    CmsgApi* m_pMsgApi = nullptr;

    DECLARE_MESSAGE_MAP()
};

// The pane with its file slots and forwarders onto the model.
class CeditNEdit : public CeditNEditBase {
public:
    // File slots onto the model's text I/O with the pane's addressing mode;
    // each returns the I/O operation's result unchanged.
    virtual int InsertText(int bufferLength, const char* source, int position, int option);
    virtual int InsertPairText(int bufferLength, const char* source, int position, int type);
    virtual int InsertLines(int bufferLength, const char* source, int position, int side);
    virtual int LoadText(const char* path, int position, int side, int option);
    virtual int LoadPairText(const char* path, int csv, int position);
    virtual int ReadPairText(const char* path, int position);
    // Tagged text (import mode 0x200) and HTML (0x100) through the tagged import.
    virtual int LoadTaggedText(const char* document, const char* catalog, int reportProblems, int option);
    virtual int LoadHtml(const char* document, const char* catalog, int reportProblems, int option);
    virtual int SaveSideText(const char* path, int side, int first, int last);
    virtual int SavePairText(const char* path, int csv, int first, int last);

    int GetSentenceCount();
    int GetPlainText(int sentence, char* buffer, int side, int spare, int size);
    int GetCharCount(int sentence, int side, int type);
    int IsDocumentEmpty();
    int GetSentenceStatus(int sentence);
    int GetPhraseKinds(int sentence, int side);
    int GetPhraseTable(int sentence, int side, short* table);
    int RetagSentence(int sentence);
    int FindSplitPos(int sentence, int maximum);
    int SetSentenceText(int sentence, const char* text, int side, int flag);
    // Empties one side; the translated bit then follows the side that keeps text.
    int ClearSentenceText(int sentence, int side);
    int GetVisibleText(int sentence, char* buffer);
    int SetSentenceInfoPos(int sentence, int position);
    int GetSentenceInfoPos(int sentence);
    int SetSentenceStatus(int sentence, WORD flags, int arg);
    int SetSentenceKind(int sentence, WORD kind, int arg);
    int SetSentenceInfo(int sentence, int length, const void* data, const short* sourcePhrases,
                        const short* translationPhrases);
    int ApplySentenceInfo(int sentence, const short* table);
    int GetTranslateInfo(int sentence, int* length, void* buffer, int bufferSize, short* sourcePhrases,
                         short* translationPhrases);
    // The visible source text of every sentence, one line each. A file that
    // cannot be written, a failed write or a failed flush is reported to the
    // user and returns -2004 (the write error), never success.
    short WriteSourceTextFile(const char* path);

protected:
    CdataNIo* textIo() const;
};
