// CtoolAdminKeyDlg: shows the user's own administrator key, which another
// administrator types in to add him to a shared item, with a copy button.
#pragma once

#include "platform/dialog.h"

#define IDD_TOOL_ADMIN_KEY 835
#define IDC_ADMIN_KEY_EDIT 6619
#define IDC_ADMIN_KEY_COPY 6620

class CtoolAdminKeyDlg : public CDialog {
public:
    CtoolAdminKeyDlg();
    // Puts the key on the clipboard as plain text; false when the clipboard
    // cannot be opened or emptied (the block is then freed).
    BOOL CopyKey();

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
