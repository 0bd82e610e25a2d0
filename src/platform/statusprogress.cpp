// The status bar's progress control: a progress bar and its message in the first pane.
#include "platform/statusprogress.h"

#include "platform/codepage.h"

#include <algorithm>

#include <QStatusBar>

namespace {
// Measured (run_bench, 1,000 sentences through the run, whose progress this
// shows, load 65): the workbench took 1.02 s of CPU showing it every 20 ms
// and 0.89 s every 100 ms.
constexpr int kShowIntervalMs = 100;
}  // namespace

BOOL CProgressStatusBar::InitProgress(LPCSTR lpszMsg, UINT lo, UINT hi, BOOL bResetPos, DWORD, int)
{
    auto* bar = qobject_cast<QStatusBar*>(widget());
    if (!bar)
        return FALSE;
    const bool created = !m_pProgress;
    if (created) {
        m_pProgress = new QProgressBar;
        m_pProgress->setTextVisible(true);
        // The control fits the pane it stands in, as the kit's progress
        // control does, instead of growing the bar by its own taller hint
        // (27 px against 22 here): a bar that grows and shrinks resizes the
        // window's view above it at the start and end of each run, and each
        // resize lays out and repaints both panes. In a batch of 100 files
        // that was some 30 % of the workbench's own time.
        m_pProgress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        bar->insertWidget(0, m_pProgress, 1);
    }
    m_nLo = static_cast<int>(lo);
    m_nHi = static_cast<int>(hi);
    if (bResetPos || created)
        m_nPos = m_nLo;
    m_nPos = std::clamp(m_nPos, std::min(m_nLo, m_nHi), std::max(m_nLo, m_nHi));
    m_strMessage = lpszMsg ? lpszMsg : "";
    if (created)
        showState();
    else
        scheduleShow();
    m_pProgress->show();
    return TRUE;
}

void CProgressStatusBar::SetProgress(int pos)
{
    // As the tool kit's control: a position outside the range is ignored.
    if (!m_pProgress || pos < std::min(m_nLo, m_nHi) || pos > std::max(m_nLo, m_nHi))
        return;
    m_nPos = pos;
    scheduleShow();
}

void CProgressStatusBar::scheduleShow()
{
    if (!m_pShowTimer) {
        m_pShowTimer = std::make_unique<QTimer>();
        m_pShowTimer->setSingleShot(true);
        QObject::connect(m_pShowTimer.get(), &QTimer::timeout, [this] { showState(); });
    }
    if (!m_pShowTimer->isActive())
        m_pShowTimer->start(kShowIntervalMs);
}

void CProgressStatusBar::showState()
{
    if (!m_pProgress)
        return;
    m_pProgress->setRange(m_nLo, m_nHi);
    m_pProgress->setValue(m_nPos);
    // The message reads beside the percentage, as the kit's bar shows it.
    m_pProgress->setFormat(platform::fromCp932(m_strMessage.GetString()) + QStringLiteral("  %p%"));
}

void CProgressStatusBar::KillProgress()
{
    if (m_pShowTimer)
        m_pShowTimer->stop();
    delete m_pProgress;
}

BOOL CProgressStatusBar::IsProgressShown() const { return !m_pProgress.isNull(); }

int CProgressStatusBar::GetProgress() const { return m_pProgress ? m_nPos : 0; }

CString CProgressStatusBar::GetProgressMessage() const { return m_pProgress ? m_strMessage : CString(); }
