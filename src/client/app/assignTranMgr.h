// CassignTranMgr: the bilingual assignment of the main frame. The selected
// sentences are translated one by one on the window's engine connection, in
// seven steps driven by the pane bar's 50 ms timer, and shown as ruby HTML in
// the assignment pane; CassignTranMainCtrlBar is that pane, CassignTranPane the
// dialog inside it that holds the page.
#pragma once

#include "assignTranInfo.h"
#include "veltoHtmlDlg.h"

#include "platform/bars.h"
#include "platform/dialog.h"

#include <vector>

class CassignTranMgr;
class CveltoChildFrame;
class CveltoDoc;
class CveltoEdit;
class CveltoMainFrame;
class CveltoView;
class CDocument;

// Steps of an assignment.
enum : int {
    ASSIGN_STEP_NONE = 0,
    ASSIGN_STEP_LOCK = 1,
    ASSIGN_STEP_TRANSLATE = 2,
    ASSIGN_STEP_WAIT = 3,
    ASSIGN_STEP_FETCH = 4,
    ASSIGN_STEP_UNLOCK = 5,
    ASSIGN_STEP_END = 6,
    ASSIGN_STEP_SHOW = 7,
};
enum : UINT { ID_ASSIGN_TRAN = 36189, ID_ASSIGN_TRAN_DONE = 36190 };

class CassignTranPane : public CDialog {
public:
    CassignTranPane() : CDialog(IDD_ASSIGN_TRAN_PANE) {}
    ~CassignTranPane() override;
    CassignTranHtmlDlg* m_pHtmlDlg = nullptr;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
};

class CassignTranMainCtrlBar : public CDockPane {
public:
    ~CassignTranMainCtrlBar() override;
    // The pane and its page, made when first shown: until then the pane
    // holds its placeholder and the web engine is not started.
    BOOL EnsurePane();
    void StartStepTimer();
    void KillStepTimer();
    void ShowAnimation();
    void WritePage(const CString& html);
    CassignTranHtmlDlg* GetHtmlDlg();
    int Copy() { return 0; }
    // Shows or hides the pane; while no assignment runs it gets the hint or
    // an empty page first.
    void DelayShow(BOOL show);

    CassignTranMgr* m_pMgr = nullptr;
    CassignTranPane* m_pPane = nullptr;
    UINT_PTR m_nTimer = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd m_wndInside;
};

class CassignTranMgr {
public:
    explicit CassignTranMgr(CveltoMainFrame* mainFrame, CassignTranMainCtrlBar* bar);
    ~CassignTranMgr();

    void Start();
    void Stop();
    void OnTranslateDone();
    BOOL OnTimerStep();
    void ShowHint();
    void ClearPage();
    void RefreshPane();
    void ShowResult();
    static CString GetResultText(int code) { return assignTranResultText(code); }

    // An assignment runs; its window.
    BOOL IsRunning() const { return m_nStep != ASSIGN_STEP_NONE; }
    CveltoChildFrame* GetFrame() const { return m_pFrame; }

    CassignTranMainCtrlBar* m_pBar;
    CString m_strResultTemplate;
    CString m_strMessageTemplate;
    int m_nStep = ASSIGN_STEP_NONE;
    CveltoChildFrame* m_pFrame = nullptr;
    CDocument* m_pDoc = nullptr;
    CveltoView* m_pView = nullptr;
    CveltoEdit* m_pEdit = nullptr;
    int m_nCurrent = -1, m_nFirst = -1, m_nLast = -1;
    short m_nCaretSide = -1;
    int m_nCaretOffset = 0;
    std::vector<CassignTranEquivInfo> m_equivInfos;
    std::vector<int> m_results;
    int m_nRetry = 0;
    int m_bResultShown = 0;
    // When the current sentence's request went out; the wait for its
    // completion ends after the run's response time.
    unsigned long long m_nWaitStart = 0;
    HWND m_hFrame = nullptr;

private:
    void showMessagePage(const CString& text);
    int translateCurrent();
    int fetchResult();
    void endAssign();
    void showOutcome();
    void nextSentence();
    BOOL paneIsEJ() const;
    // Whether the window the assignment started on still stands.
    BOOL windowStands() const;

    CveltoMainFrame* m_pMainFrame;
};

// An HTML resource of the assignment (812 result page, 813 message page).
BOOL loadHtmlResource(CString& text, UINT id);
