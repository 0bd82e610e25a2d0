// CfindCancelDlg: the progress of a long operation, its bar, count text and its
// cancel button; modeless, so the operation runs on while it shows.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

class CfindCancelDlg : public CDialog {
public:
    CfindCancelDlg() : CDialog(741) {}
    void SetMessage(const char* caption, BOOL showCount);
    BOOL Create();
    void SetRange(int low, int high);
    void SetPos(int pos);
    void SetProgressText(const char* text);

    BOOL m_bCancelled = FALSE;
    // Where the bar stands for pos in low..high, in thousandths (0 for an empty range).
    static int BarPosition(int low, int high, int pos);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    void refresh();

    CString m_strCaption, m_strText;
    BOOL m_bShowCount = FALSE;
    int m_nLow = 0, m_nHigh = 0, m_nPos = 0;
};
