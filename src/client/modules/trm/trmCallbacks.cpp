// Shared-database callbacks: each asks the installed shared-file manager.
#include "trmCallbacks.h"

#include "trmOperationDlg.h"
#include "trmSharedFiles.h"

#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <memory>

namespace {

DfileOperationResult* g_result = nullptr;
// The element PreRegDB prepared for PostRegDB.
std::unique_ptr<CsharedFileElement> g_current;
CString g_text;

CsharedFileMgr* mgr() { return CsharedFileMgr::GetInstance(); }

int operationDlg(const char* path, const char* name, const char* comment, int* closed)
{
    CtrmOperationDlg dlg(nullptr, path, name, comment, closed);
    const INT_PTR result = dlg.DoModal();
    if (result == IDOK && g_result)
        *g_result = dlg.m_result;
    return result == IDOK ? 1 : 2;
}

int getLastOperationResult(int* kind, int* flag, const char** item, const char** dest, const char** download,
                           const char** name, const char** comment, int* done)
{
    if (!g_result)
        return -1;
    *kind = g_result->m_nKind;
    *flag = g_result->m_nFlag;
    *item = g_result->m_strItemPath.GetString();
    *dest = g_result->m_strDestPath.GetString();
    *download = g_result->m_strDownloadPath.GetString();
    *name = g_result->m_strName.GetString();
    *comment = g_result->m_strComment.GetString();
    *done = g_result->m_bDone;
    return 0;
}

// Paths of the register and of the library name one file when their file
// system forms are equal.
bool samePath(const CString& a, const char* b) { return b && platform::toOsPath(a.GetString()) == platform::toOsPath(b); }

int getNetPath(const char* path, const char** out)
{
    std::unique_ptr<CsharedFileElement> e(mgr()->CreateElmObjFromDownloadPath(SHARED_ITEM_TMDB, path));
    if (!e)
        return 0;
    g_text = e->GetNetPath();
    *out = g_text.GetString();
    return 1;
}

// The register's download copy of the item: the record's own, not the net
// path it was asked with.
int getDownloadPath(const char* path, const char** out)
{
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(SHARED_ITEM_TMDB))
        if (samePath(info.strNetPath, path)) {
            g_text = info.strDownloadPath;
            *out = g_text.GetString();
            return 1;
        }
    return 0;
}
int canWriteFiles(const char* path) { return mgr()->CanOpen(SHARED_ITEM_TMDB, path, 17, 1); }
int canReadFiles(const char* path) { return mgr()->CanOpen(SHARED_ITEM_TMDB, path, 32, 1); }

int download(const char* netPath, const char** out)
{
    std::unique_ptr<CsharedFileElement> e(mgr()->CreateElmObjFromNetPath(SHARED_ITEM_TMDB, netPath));
    if (!e || mgr()->DownSyncWithNetPath(SHARED_ITEM_TMDB, netPath, 1) != 0)
        return 0;
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(SHARED_ITEM_TMDB))
        if (samePath(info.strNetPath, netPath))
            g_text = info.strDownloadPath;
    *out = g_text.GetString();
    return 1;
}

int registerToSharedDB(const char* netPath, const char* downloadPath, const char* name)
{
    mgr()->AddInfo(SHARED_ITEM_TMDB, netPath, downloadPath, name);
    return 1;
}

int unregisterFromSharedDB(const char* netPath)
{
    mgr()->RemoveInfoFromNetPath(SHARED_ITEM_TMDB, netPath);
    return 1;
}

// Forgets every shared memory whose net path is not among the given ones
// (none given: every one), with its download copy.
int slimSharedDB(int count, const char** netPaths)
{
    for (const DsharedFileInfo& info : mgr()->ExtractInfoByType(SHARED_ITEM_TMDB)) {
        bool keep = false;
        for (int i = 0; netPaths && i < count && !keep; ++i)
            keep = samePath(info.strNetPath, netPaths[i]);
        if (keep)
            continue;
        // A memory shared where it lies has no copy: its file is the only one.
        if (info.IsNetwork())
            mgr()->DeleteFiles(SHARED_ITEM_TMDB, info.strDownloadPath);
        mgr()->RemoveInfoFromDownloadPath(SHARED_ITEM_TMDB, info.strDownloadPath);
    }
    return 1;
}

int isModifiedNetDB(const char* netPath) { return mgr()->CheckModifiedWithNetPath(SHARED_ITEM_TMDB, netPath); }

int preRegDB(const char* path)
{
    g_current.reset(mgr()->CreateElmObjFromDownloadPath(SHARED_ITEM_TMDB, path));
    if (!g_current)
        return 1;
    long permission = g_current->CheckWritePermission();
    if (permission == SHARED_NOT_WRITABLE)
        return 1;
    // The lock taken here is the element's: dropping the element on any
    // failure releases it, so no other client is kept out.
    if (permission != 0 || g_current->DownSync(1) != 0) {
        g_current.reset();
        return 0;
    }
    return 1;
}

int postRegDB()
{
    if (!g_current)
        return 1;
    long code = g_current->UpSync();
    if (code == 0)
        g_current->UpdateModTime();
    else
        g_current->RescueUpSync(code);
    g_current.reset();
    return code == 0 ? 1 : 0;
}

// 0 for a database that is not shared or a transfer that went through, else
// the shared-file code, so that a failed upload is never taken for success.
int syncShared(const char* path, bool up)
{
    std::unique_ptr<CsharedFileElement> e(mgr()->CreateElmObjFromDownloadPath(SHARED_ITEM_TMDB, path));
    if (!e)
        return 0;
    return static_cast<int>(up ? e->UpSync() : e->DownSync(0));
}

int downSync(const char* path) { return syncShared(path, false); }
int upSync(const char* path) { return syncShared(path, true); }

int checkWritePermission(const char* path, int byNetPath, int showMessage, int* writable)
{
    std::unique_ptr<CsharedFileElement> e(byNetPath ? mgr()->CreateElmObjFromNetPath(SHARED_ITEM_TMDB, path)
                                                    : mgr()->CreateElmObjFromDownloadPath(SHARED_ITEM_TMDB, path));
    if (!e) {
        // Not shared: the user's own file, writable as far as sharing goes.
        *writable = 1;
        return 1;
    }
    long code = e->CheckWritePermission();
    if (code == 0 || code == SHARED_NOT_WRITABLE) {
        *writable = code == 0;
        return 1;
    }
    return 0;
}

int checkExistSharedDB(const char* path) { return mgr()->IsExist(SHARED_ITEM_TMDB, path); }
int checkExistIniFile(const char* path) { return mgr()->IsExistIniFile(SHARED_ITEM_TMDB, path); }

int waitForWritable(const char* path)
{
    mgr()->BroadcastCloseAllUserTMDB();
    if (mgr()->WaitForAccess(SHARED_ITEM_TMDB, path, 1, 6000))
        return 1;
    mgr()->ShowErrorMessageForAnotherClientUsing(SHARED_ITEM_TMDB, "", "");
    return 0;
}

int beginOpenLock(const char*) { return 1; }
void endOpenLock() {}
int modifySharedDBName(const char*, const char*) { return 0; }

int local2UNCPath(const char* local, const char** out)
{
    g_text = local;
    *out = g_text.GetString();
    return 0;
}

template <typename F>
void* fn(F f)
{
    return reinterpret_cast<void*>(f);
}

}  // namespace

void* const g_trmCallbacks[23] = {
    fn(operationDlg), fn(getLastOperationResult), fn(getNetPath), fn(getDownloadPath), fn(canWriteFiles),
    fn(canReadFiles), fn(download), fn(registerToSharedDB), fn(unregisterFromSharedDB), fn(slimSharedDB),
    fn(isModifiedNetDB), fn(preRegDB), fn(postRegDB), fn(downSync), fn(upSync), fn(checkWritePermission),
    fn(checkExistSharedDB), fn(checkExistIniFile), fn(waitForWritable), fn(beginOpenLock), fn(endOpenLock),
    fn(modifySharedDBName), fn(local2UNCPath),
};

void trmSetOperationResult(DfileOperationResult* result)
{
    g_result = result;
}
