// The shared-file manager on the shared-file library: shared items of the
// user's register, their download copies and the shared folder's lock.
#pragma once

#include "trmSharedFiles.h"

#include <memory>
#include <string>

namespace sharedfile {
class Registry;
}

class CsharedFileMgrFolders : public CsharedFileMgr {
public:
    // registryFile: the user's register (empty: the default in his config folder).
    explicit CsharedFileMgrFolders(const std::string& registryFile = std::string());
    ~CsharedFileMgrFolders() override;

    BOOL IsEnabled() const override { return TRUE; }
    // The user's other running workbenches let go of their memories or user
    // dictionaries before a shared one is replaced.
    void BroadcastCloseAllUserTMDB() override;
    void BroadcastCloseAllUserDict() override;
    BOOL WaitForAccess(int type, const char* path, int mode, int timeoutMs) override;
    CsharedFileElement* CreateElmObjFromDownloadPath(int type, const char* path) override;
    CsharedFileElement* CreateElmObjFromNetPath(int type, const char* path) override;
    BOOL IsExist(int type, const char* path) override;
    long CheckWritePermission(int type, const char* path) override;
    CString GetWritePermissionErrorMessage(long code, int type, const char* name, const char* text) override;
    CString GetErrorMessage(long code, int kind) override;
    BOOL IsExistIniFile(int type, const char* path) override;
    std::vector<DsharedFileInfo> GetAllInfo() override;
    std::vector<DsharedFileInfo> ExtractInfoByType(int type) override;
    BOOL IsRegisteredFromDownloadPath(int type, const char* path) override;
    BOOL AddInfo(int type, const char* netPath, const char* downloadPath, const char* name) override;
    BOOL RemoveInfoFromNetPath(int type, const char* netPath) override;
    BOOL RemoveInfoFromDownloadPath(int type, const char* downloadPath) override;
    BOOL DeleteFiles(int type, const char* path) override;
    BOOL CheckModifiedWithNetPath(int type, const char* netPath) override;
    long DownSyncWithNetPath(int type, const char* netPath, int mode) override;

    sharedfile::Registry& registry() { return *m_registry; }

private:
    std::unique_ptr<sharedfile::Registry> m_registry;
};
