// The defined-word progress dialogs and the worker runner.
#include "defwordProgress.h"

#include "platform/commonctrls.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <thread>

// Runs defined-word work on a thread of its own behind a progress dialog that keeps the previously
// active window disabled until the dialog is destroyed. The worker reports a percentage into an
// atomic, and the user-interface thread turns it into text and bar in Refresh, so reporting
// touches no control from the worker. Stopping is only a request: the button sets a flag for the
// work to poll, and RunWorker still waits for the thread to end. The two concrete dialogs create
// the controls, hand their ids to the base and define how done and total become a percentage.
BOOL CdefwordProgressDlg::OnInitDialog()
{
    QWidget* active = QApplication::activeWindow();
    m_hDisabled = active ? platformHandleOfWidget(active) : nullptr;
    if (m_hDisabled == m_hWnd)
        m_hDisabled = nullptr;
    if (m_hDisabled)
        ::EnableWindow(m_hDisabled, FALSE);
    CDialog::OnInitDialog();
    EnableWindow(TRUE);
    return TRUE;
}

BOOL CdefwordProgressDlg::DestroyWindow()
{
    // The disabled window is enabled before this one goes, because otherwise activation could pass
    // to some other window when the dialog disappears. Clearing the handle keeps a second call
    // from enabling it again.
    if (m_hDisabled)
        ::EnableWindow(m_hDisabled, TRUE);
    m_hDisabled = nullptr;
    return CDialog::DestroyWindow();
}

void CdefwordProgressDlg::OnCancel() { m_nCancel = 1; }

void CdefwordProgressDlg::Reset()
{
    // -1 means nothing reported, and Refresh then leaves the controls alone. The shown values
    // start at numbers no real percentage has, so the first report is written even when it is 0.
    m_nPercent100 = -1;
    m_nShown100 = -2;
    m_nShownBar = -1;
}

// Rounded down, so the display does not run ahead of the work: 2 of 3 is stored as 6666 and shown
// as 66.66, with the bar at 66.
void CdefwordProgressDlg::setPercent(double p) { m_nPercent100 = long(std::floor(p * 100.0)); }

void CdefwordProgressDlg::Refresh()
{
    // Read once, so text and bar agree even if the worker reports again meanwhile.
    const long p = m_nPercent100;
    if (p < 0 || !GetSafeHwnd())
        return;
    if (p != m_nShown100) {
        m_nShown100 = p;
        CString text;
        text.Format(J("%ld.%02ld％").c_str(), p / 100, p % 100);
        if (CWnd* w = GetDlgItem(m_nTextId))
            w->SetWindowText(text);
    }
    const int bar = int(p / 100);
    if (bar != m_nShownBar) {
        m_nShownBar = bar;
        if (auto* b = dynamic_cast<CProgressCtrl*>(GetDlgItem(m_nBarId)))
            b->SetPos(bar);
    }
}

void CdefwordProgressDlg::wake()
{
    // m_nRunning is already 0 here. Taking the mutex means the runner either has yet to check it
    // and sees 0, or is already waiting and gets the notification.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
}

int CdefwordProgressDlg::RunWorker(const std::function<int()>& work, const char* label)
{
    if (label)
        SetLabel(label);
    SetProgress(0, 0);
    Refresh();
    // Set before the thread exists. Set later, it could overwrite the 0 of a quick worker, and the
    // loop below would not end.
    m_nRunning = 1;
    ShowWindow(SW_SHOW);
    const auto start = std::chrono::steady_clock::now();
    int result = -1;
    std::thread worker([&] {
        result = work();
        m_nRunning = 0;
        wake();
    });
    // Messages are dispatched while the worker runs; between rounds the
    // runner waits briefly for the worker's end instead of spinning.
    while (m_nRunning) {
        MSG msg;
        // Pending messages go first, one per round, so a click on the stop button is handled
        // before the next refresh and wait.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        Refresh();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(15), [&] { return m_nRunning == 0; });
    }
    // The join must come before result is read: it makes the worker's write visible to this
    // thread.
    worker.join();
    Refresh();
    const auto spent = std::chrono::steady_clock::now() - start;
    if (spent < std::chrono::milliseconds(500)) {
        // The dialog stays visible (and painted) for half a second at least.
        const auto until = start + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return result;
}

// ------------------------------------------------------------------ extraction

enum : UINT { IDC_EXTRACT_BAR = 6572, IDC_EXTRACT_PERCENT = 6573, IDC_ASSIGN_BAR = 6575, IDC_ASSIGN_LABEL = 6576,
              IDC_ASSIGN_PERCENT = 6577 };

void CdefwordExtractProgressDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("抽出処理：").c_str(), RECT{10, 12, 90, 30});
    AddControl<CProgressCtrl>(IDC_EXTRACT_BAR, WS_VISIBLE, nullptr, RECT{90, 12, 290, 30});
    AddControl<CStatic>(IDC_EXTRACT_PERCENT, WS_VISIBLE, "", RECT{296, 12, 370, 30});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("中止").c_str(), RECT{150, 42, 230, 68});
    m_nBarId = IDC_EXTRACT_BAR;
    m_nTextId = IDC_EXTRACT_PERCENT;
}

BOOL CdefwordExtractProgressDlg::OnInitDialog()
{
    CdefwordProgressDlg::OnInitDialog();
    SetWindowText(J("定義語の抽出").c_str());
    if (CWnd* w = GetDlgItem(IDC_EXTRACT_PERCENT))
        w->SetWindowText("");
    if (auto* b = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_EXTRACT_BAR))) {
        b->SetRange(0, 100);
        b->SetPos(0);
    }
    return TRUE;
}

void CdefwordExtractProgressDlg::SetProgress(int done, int total)
{
    const int sentences = m_nSentenceTotal;
    const int current = m_nCurrent;
    double p = 0;
    // Each sentence has an equal share, and done/total fills the share of the current one: 4
    // sentences, current 1, done 1 of 2 gives (0.5 + 1) * 100 / 4 = 37.5. With total 0 only the
    // sentences before the current one count, here 25.
    if (sentences != 0)
        p = total == 0 ? current * 100.0 / sentences : (double(done) / total + current) * 100.0 / sentences;
    setPercent(p);
}

// ------------------------------------------------------------------ assignment

void CdefwordAssignProgressDlg::CreateControls()
{
    AddControl<CStatic>(IDC_ASSIGN_LABEL, WS_VISIBLE, J("ファイルの解析中：").c_str(), RECT{10, 12, 130, 30});
    AddControl<CProgressCtrl>(IDC_ASSIGN_BAR, WS_VISIBLE, nullptr, RECT{130, 12, 310, 30});
    AddControl<CStatic>(IDC_ASSIGN_PERCENT, WS_VISIBLE, "", RECT{316, 12, 390, 30});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("中止").c_str(), RECT{160, 42, 240, 68});
    m_nBarId = IDC_ASSIGN_BAR;
    m_nTextId = IDC_ASSIGN_PERCENT;
}

BOOL CdefwordAssignProgressDlg::OnInitDialog()
{
    CdefwordProgressDlg::OnInitDialog();
    SetWindowText(J("訳振り処理").c_str());
    for (UINT id : {UINT(IDC_ASSIGN_LABEL), UINT(IDC_ASSIGN_PERCENT)})
        if (CWnd* w = GetDlgItem(id))
            w->SetWindowText("");
    if (auto* b = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_ASSIGN_BAR))) {
        b->SetRange(0, 100);
        b->SetPos(0);
    }
    return TRUE;
}

void CdefwordAssignProgressDlg::SetProgress(int done, int total) { setPercent(total == 0 ? 0 : done * 100.0 / total); }

void CdefwordAssignProgressDlg::SetProgress64(long long done, long long total)
{
    setPercent(total == 0 ? 0 : double(done) * 100.0 / double(total));
}

void CdefwordAssignProgressDlg::SetLabel(const char* text)
{
    if (CWnd* w = GetDlgItem(IDC_ASSIGN_LABEL))
        w->SetWindowText(text);
}

void CdefwordAssignProgressDlg::Reset()
{
    // The base goes first: it sets the percentage to none, and SetProgress below makes it 0 so
    // that the next Refresh writes it. In the other order the text would stay blank until a new
    // report.
    CdefwordProgressDlg::Reset();
    for (UINT id : {UINT(IDC_ASSIGN_LABEL), UINT(IDC_ASSIGN_PERCENT)})
        if (CWnd* w = GetDlgItem(id))
            w->SetWindowText("");
    if (auto* b = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_ASSIGN_BAR))) {
        b->SetRange(0, 100);
        b->SetPos(0);
    }
    m_nRunning = 1;
    SetProgress(0, 0);
}
