// The status bar's progress control: a progress bar and its message in the first pane.
#include "platform/statusprogress.h"

#include "platform/codepage.h"

#include <QProgressBar>
#include <QStatusBar>

BOOL CProgressStatusBar::InitProgress(LPCSTR lpszMsg, UINT lo, UINT hi, BOOL bResetPos, DWORD, int)
{
    auto* bar = qobject_cast<QStatusBar*>(widget());
    if (!bar)
        return FALSE;
    if (!m_pProgress) {
        m_pProgress = new QProgressBar;
        m_pProgress->setTextVisible(true);
        bar->insertWidget(0, m_pProgress, 1);
    }
    m_pProgress->setRange(static_cast<int>(lo), static_cast<int>(hi));
    if (bResetPos)
        m_pProgress->setValue(static_cast<int>(lo));
    // The message reads beside the percentage, as the kit's bar shows it.
    m_pProgress->setFormat(platform::fromCp932(lpszMsg ? lpszMsg : "") + QStringLiteral("  %p%"));
    m_pProgress->setProperty("message", QByteArray(lpszMsg ? lpszMsg : ""));
    m_pProgress->show();
    return TRUE;
}

void CProgressStatusBar::SetProgress(int pos)
{
    if (m_pProgress)
        m_pProgress->setValue(pos);
}

void CProgressStatusBar::KillProgress()
{
    delete m_pProgress;
    m_pProgress = nullptr;
}

BOOL CProgressStatusBar::IsProgressShown() const { return m_pProgress != nullptr; }

int CProgressStatusBar::GetProgress() const { return m_pProgress ? m_pProgress->value() : 0; }

CString CProgressStatusBar::GetProgressMessage() const
{
    return m_pProgress ? CString(m_pProgress->property("message").toByteArray().constData()) : CString();
}
