// The "not shared" shared-file manager and the slot of the installed one.
#include "trmSharedFiles.h"

#include "sharedFileLib.h"

#include "platform/files.h"
#include "platform/literal.h"

#include <filesystem>

namespace {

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
    return std::filesystem::exists(platform::toOsPath(path ? path : ""), ec) ? TRUE : FALSE;
}

CString CsharedFileMgr::GetInfoTitleByType(int type, int form)
{
    return CString(J(sharedfile::infoTitle(type, form).c_str()).c_str());
}
