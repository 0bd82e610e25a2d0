// A status bar that can show a progress control in its first pane, in place of
// the pane's text, with the message beside it (the tool kit's progress bar).
#pragma once

#include "platform/frame.h"

class QProgressBar;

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
    QProgressBar* m_pProgress = nullptr;
};
