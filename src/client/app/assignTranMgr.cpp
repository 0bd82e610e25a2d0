// The bilingual assignment: its seven steps, its pane and page.
#include "assignTranMgr.h"

#include "veltoApp.h"
#include "veltoChildFrm.h"
#include "veltoEdit.h"
#include "veltoMainFrm.h"
#include "veltoView.h"

#include "dataAppParam.h"
#include "dataNBase.h"
#include "engineAccess.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Translates the sentences selected in the active window one by one through that window's engine
// and shows the outcome as HTML in a dock pane. Start records the range and starts the bar's
// timer; each tick reaches OnTimerStep, which does one step of lock, translate, wait, fetch,
// unlock, end and show. Fetched sentences collect in m_equivInfos and failures in m_results, and
// showOutcome prefers a failure to the result page. The wait ends through OnTranslateDone, Stop or
// a timeout. The window must keep standing between ticks, so its handle, view and pane are checked
// before the steps that use them.
constexpr int kRetries = 20;
// The source buffer has one byte more than this: up to 2049 bytes of text, then the terminator at
// index 2049.
constexpr int kTextFill = 2049;
constexpr int kPhraseShorts = 100;
// A phrase table is one short for the count and three for each phrase, so (100 - 1) / 3 = 33
// phrases fill the 100 shorts exactly.
constexpr int kMaxPhrases = (kPhraseShorts - 1) / 3;
constexpr UINT kResultPage = 812, kMessagePage = 813;

CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

// The steady clock keeps the wait in ASSIGN_STEP_WAIT right when the system time is changed; the
// value has a meaning only as a difference.
unsigned long long nowMs()
{
    using namespace std::chrono;
    return static_cast<unsigned long long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Only blanks and tabs (the pane's blanks at most 1025 of them).
bool onlyBlanks(const char* text)
{
    // An empty string counts as blank. The test is on the index, so 1026 blanks still pass and one
    // more gives false.
    int n = 0;
    for (; *text; ++text, ++n)
        if ((*text != ' ' && *text != '\t') || n > 1025)
            return false;
    return true;
}

// A layout that gives its one widget the whole of its parent.
void fill(QWidget* parent, QWidget* child)
{
    // Constructing the layout with the parent installs it there, and addWidget makes the child a
    // child of that parent.
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

}  // namespace

BOOL loadHtmlResource(CString& text, UINT id)
{
    // An unknown id leaves the text as it was, so callers test the template for being empty and
    // not the return value.
    switch (id) {
    case kResultPage: text = assignTranResultTemplate(); return TRUE;
    case kMessagePage: text = assignTranMessageTemplate(); return TRUE;
    default: return FALSE;
    }
}

// ------------------------------------------------------------------ pane

void CassignTranPane::CreateControls()
{
    // A child of the bar's inside, not a window of its own.
    widget()->setWindowFlags(Qt::Widget);
}

BOOL CassignTranPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* page = new CassignTranHtmlDlg;
    // When the page cannot be created the dialog still stands, with m_pHtmlDlg null; EnsurePane
    // reports that as FALSE.
    if (!page->Create(this)) {
        delete page;
        return TRUE;
    }
    m_pHtmlDlg = page;
    fill(widget(), page->widget());
    return TRUE;
}

CassignTranPane::~CassignTranPane()
{
    // The page's window goes with the pane's; the page object goes with the pane.
    delete std::exchange(m_pHtmlDlg, nullptr);
}

// ------------------------------------------------------------------- bar

CassignTranMainCtrlBar::~CassignTranMainCtrlBar()
{
    // The timer goes first, while the bar may still have the window handle that KillTimer needs;
    // then the pane's window is destroyed before its object.
    KillStepTimer();
    if (m_pPane) {
        m_pPane->DestroyWindow();
        delete m_pPane;
    }
}

BOOL CassignTranMainCtrlBar::EnsurePane()
{
    // The pane is built once. If its page failed, later calls do not build it again but keep
    // returning FALSE, and GetHtmlDlg gives null.
    if (m_pPane)
        return m_pPane->m_pHtmlDlg != nullptr;
    if (!GetSafeHwnd())
        return FALSE;
    auto* inside = new QWidget;
    SetContents(inside);
    if (!m_wndInside.Create(inside, this, 0, WS_CHILD | WS_VISIBLE))
        return FALSE;
    m_pPane = new CassignTranPane;
    if (!m_pPane->Create(IDD_ASSIGN_TRAN_PANE, &m_wndInside)) {
        delete m_pPane;
        // Reset so that a later call does not take the deleted pane for a finished one.
        m_pPane = nullptr;
        return FALSE;
    }
    fill(inside, m_pPane->widget());
    m_pPane->ShowWindow(SW_SHOW);
    return m_pPane->m_pHtmlDlg != nullptr;
}

void CassignTranMainCtrlBar::StartStepTimer()
{
    // An earlier timer is ended first, so the bar has one step timer at a time. Its id is the
    // bar's own address.
    KillStepTimer();
    m_nTimer = SetTimer(reinterpret_cast<UINT_PTR>(this), 50);
}

void CassignTranMainCtrlBar::KillStepTimer()
{
    // May be called again at any time: without a timer or a window it only clears the id, after
    // which WindowProc no longer takes a tick for its own.
    if (m_nTimer && GetSafeHwnd())
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

LRESULT CassignTranMainCtrlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && m_nTimer && wParam == m_nTimer) {
        // A step that shows a page waits for it in a loop of its own; the
        // ticks meanwhile do not start another step.
        static bool inStep = false;
        // Without a manager, which clears the link in its destructor, a tick is swallowed and
        // nothing runs.
        if (inStep || !m_pMgr)
            return 0;
        inStep = true;
        const BOOL more = m_pMgr->OnTimerStep();
        inStep = false;
        // FALSE from OnTimerStep ends the assignment; setting the step to none is what makes
        // IsRunning false and lets Start work again.
        if (!more) {
            m_pMgr->m_nStep = ASSIGN_STEP_NONE;
            KillStepTimer();
        }
        return 0;
    }
    // The timer is ended here while the window handle is still valid, before the base class
    // handles the message.
    if (message == WM_DESTROY)
        KillStepTimer();
    return CDockPane::WindowProc(message, wParam, lParam);
}

void CassignTranMainCtrlBar::ShowAnimation()
{
    CassignTranHtmlDlg* page = GetHtmlDlg();
    CveltoApp* app = veltoApp();
    if (!page || !app || !app->m_pAppParam)
        return;
    CString path;
    path.Format("%s\\TransRubi\\NowTranslating.html", app->m_pAppParam->GetCommonPath().GetString());
    // The installed page; without it the pane keeps what it shows.
    FILE* f = platform::openFile(path.GetString(), "rb");
    if (!f)
        return;
    std::fclose(f);
    page->NavigateAndWait(path.GetString(), TRUE);
}

void CassignTranMainCtrlBar::WritePage(const CString& html)
{
    // Without a page the HTML is dropped silently. The first call builds the pane through
    // GetHtmlDlg.
    if (CassignTranHtmlDlg* page = GetHtmlDlg())
        page->WritePage(html);
}

CassignTranHtmlDlg* CassignTranMainCtrlBar::GetHtmlDlg()
{
    return EnsurePane() ? m_pPane->m_pHtmlDlg : nullptr;
}

void CassignTranMainCtrlBar::DelayShow(BOOL show)
{
    // A running assignment keeps the page it has. Otherwise the content is written before
    // ShowPane, so the pane does not come up with an old page.
    if (m_pMgr && !m_pMgr->IsRunning()) {
        if (show)
            m_pMgr->ShowHint();
        else
            m_pMgr->ClearPage();
    }
    ShowPane(show);
}

// --------------------------------------------------------------- manager

CassignTranMgr::CassignTranMgr(CveltoMainFrame* mainFrame, CassignTranMainCtrlBar* bar)
    : m_pBar(bar), m_pMainFrame(mainFrame)
{
    // Bar and manager point at each other; the bar needs this link to pass its ticks on. The
    // manager does not own the bar.
    if (m_pBar)
        m_pBar->m_pMgr = this;
}

CassignTranMgr::~CassignTranMgr()
{
    // The timer is stopped and the link cut so that the bar, which may live longer, does not call
    // a destroyed manager.
    if (m_pBar) {
        m_pBar->KillStepTimer();
        m_pBar->m_pMgr = nullptr;
    }
}

BOOL CassignTranMgr::paneIsEJ() const
{
    // Also FALSE when there is no pane, so the callers need no null test of their own.
    return m_pEdit && m_pEdit->IsEJ();
}

BOOL CassignTranMgr::windowStands() const
{
    // The window may have closed while the timer ran: its handle must still
    // name it, and its view and pane be those the assignment started with.
    if (!m_pFrame || !m_hFrame || CWnd::FromHandle(m_hFrame) != m_pFrame)
        return FALSE;
    return m_pFrame->GetPairView() == m_pView && m_pView && m_pView->GetEdit() == m_pEdit;
}

void CassignTranMgr::Start()
{
    // A second start during a run is ignored, so the fields of the running assignment are not
    // overwritten.
    if (!m_pBar || IsRunning())
        return;
    m_results.clear();
    m_nRetry = 0;
    // Cleared before the checks below, so that even a refused start drops the earlier result and
    // RefreshPane then shows the hint.
    m_bResultShown = 0;
    m_equivInfos.clear();
    CveltoApp* app = veltoApp();
    m_pFrame = app ? dynamic_cast<CveltoChildFrame*>(app->GetActiveChildFrame()) : nullptr;
    m_pView = m_pFrame ? m_pFrame->GetPairView() : nullptr;
    m_pDoc = m_pView ? m_pView->GetDocument() : nullptr;
    m_pEdit = m_pView ? m_pView->GetEdit() : nullptr;
    if (!m_pEdit || !m_pFrame->GetEngineAccess())
        return;
    m_hFrame = m_pFrame->GetSafeHwnd();

    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    m_pEdit->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
    // The selection's ends may come in either order: 7 and 3 give the range 3 to 7.
    m_nFirst = std::min(s1, s2);
    m_nLast = std::max(s1, s2);
    // A side of -1 tells endAssign that there is no caret to restore; it then goes to the start of
    // the first sentence.
    m_nCaretSide = -1;
    m_nCaretOffset = 0;
    const WORD type = m_pEdit->GetSelectionType();
    // Without a selection of sentences the caret's own sentence is the whole range, and its place
    // is kept because translateCurrent moves the caret.
    if (type == 0 || (type & 0x20)) {
        int sentence = 0, offset = 0;
        short length = 0, side = 0;
        m_pEdit->GetCaretPos(&sentence, &offset, &length, &side);
        m_nFirst = m_nLast = sentence;
        m_nCaretSide = side;
        m_nCaretOffset = offset + length;
    }
    m_nCurrent = m_nFirst;

    // app cannot be null here, since m_pEdit was reached through it. An empty message means that
    // the range is accepted.
    const CString refused = assignTranLimitMessage(m_nFirst, m_nLast, app->m_pAppParam->m_rubi.m_nMaxSentNum);
    if (!refused.IsEmpty()) {
        AfxMessageBox(refused.GetString(), MB_ICONINFORMATION);
        if (m_pBar->IsPaneVisible())
            ShowHint();
        return;
    }

    if (!m_pBar->IsPaneVisible())
        m_pBar->ShowPane(TRUE);
    m_pBar->ShowAnimation();
    m_pBar->StartStepTimer();

    // From here on the window is marked as busy: run info, paced repaints, icon and engine action.
    // endAssign takes each of these back, so a mark added here needs its counterpart there.
    m_pView->m_runInfo.nKind = 1;
    m_pView->m_runInfo.nFlags = 0;
    m_pView->m_runInfo.nMode = 0;
    m_pEdit->SelectSentences(m_nFirst, m_nLast, TRUE);
    m_pEdit->PaceRepaints(TRUE);
    m_pEdit->Redraw(1, 1, -1, 6);

    m_pFrame->ShowProgress(0, 0, J("訳振り開始").c_str(), 1, 3000);
    m_pFrame->AnimateIcon(TRUE);
    app->m_EngineAccess.SetAction(paneIsEJ() ? 0 : 1, m_pFrame->GetSafeHwnd(), 1);
    // Set last. A tick handled while the step was still none would make OnTimerStep return FALSE
    // and end the timer just started.
    m_nStep = ASSIGN_STEP_LOCK;
}

void CassignTranMgr::Stop()
{
    if (!IsRunning())
        return;
    // Only a sentence the engine is still working on needs the break request; in the other steps
    // the change of step is enough.
    if (m_nStep == ASSIGN_STEP_WAIT && windowStands()) {
        CengineAccessParam p;
        m_pFrame->GetEngineAccess()->Request(eRequestTypeBreakTranslate, &p);
    }
    // The timer is left running, so the next ticks still unlock the engine, restore the window and
    // show the message. A run already unlocking or ending keeps its step.
    if (m_nStep < ASSIGN_STEP_UNLOCK)
        m_nStep = ASSIGN_STEP_UNLOCK;
    m_nRetry = 0;
    // showOutcome shows the first entry, so an error recorded earlier wins over the stop. A stop
    // shortly before the show step still replaces the result page by a message.
    m_results.push_back(ASSIGN_ERR_STOPPED);
}

void CassignTranMgr::OnTranslateDone()
{
    // A completion that arrives in another step, such as after Stop or the timeout has moved on to
    // unlocking, is ignored.
    if (m_nStep == ASSIGN_STEP_WAIT)
        m_nStep = ASSIGN_STEP_FETCH;
}

void CassignTranMgr::nextSentence()
{
    ++m_nCurrent;
    m_nRetry = 0;
    // For the range 3 to 5, finishing 4 leads to translating 5, and finishing 5 makes m_nCurrent 6
    // and leads to the unlock.
    m_nStep = m_nCurrent > m_nLast ? ASSIGN_STEP_UNLOCK : ASSIGN_STEP_TRANSLATE;
}

BOOL CassignTranMgr::OnTimerStep()
{
    // A window closed under the assignment leaves nothing to lock, unlock or mark.
    if (m_nStep >= ASSIGN_STEP_LOCK && m_nStep <= ASSIGN_STEP_END && !windowStands()) {
        m_pFrame = nullptr;
        m_pView = nullptr;
        m_pEdit = nullptr;
        if (m_results.empty())
            m_results.push_back(ASSIGN_ERR_OTHER);
        m_nStep = ASSIGN_STEP_SHOW;
    }
    CengineAccessBase* engine = m_pFrame ? m_pFrame->GetEngineAccess() : nullptr;
    switch (m_nStep) {
    case ASSIGN_STEP_LOCK:
    case ASSIGN_STEP_UNLOCK: {
        const bool lock = m_nStep == ASSIGN_STEP_LOCK;
        CengineAccessParam p;
        // A lock that fails goes straight to the end step because there is nothing to unlock. A
        // failed unlock is recorded too, so a run that translated well then shows a message
        // instead of its result.
        if (engine && engine->Request(lock ? eRequestTypeLock : eRequestTypeUnLock, &p)) {
            m_nRetry = 0;
            m_nStep = lock ? ASSIGN_STEP_TRANSLATE : ASSIGN_STEP_END;
        } else if (engine && engine->GetResultCode() == SRV_ERR_BUSY) {
            // Busy leaves the step unchanged and the next tick asks again. The 21st busy answer in
            // a row gives up, after about a second at 50 ms a tick.
            if (++m_nRetry > kRetries) {
                m_results.push_back(ASSIGN_ERR_BUSY);
                m_nStep = ASSIGN_STEP_END;
            }
        } else {
            m_results.push_back(ASSIGN_ERR_ENGINE);
            m_nStep = ASSIGN_STEP_END;
        }
        return TRUE;
    }
    case ASSIGN_STEP_TRANSLATE: {
        const int rc = translateCurrent();
        if (rc == 0) {
            m_nRetry = 0;
            m_nStep = ASSIGN_STEP_WAIT;
            m_nWaitStart = nowMs();
        } else if (rc == ASSIGN_ERR_EMPTY) {
            // A blank sentence inside a range is skipped without a word and reported only when it
            // was the whole selection. A range with nothing but blanks ends in a result page made
            // from an empty list.
            if (m_nFirst == m_nLast)
                m_results.push_back(rc);
            nextSentence();
        } else if (rc == ASSIGN_ERR_BUSY) {
            if (++m_nRetry > kRetries) {
                m_results.push_back(rc);
                m_nStep = ASSIGN_STEP_UNLOCK;
            }
        } else {
            m_results.push_back(rc);
            m_nStep = ASSIGN_STEP_UNLOCK;
        }
        return TRUE;
    }
    case ASSIGN_STEP_WAIT: {
        m_nRetry = 0;
        // An engine that never answers would hold the window for ever: after
        // the run's response time the sentence is given up and reported.
        CveltoApp* app = veltoApp();
        const int timeOut = app && app->m_pAppParam ? app->m_pAppParam->m_nTimeOut : 60000;
        // The limit is one and a half times m_nTimeOut: 60000 gives 90000 ms. The engine is told
        // to break off before the unlock step is entered.
        if (nowMs() - m_nWaitStart > static_cast<unsigned long long>(timeOut) + timeOut / 2) {
            CengineAccessParam p;
            if (engine)
                engine->Request(eRequestTypeBreakTranslate, &p);
            m_results.push_back(ASSIGN_ERR_TRANSLATE);
            m_nStep = ASSIGN_STEP_UNLOCK;
        }
        return TRUE;
    }
    case ASSIGN_STEP_FETCH: {
        const int rc = fetchResult();
        if (rc == 0) {
            nextSentence();
        } else if (rc == ASSIGN_ERR_BUSY) {
            if (++m_nRetry > kRetries) {
                m_results.push_back(rc);
                m_nStep = ASSIGN_STEP_UNLOCK;
            }
        } else {
            m_results.push_back(rc);
            m_nStep = ASSIGN_STEP_UNLOCK;
        }
        return TRUE;
    }
    // Reached after success, error, stop or a failed lock alike, so the marks that Start made are
    // always taken back while the window stands.
    case ASSIGN_STEP_END:
        endAssign();
        m_nStep = ASSIGN_STEP_SHOW;
        return TRUE;
    case ASSIGN_STEP_SHOW:
        showOutcome();
        m_nStep = ASSIGN_STEP_NONE;
        // FALSE makes the bar's WindowProc end the timer.
        return FALSE;
    default: return FALSE;
    }
}

int CassignTranMgr::translateCurrent()
{
    // m_pEdit and m_pFrame are used without a test because OnTimerStep has just checked them
    // through windowStands.
    CdataNBase* model = m_pEdit->GetModel();
    CengineAccessBase* engine = m_pFrame->GetEngineAccess();
    if (!model || !engine)
        return ASSIGN_ERR_OTHER;
    const int m = m_nCurrent;
    const int mode = m_pEdit->GetAddressMode();
    m_pEdit->FlushDirtySentence(1);
    m_pEdit->SetTranslatingMark(m);
    m_pEdit->SetCaretPos(m, 0, 0, 0, mode, 0);
    m_pEdit->EnsureCaretVisible();
    CString progress = J("訳振り中").c_str();
    // Progress counts from the start of the range: sentence 4 of the range 3 to 5 shows as 2 of 3.
    m_pFrame->ShowProgress(m - m_nFirst + 1, m_nLast - m_nFirst + 1, progress.GetString(), 1, 3000);

    char source[kTextFill + 1] = {};
    model->GetPlainText(m, 0, source, sizeof source, mode);
    const char* whole = model->GetText(m, 0, mode);
    // The buffer is sized from the whole text plus two bytes, on the rule that the visible text is
    // not longer; a null text still gives two bytes.
    std::vector<char> visible(std::strlen(whole ? whole : "") + 2);
    const int visibleLength = model->GetVisibleText(m, visible.data(), mode);
    if (onlyBlanks(source) || visibleLength <= 0)
        return ASSIGN_ERR_EMPTY;
    // The plain text served only for the blank test; the visible text is what is sent. strncpy
    // fills the rest with zeros but sets no terminator on a full buffer, hence the next line.
    std::strncpy(source, visible.data(), kTextFill);
    source[kTextFill] = '\0';
    short phrases[kPhraseShorts] = {};
    const short* given = model->GetPhrases(m, 0, mode);
    const int phraseCount = given ? given[0] : 0;
    // The count is checked before GetPhraseTable writes into the fixed array. No phrases at all is
    // valid and sends a zero count.
    if (phraseCount < 0 || phraseCount > kMaxPhrases || (given && model->GetPhraseTable(m, 0, mode, phrases) < 0))
        return ASSIGN_ERR_PHRASE;

    const int kind = model->GetKind(m, mode);
    const int sentenceMode = kind > 0 ? kind : 0;
    // For an EJ pane the kind goes in as it is, otherwise four bits higher: kind 3 becomes 48.
    // Kinds below zero count as 0.
    const int hint = paneIsEJ() ? sentenceMode : sentenceMode * 16;
    CengineAccessParam request;
    request.SetTranslateOriginalText(hint, source);
    // The size is in bytes: two phrases make 7 shorts, or 14 bytes.
    request.SetTranslatePhraseOrg(phrases, (1 + 3 * phraseCount) * 2);
    request.SetTranslateCmdID(ID_ASSIGN_TRAN_DONE);
    if (engine->Request(eRequestTypeTranslate, &request)) {
        request.RunWhileSent();
        return 0;
    }
    // Called on the failing path as well, before the local request goes out of scope.
    request.RunWhileSent();
    return engine->GetResultCode() == SRV_ERR_BUSY ? ASSIGN_ERR_BUSY : ASSIGN_ERR_TRANSLATE;
}

int CassignTranMgr::fetchResult()
{
    CengineAccessBase* engine = m_pFrame->GetEngineAccess();
    CengineAccessParam result;
    result.SetTranslateBufferSize(2048);
    if (!engine->Request(eRequestTypeTranslateResult, &result))
        return engine->GetResultCode() == SRV_ERR_BUSY ? ASSIGN_ERR_BUSY : ASSIGN_ERR_RESULT;
    int length = 0;
    const BYTE* info = result.GetTranslateInfo(&length);
    CassignTranDecoded decoded;
    CassignTranEquivInfo built;
    const BOOL ej = paneIsEJ();
    if (!decoded.Decode(info, length, ej))
        return ASSIGN_ERR_INFO;
    // The equivalents obtained through the engine come first; the decoded translate info is the
    // fallback, and only when both fail does the sentence count as an error.
    if (!assignTranBuildFromEquivs(engine, decoded, &built) &&
        !assignTranBuildFromTranslateInfo(decoded, ej, &built))
        return ASSIGN_ERR_INFO;
    // Skipped sentences add no entry, so an index here is not a sentence offset: 3 to 5 with 4
    // blank gives two entries.
    m_equivInfos.push_back(std::move(built));
    return 0;
}

void CassignTranMgr::endAssign()
{
    CveltoApp* app = veltoApp();
    if (!m_pFrame || !m_pEdit)
        return;
    m_pFrame->AnimateIcon(FALSE);
    m_pFrame->ShowProgress(1, 1, J("訳振り終了").c_str(), 1, 3000);
    m_pEdit->ClearMarks(0);
    if (m_pEdit->GetAddressMode() == 1) {
        if (m_nFirst == m_nLast && m_nCaretSide >= 0) {
            const int length = m_pEdit->GetCharCount(m_nFirst, m_nCaretSide, 0);
            // The saved offset is cut to the sentence's present length: 12 in a sentence of 10
            // becomes 10, and a negative length counts as 0.
            m_pEdit->MoveCaret(m_nFirst, std::min(m_nCaretOffset, std::max(length, 0)), m_nCaretSide);
        } else {
            m_pEdit->MoveCaret(m_nFirst, 0, 0);
        }
        m_pEdit->EnsureCaretVisible();
    }
    m_pView->m_runInfo.nKind = 0;
    m_pView->m_runInfo.nFlags = 0;
    m_pView->m_runInfo.nMode = 0;
    if (app)
        app->m_EngineAccess.SetAction(paneIsEJ() ? 0 : 1, m_pFrame->GetSafeHwnd(), 0);
    m_pEdit->PaceRepaints(FALSE);
    m_pEdit->Redraw(1, 1, -1, 6);
}

void CassignTranMgr::showOutcome()
{
    // Only the first failure is shown, as the later ones often follow from it. Sentences already
    // fetched are not shown then.
    if (!m_results.empty()) {
        const CString text = GetResultText(m_results.front());
        if (m_pBar->IsPaneVisible()) {
            showMessagePage(text);
        } else {
            // The step is cleared before the box opens, so IsRunning already answers FALSE to
            // whatever the box's message loop handles.
            m_nStep = ASSIGN_STEP_NONE;
            AfxMessageBox(text.GetString(), MB_ICONINFORMATION);
        }
        return;
    }
    if (!m_pBar->IsPaneVisible())
        m_pBar->ShowPane(TRUE);
    ShowResult();
}

void CassignTranMgr::ShowResult()
{
    // Stays 0 when the page cannot be built, so RefreshPane falls back to the hint.
    m_bResultShown = 0;
    if (m_strResultTemplate.IsEmpty())
        loadHtmlResource(m_strResultTemplate, kResultPage);
    CveltoApp* app = veltoApp();
    if (m_strResultTemplate.IsEmpty() || !app || !app->m_pAppParam)
        return;
    m_pBar->WritePage(assignTranResultPage(m_equivInfos, app->m_pAppParam->m_rubi));
    m_bResultShown = 1;
}

void CassignTranMgr::ShowHint()
{
    showMessagePage(J("訳振りする文にカーソルを置き、訳振りボタンを押してください。").c_str());
}

void CassignTranMgr::ClearPage()
{
    // Tests for the pane because WritePage would otherwise build it, and with it the page, only to
    // show nothing.
    if (m_pBar && m_pBar->m_pPane)
        showMessagePage("");
}

void CassignTranMgr::RefreshPane()
{
    if (!m_pBar || !m_pBar->IsPaneVisible())
        return;
    if (m_bResultShown)
        ShowResult();
    else
        ShowHint();
}

void CassignTranMgr::showMessagePage(const CString& text)
{
    if (m_strMessageTemplate.IsEmpty())
        loadHtmlResource(m_strMessageTemplate, kMessagePage);
    if (!m_strMessageTemplate.IsEmpty() && m_pBar)
        m_pBar->WritePage(assignTranMessagePage(text));
}
