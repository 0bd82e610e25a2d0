// The shared-files dialog of the tools menu.
#include "toolSharedFilesDlg.h"

#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "trmAccessManage.h"

namespace {

// Lists the registered shared items by tab, with the write state of each and whether its shared
// copy has changed, and downloads a chosen part of them. SelectTab picks the records, fill
// rebuilds the rows and m_rowStates from them, and refreshDownloadButton enables the load button
// by asking ItemsToDownload, the same method Download works from. Rows and records are matched by
// position, so the list has to keep the order in which records() returns them. Memories closed for
// a download stay closed until OnCancel reopens them.
RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

CsharedFileMgr* mgr() { return CsharedFileMgr::GetInstance(); }

// The state column shows a word where the original showed an icon.
const char* stateText(int state)
{
    switch (state) {
    case 0: return "読取専用";
    case 1: return "書込可";
    case 2: return "エラー";
    }
    return "未登録";
}

}  // namespace

CtoolSharedFilesDlg::CtoolSharedFilesDlg(CtrmAccessManage* trm) : CDialog(IDD_TOOL_SHARED_FILES), m_pTrm(trm) {}

void CtoolSharedFilesDlg::CreateControls()
{
    const char* tabs[] = {"すべて", nullptr, nullptr, nullptr};
    CString titles[3];
    for (int t = 0; t < 3; ++t)
        titles[t] = mgr()->GetInfoTitleByType(t, 0);
    // Button i stands for tab i: 0 is the tab of all items and 1 to 3 take the title of item type
    // i - 1. OnCommand turns the control number back into the tab by subtraction, so the four
    // numbers must stay consecutive.
    for (int i = 0; i < 4; ++i) {
        const CString text = i == 0 ? CString(J(tabs[0]).c_str()) : titles[i - 1];
        AddControl<CButton>(IDC_SHARED_FILES_TAB_ALL + i, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                            text.GetString(), rect(10 + i * 140, 8, 136, 24));
    }
    m_list.CreateControl(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, "", rect(10, 38, 560, 220), this,
                         IDC_SHARED_FILES_LIST);
    AddControl<CButton>(IDC_SHARED_FILES_REFRESH, WS_VISIBLE | WS_TABSTOP, J("リスト更新(&U)").c_str(),
                        rect(10, 268, 110, 26));
    AddControl<CStatic>(IDC_SHARED_FILES_TARGET, WS_VISIBLE, J("対象：").c_str(), rect(150, 272, 44, 20));
    m_choice.CreateControl(WS_VISIBLE | WS_TABSTOP, "", rect(196, 268, 180, 26), this, IDC_SHARED_FILES_CHOICE);
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("読み込む(&D)").c_str(), rect(386, 268, 90, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("閉じる(&C)").c_str(), rect(480, 268, 90, 26));
}

BOOL CtoolSharedFilesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("共有ファイルの確認").c_str());
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (const char* text : {"リストのファイルすべて", "更新されたファイルのみ", "選択されたファイルのみ"})
        m_choice.AddString(J(text).c_str());
    m_choice.SetCurSel(0);
    int col = 0;
    m_list.InsertColumn(col++, J("名称").c_str(), LVCFMT_LEFT, 120);
    m_list.InsertColumn(col++, J("種類").c_str(), LVCFMT_LEFT, 120);
    m_list.InsertColumn(col++, J("状態").c_str(), LVCFMT_LEFT, 70);
    m_list.InsertColumn(col++, J("更新").c_str(), LVCFMT_CENTER, 60);
    m_list.InsertColumn(col, J("場所").c_str(), LVCFMT_LEFT, 230);
    // Comes last because it fills the list and sets the load button, which need the columns and
    // the download choice in place.
    SelectTab(0);
    return TRUE;
}

void CtoolSharedFilesDlg::SelectTab(int tab)
{
    // A tab outside 0 to 3 falls back to the tab of all items.
    m_nTab = tab < 0 || tab > 3 ? 0 : tab;
    for (int i = 0; i < 4; ++i)
        if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_SHARED_FILES_TAB_ALL + i)))
            b->SetCheck(i == m_nTab ? 1 : 0);
    fill();
}

std::vector<DsharedFileInfo> CtoolSharedFilesDlg::records() const
{
    return m_nTab == 0 ? mgr()->GetAllInfo() : mgr()->ExtractInfoByType(m_nTab - 1);
}

int CtoolSharedFilesDlg::stateOf(const DsharedFileInfo& info) const
{
    // The register is asked first, since the write check means nothing for an item it does not
    // hold. After that 0 becomes state 1, SHARED_NOT_WRITABLE becomes 0 and any other code becomes
    // 2, the numbers stateText and RowStates use.
    if (!mgr()->IsExist(info.nType, info.strNetPath))
        return 3;
    const long code = mgr()->CheckWritePermission(info.nType, info.strNetPath);
    return code == 0 ? 1 : code == SHARED_NOT_WRITABLE ? 0 : 2;
}

void CtoolSharedFilesDlg::fill()
{
    m_list.DeleteAllItems();
    const bool all = m_nTab == 0;
    // A single-type tab folds the kind column away.
    m_list.SetColumnWidth(1, all ? 120 : 0);
    m_rowStates.clear();
    // The rows are the records in the register's order, which is type order:
    // a selected row is the record at its position.
    for (const DsharedFileInfo& info : records()) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), info.strName);
        int c = 1;
        m_list.SetItemText(row, c++, mgr()->GetInfoTitleByType(info.nType, 0));
        const int state = stateOf(info);
        m_rowStates.push_back(state);
        m_list.SetItemText(row, c++, J(stateText(state)).c_str());
        const bool changed = info.IsNetwork() && mgr()->CheckModifiedWithNetPath(info.nType, info.strNetPath);
        m_list.SetItemText(row, c++, J(changed ? (all ? "○" : "更新あり") : (all ? "--" : "---")).c_str());
        m_list.SetItemText(row, c, platform::userPath(info.strNetPath.GetString()).c_str());
    }
    // The new rows carry no selection, so the button has to be worked out again for the choice of
    // selected files.
    refreshDownloadButton();
}

std::vector<DsharedFileInfo> CtoolSharedFilesDlg::ItemsToDownload()
{
    std::vector<DsharedFileInfo> list = records();
    const int choice = m_choice.GetCurSel();
    // No choice at all (-1) is treated like choice 0, the whole list.
    if (choice <= 0)
        return list;
    std::vector<DsharedFileInfo> out;
    // Rows that are no longer the register's are not resolved against it.
    const bool rowsCurrent = static_cast<int>(list.size()) == m_list.GetItemCount();
    for (size_t i = 0; i < list.size(); ++i) {
        // Choice 1 takes the changed items, choice 2 the selected rows. Equal counts do not prove
        // that the rows still show the same records, so a selected row must also carry the
        // record's path in its last column before it is taken.
        if (choice == 1 ? mgr()->CheckModifiedWithNetPath(list[i].nType, list[i].strNetPath)
                        : rowsCurrent && (m_list.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED) &&
                              m_list.GetItemText(static_cast<int>(i), static_cast<int>(m_list.GetColumnCount()) - 1) ==
                                  platform::userPath(list[i].strNetPath.GetString()).c_str())
            out.push_back(list[i]);
    }
    return out;
}

void CtoolSharedFilesDlg::refreshDownloadButton()
{
    if (CWnd* b = GetDlgItem(IDOK))
        b->EnableWindow(!ItemsToDownload().empty());
}

long CtoolSharedFilesDlg::Download()
{
    const std::vector<DsharedFileInfo> items = ItemsToDownload();
    long result = 0;
    CString failedPath;
    // A first pass over the memories, before anything is copied: the user's own databases are
    // closed once per dialog, the other clients are told to close theirs, and the local file must
    // come free. One memory that stays in use ends the download with -1 while no item has been
    // copied yet.
    for (const DsharedFileInfo& info : items) {
        if (info.nType != SHARED_ITEM_TMDB || !m_pTrm)
            continue;
        if (!m_bTmClosed) {
            m_pTrm->TMCloseAllUserDB();
            m_bTmClosed = TRUE;
        }
        mgr()->BroadcastCloseAllUserTMDB();
        if (!mgr()->WaitForAccess(info.nType, info.strDownloadPath, 1, 6000)) {
            mgr()->ShowErrorMessageForAnotherClientUsing(info.nType, info.strName, "");
            result = -1;
            break;
        }
    }
    if (result == 0) {
        for (const DsharedFileInfo& info : items) {
            if (!info.IsNetwork())
                continue;
            // A local copy that does not exist yet needs no waiting. One that is still in use is
            // reported and passed over, and the loop goes on with the next item.
            if (mgr()->IsExist(info.nType, info.strDownloadPath) &&
                !mgr()->WaitForAccess(info.nType, info.strDownloadPath, 1, 6000)) {
                mgr()->ShowErrorMessageForAnotherClientUsing(info.nType, info.strName, "");
                continue;
            }
            result = mgr()->DownSyncWithNetPath(info.nType, info.strNetPath, 0);
            if (result != 0) {
                failedPath = info.strNetPath;
                break;
            }
        }
    }
    if (m_pTrm && (m_nTab == 0 || m_nTab == 3))
        m_pTrm->ReloadSharedDBNames();
    // Rebuilt before the message appears, so the list behind it already shows the state after the
    // download.
    fill();
    if (result == 0) {
        AfxMessageBox(J("共有ファイルの読み込みが完了しました。").c_str(), MB_OK | MB_ICONINFORMATION);
    } else if (result == -1) {
        AfxMessageBox(J("共有ファイルの読み込みを中断しました。").c_str(), MB_OK | MB_ICONINFORMATION);
    } else {
        CString text;
        text.Format(J("共有ファイルの読み込み中にエラーが発生しました。\n%s%s").c_str(),
                    mgr()->GetErrorMessage(result, -1).GetString(), failedPath.GetString());
        AfxMessageBox(text, MB_OK);
    }
    return result;
}

BOOL CtoolSharedFilesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= IDC_SHARED_FILES_TAB_ALL && id < IDC_SHARED_FILES_TAB_ALL + 4) {
        if (static_cast<int>(id - IDC_SHARED_FILES_TAB_ALL) != m_nTab)
            SelectTab(static_cast<int>(id - IDC_SHARED_FILES_TAB_ALL));
        return TRUE;
    }
    if (id == IDC_SHARED_FILES_REFRESH) {
        fill();
        return TRUE;
    }
    if (id == IDC_SHARED_FILES_LIST && code == LVN_ITEMCHANGED) {
        refreshDownloadButton();
        return TRUE;
    }
    if (id == IDC_SHARED_FILES_CHOICE && code == CBN_SELCHANGE) {
        refreshDownloadButton();
        return TRUE;
    }
    if (id == IDOK) {
        // The dialog stays open after a download.
        if (CWnd* b = GetDlgItem(IDOK); b && b->IsWindowEnabled())
            Download();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CtoolSharedFilesDlg::OnCancel()
{
    // OnCommand keeps IDOK from closing the dialog, so the memories that Download closed are taken
    // up again here, after the dialog has ended.
    CDialog::OnCancel();
    if (m_bTmClosed && m_pTrm)
        m_pTrm->TMReopenAllUserDB();
}
