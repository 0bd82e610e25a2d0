// The user-dictionary operation dialog, its file page and the dictionary
// renamer of the shared-file manager.
#include "dictOperationDlg.h"

#include "sharedFileLib.h"
#include "userDict.h"

#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

CsharedFileMgr* mgr() { return CsharedFileMgr::GetInstance(); }

bool samePath(const CString& a, const CString& b)
{
    // Both paths are converted before the compare, so a difference that toOsPath removes does not
    // count.
    return platform::toOsPath(a.GetString()) == platform::toOsPath(b.GetString());
}

BOOL askYesNo(const char* format, const CString& name)
{
    CString text;
    text.Format(J(format).c_str(), name.GetString());
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

// ------------------------------------------------------------------ renamer

long CsharedFileMgr::DicRenamer::Rename(int type, const char* path, const char* name)
{
    // Both engines keep a user dictionary's name on the first line of its file.
    std::string file = platform::toOsPath(path ? path : "");
    // Type 1 takes ".jdc" and any other type ".udc". A path without the ending gets it appended:
    // "my" with type 1 becomes "my.jdc".
    const char* ext = type == 1 ? ".jdc" : ".udc";
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ext) != 0)
        file += ext;
    ejeg::UserDict dict;
    if (ejeg::readUserDict(file, &dict, nullptr) != ejeg::UserDictRead::Ok)
        return sharedfile::ERR_NAMING;
    const std::string wanted = name ? name : "";
    // An unchanged name counts as success and leaves the file unwritten.
    if (dict.description == wanted)
        return 0;
    dict.description = wanted;
    return ejeg::writeUserDict(file, dict) == 0 ? 0L : long(sharedfile::ERR_NAMING);
}

// ------------------------------------------------------------------ file page

CdictOperationFilePage::CdictOperationFilePage(int ej, const char* path, const char* name)
    : CfileOperationFilePage(path, name, ""), m_bEJ(ej)
{
}

BOOL CdictOperationFilePage::OnInitDialog()
{
    // The base call loads the settings and sets the controls up. The comment fields are then
    // hidden, not removed, so the base page still finds them and reads the empty comment given by
    // the constructor.
    const BOOL result = CfileOperationFilePage::OnInitDialog();
    // A dictionary has no comment.
    for (UINT id : {IDC_FILEOP_COMMENT_LABEL, IDC_FILEOP_COMMENT})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    return result;
}

BOOL CdictOperationFilePage::ConfirmMove()
{
    return askYesNo("移動対象の辞書 \"%s\" は、ハードディスクから削除されますが\nよろしいですか？", m_strItemName);
}

BOOL CdictOperationFilePage::ConfirmDelete()
{
    return askYesNo("\"%s\" は、ハードディスクから削除されますが\nよろしいですか？", m_strItemName);
}

// Runs as the step before the first file of a copy, move or delete. It returns 0 when the files
// may be touched; any other code stops the operation in run() before a file is handled.
long CdictOperationFilePage::closeDictionaries()
{
    // Even a copy: a dictionary file is read whole, so no window may be
    // halfway through writing it.
    mgr()->BroadcastCloseAllUserDict();
    const int t = type();
    // Only a path the manager knows is waited for. When the wait fails, the user is told which
    // dictionary is in use and nothing is transferred.
    if (mgr()->IsExist(t, m_strItemPath) && !mgr()->WaitForAccess(t, m_strItemPath, 1, 6000)) {
        mgr()->ShowErrorMessageForAnotherClientUsing(t, m_strItemName, m_strItemPath);
        return sharedfile::ERR_BUSY;
    }
    // A shared dictionary also has a download copy, which a move or delete removes too, so access
    // to that copy has to be gained as well.
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(t))
        if (samePath(info.strNetPath, m_strItemPath) && info.IsNetwork() &&
            mgr()->IsRegisteredFromDownloadPath(t, info.strDownloadPath) &&
            !mgr()->WaitForAccess(t, info.strDownloadPath, 1, 6000)) {
            mgr()->ShowErrorMessageForAnotherClientUsing(t, info.strName, info.strDownloadPath);
            return sharedfile::ERR_BUSY;
        }
    return 0;
}

// Called once the copies have landed and before a move deletes its sources. A nonzero code makes
// ExecuteTransfer remove the copies, so a dictionary that could not be named is not left at the
// target.
long CdictOperationFilePage::AfterTransfer()
{
    CString name;
    GetDlgItem(IDC_FILEOP_NAME)->GetWindowText(name);
    const std::vector<std::string>& own = CfileOperationBaseDlg::OwnFolders();
    CsharedFileMgr::DicRenamer renamer("", own.empty() ? "" : own.front().c_str());
    long code = renamer.Rename(type(), m_strDestPath, name);
    // A move into a network folder made a second copy in the download folder; it must carry the
    // same name as the shared one. For a plain copy or a local move the path is empty.
    if (code == 0 && m_nMove && !m_strDownloadPath.IsEmpty())
        code = renamer.Rename(type(), m_strDownloadPath, name);
    return code;
}

// ------------------------------------------------------------------ dialog

CdictOperationDlg::CdictOperationDlg(CWnd* parent, int ej, const char* path, const char* name, void*)
    : CfileOperationBaseDlg(parent, path, name), m_bEJ(ej)
{
    auto* file = new CdictOperationFilePage(ej, path, name);
    bool shared = false;
    // The same type numbers as GetItemType: 0 for English to Japanese, 1 for the other direction.
    // A file already in the register gets the page that edits or ends its sharing, any other file
    // the page that starts it. The choice is made once, here, and does not change while the dialog
    // is open.
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(ej ? 0 : 1))
        shared = shared || samePath(info.strNetPath, path ? path : "");
    CfileOperationPage* share = shared ? static_cast<CfileOperationPage*>(new CfileOperationEditSharedPage(path))
                                       : new CfileOperationStartSharedPage(path, name);
    addPages(file, share);
}
