// CeditSetOriginalDlg: shows a sentence's source text as it was read from its
// file; OK ("原文にセット") asks the caller to put it back as the source side.
#pragma once

#include "platform/dialog.h"

enum : UINT {
    EDIT_IDD_SET_ORIGINAL = 736,
    EDIT_IDC_ORIGINAL_TEXT = 6290,
};

class CeditSetOriginalDlg : public CDialog {
public:
    explicit CeditSetOriginalDlg(CWnd* pParent = nullptr);

    // The text shown (CP932), set before DoModal; the dialog changes nothing.
    CString m_strText;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
};
