// The batch file translation's set-up dialog.
#include "toolTrsFileRunDlg.h"

#include "dataAppParam.h"
#include "dataMLang.h"
#include "fileCustomDlg.h"
#include "platform/files.h"
#include "platform/filedialog.h"
#include "platform/listbox.h"
#include "platform/literal.h"

namespace {

// Collects the settings for translating a batch of files: the files in order, encoding, output
// place and type, and a filter and script for input and output. OnInitDialog fills the controls
// from the stored settings, and the list handlers keep buttons and counter in step with the
// selection through updateListState. OnOK reads the controls back into the members, stores the
// settings and ends the dialog; the caller then takes the result from the members and GetFileList.
// Index 0 of the paired members is input, index 1 output.
RECT rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Loading and storing must use the same section, or the choices are not found again.
const char* const kSection = "ToolTrsFile";

}  // namespace

// The filter folders depend on the translation direction, so EJ and JE offer separate sets.
// Without an app both paths stay empty.
CtoolTrsFileRunDlg::CtoolTrsFileRunDlg(int direction, CdataAppParam* app, CWnd* pParent)
    : CDialog(IDD_TOOL_TRS_FILE_RUN, pParent), m_nDirection(direction), m_pApp(app), m_manager(app)
{
    if (app) {
        m_strPreFilterDir.Format("%s%s", app->GetUserSubPath(direction).GetString(), "prefilter\\");
        m_strPostFilterDir.Format("%s%s", app->GetUserSubPath(direction).GetString(), "postfilter\\");
    }
}

void CtoolTrsFileRunDlg::CreateControls()
{
    const DWORD tab = WS_VISIBLE | WS_TABSTOP;
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("翻訳対象ファイルリスト(&L)").c_str(), rect(10, 8, 300, 18));
    // LBS_EXTENDEDSEL allows several rows to be selected, which is why the handlers test rows with
    // GetSel instead of asking for one current row.
    AddControl<CListBox>(IDC_TRSFILE_LIST, tab | LBS_EXTENDEDSEL | LBS_NOTIFY, nullptr, rect(10, 28, 420, 150));
    AddControl<CButton>(IDC_TRSFILE_ADD, tab, J("追加(&A)").c_str(), rect(440, 28, 90, 26));
    AddControl<CButton>(IDC_TRSFILE_REMOVE, tab, J("削除(&D)").c_str(), rect(440, 60, 90, 26));
    AddControl<CButton>(IDC_TRSFILE_UP, tab, J("↑").c_str(), rect(440, 100, 42, 26));
    AddControl<CButton>(IDC_TRSFILE_DOWN, tab, J("↓").c_str(), rect(488, 100, 42, 26));
    AddControl<CEdit>(IDC_TRSFILE_PATH, tab | ES_READONLY, nullptr, rect(10, 184, 420, 22));
    AddControl<CStatic>(IDC_TRSFILE_COUNT, WS_VISIBLE, nullptr, rect(10, 210, 300, 18));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("エンコード(&E):").c_str(), rect(10, 236, 120, 20));
    AddControl<CComboBox>(IDC_TRSFILE_ENCODING, tab | CBS_DROPDOWNLIST, nullptr, rect(130, 234, 300, 24));
    // WS_GROUP opens the radio group. The second radio button further down must not carry it, or
    // the two would no longer exclude each other.
    AddControl<CButton>(IDC_TRSFILE_TO_FOLDER, tab | WS_GROUP | BS_AUTORADIOBUTTON, J("フォルダを指定(&F)").c_str(),
                        rect(10, 266, 180, 20));
    AddControl<CEdit>(IDC_TRSFILE_FOLDER, tab, nullptr, rect(30, 290, 360, 22));
    AddControl<CButton>(IDC_TRSFILE_BROWSE, tab, "...", rect(396, 290, 34, 22));
    AddControl<CButton>(IDC_TRSFILE_BESIDE, tab | BS_AUTORADIOBUTTON, J("対象となるファイルと同じ位置(&S)").c_str(),
                        rect(10, 318, 300, 20));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("出力形式(&O)").c_str(), rect(10, 348, 120, 20));
    AddControl<CComboBox>(IDC_TRSFILE_TYPE, tab | CBS_DROPDOWNLIST, nullptr, rect(130, 346, 300, 24));
    AddControl<CStatic>(IDC_TRSFILE_IN_FILTER_LABEL, WS_VISIBLE, J("入力フィルタ(&1):").c_str(), rect(10, 380, 120, 20));
    AddControl<CComboBox>(IDC_TRSFILE_IN_FILTER, tab | CBS_DROPDOWNLIST, nullptr, rect(130, 378, 300, 24));
    AddControl<CStatic>(IDC_TRSFILE_IN_SCRIPT_LABEL, WS_VISIBLE, J("入力スクリプト(&2):").c_str(), rect(10, 408, 120, 20));
    AddControl<CComboBox>(IDC_TRSFILE_IN_SCRIPT, tab | CBS_DROPDOWNLIST, nullptr, rect(130, 406, 300, 24));
    AddControl<CStatic>(IDC_TRSFILE_OUT_FILTER_LABEL, WS_VISIBLE, J("出力フィルタ(&3):").c_str(), rect(10, 436, 120, 20));
    AddControl<CComboBox>(IDC_TRSFILE_OUT_FILTER, tab | CBS_DROPDOWNLIST, nullptr, rect(130, 434, 300, 24));
    AddControl<CStatic>(IDC_TRSFILE_OUT_SCRIPT_LABEL, WS_VISIBLE, J("出力スクリプト(&4):").c_str(), rect(10, 464, 120, 20));
    AddControl<CComboBox>(IDC_TRSFILE_OUT_SCRIPT, tab | CBS_DROPDOWNLIST, nullptr, rect(130, 462, 300, 24));
    AddControl<CButton>(IDC_TRSFILE_CONFIRM, tab | BS_AUTOCHECKBOX, J("確認ダイアログを表示する(&C)").c_str(),
                        rect(10, 496, 300, 20));
    AddControl<CButton>(IDC_TRSFILE_START, tab | BS_DEFPUSHBUTTON, J("翻訳開始(&R)").c_str(), rect(340, 526, 100, 26));
    AddControl<CButton>(IDCANCEL, tab, J("キャンセル").c_str(), rect(446, 526, 84, 26));
}

CListBox* CtoolTrsFileRunDlg::list() const { return static_cast<CListBox*>(GetDlgItem(IDC_TRSFILE_LIST)); }

BOOL CtoolTrsFileRunDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString title;
    title.Format("%s(%s)", J("ファイル翻訳").c_str(), m_nDirection == 1 ? "JE" : "EJ");
    SetWindowText(title.GetString());
    auto* encoding = static_cast<CComboBox*>(GetDlgItem(IDC_TRSFILE_ENCODING));
    // Automatic detection takes row 0, so the encodings start at row 1; OnOK subtracts that one
    // again.
    encoding->AddString(J("自動判定").c_str());
    for (const CString& label : CfileCustomOpenDlg::EncodingLabels())
        encoding->AddString(label);
    encoding->SetCurSel(0);
    if (m_pApp) {
        // The output settings are read before the controls are set, since the lines below show
        // these members.
        m_pApp->GetDialogInt(kSection, "OutDirType", &m_nOutDirMode, 1);
        const CString fallback = m_pApp->GetUserPath() + "OUT";
        m_pApp->GetDialogString(kSection, "OutDir", &m_strOutDir, fallback.GetString());
        // A folder that can be neither found nor made gives way to the user folder.
        if (!CdataAppParam::CreateDirIfMissing(m_strOutDir.GetString()))
            m_strOutDir = m_pApp->GetUserPath();
        m_pApp->GetDialogInt(kSection, "OutFileType", &m_nOutputType, 1);
        m_pApp->GetDialogInt(kSection, "StopConf", &m_bConfirm, 0);
    }
    // Mode 1 is the given folder; another value selects the place beside the source file.
    static_cast<CButton*>(GetDlgItem(m_nOutDirMode == 1 ? IDC_TRSFILE_TO_FOLDER : IDC_TRSFILE_BESIDE))->SetCheck(1);
    // No folder chooser stands yet: the folder is typed.
    GetDlgItem(IDC_TRSFILE_BROWSE)->EnableWindow(FALSE);
    GetDlgItem(IDC_TRSFILE_FOLDER)->SetWindowText(m_strOutDir.GetString());
    auto* type = static_cast<CComboBox*>(GetDlgItem(IDC_TRSFILE_TYPE));
    for (const char* t : {"翻訳ファイル", "対訳ファイル", "対訳(カンマ区切り)ファイル", "訳文ファイル"})
        type->AddString(J(t).c_str());
    // A stored type outside 0 to 3 falls back to row 1.
    type->SetCurSel(m_nOutputType >= 0 && m_nOutputType < 4 ? m_nOutputType : 1);
    static_cast<CButton*>(GetDlgItem(IDC_TRSFILE_CONFIRM))->SetCheck(m_bConfirm ? 1 : 0);
    fillFilters(IDC_TRSFILE_IN_FILTER, m_strPreFilterDir, "FIdx1");
    fillFilters(IDC_TRSFILE_OUT_FILTER, m_strPostFilterDir, "FIdx2");
    // The list must be loaded before the two combos are filled from it; when that fails, -2 leaves
    // them with the "none" row alone.
    const BOOL listed = m_manager.LoadScriptList();
    fillScripts(IDC_TRSFILE_IN_SCRIPT, listed ? SCRIPT_KIND_INPUT : -2, "SIdx1");
    fillScripts(IDC_TRSFILE_OUT_SCRIPT, listed ? SCRIPT_KIND_OUTPUT : -2, "SIdx2");
    // Needs the type already selected above, because it reads that combo.
    updateOutputControls();
    updateListState();
    return TRUE;
}

// Row 0 stands for no filter and the folder's files follow, so a missing folder leaves row 0
// alone. The stored choice is a row number: a stored 5 with 3 rows becomes 0.
void CtoolTrsFileRunDlg::fillFilters(UINT id, const CString& folder, const char* key)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
    combo->AddString(J("適用しない").c_str());
    WIN32_FIND_DATAA found{};
    HANDLE h = FindFirstFileA((folder + "*").GetString(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders, "." and ".." among them, are no filters.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                combo->AddString(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    int index = 0;
    if (m_pApp)
        m_pApp->GetDialogInt(kSection, key, &index, 0);
    combo->SetCurSel(index >= 0 && index < combo->GetCount() ? index : 0);
}

// kind -2: the list is empty; nothing is selected then.
void CtoolTrsFileRunDlg::fillScripts(UINT id, int kind, const char* key)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
    combo->AddString(J("適用しない").c_str());
    // Returning before SetCurSel is harmless to OnOK, which uses a script only for a row above 0.
    if (kind == -2)
        return;
    // Only scripts of the wanted kind are listed, so a row number is no position in the manager's
    // list.
    for (const auto& e : m_manager.GetList())
        if (e->m_nKind == kind)
            combo->AddString(e->m_strName);
    int index = 0;
    if (m_pApp)
        m_pApp->GetDialogInt(kSection, key, &index, 0);
    combo->SetCurSel(index >= 0 && index < combo->GetCount() ? index : 0);
}

// The native pair file takes no output filter nor script.
void CtoolTrsFileRunDlg::updateOutputControls()
{
    // Rows count from 0 but output types from 1: row 2 is type 3.
    const int type = static_cast<CComboBox*>(GetDlgItem(IDC_TRSFILE_TYPE))->GetCurSel() + 1;
    const BOOL convertible = CdataFileKind::IsConvertible(0, CdataFileKind::OutputTypeToKind(type));
    // Labels are switched together with their combos. OnOK later reads the filter combo's enabled
    // state to decide whether the output settings count.
    for (UINT id : {IDC_TRSFILE_OUT_FILTER_LABEL, IDC_TRSFILE_OUT_FILTER, IDC_TRSFILE_OUT_SCRIPT_LABEL,
                    IDC_TRSFILE_OUT_SCRIPT})
        GetDlgItem(id)->EnableWindow(convertible);
}

// Has to be called after a change of the rows or the selection made in code; the handlers here do
// so at their end.
void CtoolTrsFileRunDlg::updateListState()
{
    CListBox* l = list();
    const int count = l->GetCount();
    CString text;
    text.Format(J("追加されたファイル数 = %d").c_str(), count);
    GetDlgItem(IDC_TRSFILE_COUNT)->SetWindowText(text.GetString());
    GetDlgItem(IDC_TRSFILE_START)->EnableWindow(count > 0);
    const int selected = l->GetSelCount();
    GetDlgItem(IDC_TRSFILE_REMOVE)->EnableWindow(selected > 0);
    // Stays -1 unless exactly one row is selected; moving and the path display make sense for a
    // single file.
    int only = -1;
    if (selected == 1)
        for (int i = 0; i < count; ++i)
            if (l->GetSel(i) > 0)
                only = i;
    GetDlgItem(IDC_TRSFILE_UP)->EnableWindow(only > 0);
    // With 3 files and row 2 selected, Up is enabled but Down is not, as 2 < 2 fails; row 0 gives
    // the reverse.
    GetDlgItem(IDC_TRSFILE_DOWN)->EnableWindow(only >= 0 && only < count - 1);
    CString path;
    if (only >= 0)
        l->GetText(only, path);
    GetDlgItem(IDC_TRSFILE_PATH)->SetWindowText(path.GetString());
}

// Appends the paths that are not listed yet and returns how many were added. A path given twice in
// the same call is also listed once, because the comparison includes rows just added.
int CtoolTrsFileRunDlg::AddFiles(const std::vector<CString>& paths)
{
    CListBox* l = list();
    // Index -1 addresses the whole list: the old selection is dropped so that just the new files
    // end up selected.
    l->SetSel(-1, FALSE);
    int added = 0, last = -1;
    for (const CString& p : paths) {
        // The same path once; a path that merely begins like a listed one is
        // another file and is listed too.
        bool listed = false;
        for (int i = 0; i < l->GetCount() && !listed; ++i) {
            CString line;
            l->GetText(i, line);
            listed = line == p;
        }
        if (listed)
            continue;
        last = l->AddString(p.GetString());
        l->SetSel(last, TRUE);
        ++added;
    }
    // When the paths were all listed already, last is still -1 and the caret stays where it was.
    if (last >= 0)
        l->SetCaretIndex(last);
    updateListState();
    return added;
}

void CtoolTrsFileRunDlg::onAdd()
{
    // Several files may be chosen at once, and the filter offers the file types for this
    // direction.
    CfileCustomOpenDlg dlg(FILEDLG_OPEN, m_nDirection, TRUE, nullptr, nullptr,
                           OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           CdataAppParam::GetFileFilter(ID_FILE_TRANSLATE_FILTER, m_nDirection), 0, this, m_pApp);
    if (dlg.DoModal() == IDOK)
        AddFiles(dlg.GetPathNames());
}

void CtoolTrsFileRunDlg::onRemove()
{
    CListBox* l = list();
    // Runs from the end, because deleting a row shifts the ones after it; going forward would skip
    // the row behind a deleted one.
    for (int i = l->GetCount() - 1; i >= 0; --i)
        if (l->GetSel(i) > 0)
            l->DeleteString(UINT(i));
    updateListState();
    // Nothing is selected now, so Remove has just been disabled and the focus needs another
    // control.
    GetDlgItem(IDC_TRSFILE_ADD)->SetFocus();
}

// Moves the single selected row by one place, -1 up or 1 down; at the end of the list nothing
// happens.
void CtoolTrsFileRunDlg::moveSelected(int by)
{
    CListBox* l = list();
    if (l->GetSelCount() != 1)
        return;
    int at = -1;
    for (int i = 0; i < l->GetCount(); ++i)
        if (l->GetSel(i) > 0)
            at = i;
    const int to = at + by;
    if (at < 0 || to < 0 || to >= l->GetCount())
        return;
    CString line;
    l->GetText(at, line);
    // The target index holds after the deletion in both directions. In A B C D, moving B down
    // means deleting row 1, leaving A C D, and inserting at 2: A C B D.
    l->DeleteString(UINT(at));
    l->InsertString(to, line.GetString());
    // The inserted row is a new one and not selected; selecting it lets the user press the button
    // again to move it further.
    l->SetSel(to, TRUE);
    updateListState();
}

BOOL CtoolTrsFileRunDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_TRSFILE_LIST && code == LBN_SELCHANGE) {
        updateListState();
        return TRUE;
    }
    if (id == IDC_TRSFILE_TYPE && code == CBN_SELCHANGE) {
        updateOutputControls();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_TRSFILE_ADD: onAdd(); return TRUE;
        case IDC_TRSFILE_REMOVE: onRemove(); return TRUE;
        case IDC_TRSFILE_UP: moveSelected(-1); return TRUE;
        case IDC_TRSFILE_DOWN: moveSelected(1); return TRUE;
        // The Start button has its own id, so it is passed on to OnOK by hand.
        case IDC_TRSFILE_START: OnOK(); return TRUE;
        case IDC_TRSFILE_TO_FOLDER:
        case IDC_TRSFILE_BESIDE:
            m_nOutDirMode = id == IDC_TRSFILE_TO_FOLDER ? 1 : 0;
            return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The list is filled by OnOK, so before that, or after a cancel, the result is empty and 0 is
// returned.
int CtoolTrsFileRunDlg::GetFileList(std::vector<CString>& files) const
{
    files = m_arrFiles;
    return int(files.size());
}

void CtoolTrsFileRunDlg::OnOK()
{
    CListBox* l = list();
    // Emptied first, so a repeated call does not add the files twice.
    m_arrFiles.clear();
    for (int i = 0; i < l->GetCount(); ++i) {
        CString line;
        l->GetText(i, line);
        if (!line.IsEmpty())
            m_arrFiles.push_back(line);
    }
    const int encoding = static_cast<CComboBox*>(GetDlgItem(IDC_TRSFILE_ENCODING))->GetCurSel();
    // Code page 0 stands for automatic detection, also when no row is selected. Row 3 takes the
    // code page at index 2.
    m_nCodePage = encoding <= 0 ? 0 : GetCodePageAt(encoding - 1);
    m_nOutDirMode = static_cast<CButton*>(GetDlgItem(IDC_TRSFILE_TO_FOLDER))->GetCheck() ? 1 : 0;
    CString folder;
    GetDlgItem(IDC_TRSFILE_FOLDER)->GetWindowText(folder);
    m_strOutDir = folder;
    // A folder typed here is made as the one read at the start is.
    if (m_nOutDirMode == 1 && !m_strOutDir.IsEmpty())
        CdataAppParam::CreateDirIfMissing(m_strOutDir.GetString());
    m_nOutputType = static_cast<CComboBox*>(GetDlgItem(IDC_TRSFILE_TYPE))->GetCurSel();
    m_bConfirm = static_cast<CButton*>(GetDlgItem(IDC_TRSFILE_CONFIRM))->GetCheck() ? TRUE : FALSE;
    if (m_pApp) {
        m_pApp->WriteDialogInt(kSection, "OutDirType", m_nOutDirMode);
        m_pApp->WriteDialogString(kSection, "OutDir", m_strOutDir.GetString());
        m_pApp->WriteDialogInt(kSection, "OutFileType", m_nOutputType);
        m_pApp->WriteDialogInt(kSection, "StopConf", m_bConfirm);
    }
    // A disabled combo keeps its selection, so the enabled state is what tells whether the output
    // half applies.
    const BOOL outputEnabled = GetDlgItem(IDC_TRSFILE_OUT_FILTER)->IsWindowEnabled();
    const UINT filters[2] = {IDC_TRSFILE_IN_FILTER, IDC_TRSFILE_OUT_FILTER};
    const UINT scripts[2] = {IDC_TRSFILE_IN_SCRIPT, IDC_TRSFILE_OUT_SCRIPT};
    // These arrays run in parallel: index k must mean the same side, input or output, in each of
    // them.
    const CString folders[2] = {m_strPreFilterDir, m_strPostFilterDir};
    const char* filterScripts[2] = {"前処理フィルタ", "後処理フィルタ"};
    const int kinds[2] = {SCRIPT_KIND_INPUT, SCRIPT_KIND_OUTPUT};
    for (int k = 0; k < 2; ++k) {
        // Emptied before the break below, so a disabled output half leaves no values from an
        // earlier call.
        m_strFilterFile[k].Empty();
        m_strFilterScript[k].Empty();
        m_strScript[k].Empty();
        // Leaving here also skips the writes for the output half; its stored rows remain for a
        // type that uses them.
        if (k == 1 && !outputEnabled)
            break;
        auto* f = static_cast<CComboBox*>(GetDlgItem(filters[k]));
        const int fi = f->GetCurSel();
        // Row 0 is "none" and -1 no selection, so both leave the members empty.
        if (fi > 0) {
            CString name;
            f->GetLBText(fi, name);
            m_strFilterFile[k] = folders[k] + name;
            // The filter file is data for a filter script, which is looked up by a fixed name;
            // when that script is not listed, its path stays empty although the filter file is
            // set.
            if (const CtoolScriptData* e = m_manager.FindScript(0, J(filterScripts[k]).c_str()))
                m_strFilterScript[k] = e->m_strPath;
        }
        if (m_pApp)
            m_pApp->WriteDialogInt(kSection, k ? "FIdx2" : "FIdx1", fi);
        auto* s = static_cast<CComboBox*>(GetDlgItem(scripts[k]));
        const int si = s->GetCurSel();
        if (si > 0) {
            CString name;
            s->GetLBText(si, name);
            const CtoolScriptData* e = m_manager.FindScript(0, name);
            // The lookup goes by name alone, so the kind is checked too: a script of the same name
            // but of another kind is not taken.
            if (e && e->m_nKind == kinds[k])
                m_strScript[k] = e->m_strPath;
        }
        // The row number is stored even for "none", so that choice is remembered as well.
        if (m_pApp)
            m_pApp->WriteDialogInt(kSection, k ? "SIdx2" : "SIdx1", si);
    }
    EndDialog(IDOK);
}
