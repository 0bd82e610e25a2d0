// The script selection dialog.
#include "toolScriptSelectDlg.h"

#include "dataAppParam.h"
#include "msgApi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

// Lets the user pick one of the listed scripts and hands its path back to the caller. m_manager
// holds the entries and m_shown points into it, one pointer for each combo row in the same order;
// OnOK uses this to turn the row back into an entry. The chosen row is remembered in the app's
// settings.
RECT rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

}  // namespace

CtoolScriptSelectDlg::CtoolScriptSelectDlg(CdataAppParam* app, CmsgApi* msg, CWnd* pParent)
    : CDialog(IDD_TOOL_SCRIPT_SELECT, pParent), m_pApp(app), m_pMsg(msg), m_manager(app, msg)
{
}

// The mark is for display only; the entry keeps its own name, so the result must not be used for a
// lookup.
CString CtoolScriptSelectDlg::DisplayName(const CtoolScriptData& entry)
{
    if (entry.IsRunnable())
        return entry.m_strName;
    return entry.m_strName + J(" (実行できません: VBScript)").c_str();
}

void CtoolScriptSelectDlg::CreateControls()
{
    AddControl<CComboBox>(IDC_TOOL_SCRIPT_COMBO, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(10, 10, 320, 24));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("実行(&R)").c_str(), rect(160, 46, 80, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル(&C)").c_str(), rect(250, 46, 80, 26));
}

BOOL CtoolScriptSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("スクリプト").c_str());
    int index = 0;
    if (m_pApp)
        m_pApp->GetDialogInt("ScriptSelect", "Idx", &index, 0);
    // With nothing to offer, the dialog ends as cancelled before the combo is filled.
    if (!m_manager.LoadScriptList()) {
        AfxMessageBox(J("実行可能なスクリプトがありません。").c_str(), MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TOOL_SCRIPT_COMBO));
    for (const auto& e : m_manager.GetList()) {
        // System scripts are left out, so row numbers differ from positions in the manager's list.
        // With a system entry first, row 0 is the list's second entry.
        if (e->m_nKind == SCRIPT_KIND_SYSTEM)
            continue;
        // Pointer and row are added together; a sorted combo would break the match.
        m_shown.push_back(e.get());
        combo->AddString(DisplayName(*e));
    }
    // OnOK stores -1 when nothing was chosen; that becomes the first row.
    combo->SetCurSel(index < 0 ? 0 : index);
    return TRUE;
}

// The entry is taken by its place in the combo: names need not be unique,
// and a marked name is not the entry's own.
void CtoolScriptSelectDlg::OnOK()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TOOL_SCRIPT_COMBO));
    const int sel = combo ? combo->GetCurSel() : -1;
    // The row is checked against both ends, as the combo gives -1 without a selection.
    const CtoolScriptData* entry = sel >= 0 && sel < int(m_shown.size()) ? m_shown[size_t(sel)] : nullptr;
    m_strScriptPath = entry ? entry->m_strPath : CString();
    // A script that cannot run is still returned with its path; the caller has to check this flag
    // before starting it.
    m_bNotRunnable = entry && !entry->IsRunnable();
    if (m_pApp)
        m_pApp->WriteDialogInt("ScriptSelect", "Idx", entry ? sel : -1);
    // The dialog ends with IDOK even without an entry, so the caller must also test for an empty
    // path.
    EndDialog(IDOK);
}
