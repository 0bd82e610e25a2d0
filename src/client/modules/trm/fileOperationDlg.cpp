// The file-operation dialog, its file page and its two sharing pages.
#include "fileOperationDlg.h"

#include "sharedFileLib.h"
#include "trmSharedFileMgr.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The controls are laid out by position and size, while RECT holds edges: rect(10, 10, 100, 22)
// gives right 110 and bottom 32.
RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

CsharedFileMgr* mgr() { return CsharedFileMgr::GetInstance(); }

std::string osPath(const CString& path) { return platform::toOsPath(path.GetString()); }
CString programPath(const std::string& path) { return CString(platform::fromOsPath(path).c_str()); }

const char* const kFileSection = "DIALOG\\CfileOperationFilePage";
const char* const kStartSection = "DIALOG\\fileOperationStartSharedPage";
const char* const kEditSection = "DIALOG\\fileOperationEditSharedPage";

CWinApp* profile() { return AfxGetApp(); }

// Gives null for a missing control and for one that is no button, so check() then does nothing and
// checked() answers false.
CButton* button(CWnd* w, UINT id) { return dynamic_cast<CButton*>(w->GetDlgItem(id)); }
bool checked(CWnd* w, UINT id)
{
    CButton* b = button(w, id);
    return b && b->GetCheck() == BST_CHECKED;
}
void check(CWnd* w, UINT id, bool on)
{
    if (CButton* b = button(w, id))
        b->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}
void setText(CWnd* w, UINT id, const char* text)
{
    if (CWnd* c = w->GetDlgItem(id))
        c->SetWindowText(text);
}
void enable(CWnd* w, UINT id, bool on)
{
    if (CWnd* c = w->GetDlgItem(id))
        c->EnableWindow(on ? TRUE : FALSE);
}

// The shared item whose net path is path, if the register has one.
bool infoFromNetPath(int type, const CString& path, DsharedFileInfo* out)
{
    // Both sides are compared in their converted form. When nothing matches, out is left
    // untouched, so callers look at the return value before they use it.
    const std::string p = osPath(path);
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(type))
        if (osPath(info.strNetPath) == p) {
            if (out)
                *out = info;
            return true;
        }
    return false;
}

// The folders manager, which owns the user's register; null when shared
// files are off.
CsharedFileMgrFolders* folders() { return dynamic_cast<CsharedFileMgrFolders*>(mgr()); }

// Tells whether path is folder or lies below it. A bare prefix test is not enough: with folder
// "/home/u", the path "/home/u2/x" shares the prefix, but the character after it is "2" and not
// "/", so it is outside. A folder that itself ends in "/", such as the root, needs no further
// separator.
bool sameOrInside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    // Links and dots are resolved as far as the path exists, so a folder reached through a link is
    // judged by its real place.
    const fs::path p = fs::weakly_canonical(path, ec), f = fs::weakly_canonical(folder, ec);
    const std::string ps = p.string(), fsText = f.string();
    return ps == fsText || (ps.size() > fsText.size() && ps.compare(0, fsText.size(), fsText) == 0 &&
                            (fsText.back() == '/' || ps[fsText.size()] == '/'));
}

}  // namespace

// Every field goes back to its default, so a run that is refused or fails does not leave the
// values of an earlier one behind.
void ResetFileOperationResult(DfileOperationResult& result) { result = DfileOperationResult(); }

// ------------------------------------------------------------------ page

CfileOperationPage::CfileOperationPage(UINT id, const char* caption, const char* itemPath, const char* itemName)
    : CPropertyPage(id, J(caption).c_str()), m_strItemPath(itemPath ? itemPath : ""),
      m_strItemName(itemName ? itemName : "")
{
}

// Null while the page sits in no sheet of this kind. The callers test for it, and itemType() then
// gives -1.
CfileOperationBaseDlg* CfileOperationPage::Owner() const { return dynamic_cast<CfileOperationBaseDlg*>(GetSheet()); }

int CfileOperationPage::itemType() const { return Owner() ? Owner()->GetItemType() : -1; }

// The run button belongs to the dialog and is shared by both pages. Without a dialog or button the
// call has no effect, so a page may refresh at any time.
void CfileOperationPage::enableRun(BOOL on)
{
    if (CfileOperationBaseDlg* owner = Owner())
        if (CWnd* run = owner->GetDlgItem(IDOK))
            run->EnableWindow(on);
}

CString CfileOperationPage::text(UINT id) const
{
    CString s;
    if (CWnd* c = GetDlgItem(id))
        c->GetWindowText(s);
    return s;
}

void CfileOperationPage::addLocation()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("ファイルの場所：").c_str(), rect(10, 10, 100, 22));
    AddControl<CEdit>(IDC_FILEOP_LOCATION, WS_VISIBLE | ES_READONLY, m_strItemPath.GetString(),
                      rect(112, 8, 430, 24));
}

// The order matters: LoadSettings brings back what was stored, InitControls may overrule it (a
// stored move becomes a copy when the rights are lacking), and RefreshRunButton reads the controls
// as they ended up.
BOOL CfileOperationPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    LoadSettings();
    InitControls();
    RefreshRunButton();
    return TRUE;
}

BOOL CfileOperationPage::OnSetActive()
{
    // The other page may have left the shared run button in a state that does not fit this one.
    RefreshRunButton();
    return TRUE;
}

// The kinds are the values kept in m_nKind: 0 copy, 1 move, 2 delete, 3 start of sharing, 5 change
// of administrators. Code 0 asks the manager for the text of a success.
void CfileOperationPage::ShowSuccessMessage(int kind)
{
    AfxMessageBox(mgr()->GetErrorMessage(0, kind), MB_OK | MB_ICONINFORMATION);
}

void CfileOperationPage::ShowErrorMessage(int kind, long code)
{
    AfxMessageBox(mgr()->GetErrorMessage(code, kind), MB_OK);
}

// ------------------------------------------------------------------ file page

CfileOperationFilePage::CfileOperationFilePage(const char* itemPath, const char* name, const char* comment)
    : CfileOperationPage(IDD_FILEOP_FILE_PAGE, "ファイル操作", itemPath, name), m_strName(name ? name : ""),
      m_strComment(comment ? comment : "")
{
}

const char* CfileOperationFilePage::nameLabel() const { return "辞書名(&N)："; }
const char* CfileOperationFilePage::infoTitle() const { return "辞書情報"; }

void CfileOperationFilePage::CreateControls()
{
    addLocation();
    AddControl<CButton>(IDC_FILEOP_KIND_GROUP, WS_VISIBLE | BS_GROUPBOX, J("操作の種類").c_str(), rect(10, 40, 530, 56));
    const char* kinds[] = {"コピー(&C)", "移動(&M)", "削除(&D)"};
    // The ids of copy, move and delete must stay consecutive, in this order: the loops here and in
    // Operation() and the stored setting all use the offset 0, 1 or 2. WS_GROUP on the first
    // button starts the radio group.
    for (int i = 0; i < 3; ++i)
        AddControl<CButton>(IDC_FILEOP_COPY + i, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                            J(kinds[i]).c_str(), rect(24 + i * 130, 62, 120, 24));
    AddControl<CButton>(IDC_FILEOP_DEST_GROUP, WS_VISIBLE | BS_GROUPBOX, J("転送先").c_str(), rect(10, 104, 530, 64));
    AddControl<CEdit>(IDC_FILEOP_DEST_FOLDER, WS_VISIBLE | WS_TABSTOP, m_strDestFolder.GetString(),
                      rect(24, 130, 360, 26));
    // The folder is typed: the workbench has no folder chooser yet.
    AddControl<CButton>(IDC_FILEOP_DEST_BROWSE, WS_VISIBLE | WS_TABSTOP | WS_DISABLED,
                        J("フォルダ選択(&O)...").c_str(), rect(392, 130, 136, 26));
    AddControl<CButton>(IDC_FILEOP_INFO_GROUP, WS_VISIBLE | BS_GROUPBOX, J(infoTitle()).c_str(), rect(10, 176, 530, 100));
    AddControl<CStatic>(IDC_FILEOP_NAME_LABEL, WS_VISIBLE, J(nameLabel()).c_str(), rect(24, 204, 110, 22));
    AddControl<CEdit>(IDC_FILEOP_NAME, WS_VISIBLE | WS_TABSTOP, m_strName.GetString(),
                      rect(140, 200, 388, 26));
    AddControl<CStatic>(IDC_FILEOP_COMMENT_LABEL, WS_VISIBLE, J("コメント(&K)：").c_str(), rect(24, 240, 110, 22));
    AddControl<CEdit>(IDC_FILEOP_COMMENT, WS_VISIBLE | WS_TABSTOP, m_strComment.GetString(),
                      rect(140, 236, 388, 26));
    AddControl<CStatic>(IDC_FILEOP_NOTE, WS_VISIBLE, "", rect(10, 286, 530, 22));
    m_bar.CreateControl(WS_VISIBLE, "", rect(10, 316, 530, 20), this, IDC_FILEOP_PROGRESS);
}

// Copy is the fallback: a stored value other than 1 or 2, or none at all, leaves it checked.
void CfileOperationFilePage::LoadSettings()
{
    const int op = int(profile()->GetProfileInt(kFileSection, "OperationType", 0));
    m_strDestFolder = profile()->GetProfileString(kFileSection, "DstDirPath", "");
    setText(this, IDC_FILEOP_DEST_FOLDER, m_strDestFolder);
    check(this, IDC_FILEOP_COPY, true);
    if (op == 1 || op == 2) {
        // Copy has to be cleared by hand, because Operation() returns the first checked button and
        // a copy still checked would win over the stored choice.
        check(this, IDC_FILEOP_COPY, false);
        check(this, IDC_FILEOP_COPY + op, true);
    }
}

void CfileOperationFilePage::SaveSettings()
{
    // A page that was never opened has no controls; saving it would replace the stored folder with
    // an empty text.
    if (!IsPageCreated())
        return;
    // Without a checked button Operation() gives -1, which is stored as 0, a copy.
    profile()->WriteProfileInt(kFileSection, "OperationType", std::max(Operation(), 0));
    profile()->WriteProfileString(kFileSection, "DstDirPath", text(IDC_FILEOP_DEST_FOLDER));
}

// Only OK and READ_ONLY leave move and delete available. With any other code the page is forced to
// copy, both buttons are disabled, and the note tells whether the right is missing or the
// administrator data could not be had.
void CfileOperationFilePage::InitControls()
{
    const long code = mgr()->CheckWritePermission(itemType(), m_strItemPath);
    if (code != sharedfile::OK && code != sharedfile::READ_ONLY) {
        check(this, IDC_FILEOP_MOVE, false);
        check(this, IDC_FILEOP_DELETE, false);
        check(this, IDC_FILEOP_COPY, true);
        enable(this, IDC_FILEOP_MOVE, false);
        enable(this, IDC_FILEOP_DELETE, false);
        const char* note = code == sharedfile::ERR_NO_RIGHT_DICT ? "※ この辞書に対して移動・削除の権限がありません"
                           : code == sharedfile::ERR_NO_RIGHT_TM ? "※ この翻訳メモリに対して移動・削除の権限がありません"
                                                                 : "※ 管理者情報が取得できないため、移動・削除ができません";
        setText(this, IDC_FILEOP_NOTE, J(note).c_str());
    }
    // Comes after the rights check, since that may have turned a stored delete into a copy, which
    // needs the fields again.
    enableFields();
}

int CfileOperationFilePage::Operation() const
{
    // The cast is there because checked() takes a non-const window; nothing is changed.
    for (int i = 0; i < 3; ++i)
        if (checked(const_cast<CfileOperationFilePage*>(this), IDC_FILEOP_COPY + i))
            return i;
    return -1;
}

void CfileOperationFilePage::enableFields()
{
    // A delete has neither a target nor a new name, so these fields count for copy and move only.
    const bool fields = Operation() != 2;
    for (UINT id : {IDC_FILEOP_DEST_GROUP, IDC_FILEOP_DEST_FOLDER, IDC_FILEOP_INFO_GROUP, IDC_FILEOP_NAME_LABEL,
                    IDC_FILEOP_NAME, IDC_FILEOP_COMMENT_LABEL, IDC_FILEOP_COMMENT})
        enable(this, id, fields);
}

void CfileOperationFilePage::RefreshRunButton()
{
    const int op = Operation();
    // Copy and move need a name and a folder, a delete needs neither. Whether the folder exists is
    // not tested at each key but in ExecuteTransfer.
    enableRun(op != 0 && op != 1 ? TRUE : (!text(IDC_FILEOP_NAME).IsEmpty() && !text(IDC_FILEOP_DEST_FOLDER).IsEmpty()));
}

BOOL CfileOperationFilePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The range test relies on the consecutive ids of the three radio buttons.
    if (id >= IDC_FILEOP_COPY && id <= IDC_FILEOP_DELETE && code == BN_CLICKED) {
        enableFields();
        RefreshRunButton();
        return TRUE;
    }
    if ((id == IDC_FILEOP_DEST_FOLDER || id == IDC_FILEOP_NAME) && code == EN_CHANGE) {
        RefreshRunButton();
        return TRUE;
    }
    return CfileOperationPage::OnCommand(wParam, lParam);
}

// The result goes back to the dialog's OnOK: 0 lets it close, any other code keeps it open.
long CfileOperationFilePage::Execute()
{
    switch (Operation()) {
    case 0: return ExecuteTransfer(0);
    case 1: return ExecuteTransfer(1);
    case 2: return ExecuteDelete();
    }
    return 0;
}

// Hands the files to sharedfile::fileOperation and ties the bar and the page's own steps to its
// progress. op says what happens to the files, kind which steps run: a move comes in as OP_COPY
// with kind 1, since its sources are deleted later by ExecuteTransfer.
long CfileOperationFilePage::run(int op, const std::vector<std::pair<std::string, std::string>>& files, int kind)
{
    std::vector<sharedfile::FilePair> pairs;
    for (const auto& [from, to] : files)
        pairs.push_back({from, to});
    m_progress.clear();
    // At least 1, so an empty list does not give the bar a range without length.
    m_bar.SetRange(0, short(std::max<size_t>(pairs.size(), 1)));
    m_bar.SetPos(0);
    // The page's own steps run before the first file and after the last; a
    // code from them stops the operation, which then undoes what it did.
    auto progress = [&](size_t done, size_t total, const std::string&) -> long {
        m_progress.emplace_back(int(done), int(total));
        m_bar.SetPos(int(done));
        // With two pairs, done 0 runs the step before, done 1 only moves the bar, and done 2 runs
        // the step after.
        if (done == 0) {
            if (const long c = kind == 2 ? BeforeDelete() : BeforeTransfer())
                return c;
        }
        if (done == total)
            return kind == 2 ? AfterDelete() : AfterTransfer();
        return 0;
    };
    return sharedfile::fileOperation(op, pairs, progress);
}

// Copies the item to the target folder, and for a move deletes the source afterwards. The checks
// and questions come first, so a refusal leaves the disk as it was. Then the copies are made, the
// administrator file follows, the result is filled in, and only at the end are the sources deleted
// and the register brought up to date. move is 0 or 1 and serves as the message kind too.
long CfileOperationFilePage::ExecuteTransfer(int move)
{
    const int type = itemType();
    CfileOperationBaseDlg* owner = Owner();
    if (!owner)
        return FILEOP_NO_MANAGER;
    ResetFileOperationResult(owner->m_result);
    m_nMove = move;
    m_strDestFolder = text(IDC_FILEOP_DEST_FOLDER);
    m_strName = text(IDC_FILEOP_NAME);
    m_strComment = text(IDC_FILEOP_COMMENT);
    const std::string folder = osPath(m_strDestFolder);
    std::error_code ec;
    // The overload with an error code does not throw; a folder that cannot be looked at is treated
    // like a missing one.
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        AfxMessageBox(J("転送先のフォルダがみつかりません。").c_str(), MB_OK);
        return FILEOP_REFUSED;
    }
    if (move && !ConfirmMove())
        return FILEOP_REFUSED;
    const std::string item = osPath(m_strItemPath);
    std::string dest;
    // From here on dest is used as uniqueName filled it, not put together again from the folder
    // and the file name.
    if (!sharedfile::uniqueName((fs::path(folder) / fs::path(item).filename()).string(), dest))
        return sharedfile::ERR_NO_UNIQUE;
    // A move into a team folder keeps the user's copy in his download folder.
    const bool network = move && CfileOperationBaseDlg::IsNetworkFolder(folder);
    std::string download;
    if (network) {
        const std::string downloads = CfileOperationBaseDlg::DownloadFolder(type);
        fs::create_directories(downloads, ec);
        // The result of create_directories is not looked at. What counts is that the folder is
        // there now, whether it was just made or existed before.
        if (!fs::is_directory(downloads, ec))
            return FILEOP_NO_DOWNLOAD_FOLDER;
        if (!sharedfile::uniqueName((fs::path(downloads) / fs::path(item).filename()).string(), download))
            return sharedfile::ERR_NO_UNIQUE;
    }
    // Both paths must be set before run(), because AfterTransfer is called from inside it and
    // names the files through these members.
    m_strDestPath = programPath(dest);
    m_strDownloadPath = download.empty() ? CString() : programPath(download);

    // The transfer copies; the sources go last, after everything landed.
    std::vector<std::pair<std::string, std::string>> files{{item, dest}};
    // Both copies are made from the item itself. A move to a network folder thus has two pairs,
    // any other transfer one.
    if (!download.empty())
        files.emplace_back(item, download);
    long code = run(sharedfile::OP_COPY, files, move);
    if (code != 0) {
        // The source has not been touched yet, so removing the copies restores the state before
        // the transfer. Removing a file that was not made is no error.
        fs::remove(dest, ec);
        if (!download.empty())
            fs::remove(download, ec);
        ShowErrorMessage(move, code);
        return code;
    }
    // Asked while the source is still there; the answer is needed again below, when the files to
    // delete are gathered.
    const bool hasAdmin = sharedfile::hasAdminFile(item);
    if (move && hasAdmin) {
        const std::string adminTo = sharedfile::adminFilePath(dest);
        // With skip_existing, copy_file also returns false when the target is already there. Only
        // a set error code means a failure, and that warns the user without stopping the move.
        if (!fs::copy_file(sharedfile::adminFilePath(item), adminTo, fs::copy_options::skip_existing, ec) && ec) {
            CString text;
            text.Format(J("管理者情報の移動ができません。\n%sファイルのみの移動を行います。").c_str(),
                        mgr()->GetInfoTitleByType(type, 0).GetString());
            AfxMessageBox(text, MB_OK);
        }
    }
    CString done = mgr()->GetErrorMessage(0, move);
    if (network) {
        CString shared;
        shared.Format(J("\n%sはネットワーク上に共有されました。").c_str(), mgr()->GetInfoTitleByType(type, 1).GetString());
        done += shared;
    }
    AfxMessageBox(done, MB_OK | MB_ICONINFORMATION);
    DfileOperationResult& r = owner->m_result;
    r.m_nKind = move;
    r.m_nFlag = move;
    r.m_strItemPath = m_strItemPath;
    r.m_strDestPath = m_strDestPath;
    r.m_strDownloadPath = m_strDownloadPath;
    r.m_strName = m_strName;
    r.m_strComment = m_strComment;
    r.m_bDone = 1;
    if (move) {
        // The item itself may be a shared one: its shared file and download
        // copy go, and so does its registration.
        DsharedFileInfo info;
        // One to three files go: the item, its download copy when it was registered as a network
        // share, and its administrator file when it had one. The empty second path marks a delete.
        std::vector<sharedfile::FilePair> sources{{item, ""}};
        // info is filled before the register entry is removed, because the download path comes
        // from it.
        const bool registered = infoFromNetPath(type, m_strItemPath, &info);
        if (registered && info.IsNetwork())
            sources.push_back({osPath(info.strDownloadPath), ""});
        if (hasAdmin)
            sources.push_back({sharedfile::adminFilePath(item), ""});
        // No progress function is given, so neither the bar nor the page's steps before and after
        // run a second time.
        sharedfile::fileOperation(sharedfile::OP_DELETE, sources, {});
        if (registered)
            mgr()->RemoveInfoFromNetPath(type, m_strItemPath);
    }
    // A download path exists only after a move into a network folder. The moved file is then
    // registered under its new place, after the entry of the old one has gone.
    if (!download.empty())
        mgr()->AddInfo(type, m_strDestPath, m_strDownloadPath, m_strName);
    return 0;
}

// Deletes the item and, for a registered network item, its download copy in the same run. The
// register is touched only after the files are gone, so a failed delete keeps the entry.
long CfileOperationFilePage::ExecuteDelete()
{
    if (!mgr()->IsEnabled())
        return FILEOP_NO_MANAGER;
    CfileOperationBaseDlg* owner = Owner();
    if (!owner)
        return FILEOP_NO_MANAGER;
    if (!ConfirmDelete())
        return FILEOP_REFUSED;
    const int type = itemType();
    ResetFileOperationResult(owner->m_result);
    const std::string item = osPath(m_strItemPath);
    // The pairs have the same form as for a transfer, with an empty target.
    std::vector<std::pair<std::string, std::string>> files{{item, ""}};
    DsharedFileInfo info;
    const bool registered = infoFromNetPath(type, m_strItemPath, &info);
    if (registered && info.IsNetwork())
        files.emplace_back(osPath(info.strDownloadPath), "");
    const long code = run(sharedfile::OP_DELETE, files, 2);
    if (code != 0) {
        ShowErrorMessage(2, code);
        return code;
    }
    owner->m_result.m_nKind = 2;
    owner->m_result.m_strItemPath = m_strItemPath;
    owner->m_result.m_bDone = 1;
    ShowSuccessMessage(2);
    // Uses the answer taken before the delete. The entry goes together with the administrator file
    // beside the shared one; an error in removing that file is not reported.
    if (registered) {
        mgr()->RemoveInfoFromNetPath(type, m_strItemPath);
        std::error_code ec;
        fs::remove(sharedfile::adminFilePath(item), ec);
    }
    return 0;
}

// ------------------------------------------------------------------ start sharing

CfileOperationStartSharedPage::CfileOperationStartSharedPage(const char* itemPath, const char* name)
    : CfileOperationPage(IDD_FILEOP_START_SHARED_PAGE, "共有操作", itemPath, name)
{
}

void CfileOperationStartSharedPage::CreateControls()
{
    addLocation();
    AddControl<CButton>(IDC_FILEOP_SHARE_GROUP, WS_VISIBLE | BS_GROUPBOX, J("公開先").c_str(), rect(10, 40, 530, 70));
    AddControl<CStatic>(IDC_FILEOP_SHARE_LABEL, WS_VISIBLE, J("フォルダ(&J)：").c_str(), rect(24, 70, 90, 22));
    AddControl<CEdit>(IDC_FILEOP_SHARE_FOLDER, WS_VISIBLE | WS_TABSTOP, "", rect(116, 66, 270, 26));
    AddControl<CButton>(IDC_FILEOP_SHARE_BROWSE, WS_VISIBLE | WS_TABSTOP | WS_DISABLED,
                        J("フォルダ選択(&O)...").c_str(), rect(392, 66, 136, 26));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("共有を開始します").c_str(), rect(10, 122, 300, 22));
    AddControl<CButton>(IDC_FILEOP_BECOME_ADMIN, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        J("管理者になる(&L)").c_str(), rect(10, 150, 300, 24));
}

// Fills the members only; InitControls then puts them into the controls. Without a stored value
// the box for becoming administrator is checked, and any nonzero value becomes 1.
void CfileOperationStartSharedPage::LoadSettings()
{
    m_strShareFolder = profile()->GetProfileString(kStartSection, "DstDirPath", "");
    m_bBecomeAdmin = profile()->GetProfileInt(kStartSection, "AdminLockCheck", 1) ? 1 : 0;
}

void CfileOperationStartSharedPage::InitControls()
{
    setText(this, IDC_FILEOP_SHARE_FOLDER, m_strShareFolder);
    check(this, IDC_FILEOP_BECOME_ADMIN, m_bBecomeAdmin != 0);
}

void CfileOperationStartSharedPage::SaveSettings()
{
    if (!IsPageCreated())
        return;
    profile()->WriteProfileString(kStartSection, "DstDirPath", text(IDC_FILEOP_SHARE_FOLDER));
    profile()->WriteProfileInt(kStartSection, "AdminLockCheck", checked(this, IDC_FILEOP_BECOME_ADMIN) ? 1 : 0);
}

void CfileOperationStartSharedPage::RefreshRunButton() { enableRun(!text(IDC_FILEOP_SHARE_FOLDER).IsEmpty()); }

BOOL CfileOperationStartSharedPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FILEOP_SHARE_FOLDER && HIWORD(wParam) == EN_CHANGE) {
        RefreshRunButton();
        return TRUE;
    }
    return CfileOperationPage::OnCommand(wParam, lParam);
}

// Publishes the item in a network folder through sharedfile::startSharing and names the shared
// file by AfterCopy. It needs the folders manager itself, not just any manager, because the
// register is handed over with the request.
long CfileOperationStartSharedPage::Execute()
{
    CfileOperationBaseDlg* owner = Owner();
    CsharedFileMgrFolders* manager = folders();
    if (!owner || !manager)
        return FILEOP_NO_MANAGER;
    const int type = itemType();
    ResetFileOperationResult(owner->m_result);
    m_strShareFolder = text(IDC_FILEOP_SHARE_FOLDER);
    m_bBecomeAdmin = checked(this, IDC_FILEOP_BECOME_ADMIN) ? 1 : 0;
    const std::string folder = osPath(m_strShareFolder);
    // Tested before the folder's existence, so a local folder gets the message about network
    // folders even if it is missing.
    if (!CfileOperationBaseDlg::IsNetworkFolder(folder)) {
        AfxMessageBox(J("共有を開始する場合は、転送先にネットワーク上のフォルダを指定してください。").c_str(), MB_OK);
        return FILEOP_REFUSED;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        AfxMessageBox(J("転送先のフォルダがみつかりません。").c_str(), MB_OK);
        return FILEOP_REFUSED;
    }
    sharedfile::ShareRequest request;
    request.type = type;
    request.itemPath = osPath(m_strItemPath);
    // The dialog's texts are in code page 932, while the request takes its name in UTF-8.
    request.name = platform::cp932ToUtf8(m_strItemName.GetString());
    request.folder = folder;
    request.becomeAdmin = m_bBecomeAdmin != 0;
    request.ownFolders = CfileOperationBaseDlg::OwnFolders();
    std::string net;
    long code = sharedfile::startSharing(manager->registry(), request, net);
    // This code has a message of its own, is returned as a refusal, and does not reach the general
    // error message below.
    if (code == sharedfile::ERR_REFUSED_FOLDER) {
        AfxMessageBox(J("このフォルダにはファイルを公開できません。").c_str(), MB_OK);
        return FILEOP_REFUSED;
    }
    if (code == sharedfile::OK) {
        // Here the shared file stands for both paths. They must be set before AfterCopy, which
        // gets no arguments.
        m_strDestPath = m_strDownloadPath = programPath(net);
        if ((code = AfterCopy()) != 0) {
            // A shared file that could not be named is taken back.
            sharedfile::stopSharing(manager->registry(), type, net);
            fs::remove(net, ec);
            fs::remove(sharedfile::adminFilePath(net), ec);
        }
    }
    // Reached by a failed start and by a failed naming alike; in both cases the page shows the
    // code and the dialog stays open.
    if (code != 0) {
        ShowErrorMessage(3, code);
        return code;
    }
    DfileOperationResult& r = owner->m_result;
    r.m_nKind = 3;
    r.m_nFlag = 1;
    r.m_strItemPath = m_strItemPath;
    r.m_strDestPath = r.m_strDownloadPath = m_strDestPath;
    r.m_strName = m_strItemName;
    r.m_bDone = 1;
    ShowSuccessMessage(3);
    return 0;
}

// ------------------------------------------------------------------ edit sharing

CfileOperationEditSharedPage::CfileOperationEditSharedPage(const char* itemPath)
    : CfileOperationPage(IDD_FILEOP_EDIT_SHARED_PAGE, "共有操作", itemPath, "")
{
}

void CfileOperationEditSharedPage::CreateControls()
{
    addLocation();
    AddControl<CButton>(IDC_FILEOP_SHARE_GROUP, WS_VISIBLE | BS_GROUPBOX, J("操作の種類").c_str(), rect(10, 40, 530, 56));
    AddControl<CButton>(IDC_FILEOP_CHANGE_ADMINS, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP,
                        J("管理者の変更(&M)").c_str(), rect(24, 62, 180, 24));
    AddControl<CButton>(IDC_FILEOP_STOP_SHARING, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON,
                        J("共有解除(&R)").c_str(), rect(214, 62, 180, 24));
    AddControl<CButton>(IDC_FILEOP_ADMIN_GROUP, WS_VISIBLE | BS_GROUPBOX, J("現在の管理者").c_str(), rect(10, 104, 530, 190));
    // Single selection fits DeleteAdmin, which takes the first selected row only.
    m_list.CreateControl(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, "",
                         rect(24, 128, 370, 154), this, IDC_FILEOP_ADMIN_LIST);
    AddControl<CButton>(IDC_FILEOP_ADMIN_SELF, WS_VISIBLE | WS_TABSTOP, J("管理者になる(&B)").c_str(), rect(402, 128, 126, 26));
    AddControl<CButton>(IDC_FILEOP_ADMIN_ADD, WS_VISIBLE | WS_TABSTOP, J("追加(&A)").c_str(), rect(402, 162, 126, 26));
    AddControl<CButton>(IDC_FILEOP_ADMIN_DELETE, WS_VISIBLE | WS_TABSTOP, J("削除(&D)").c_str(), rect(402, 196, 126, 26));
    AddControl<CStatic>(IDC_FILEOP_ADMIN_NOTE, WS_VISIBLE, "", rect(10, 300, 530, 22));
    AddControl<CStatic>(IDC_FILEOP_ADMIN_NOTE2, WS_VISIBLE, "", rect(10, 324, 530, 22));
}

// 0 means the change of administrators and every other value the end of sharing; SaveSettings
// writes 0 or 1.
void CfileOperationEditSharedPage::LoadSettings()
{
    const int op = int(profile()->GetProfileInt(kEditSection, "OperationType", 0));
    check(this, IDC_FILEOP_CHANGE_ADMINS, op == 0);
    check(this, IDC_FILEOP_STOP_SHARING, op != 0);
}

void CfileOperationEditSharedPage::SaveSettings()
{
    if (!IsPageCreated())
        return;
    profile()->WriteProfileInt(kEditSection, "OperationType", checked(this, IDC_FILEOP_CHANGE_ADMINS) ? 0 : 1);
}

// Works out what the user may do and keeps it as bits in m_nState. Without an administrator file
// he may change the list. With one that cannot be read only READ_FAILED is set. Otherwise the
// write permission decides: OK gives both MAY_CHANGE and ADMIN_FILE_HELD, READ_ONLY gives
// MAY_CHANGE alone, and any other code gives nothing.
void CfileOperationEditSharedPage::InitControls()
{
    const int type = itemType();
    const std::string item = osPath(m_strItemPath);
    m_nState = 0;
    if (!sharedfile::hasAdminFile(item)) {
        m_nState |= MAY_CHANGE;
    } else if (sharedfile::readAdmins(item, m_stored) != sharedfile::OK) {
        setText(this, IDC_FILEOP_ADMIN_NOTE, J("※ 管理者情報の取得に失敗しました").c_str());
        m_nState |= READ_FAILED;
    } else {
        // The page edits this copy; m_stored stays as read, for comparison and for the end of
        // sharing.
        m_edited = m_stored;
        // The folder's rights decide who writes the administrator file.
        const long code = mgr()->CheckWritePermission(type, m_strItemPath);
        if (code == sharedfile::OK)
            m_nState |= MAY_CHANGE | ADMIN_FILE_HELD;
        else if (code == sharedfile::READ_ONLY)
            m_nState |= MAY_CHANGE;
    }
    // Without either right only the end of sharing remains, so a stored choice of the other
    // operation is overruled here.
    if (!(m_nState & (MAY_CHANGE | ADMIN_FILE_HELD))) {
        check(this, IDC_FILEOP_CHANGE_ADMINS, false);
        enable(this, IDC_FILEOP_CHANGE_ADMINS, false);
        check(this, IDC_FILEOP_STOP_SHARING, true);
        setText(this, IDC_FILEOP_ADMIN_NOTE2, J(type == SHARED_ITEM_TMDB ? "※ この翻訳メモリに対して管理者の変更はできません"
                                                                             : "※ この辞書に対して管理者の変更はできません")
                                                   .c_str());
    }
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, J("ユーザ").c_str(), LVCFMT_LEFT, 185);
    m_list.InsertColumn(1, J("所属").c_str(), LVCFMT_LEFT, 185);
    // The columns have to exist before the rows are filled, and the rows before RefreshControls
    // counts them.
    fillList();
    RefreshControls();
}

// Rebuilds the rows in the order of m_edited. Row i is entry i, and DeleteAdmin relies on that.
// The keys are kept in UTF-8 and converted for display.
void CfileOperationEditSharedPage::fillList()
{
    m_list.DeleteAllItems();
    for (size_t i = 0; i < m_edited.size(); ++i) {
        const int row = m_list.InsertItem(int(i), platform::utf8ToCp932(sharedfile::keyAccount(m_edited[i])).c_str());
        m_list.SetItemText(row, 1, platform::utf8ToCp932(sharedfile::keyHost(m_edited[i])).c_str());
    }
}

void CfileOperationEditSharedPage::RefreshControls()
{
    const bool change = checked(this, IDC_FILEOP_CHANGE_ADMINS);
    if (change && !(m_nState & READ_FAILED)) {
        enable(this, IDC_FILEOP_ADMIN_GROUP, true);
        enable(this, IDC_FILEOP_ADMIN_LIST, true);
        enable(this, IDC_FILEOP_ADMIN_ADD, (m_nState & ADMIN_FILE_HELD) != 0);
        // Deleting needs a row and one of the two rights, while adding somebody else asks for
        // ADMIN_FILE_HELD.
        enable(this, IDC_FILEOP_ADMIN_DELETE, m_list.GetItemCount() > 0 && (m_nState & (MAY_CHANGE | ADMIN_FILE_HELD)));
        const std::string own = sharedfile::ownAdminKey();
        const bool ownFree = sharedfile::isValidAdminKey(own) &&
                             std::find(m_edited.begin(), m_edited.end(), own) == m_edited.end();
        // With an empty list the button is on even if the own key is not valid; BecomeAdmin then
        // tells the user about the key. With entries present, the own key must be valid and not
        // listed yet.
        enable(this, IDC_FILEOP_ADMIN_SELF, (m_nState & MAY_CHANGE) && (m_edited.empty() || ownFree));
    } else {
        for (UINT id : {IDC_FILEOP_ADMIN_SELF, IDC_FILEOP_ADMIN_ADD, IDC_FILEOP_ADMIN_DELETE})
            enable(this, id, false);
        enable(this, IDC_FILEOP_ADMIN_GROUP, change);
        enable(this, IDC_FILEOP_ADMIN_LIST, change);
    }
}

// A change can run only if the list was read, a right is held and the list differs from the stored
// one. The lists are compared in order, so the same keys in another order count as a change. The
// end of sharing can always be started.
void CfileOperationEditSharedPage::RefreshRunButton()
{
    if (checked(this, IDC_FILEOP_CHANGE_ADMINS))
        enableRun(!(m_nState & READ_FAILED) && (m_nState & (MAY_CHANGE | ADMIN_FILE_HELD)) && m_edited != m_stored);
    else
        enableRun(TRUE);
}

// Adds the own key to the edited list only; nothing is written until ChangeAdmins runs.
void CfileOperationEditSharedPage::BecomeAdmin()
{
    const std::string own = sharedfile::ownAdminKey();
    if (!sharedfile::isValidAdminKey(own)) {
        ShowErrorMessage(-1, sharedfile::ERR_OWN_KEY);
        return;
    }
    if (sharedfile::addAdmin(m_edited, own) == sharedfile::OK)
        fillList();
    RefreshControls();
    RefreshRunButton();
}

void CfileOperationEditSharedPage::AddAdmin()
{
    CfileOperationAddAdminDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // The key's form was already tested by the dialog's OnOK, so a failure here is reported as a
    // duplicate.
    if (sharedfile::addAdmin(m_edited, platform::cp932ToUtf8(dlg.m_strKey.GetString())) != sharedfile::OK) {
        AfxMessageBox(J("同じキーの管理者が存在します。管理者の追加は失敗しました。").c_str(), MB_OK);
        return;
    }
    fillList();
    RefreshControls();
    RefreshRunButton();
}

void CfileOperationEditSharedPage::DeleteAdmin()
{
    // Gives -1 when no row is selected, and the check below then leaves the list alone.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || row >= int(m_edited.size()))
        return;
    // Entry and row go together, so the remaining rows still match their indexes in m_edited.
    m_edited.erase(m_edited.begin() + row);
    m_list.DeleteItem(row);
    RefreshControls();
    RefreshRunButton();
}

BOOL CfileOperationEditSharedPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == IDC_FILEOP_CHANGE_ADMINS || id == IDC_FILEOP_STOP_SHARING) && code == BN_CLICKED) {
        RefreshControls();
        RefreshRunButton();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_FILEOP_ADMIN_SELF: BecomeAdmin(); return TRUE;
        case IDC_FILEOP_ADMIN_ADD: AddAdmin(); return TRUE;
        case IDC_FILEOP_ADMIN_DELETE: DeleteAdmin(); return TRUE;
        }
    }
    // A new selection does not alter the edited list, so the run button needs no refresh.
    if (id == IDC_FILEOP_ADMIN_LIST && code == LVN_ITEMCHANGED) {
        RefreshControls();
        return TRUE;
    }
    return CfileOperationPage::OnCommand(wParam, lParam);
}

long CfileOperationEditSharedPage::Execute()
{
    if (CfileOperationBaseDlg* owner = Owner())
        ResetFileOperationResult(owner->m_result);
    return checked(this, IDC_FILEOP_CHANGE_ADMINS) ? ChangeAdmins() : StopSharing();
}

// Writes the edited list as the item's administrators. After an error message it returns 0 as
// well, so the dialog closes; m_bDone is set only when the list was written.
long CfileOperationEditSharedPage::ChangeAdmins()
{
    const int type = itemType();
    const std::string own = sharedfile::ownAdminKey();
    if (!sharedfile::isValidAdminKey(own)) {
        ShowErrorMessage(-1, sharedfile::ERR_OWN_KEY);
        return 0;
    }
    // Asked only if others are listed and the user is not, since he would then lose his right to
    // write. An empty list does not raise the question.
    if (!m_edited.empty() && std::find(m_edited.begin(), m_edited.end(), own) == m_edited.end()) {
        const CString title = mgr()->GetInfoTitleByType(type, 1);
        CString ask;
        ask.Format(J("ネットワーク上の%sの書き込み権限が失われます。\n以後、登録などの%sへの書き込みはできなくなります。\n\n管理者の変更処理を実行しますか？")
                       .c_str(),
                   title.GetString(), title.GetString());
        if (AfxMessageBox(ask, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FILEOP_REFUSED;
    }
    const long code = sharedfile::writeAdmins(osPath(m_strItemPath), m_edited);
    if (code != sharedfile::OK) {
        ShowErrorMessage(-1, code);
        return 0;
    }
    // The written list is now the stored one, so the two compare equal again.
    m_stored = m_edited;
    ShowSuccessMessage(5);
    if (CfileOperationBaseDlg* owner = Owner()) {
        owner->m_result.m_nKind = 5;
        owner->m_result.m_bDone = 1;
    }
    return 0;
}

// Ends the sharing by taking the item out of the register; neither the shared file nor the
// download copy is deleted. The own key is first taken off the administrator list where that file
// is held, so a failed write leaves the registration in place.
long CfileOperationEditSharedPage::StopSharing()
{
    const int type = itemType();
    if (AfxMessageBox(J("共有を解除しますがよろしいですか？").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FILEOP_REFUSED;
    if ((m_nState & ADMIN_FILE_HELD) && !m_stored.empty()) {
        const std::string own = sharedfile::ownAdminKey();
        if (!sharedfile::isValidAdminKey(own)) {
            ShowErrorMessage(-1, sharedfile::ERR_OWN_KEY);
            return 0;
        }
        // Starts from the stored list, not the edited one, so changes not yet run are dropped: a
        // stored list of A and the own key is written back as A alone. If the own key is not in
        // it, the list is written unchanged.
        std::vector<std::string> left = m_stored;
        if (auto it = std::find(left.begin(), left.end(), own); it != left.end())
            left.erase(it);
        if (sharedfile::writeAdmins(osPath(m_strItemPath), left) != sharedfile::OK) {
            ShowErrorMessage(-1, sharedfile::ERR_ADMIN_WRITE);
            return 0;
        }
    }
    // A copy of the entry is taken before it is removed, because the message needs its name and
    // the result its download path.
    DsharedFileInfo info;
    if (!infoFromNetPath(type, m_strItemPath, &info)) {
        AfxMessageBox(J("共有ファイルデータベースにデータが見つかりません。").c_str(), MB_OK);
        return 0;
    }
    mgr()->RemoveInfoFromNetPath(type, m_strItemPath);
    CString done;
    done.Format(J("%s \"%s\" の共有を解除しました。").c_str(), mgr()->GetInfoTitleByType(type, 0).GetString(),
                info.strName.GetString());
    AfxMessageBox(done, MB_OK | MB_ICONINFORMATION);
    if (CfileOperationBaseDlg* owner = Owner()) {
        DfileOperationResult& r = owner->m_result;
        r.m_nKind = 4;
        // All three paths name the download copy, the file that is left to the user once the
        // shared one is no longer registered.
        r.m_strItemPath = r.m_strDestPath = r.m_strDownloadPath = info.strDownloadPath;
        r.m_bDone = 1;
    }
    return 0;
}

// ------------------------------------------------------------------ add administrator

void CfileOperationAddAdminDlg::CreateControls()
{
    AddControl<CStatic>(6680, WS_VISIBLE, "", rect(10, 10, 32, 32));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("追加するユーザーの管理者キーを入力してください").c_str(), rect(52, 10, 380, 22));
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("管理者キー(&K)：").c_str(), rect(52, 42, 110, 22));
    AddControl<CEdit>(IDC_FILEOP_ADMIN_KEY, WS_VISIBLE | WS_TABSTOP, "", rect(164, 38, 268, 26));
    AddControl<CStatic>(0xffff, WS_VISIBLE,
                        J("管理者キーは追加するユーザー本人が発行します。ツールメニューの「管理者キーの確認...」で確認できます。")
                            .c_str(),
                        rect(52, 72, 380, 40));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("追加").c_str(), rect(250, 120, 88, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(344, 120, 88, 26));
}

BOOL CfileOperationAddAdminDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("管理者の追加").c_str());
    // The key field starts empty; OnCommand turns the button on as soon as it holds any text.
    enable(this, IDOK, false);
    return TRUE;
}

BOOL CfileOperationAddAdminDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FILEOP_ADMIN_KEY && HIWORD(wParam) == EN_CHANGE) {
        CString key;
        GetDlgItem(IDC_FILEOP_ADMIN_KEY)->GetWindowText(key);
        enable(this, IDOK, !key.IsEmpty());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CfileOperationAddAdminDlg::OnOK()
{
    CString key;
    GetDlgItem(IDC_FILEOP_ADMIN_KEY)->GetWindowText(key);
    // Only the form of the key is tested here. A wrong one leaves the dialog open for correction,
    // and m_strKey is set only for a valid key, still in code page 932.
    if (!sharedfile::isValidAdminKey(platform::cp932ToUtf8(key.GetString()))) {
        AfxMessageBox(J("管理者キーの書式が正しくありません。").c_str(), MB_OK);
        return;
    }
    m_strKey = key;
    CDialog::OnOK();
}

// ------------------------------------------------------------------ dialog

CfileOperationBaseDlg::CfileOperationBaseDlg(CWnd* parent, const char* itemPath, const char* itemName)
    : CPropertySheet("", parent), m_strItemPath(itemPath ? itemPath : ""), m_strItemName(itemName ? itemName : "")
{
}

CfileOperationBaseDlg::~CfileOperationBaseDlg()
{
    // The pages' windows live inside the dialog's: they go first.
    for (auto& page : m_pages)
        page->DestroyWindow();
}

// One list for the whole program, handed out by reference so that it can be filled from outside.
// It may be empty, which AfterTransfer of the dictionary page allows for.
std::vector<std::string>& CfileOperationBaseDlg::OwnFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

// The folder lies beside the register's file: with a register at "/a/reg", translation memories go
// to "/a/downloads-tm" and all other types to "/a/downloads-dict".
std::string CfileOperationBaseDlg::DownloadFolder(int type)
{
    const std::string registry = sharedfile::Registry::defaultFile();
    return (fs::path(registry).parent_path() / (type == SHARED_ITEM_TMDB ? "downloads-tm" : "downloads-dict")).string();
}

// Every folder outside the home folder counts as a network one: with HOME at "/home/u",
// "/home/u/dict" is local and "/srv/team" is not. Without HOME any folder but an empty one counts.
bool CfileOperationBaseDlg::IsNetworkFolder(const std::string& folder)
{
    const char* home = std::getenv("HOME");
    return !folder.empty() && !(home && *home && sameOrInside(folder, home));
}

// Each page is entered twice: in m_pages, through which the dialog saves settings and destroys the
// windows, and in the sheet, which shows the file page first.
void CfileOperationBaseDlg::addPages(CfileOperationFilePage* file, CfileOperationPage* share)
{
    m_pages.emplace_back(file);
    m_pages.emplace_back(share);
    AddPage(file);
    AddPage(share);
}

BOOL CfileOperationBaseDlg::OnInitDialog()
{
    const std::string file = fs::path(osPath(m_strItemPath)).filename().string();
    CString title;
    title.Format("%s - %s ( %s )", J(TitleText()).c_str(), m_strItemName.GetString(),
                 platform::fromOsPath(file).c_str());
    SetTitle(title);
    CPropertySheet::OnInitDialog();
    SetTitle(title);
    // Looked up after the base call, and tested, since the sheet's own buttons are relabelled here
    // as run and close.
    if (CWnd* run = GetDlgItem(IDOK))
        run->SetWindowText(J("実行").c_str());
    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->SetWindowText(J("閉じる").c_str());
    if (auto* page = dynamic_cast<CfileOperationPage*>(GetActivePage()))
        page->RefreshRunButton();
    return TRUE;
}

void CfileOperationBaseDlg::OnOK()
{
    CWnd* run = GetDlgItem(IDOK);
    // A disabled run button blocks the operation here too, however OnOK was reached.
    if (run && !run->IsWindowEnabled())
        return;
    auto* page = dynamic_cast<CfileOperationPage*>(GetActivePage());
    // Only the active page runs. A nonzero code keeps the dialog open, so the user can correct his
    // entries and try again.
    if (!page || page->Execute() != 0)
        return;
    // Both pages are saved, not just the one that ran; a page never opened skips itself.
    for (auto& p : m_pages)
        p->SaveSettings();
    EndDialog(IDOK);
}

// Closing without running saves the settings as well, so the choices come back the next time.
void CfileOperationBaseDlg::OnCancel()
{
    for (auto& p : m_pages)
        p->SaveSettings();
    EndDialog(IDCANCEL);
}
