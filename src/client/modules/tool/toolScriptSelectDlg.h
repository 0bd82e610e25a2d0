// The script selection dialog: a listed script (Input, Output or Operation)
// to run on the active document.
#pragma once

#include "platform/dialog.h"
#include "toolScript.h"

#define IDD_TOOL_SCRIPT_SELECT 759
#define IDC_TOOL_SCRIPT_COMBO 6570

class CtoolScriptSelectDlg : public CDialog {
public:
    CtoolScriptSelectDlg(CdataAppParam* app, CmsgApi* msg, CWnd* pParent = nullptr);

    // The chosen script's path; empty when none was chosen.
    CString m_strScriptPath;
    // The chosen entry cannot run on this system (VBScript).
    BOOL m_bNotRunnable = FALSE;

    // The text the combo shows for an entry: its name, marked when the
    // entry cannot run here.
    static CString DisplayName(const CtoolScriptData& entry);

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CdataAppParam* m_pApp;
    CmsgApi* m_pMsg;
    CtoolScriptManager m_manager;
    std::vector<const CtoolScriptData*> m_shown;
};
