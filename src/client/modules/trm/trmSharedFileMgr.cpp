// Elements of shared items and the manager that finds them in the register.
#include "trmSharedFileMgr.h"

#include "sharedFileLib.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/app.h"
#include "client/modules/util/utilRegMessages.h"

#include <cerrno>
#include <cstdio>

namespace {

// Answers questions about shared items from the user's register and moves their files between the
// shared folder and the download copies. Texts are converted at this border: the program side uses
// CP932 and its own path form, the register UTF-8 names and OS paths. Lookups reload the register
// before reading it, so they see what other processes have stored. An element made by the manager
// works on the manager's register and must not outlive it. For an edit, DownSync with a mode other
// than 0 comes first and takes the lock; UpSync or RescueUpSync follows on the same element.
std::string osPath(const char* path) { return platform::toOsPath(path ? path : ""); }

// The record's stamp is not carried over; callers ask about changes through
// CheckModifiedWithNetPath instead.
DsharedFileInfo infoOf(const sharedfile::Record& r)
{
    DsharedFileInfo info;
    info.nType = r.type;
    info.strNetPath = platform::fromOsPath(r.netPath).c_str();
    info.strDownloadPath = platform::fromOsPath(r.downloadPath).c_str();
    info.strName = platform::utf8ToCp932(r.name).c_str();
    return info;
}

// Holds its own copy of the record, so a later reload of the register cannot change the paths it
// works on. The register itself is only referenced and belongs to the manager.
class CsharedFileElementFolders : public CsharedFileElement {
public:
    CsharedFileElementFolders(sharedfile::Registry& registry, sharedfile::Record record)
        : m_registry(registry), m_record(std::move(record))
    {
    }
    // The register keeps the library's UTF-8; the program's texts are CP932.
    CString GetName() const override { return CString(platform::utf8ToCp932(m_record.name).c_str()); }
    CString GetNetPath() const override { return CString(platform::fromOsPath(m_record.netPath).c_str()); }
    // A size below 0 stands for a missing file; an empty file, with size 0, still exists.
    BOOL IsExistNetFile() override { return sharedfile::stampOf(m_record.netPath).size >= 0 ? TRUE : FALSE; }
    void RemoveFromDB() override { m_registry.remove(m_record.type, m_record.netPath); }
    // Puts a default stamp in place of the one taken from the net file, until UpdateModTime or
    // another sync stores a real one.
    void ClearModTime() override { m_registry.setStamp(m_record.type, m_record.netPath, sharedfile::Stamp()); }
    BOOL IsChangedModTimeWithDB() override
    {
        m_registry.load();
        return sharedfile::isModified(m_registry, m_record.type, m_record.netPath) ? TRUE : FALSE;
    }
    long CheckWritePermission() override { return sharedfile::checkWritePermission(m_record.netPath); }
    // mode 0 downloads. Any other mode first takes the shared file's lock for
    // the upload that follows (kept until the upload, a rescue or the
    // element's end) and downloads only a changed shared file under it.
    long DownSync(int mode) override
    {
        // A plain download leaves m_lock untouched, so no lock stays with the element afterwards.
        if (mode == 0)
            return sharedfile::download(m_registry, m_record.type, m_record.netPath);
        // Waits up to 6000 ms. On failure nothing has been downloaded and the caller must not go
        // on to edit.
        long code = m_lock.acquire(m_record.netPath, 6000);
        if (code != sharedfile::OK)
            return code;
        // The check comes after the lock is held: another client may have uploaded during the
        // wait, and an earlier answer would miss that change.
        m_registry.load();
        if (sharedfile::isModified(m_registry, m_record.type, m_record.netPath))
            code = sharedfile::download(m_registry, m_record.type, m_record.netPath, &m_lock);
        // After a failed download no upload follows, so the lock is given back at once; the caller
        // holds it only when the answer is OK.
        if (code != sharedfile::OK)
            m_lock.release();
        return code;
    }
    long UpSync() override
    {
        // Hands over the lock taken by DownSync, so the upload works under the same lock instead
        // of competing with it.
        return sharedfile::upload(m_registry, m_record.type, m_record.netPath, 6000, &m_lock);
    }
    void UpdateModTime() override
    {
        // Records the net file as it is now, so that later checks measure changes from this point.
        m_registry.setStamp(m_record.type, m_record.netPath, sharedfile::stampOf(m_record.netPath));
    }
    // A failed upload leaves the user's download copy as it is (it holds his
    // work); the lock goes so that other clients are not kept out.
    void RescueUpSync(long) override { m_lock.release(); }

private:
    sharedfile::Registry& m_registry;
    sharedfile::Record m_record;
    sharedfile::Lock m_lock;
};

}  // namespace

CsharedFileMgrFolders::CsharedFileMgrFolders(const std::string& registryFile)
    : m_registry(std::make_unique<sharedfile::Registry>(registryFile.empty() ? sharedfile::Registry::defaultFile()
                                                                             : registryFile))
{
}

// Defined here, where Registry is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CsharedFileMgrFolders::~CsharedFileMgrFolders() = default;

BOOL CsharedFileMgrFolders::WaitForAccess(int type, const char* path, int, int timeoutMs)
{
    m_registry->load();
    const std::string p = osPath(path);
    // The path may name either side of an item, so the download copy is tried first and then the
    // net file. A path in neither column is not shared and needs no wait.
    const sharedfile::Record* r = m_registry->byDownloadPath(type, p);
    if (!r)
        r = m_registry->byNetPath(type, p);
    if (!r)
        return TRUE;
    // The lock is local and goes when the function returns. TRUE therefore means the file was free
    // a moment ago, not that it is reserved for the caller.
    sharedfile::Lock lock;
    long code = lock.acquire(r->netPath, timeoutMs);
    // Only a lock still busy after the timeout gives FALSE; any other failure to lock counts as
    // access.
    return code == sharedfile::ERR_BUSY ? FALSE : TRUE;
}

CsharedFileElement* CsharedFileMgrFolders::CreateElmObjFromDownloadPath(int type, const char* path)
{
    m_registry->load();
    const sharedfile::Record* r = m_registry->byDownloadPath(type, osPath(path));
    // Nothing here keeps the new element, so the caller has to delete it; that also ends a lock it
    // still holds.
    return r ? new CsharedFileElementFolders(*m_registry, *r) : nullptr;
}

CsharedFileElement* CsharedFileMgrFolders::CreateElmObjFromNetPath(int type, const char* path)
{
    m_registry->load();
    const sharedfile::Record* r = m_registry->byNetPath(type, osPath(path));
    return r ? new CsharedFileElementFolders(*m_registry, *r) : nullptr;
}

BOOL CsharedFileMgrFolders::IsExist(int type, const char* path)
{
    m_registry->load();
    const std::string p = osPath(path);
    if (m_registry->byDownloadPath(type, p) || m_registry->byNetPath(type, p))
        return TRUE;
    // A file of the user's own that is not shared exists as any file does.
    return CsharedFileMgr::IsExist(type, path);
}

long CsharedFileMgrFolders::CheckWritePermission(int type, const char* path)
{
    m_registry->load();
    const std::string p = osPath(path);
    const sharedfile::Record* r = m_registry->byNetPath(type, p);
    if (!r)
        r = m_registry->byDownloadPath(type, p);
    // A path that is not registered gives OK without a look at the file.
    return r ? sharedfile::checkWritePermission(r->netPath) : sharedfile::OK;
}

CString CsharedFileMgrFolders::GetWritePermissionErrorMessage(long code, int, const char* name, const char* text)
{
    // The library's texts are UTF-8; the program's strings are CP932.
    std::string message = J(sharedfile::errorMessage(code, -1).c_str());
    // Name and text are appended unconverted, being CP932 already. With name "A" and text "B" the
    // message is followed by an empty line, the labelled "A", and "B" on the next line.
    if (name && *name)
        message += J("\n\n【名称】 ") + name;
    if (text && *text)
        message += std::string("\n") + text;
    return CString(message.c_str());
}

CString CsharedFileMgrFolders::GetErrorMessage(long code, int kind)
{
    return CString(J(sharedfile::errorMessage(code, kind).c_str()).c_str());
}

BOOL CsharedFileMgrFolders::IsExistIniFile(int, const char* path)
{
    return sharedfile::hasAdminFile(osPath(path)) ? TRUE : FALSE;
}

std::vector<DsharedFileInfo> CsharedFileMgrFolders::GetAllInfo()
{
    m_registry->load();
    std::vector<DsharedFileInfo> out;
    for (const sharedfile::Record& r : m_registry->all())
        out.push_back(infoOf(r));
    return out;
}

std::vector<DsharedFileInfo> CsharedFileMgrFolders::ExtractInfoByType(int type)
{
    m_registry->load();
    std::vector<DsharedFileInfo> out;
    for (const sharedfile::Record& r : m_registry->ofType(type))
        out.push_back(infoOf(r));
    return out;
}

BOOL CsharedFileMgrFolders::IsRegisteredFromDownloadPath(int type, const char* path)
{
    m_registry->load();
    return m_registry->byDownloadPath(type, osPath(path)) ? TRUE : FALSE;
}

BOOL CsharedFileMgrFolders::AddInfo(int type, const char* netPath, const char* downloadPath, const char* name)
{
    m_registry->load();
    sharedfile::Record r;
    r.type = type;
    r.netPath = osPath(netPath);
    r.downloadPath = osPath(downloadPath);
    r.name = platform::cp932ToUtf8(name ? name : "");
    // The stamp is that of the net file at registration, so only later changes count as
    // modifications. Nothing is downloaded here.
    r.stamp = sharedfile::stampOf(r.netPath);
    return m_registry->add(r) == sharedfile::OK ? TRUE : FALSE;
}

BOOL CsharedFileMgrFolders::RemoveInfoFromNetPath(int type, const char* netPath)
{
    m_registry->load();
    return m_registry->remove(type, osPath(netPath)) == sharedfile::OK ? TRUE : FALSE;
}

BOOL CsharedFileMgrFolders::RemoveInfoFromDownloadPath(int type, const char* downloadPath)
{
    m_registry->load();
    const sharedfile::Record* r = m_registry->byDownloadPath(type, osPath(downloadPath));
    // The path is copied first because r points at a record of the register, and remove() takes
    // that very record out while using the path.
    return r && m_registry->remove(type, std::string(r->netPath)) == sharedfile::OK ? TRUE : FALSE;
}

BOOL CsharedFileMgrFolders::DeleteFiles(int, const char* path)
{
    const std::string p = osPath(path);
    // A file that is already gone counts as deleted, so a repeated call still answers TRUE.
    return std::remove(p.c_str()) == 0 || errno == ENOENT ? TRUE : FALSE;
}

BOOL CsharedFileMgrFolders::CheckModifiedWithNetPath(int type, const char* netPath)
{
    m_registry->load();
    return sharedfile::isModified(*m_registry, type, osPath(netPath)) ? TRUE : FALSE;
}

long CsharedFileMgrFolders::DownSyncWithNetPath(int type, const char* netPath, int)
{
    // Does not reload: it relies on the register as last read, which DownloadAll has refreshed
    // through GetAllInfo. The mode is ignored.
    return sharedfile::download(*m_registry, type, osPath(netPath));
}

namespace {
// Posted to every top-level window: the window layer hands it on to the
// user's other workbench processes over the session bus, and our own main
// window, named by lParam, leaves it alone.
void broadcastClose(UINT message)
{
    CWnd* main = AfxGetMainWnd();
    // Posting returns before any other process has closed its files, so a caller must still wait
    // for access, as closeDatabases does.
    PostMessageA(HWND_BROADCAST, message, 0, reinterpret_cast<LPARAM>(main ? main->GetSafeHwnd() : nullptr));
}
}  // namespace

void CsharedFileMgrFolders::BroadcastCloseAllUserTMDB() { broadcastClose(MV_BROADCAST_CLOSE_ALL_USER_TMDB); }

void CsharedFileMgrFolders::BroadcastCloseAllUserDict() { broadcastClose(MV_BROADCAST_CLOSE_ALL_USER_DICT); }
