// The translation-memory operation dialog and its pages.
#include "trmOperationDlg.h"

#include "trmAccessManage.h"
#include "sharedFileLib.h"

#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

// Prepares a translation-memory database for a file operation and names the result. closeDatabases
// runs before a transfer or a deletion: it closes this workbench's databases, asks the user's
// other workbenches to do the same, then waits for the shared item to be free. A code other than 0
// tells which step failed. AfterTransfer and AfterCopy then write the name and comment to the new
// database. The pages reach the memory through this one pointer, so SetManager has to run before
// them.
CtrmAccessManage* g_manager = nullptr;

CsharedFileMgr* mgr() { return CsharedFileMgr::GetInstance(); }

// Waits for the item to be free of other clients; false after telling the user.
bool waitFree(const CString& name, const CString& path)
{
    if (mgr()->WaitForAccess(SHARED_ITEM_TMDB, path, 1, 6000))
        return true;
    mgr()->ShowErrorMessageForAnotherClientUsing(SHARED_ITEM_TMDB, name, path);
    return false;
}

BOOL askYesNo(const char* format, const CString& name)
{
    CString text;
    // Only the format goes through J; the name is already program text and is put in afterwards.
    text.Format(J(format).c_str(), name.GetString());
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

// The pointer is kept but not owned: nothing here deletes it. Without one the pages answer
// ERR_NO_MANAGER.
void CtrmOperationDlg::SetManager(CtrmAccessManage* manager) { g_manager = manager; }
CtrmAccessManage* CtrmOperationDlg::Manager() { return g_manager; }

CtrmOperationFilePage::CtrmOperationFilePage(const char* path, const char* name, const char* comment, int* closed)
    : CfileOperationFilePage(path, name, comment), m_pClosed(closed)
{
}

BOOL CtrmOperationFilePage::ConfirmMove()
{
    return askYesNo("移動対象の翻訳メモリ \"%s\" は、ハードディスクから削除されますが\nよろしいですか？", m_strItemName);
}

BOOL CtrmOperationFilePage::ConfirmDelete()
{
    return askYesNo("\"%s\" は、ハードディスクから削除されますが\nよろしいですか？", m_strItemName);
}

long CtrmOperationFilePage::closeDatabases()
{
    CtrmAccessManage* trm = CtrmOperationDlg::Manager();
    if (!trm)
        return sharedfile::ERR_NO_MANAGER;
    // A copy reads the file as it is: the databases stay open.
    if (Operation() == 0)
        return 0;
    // Our own databases go first, since the broadcast below leaves this process's main window
    // alone and would not close them.
    trm->TMCloseAllDB();
    // Set before the waits, so the caller learns that the databases were closed even when ERR_BUSY
    // follows.
    if (m_pClosed)
        *m_pClosed = 1;
    mgr()->BroadcastCloseAllUserTMDB();
    if (mgr()->IsExist(SHARED_ITEM_TMDB, m_strItemPath) && !waitFree(m_strItemName, m_strItemPath))
        return sharedfile::ERR_BUSY;
    // When the item is the net file, its registered download copies must be free too. Records
    // shared where they lie have no separate copy and are passed over.
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(SHARED_ITEM_TMDB))
        if (platform::toOsPath(info.strNetPath.GetString()) == platform::toOsPath(m_strItemPath.GetString()) &&
            info.IsNetwork() && mgr()->IsRegisteredFromDownloadPath(SHARED_ITEM_TMDB, info.strDownloadPath) &&
            !waitFree(info.strName, info.strDownloadPath))
            return sharedfile::ERR_BUSY;
    return 0;
}

long CtrmOperationFilePage::AfterTransfer()
{
    CtrmAccessManage* trm = CtrmOperationDlg::Manager();
    if (!trm)
        return sharedfile::ERR_NO_MANAGER;
    CString name, comment;
    GetDlgItem(IDC_FILEOP_NAME)->GetWindowText(name);
    GetDlgItem(IDC_FILEOP_COMMENT)->GetWindowText(comment);
    if (trm->TMSetDBNameAtPath(m_strDestPath, name, comment) != 0)
        return sharedfile::ERR_NAMING;
    // Only a move also names the download copy. If this fails, the destination already carries its
    // new name.
    if (m_nMove && !m_strDownloadPath.IsEmpty() && trm->TMSetDBNameAtPath(m_strDownloadPath, name, comment) != 0)
        return sharedfile::ERR_NAMING;
    return 0;
}

long CtrmOperationStartSharedPage::AfterCopy()
{
    CtrmAccessManage* trm = CtrmOperationDlg::Manager();
    if (!trm)
        return sharedfile::ERR_NO_MANAGER;
    // Uses the name and comment given to the constructor, not the text of any control.
    return trm->TMSetDBNameAtPath(m_strDestPath, m_strItemName, m_strComment) != 0 ? long(sharedfile::ERR_NAMING) : 0L;
}

CtrmOperationDlg::CtrmOperationDlg(CWnd* parent, const char* path, const char* name, const char* comment, int* closed)
    : CfileOperationBaseDlg(parent, path, name)
{
    auto* file = new CtrmOperationFilePage(path, name, comment, closed);
    bool shared = false;
    // Paths are compared in their OS form, a null path as an empty one; a single match makes the
    // item shared.
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(SHARED_ITEM_TMDB))
        shared = shared || platform::toOsPath(info.strNetPath.GetString()) == platform::toOsPath(path ? path : "");
    // The cast gives both branches of the conditional one common pointer type.
    CfileOperationPage* share = shared ? static_cast<CfileOperationPage*>(new CfileOperationEditSharedPage(path))
                                       : new CtrmOperationStartSharedPage(path, name, comment);
    addPages(file, share);
}
