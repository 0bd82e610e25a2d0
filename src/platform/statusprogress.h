// A status bar that can show a progress control in its first pane, in place of
// the pane's text, with the message beside it (the tool kit's progress bar).
#pragma once

#include "platform/frame.h"

#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <memory>

class CProgressStatusBar : public CStatusBar {
public:
    // Shows the control with its message, range lo..hi, at lo.
    BOOL InitProgress(LPCSTR lpszMsg, UINT lo, UINT hi, BOOL bResetPos = TRUE, DWORD dwStyle = 0, int nStep = 10);
    void SetProgress(int pos);
    // Takes the control away; the pane shows its text again.
    void KillProgress();

    BOOL IsProgressShown() const;
    int GetProgress() const;
    CString GetProgressMessage() const;

private:
    // The control shows the state below at most every few tenths of a second:
    // a run sets it for every sentence, and QProgressBar repaints at once on
    // each change of its value.
    void scheduleShow();
    void showState();

    // Guarded: the status bar's widget may take the control with it first.
    QPointer<QProgressBar> m_pProgress;
    std::unique_ptr<QTimer> m_pShowTimer;
    int m_nLo = 0, m_nHi = 0, m_nPos = 0;
    CString m_strMessage;
};
