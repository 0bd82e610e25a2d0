// The shared-file manager as the translation memory reaches it. Until shared
// files are built the installed manager answers "not shared" for every file.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <vector>

// Item type of translation-memory databases.
enum { SHARED_ITEM_TMDB = 2 };
// A write-permission answer meaning "not writable", without an error.
enum { SHARED_NOT_WRITABLE = -7961 };

// One shared item as the register knows it (texts CP932).
struct DsharedFileInfo {
    int nType = 0;
    CString strNetPath;
    CString strDownloadPath;
    CString strName;
    // A record whose net path is its own download copy names a file that is
    // shared where it lies: nothing to download.
    BOOL IsNetwork() const { return strNetPath != strDownloadPath; }
};

class CsharedFileElement {
public:
    virtual ~CsharedFileElement() = default;
    virtual CString GetName() const = 0;
    virtual CString GetNetPath() const = 0;
    virtual BOOL IsExistNetFile() = 0;
    virtual void RemoveFromDB() = 0;
    virtual void ClearModTime() = 0;
    virtual BOOL IsChangedModTimeWithDB() = 0;
    virtual long CheckWritePermission() = 0;
    virtual long DownSync(int mode) = 0;
    virtual long UpSync() = 0;
    virtual void UpdateModTime() = 0;
    virtual void RescueUpSync(long code) = 0;
};

class CsharedFileMgr {
public:
    virtual ~CsharedFileMgr() = default;
    // The installed manager; the "not shared" one until another is installed.
    static CsharedFileMgr* GetInstance();
    // Installs a manager (null: back to "not shared"); not owned.
    static void SetInstance(CsharedFileMgr* manager);

    virtual BOOL IsEnabled() const { return FALSE; }
    virtual void BroadcastCloseAllUserTMDB() {}
    virtual BOOL WaitForAccess(int type, const char* path, int mode, int timeoutMs) { return TRUE; }
    virtual void ShowErrorMessageForAnotherClientUsing(int type, const char* name, const char* text) {}
    // Null for a file that is not shared.
    virtual CsharedFileElement* CreateElmObjFromDownloadPath(int type, const char* path) { return nullptr; }
    virtual CsharedFileElement* CreateElmObjFromNetPath(int type, const char* path) { return nullptr; }
    virtual BOOL IsExist(int type, const char* path);
    virtual BOOL IsExistIniFile(int type, const char* path) { return FALSE; }
    virtual long CheckWritePermission(int type, const char* path) { return 0; }
    virtual int CanOpen(int type, const char* path, int mode, int flag) { return 1; }
    virtual CString GetWritePermissionErrorMessage(long code, int type, const char* name, const char* text)
    {
        return CString();
    }
    virtual CString GetErrorMessage(long code, int kind) { return CString(); }
    // The open lock that keeps other clients from writing a shared file: 0 taken.
    virtual long CreateOpenLocker(int type, const char* path, int mode) { return 0; }
    virtual void DeleteOpenLocker() {}
    // The register, in type order (0, 1, 2).
    virtual std::vector<DsharedFileInfo> GetAllInfo() { return {}; }
    virtual std::vector<DsharedFileInfo> ExtractInfoByType(int type) { return {}; }
    virtual BOOL IsRegisteredFromDownloadPath(int type, const char* path) { return FALSE; }
    virtual BOOL AddInfo(int type, const char* netPath, const char* downloadPath, const char* name) { return FALSE; }
    virtual BOOL RemoveInfoFromNetPath(int type, const char* netPath) { return FALSE; }
    virtual BOOL RemoveInfoFromDownloadPath(int type, const char* downloadPath) { return FALSE; }
    // Removes the item's files at path (its extensions); false when one stays.
    virtual BOOL DeleteFiles(int type, const char* path) { return TRUE; }
    virtual BOOL CheckModifiedWithNetPath(int type, const char* netPath) { return FALSE; }
    // Downloads the shared file over its copy: 0, or the code of the failure.
    virtual long DownSyncWithNetPath(int type, const char* netPath, int mode) { return 0; }
    // form 0 the long title of a type ("ユーザー辞書(英日)"), 1 the short one.
    virtual CString GetInfoTitleByType(int type, int form);
    virtual void BroadcastCloseAllUserDict() {}
    // Whether the shared copy of a network item of the type (or of any type)
    // changed since the user's download.
    BOOL CheckModifiedWithInfoType(int type);
    BOOL CheckModifiedAll();
    // Downloads every network item (force) or the changed ones, stopping at
    // the first failure: 0, or its code with its net path in failedPath.
    long DownloadAll(BOOL force, CString* failedPath = nullptr);
    virtual void WriteErrorLog(const char* source, int entry, long code, const char* text, int extra) {}

    // Gives a user dictionary (type 0 EJ, 1 JE; named by its path without
    // the extension, or by its file) the name its file carries.
    class DicRenamer {
    public:
        // The folders are those of the dictionaries' owner; the name lives in
        // the file itself, so the renamer needs neither.
        DicRenamer(const char*, const char*) {}
        // 0, or -7975 when the file cannot be read or written.
        long Rename(int type, const char* path, const char* name);
    };
};
