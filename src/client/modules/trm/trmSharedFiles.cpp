// The "not shared" shared-file manager and the slot of the installed one.
#include "trmSharedFiles.h"

#include "sharedFileLib.h"

#include "platform/files.h"
#include "platform/literal.h"

#include <filesystem>

namespace {

// Keeps the installed manager and the operations built on its virtual methods. With none
// installed, GetInstance falls back to a plain base object whose register is empty, so the loops
// below find nothing and report no change or success. A derived manager supplies the lists, checks
// and downloads.
CsharedFileMgr* g_installed = nullptr;

}  // namespace

CsharedFileMgr* CsharedFileMgr::GetInstance()
{
    static CsharedFileMgr notShared;
    return g_installed ? g_installed : &notShared;
}

void CsharedFileMgr::SetInstance(CsharedFileMgr* manager)
{
    g_installed = manager;
}

BOOL CsharedFileMgr::IsExist(int type, const char* path)
{
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined gives FALSE.
    return std::filesystem::exists(platform::toOsPath(path ? path : ""), ec) ? TRUE : FALSE;
}

CString CsharedFileMgr::GetInfoTitleByType(int type, int form)
{
    return CString(J(sharedfile::infoTitle(type, form).c_str()).c_str());
}

BOOL CsharedFileMgr::CheckModifiedWithInfoType(int type)
{
    for (const DsharedFileInfo& info : ExtractInfoByType(type))
        if (info.IsNetwork() && CheckModifiedWithNetPath(info.nType, info.strNetPath))
            return TRUE;
    return FALSE;
}

BOOL CsharedFileMgr::CheckModifiedAll()
{
    for (const DsharedFileInfo& info : GetAllInfo())
        if (info.IsNetwork() && CheckModifiedWithNetPath(info.nType, info.strNetPath))
            return TRUE;
    return FALSE;
}

long CsharedFileMgr::DownloadAll(BOOL force, CString* failedPath)
{
    for (const DsharedFileInfo& info : GetAllInfo()) {
        // With force the change check is skipped entirely.
        if (!info.IsNetwork() || (!force && !CheckModifiedWithNetPath(info.nType, info.strNetPath)))
            continue;
        if (const long code = DownSyncWithNetPath(info.nType, info.strNetPath, 0); code != 0) {
            if (failedPath)
                *failedPath = info.strNetPath;
            // Items downloaded before the failure stay downloaded; later ones are not tried.
            return code;
        }
    }
    return 0;
}
