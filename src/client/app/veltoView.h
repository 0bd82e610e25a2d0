// The views of the three templates: the pair view (two panes of one document
// with the splitter bar between them, the menu commands it forwards to the
// active pane and the backup timer), its two direction views and the web view.
#pragma once

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/cmd/cmdFind.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/edit/veltoEdit.h"
#include "platform/docview.h"
#include "platform/web/htmlview.h"
#include "platform/surface.h"

#include <QPointer>
#include <memory>
#include <vector>

class CveltoMainFrame;
class CfindTextDlg;
class CfindJumpSentenceDlg;
class CveltoPrintJob;
class CveltoPreviewView;

// The enable conditions of the pair view's commands, one bit each.
enum : DWORD {
    VIEWC_V = 0x0001,  // not a print preview, with an active pane
    VIEWC_P = 0x0002,  // no print or preview job running
    VIEWC_K = 0x0004,  // the keyboard focus is on the active pane
    VIEWC_T = 0x0008,  // the active pane does not translate
    VIEWC_E = 0x0010,  // the engine of the active window can be used
    VIEWC_R = 0x0020,  // the engine reports no error
    VIEWC_S = 0x0040,  // no translation-memory search runs
    VIEWC_D = 0x0080,  // no defined-word processing
    VIEWC_N = 0x0100,  // the document is not empty
    VIEWC_X = 0x0200,  // no multi-sentence selection
    VIEWC_A = 0x0400,  // no source-only mark of a bilingual assignment
    VIEWC_Q = 0x0800,  // no run active in the view
    VIEWC_M = 0x1000,  // a translation-memory manager exists
};

// Split states of the model: only the upper pane, both, only the lower pane.
enum : WORD { VIEW_SPLIT_UPPER = 1, VIEW_SPLIT_BOTH = 2, VIEW_SPLIT_LOWER = 3 };

constexpr UINT VIEW_CURSOR_SPLIT = 6010;
constexpr UINT VIEW_CMD_SPLIT = 57653;
constexpr UINT VIEW_EQUIV_FIRST = 37000;
constexpr UINT VIEW_POS_FIRST = 37100;
constexpr int VIEW_SPLIT_COLLAPSED = 10000;


class CveltoView : public CView, public CcmdFindView, protected platform::SurfaceInput {
public:
    explicit CveltoView(int direction = 2);
    ~CveltoView() override;

    // CcmdFindView: the direction's find state and the view's find and jump
    // dialogs, one of each.
    WORD GetFindOptions() override;
    void SetFindFlags(WORD options) override;
    std::vector<CString> GetFindHistory() override;
    void SetFindHistory(const std::vector<CString>& strings) override;
    void ShowFindDialog() override;
    void ShowJumpDialog() override;
    void FindDialogClosed() override { m_bFindDlgOpen = false; }
    void JumpDialogClosed() override { m_bJumpDlgOpen = false; }
    CfindTextDlg* GetFindDialog() const { return m_bFindDlgOpen ? m_pFindDlg.get() : nullptr; }
    CfindJumpSentenceDlg* GetJumpDialog() const { return m_bJumpDlgOpen ? m_pJumpDlg.get() : nullptr; }
    // The first view of a direction reads the direction's options word and
    // search strings from the settings; each change is written back at once.
    void LoadFindState();

    // The active pane; null in a print preview.
    CveltoEdit* GetEdit();
    void ClearDocument();
    BOOL IsPreview() const { return m_bPreview; }
    WORD GetSplitState() const;
    // The bar's rectangle in the client area.
    RECT GetSplitBarRect();

    // The ids a menu or tool bar offers (those with an enable rule).
    static std::vector<UINT> MenuCommandIds();
    // The conditions that hold now (VIEWC_*).
    DWORD GetConditions();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Program-wide find state of each direction: options word and search history.
    static WORD s_wFindOptions[2];
    static std::vector<CString> s_findHistory[2];

    int m_nTrackY = -1;
    short m_nPreferredPane = 3;
    int m_nDirection = 2;
    CveltoMainFrame* m_pMainFrame = nullptr;
    CveltoEdit* m_pActiveEdit = nullptr;
    CveltoEdit* m_pUpperEdit = nullptr;
    CveltoEdit* m_pLowerEdit = nullptr;
    DcmdTrsRunInfo m_runInfo;
    short m_nEquivWord = -1, m_nEquivPos = -1, m_nEquivState = 0, m_nEquivPosState = 0;
    // The dictionary, tool and find families have no command objects in this
    // program: null, and the view keeps their commands disabled.
    std::unique_ptr<CcmdFactory> m_pTdicFactory, m_pToolFactory, m_pFindFactory;
    int m_nEquivCmdEnd = 0;
    BOOL m_bPrinting = FALSE;
    BOOL m_bPreview = FALSE;
    // Printing (57607) and its preview (57609): the job's page table lives
    // from the layout to the job's end; the preview opens where it was left.
    void OnFilePrint();
    void OnFilePrintPreview();
    // The preview's page set-up: the settings are taken again and the pages
    // laid out anew.
    void OnPreviewPageSetup();
    std::unique_ptr<CveltoPrintJob> m_pPrintJob;
    CveltoPreviewView* m_pPreviewView = nullptr;
    int m_nPreviewPage = 0;
    int m_nPreviewPages = 0;
    int m_nPreviewZoom = 0;
    HCURSOR m_hcurSplit = nullptr;

    // Splitter and window messages, by their Windows names.
    void OnSize(int cx, int cy);
    void OnLButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnLButtonUp(POINT pt);
    void OnLButtonDblClk(POINT pt);
    void OnSplit();
    void OnSetFocus();
    void OnTimer(UINT_PTR id);
    void OnPaint();

protected:
    QWidget* createWidget(QWidget* parent) override;
    int OnCreate(LPCREATESTRUCT lpcs) override;

    // The panes of the direction view; tests give panes that measure without fonts.
    virtual CveltoEdit* createPane(int direction);
    // Conditions the view cannot see itself: the engine, the translation
    // memory and defined words (E, R, S, D, M).
    virtual DWORD GetOuterConditions();
    // The document writes its backup (when its document class gives one).
    virtual void DoBackup();
    // The application shows the wait cursor around the one-side operations.
    virtual void RunOneSide(UINT id);

    // platform::SurfaceInput
    void surfaceKeyDown(UINT) override {}
    void surfaceChar(BYTE) override {}
    void surfaceButtonDown(int x, int y, UINT, bool right) override;
    void surfaceButtonUp(int x, int y, UINT, bool right) override;
    void surfaceDoubleClick(int x, int y, UINT) override { OnLButtonDblClk(POINT{x, y}); }
    void surfaceMouseMove(int x, int y, UINT) override { OnMouseMove(POINT{x, y}); }
    void surfaceWheel(int, UINT) override {}
    void surfaceVScroll(int, int) override {}
    void surfaceFocus(bool in) override
    {
        if (in)
            OnSetFocus();
    }
    void surfaceSize(int width, int height) override { OnSize(width, height); }
    void surfacePaint() override { OnPaint(); }
    void surfaceComposition(bool) override {}

    // Creates the two panes with the direction's flags and links them.
    int CreatePanes(WORD upperFlags, WORD lowerFlags);
    // The direction views' creation: the panes, then the view itself.
    int CreateDirectionPanes(LPCREATESTRUCT lpcs, WORD upperFlags, WORD lowerFlags);
    void DeletePanes();
    // The upper pane's model becomes the document's (give), or the document
    // lets go of the pane before the pane goes.
    void HandPaneToDocument(BOOL give);
    // An equivalents-pane notice without a highlighted phrase: the message, and the list is cleared.
    void RefuseWithoutPhrase(CveltoEdit* pane);
    int ClientHeight() const;
    int CollapseMargin();
    // Moves the bar to the state; the active pane follows the shown pane.
    void SetSplit(WORD state, int position);
    void DrawTracker(int y);
    void Forward(UINT id);
    BOOL RunCommand(UINT id);
    BOOL UpdateCommand(UINT id, CCmdUI* pCmdUI);
    BOOL RunEquivalent();
    // Whether the id's command is run by something in this program and
    // belongs to the view's direction; when not, it stays disabled.
    BOOL CanRun(UINT id);

    // The painted windows stop calling into the view and its panes: Qt may
    // still send focus and paint events while the widgets go.
    void DetachSurfaces();

    BOOL m_bCapture = FALSE;
    QPointer<platform::Surface> m_pSurface;
    // A closed dialog is deleted when the next one opens or the view goes.
    std::unique_ptr<CfindTextDlg> m_pFindDlg;
    std::unique_ptr<CfindJumpSentenceDlg> m_pJumpDlg;
    bool m_bFindDlgOpen = false, m_bJumpDlgOpen = false;
};

// The English-to-Japanese view: sentence kinds, other readings, phrase kinds
// and the parts of speech.
class CveltoViewEJ : public CveltoView {
public:
    CveltoViewEJ();
    ~CveltoViewEJ() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPosChange();
    void OnPosLearnRelease();
    void OnPosSelected();
    LRESULT OnEditChangePartsNotify(WPARAM wParam, LPARAM lParam);

    int m_nPosCmdEnd = 0;

protected:
    int OnCreate(LPCREATESTRUCT lpcs) override;
};

// The Japanese-to-English view: subjects and verb forms.
class CveltoViewJE : public CveltoView {
public:
    CveltoViewJE();
    ~CveltoViewJE() override;

protected:
    int OnCreate(LPCREATESTRUCT lpcs) override;
};

// The browser window's view: navigation, text sizes, the page history,
// progress and address in the window's status bar, and finding several
// strings at once in the page.
class CveltoViewHtml : public CHtmlView, public CfindPageView {
public:
    CveltoViewHtml();
    ~CveltoViewHtml() override;
    // Shows the address; the keyword, when given, is appended percent-encoded
    // in that code page. The address shown last is kept.
    void NavigateWithKeyword(LPCSTR address, LPCSTR keyword, UINT codePage);
    // The two hidden web-translation documents come with the translation of
    // page text, which is not offered yet (38019-38021 stay disabled).
    static void createWebDocuments() {}
    // One search step over s_astrHtmlFindStrings with s_wHtmlFindOptions:
    // from the selection, then once from the page's edge; TRUE when a match
    // was selected.
    BOOL FindText();
    void SetTextSize(int size);
    // The find dialog (36004, Ctrl+F): shown again when open, else opened
    // on the page's selection.
    void OnFindText();
    CfindTextDlg* GetFindDialog() const { return m_bFindDlgOpen ? m_pFindDlg.get() : nullptr; }
    std::vector<CString> GetPageFindStrings() override { return s_astrHtmlFindStrings; }
    void SetPageFind(const std::vector<CString>& strings, WORD options) override;
    BOOL FindInPageStep() override { return FindText(); }
    void PageFindDialogClosed() override { m_bFindDlgOpen = false; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The page's keys: Ctrl+F opens the find dialog in place of the engine's
    // own find; F3 and Shift+F3 search on downwards and upwards.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CString m_strAddress;
    CWnd* m_pChildFrame = nullptr;
    BOOL m_bCanGoBack = FALSE, m_bCanGoForward = FALSE;
    BOOL m_bTopDocumentComplete = FALSE;
    CString m_strStatusText;
    int m_nTextSize = 2;
    int m_nNavigateError = 0;
    // The find options (0x0002 forward, 0x0004 match case, 0x0020 whole
    // words) and strings of every browser view, which the find dialog fills.
    static WORD s_wHtmlFindOptions;
    static std::vector<CString> s_astrHtmlFindStrings;

protected:
    int OnCreate(LPCREATESTRUCT lpcs) override;
    void OnBeforeNavigate2(LPCSTR url) override;
    void OnDocumentComplete(LPCSTR url) override;
    void OnNavigateError(LPCSTR url, int status) override;
    void OnTitleChange(LPCSTR title) override;
    void OnStatusTextChange(LPCSTR text) override;
    void OnProgressChange(long progress, long progressMax) override;
    void OnCommandStateChange(long command, BOOL enable) override;
    void OnDownloadBegin() override;
    void OnDownloadComplete() override;
    CHtmlView* OnNewWindow2() override;

private:
    void showProgress(int pos, int max, const char* text, BOOL show);
    void onHistory(int index);
    void onOpenUrl();
    static CveltoViewHtml* openNewWindow();

    std::unique_ptr<CfindTextDlg> m_pFindDlg;
    bool m_bFindDlgOpen = false;
};
