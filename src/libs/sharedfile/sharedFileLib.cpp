// Shared folders, their lock files and transfers, the user's register and
// the administrator files.
#include "sharedFileLib.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sharedfile {

namespace {

bool isDir(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The code for a failure on the shared place: a vanished folder is told
// apart from a vanished file.
long failureCode(int err, const std::string& netPath)
{
    // err is passed as a value because the stat inside isDir may overwrite errno.
    if (err == ENOENT && !isDir(platform::osFolderOf(netPath)))
        return ERR_FOLDER_MISSING;
    return codeOfErrno(err);
}

bool writeAllFd(int fd, const char* data, std::size_t size)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // interrupted call is repeated; on other errors errno is left for the caller to read.
    while (size) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    // A rename is an entry in the folder, so without this a crash could lose it even though the
    // file's data had been synced. Failure is ignored, since the new file is already in place.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string hostName()
{
    // The last byte stays zero, so a name cut to fit is still terminated.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return std::string();
    return host;
}

// Writes bytes over path through a synced temporary beside it.
long replaceWithBytes(const std::string& path, const std::string& bytes)
{
    // The temporary must lie in the same folder, because rename replaces a file in one step only
    // within a file system. The process id keeps another process on this machine from writing into
    // the same temporary.
    std::string tmp = path + ".part-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failureCode(errno, path);
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    bool ok = writeAllFd(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Keeps the errno of a failed write or fsync, which close could overwrite.
    int err = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return codeOfErrno(err ? err : EIO);
    }
    syncFolder(platform::osFolderOf(path));
    return OK;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    // Empty fields in the middle are kept, but one after a final tab is lost: "a", tab, tab, "b"
    // gives three fields, "a", tab gives one. Register lines end in a number, so they do not meet
    // this.
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

bool hasControl(const std::string& s)
{
    // Without the cast the bytes of Japanese text would be negative where char is signed, and
    // would count as control characters.
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string errorMessage(long code, int kind)
{
    // Success with a kind not listed here goes on to the OK case below and gives an empty string.
    if (code == OK) {
        switch (kind) {
        case 0: return "コピーが完了しました。";
        case 1: return "移動が完了しました。";
        case 2: return "削除が完了しました。";
        case 3: return "共有を開始しました。";
        case 5: return "管理者を変更しました。";
        }
    }
    std::string text;
    switch (code) {
    case OK: return std::string();
    case ERR_SHARE_MISSING: text = "共有ファイルが見つかりません。"; break;
    case ERR_BUSY: text = "ほかのユーザーが使用中です。しばらくしてからやり直してください。"; break;
    case ERR_ADMIN_WRITE: text = "管理者情報を書き込めませんでした。"; break;
    case READ_ONLY: text = "書き込み権限がありません（読み込みのみ可能です）。"; break;
    case ERR_NO_RIGHT_TM: text = "この翻訳メモリを移動・削除する権限がありません。"; break;
    case ERR_NO_RIGHT_DICT: text = "この辞書を移動・削除する権限がありません。"; break;
    case ERR_OWN_KEY: text = "管理者キーを取得できません。"; break;
    case ERR_NO_UNIQUE: text = "転送先に重複しない名前を作成できません。"; break;
    case ERR_NAMING: text = "名称の設定に失敗しました。"; break;
    case ERR_FOLDER_MISSING: text = "共有フォルダにアクセスできません（接続が切れているか、マウントされていません）。"; break;
    case ERR_FOLDER_READONLY: text = "共有フォルダに書き込めません（読み取り専用です）。"; break;
    case ERR_FOLDER_FULL: text = "共有フォルダの空き容量が不足しています。"; break;
    case ERR_IO: text = "ファイルの読み書きに失敗しました。"; break;
    case ERR_NOT_REGISTERED: text = "共有ファイルデータベースにデータが見つかりません。"; break;
    case ERR_DUPLICATE_ADMIN: text = "同じキーの管理者が存在します。管理者の追加は失敗しました。"; break;
    case ERR_REFUSED_FOLDER: text = "このフォルダにはファイルを公開できません。"; break;
    case ERR_ABORTED: text = "処理を中断しました。"; break;
    case ERR_NO_MANAGER: text = "共有ファイルの管理が使えません。"; break;
    default: text = "共有ファイルの処理でエラーが発生しました。(" + std::to_string(code) + ")"; break;
    }
    // Kinds 0 to 3 put the failed operation before the reason; other kinds get the reason alone.
    switch (kind) {
    case 0: return "コピーできませんでした。\n" + text;
    case 1: return "移動できませんでした。\n" + text;
    case 2: return "削除できませんでした。\n" + text;
    case 3: return "共有を開始できませんでした。\n" + text;
    }
    return text;
}

std::string infoTitle(int type, int form)
{
    switch (type) {
    case TYPE_DICT_EJ: return form == 0 ? "ユーザー辞書(英日)" : "辞書";
    case TYPE_DICT_JE: return form == 0 ? "ユーザー辞書(日英)" : "辞書";
    case TYPE_TMDB: return "翻訳メモリ";
    }
    return std::string();
}

long codeOfErrno(int err)
{
    // The codes are grouped by what the user can do about them: a lost connection, a missing
    // right, a full place. Callers rely on the grouping, as download goes on without a lock when
    // it sees ERR_FOLDER_READONLY.
    switch (err) {
    case 0: return OK;
    case ENOENT: return ERR_SHARE_MISSING;
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ESTALE: return ERR_FOLDER_MISSING;
    case EROFS:
    case EACCES:
    case EPERM: return ERR_FOLDER_READONLY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERR_FOLDER_FULL;
    case EWOULDBLOCK: return ERR_BUSY;
    }
    return ERR_IO;
}

// ---------------------------------------------------------------- lock

Lock::Lock(Lock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

Lock& Lock::operator=(Lock&& other) noexcept
{
    // Without this test, assigning a lock to itself would release it.
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        // The descriptor has one owner at a time; left in other, it would be closed by that
        // object's destructor and the lock would be lost.
        other.m_fd = -1;
    }
    return *this;
}

Lock::~Lock() { release(); }

long Lock::acquire(const std::string& netPath, int timeoutMs)
{
    // An object holds one lock, so whatever it held before is given up first, even if the new
    // attempt then fails.
    release();
    // The lock is on a file of its own because transfers replace netPath by rename. A lock on
    // netPath itself would stay with the replaced file and no longer keep others out.
    const std::string file = netPath + ".lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return failureCode(errno, netPath);
    // A negative timeout counts as 0, which still makes one attempt. The steady clock keeps the
    // wait right when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // flock has no time limit of its own, so it is tried without blocking every 20 ms until the
    // deadline.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            long code = codeOfErrno(errno);
            ::close(fd);
            return code;
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            return ERR_BUSY;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The line is information for owner(); the flock is what excludes others. That is why a
    // failure to write it does not matter.
    const std::string who = hostName() + " " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        writeAllFd(fd, who.data(), who.size());
    m_fd = fd;
    return OK;
}

void Lock::release()
{
    if (m_fd < 0)
        return;
    // The line is cleared while the lock is still held, as doing it after the unlock could wipe
    // the next holder's line. The lock file itself is left in place: if it were deleted, one
    // process could lock the old file and another a new one of the same name.
    if (::ftruncate(m_fd, 0) != 0) {
        // The owner line stays; the lock itself goes with the descriptor.
    }
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

// Empty when there is no lock file or its holder released it. A process that ended without release
// leaves its line behind, so a name here does not prove that the lock is held.
std::string Lock::owner(const std::string& netPath)
{
    std::string file = netPath + ".lock", text;
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f)
        return text;
    char line[300] = {};
    if (std::fgets(line, sizeof line, f))
        text = line;
    std::fclose(f);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// ---------------------------------------------------------------- files

long replaceWithCopy(const std::string& src, const std::string& dst)
{
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failureCode(errno, src);
    const std::string tmp = dst + ".part-" + std::to_string(::getpid());
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        // Worked out before the close, which could change errno.
        long code = failureCode(errno, dst);
        ::close(in);
        return code;
    }
    // The copy goes to a temporary and takes the place of dst in the final rename, so a reader
    // sees the old file or the complete new one, and a failure leaves dst as it was.
    char buf[65536];
    bool ok = true;
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAllFd(out, buf, static_cast<std::size_t>(n)))) {
            err = errno;
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    ::close(in);
    if (ok && ::fsync(out) != 0) {
        err = errno;
        ok = false;
    }
    // Some file systems, network ones above all, report a failed write only at close. An earlier
    // error is kept in preference to this one.
    if (::close(out) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), dst.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return failureCode(err ? err : EIO, dst);
    }
    syncFolder(platform::osFolderOf(dst));
    return OK;
}

// When the file cannot be read, the Stamp goes back as constructed; callers take a negative size
// to mean that there is no file.
Stamp stampOf(const std::string& path)
{
    struct stat st {};
    Stamp s;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.size = static_cast<long long>(st.st_size);
    return s;
}

// ---------------------------------------------------------------- register

std::string Registry::defaultFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative value is ignored. With HOME as "/home/u" the result is
    // "/home/u/.config/quillon/shared-files".
    if (xdg && *xdg == '/')
        base = xdg;
    else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/quillon/shared-files";
}

Registry::Registry(std::string file) : m_file(std::move(file)) { load(); }

bool Registry::load()
{
    m_records.clear();
    FILE* f = std::fopen(m_file.c_str(), "r");
    // A register that does not exist yet is an empty one and no failure. Other open errors give
    // false, with the records empty as well.
    if (!f)
        return errno == ENOENT;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f6 = splitTabs(line);
        // A line that does not parse is skipped, and so is gone from the file after the next save.
        if (f6.size() != 6)
            continue;
        Record r;
        try {
            r.type = std::stoi(f6[0]);
            r.stamp.mtimeNs = std::stoll(f6[4]);
            r.stamp.size = std::stoll(f6[5]);
        } catch (...) {
            continue;
        }
        // This range test needs TYPE_DICT_EJ to stay the lowest type value and TYPE_TMDB the
        // highest.
        if (r.type < TYPE_DICT_EJ || r.type > TYPE_TMDB)
            continue;
        r.netPath = f6[1];
        r.downloadPath = f6[2];
        r.name = f6[3];
        m_records.push_back(r);
    }
    // Groups the records by type; being stable, the sort keeps the file's order within each type.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const Record& a, const Record& b) { return a.type < b.type; });
    return true;
}

std::vector<Record> Registry::ofType(int type) const
{
    std::vector<Record> out;
    for (const Record& r : m_records)
        if (r.type == type)
            out.push_back(r);
    return out;
}

// The pointer leads into m_records and is invalid after the next load, add or remove, so callers
// copy what they need first. Null when nothing matches.
const Record* Registry::byNetPath(int type, const std::string& netPath) const
{
    for (const Record& r : m_records)
        if (r.type == type && r.netPath == netPath)
            return &r;
    return nullptr;
}

const Record* Registry::byDownloadPath(int type, const std::string& downloadPath) const
{
    for (const Record& r : m_records)
        if (r.type == type && r.downloadPath == downloadPath)
            return &r;
    return nullptr;
}

long Registry::add(const Record& record)
{
    // A tab or line end inside a field would break the one-line, tab-separated format that load
    // reads.
    if (hasControl(record.netPath) || hasControl(record.downloadPath) || hasControl(record.name))
        return ERR_IO;
    // The changing methods read the file again first, so that entries saved by another program
    // since then are not overwritten with an old list.
    load();
    std::vector<Record> keep = m_records;
    // Type and netPath together identify a record. Adding the same pair again replaces the old
    // record and moves it to the end of its type.
    auto same = [&](const Record& r) { return r.type == record.type && r.netPath == record.netPath; };
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(), same), m_records.end());
    m_records.push_back(record);
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const Record& a, const Record& b) { return a.type < b.type; });
    long code = save();
    // The list in memory goes back to what the file still holds.
    if (code != OK)
        m_records = keep;
    return code;
}

long Registry::remove(int type, const std::string& netPath)
{
    load();
    auto it = std::find_if(m_records.begin(), m_records.end(),
                           [&](const Record& r) { return r.type == type && r.netPath == netPath; });
    if (it == m_records.end())
        return ERR_NOT_REGISTERED;
    std::vector<Record> keep = m_records;
    m_records.erase(it);
    long code = save();
    if (code != OK)
        m_records = keep;
    return code;
}

long Registry::setStamp(int type, const std::string& netPath, const Stamp& stamp)
{
    load();
    for (Record& r : m_records)
        if (r.type == type && r.netPath == netPath) {
            r.stamp = stamp;
            return save();
        }
    return ERR_NOT_REGISTERED;
}

// Changes the record alone; no file is renamed here. An empty newDownload keeps the present
// download path.
long Registry::rename(int type, const std::string& oldNet, const std::string& newNet, const std::string& newDownload)
{
    load();
    for (Record& r : m_records)
        if (r.type == type && r.netPath == oldNet) {
            r.netPath = newNet;
            if (!newDownload.empty())
                r.downloadPath = newDownload;
            return save();
        }
    return ERR_NOT_REGISTERED;
}

long Registry::save() const
{
    std::error_code ec;
    // The error is not looked at, because a missing folder makes the write below fail and report
    // it.
    fs::create_directories(platform::osFolderOf(m_file), ec);
    std::string text;
    // The order of the fields must match the indexes load uses: type, netPath, downloadPath, name,
    // time, size.
    for (const Record& r : m_records)
        text += std::to_string(r.type) + '\t' + r.netPath + '\t' + r.downloadPath + '\t' + r.name + '\t' +
                std::to_string(r.stamp.mtimeNs) + '\t' + std::to_string(r.stamp.size) + '\n';
    return replaceWithBytes(m_file, text);
}

// ---------------------------------------------------------------- transfers

long download(Registry& registry, int type, const std::string& netPath, Lock* held)
{
    registry.load();
    const Record* r = registry.byNetPath(type, netPath);
    if (!r)
        return ERR_NOT_REGISTERED;
    // Copied because setStamp reloads the records, after which r would point at nothing.
    const std::string local = r->downloadPath;
    // Read under the lock so that no upload renames in between the copy and
    // the stamp; a reader waits as long as a writer would.
    Lock lock;
    // A caller that already holds the lock must pass it in. flock treats a second open of the lock
    // file as a rival even within one process, so acquire would wait out its 6 seconds and return
    // ERR_BUSY. The lock passed must be the one for this netPath.
    long code = held && held->held() ? OK : lock.acquire(netPath, 6000);
    // In a read-only folder the lock file may be impossible to create, yet reading is still
    // allowed, so the copy goes ahead without a lock.
    if (code != OK && code != ERR_FOLDER_READONLY)
        return code;
    // Taken before the copy: if the file changes during an unlocked copy, the register holds the
    // older stamp and isModified reports the change. A stamp taken afterwards would hide it.
    const Stamp stamp = stampOf(netPath);
    // errno still comes from the stat in stampOf, so no other call may be put in between.
    if (stamp.size < 0)
        return failureCode(errno, netPath);
    code = replaceWithCopy(netPath, local);
    // The text for ERR_FOLDER_READONLY speaks of the shared folder, which would mislead when the
    // local side refused the write.
    if (code != OK)
        return code == ERR_FOLDER_READONLY ? ERR_IO : code;
    return registry.setStamp(type, netPath, stamp);
}

bool isModified(const Registry& registry, int type, const std::string& netPath)
{
    const Record* r = registry.byNetPath(type, netPath);
    if (!r)
        return false;
    const Stamp now = stampOf(netPath);
    // A shared file that has vanished does not count as modified. The test is for a different
    // stamp, not a newer one, so an older file put back counts too.
    return now.size >= 0 && !(now == r->stamp);
}

long upload(Registry& registry, int type, const std::string& netPath, int timeoutMs, Lock* held)
{
    registry.load();
    const Record* r = registry.byNetPath(type, netPath);
    if (!r)
        return ERR_NOT_REGISTERED;
    const std::string local = r->downloadPath;
    if (!isDir(platform::osFolderOf(netPath)))
        return ERR_FOLDER_MISSING;
    Lock lock;
    long code = held && held->held() ? OK : lock.acquire(netPath, timeoutMs);
    // Unlike download, a write does not go on without the lock, whatever the reason.
    if (code != OK)
        return code;
    code = replaceWithCopy(local, netPath);
    if (code != OK)
        return code;
    // The replacement gives the shared file a new time, so the stamp is read after it and still
    // under the lock. With the old stamp isModified would report the user's own upload as a
    // change.
    return registry.setStamp(type, netPath, stampOf(netPath));
}

long checkWritePermission(const std::string& netPath)
{
    const std::string folder = platform::osFolderOf(netPath);
    if (!isDir(folder))
        return ERR_FOLDER_MISSING;
    if (::access(netPath.c_str(), F_OK) != 0)
        return ERR_SHARE_MISSING;
    // Replacing the file creates a temporary and renames it, which needs write access to the
    // folder. The rename would not check the file's own mode, so that is tested separately.
    if (::access(folder.c_str(), W_OK) != 0 || ::access(netPath.c_str(), W_OK) != 0)
        return READ_ONLY;
    return OK;
}

// ---------------------------------------------------------------- administrators

std::string ownAdminKey()
{
    std::string host = hostName();
    struct passwd* pw = ::getpwuid(::getuid());
    std::string account = pw && pw->pw_name ? pw->pw_name : "";
    // Half a key could match nobody, so a missing host or account gives an empty string, which
    // startSharing turns into ERR_OWN_KEY.
    if (host.empty() || account.empty())
        return std::string();
    return host + "\\" + account;
}

bool isValidAdminKey(const std::string& key)
{
    std::size_t sep = key.find('\\');
    return sep != std::string::npos && sep > 0 && sep + 1 < key.size() &&
           key.find('\\', sep + 1) == std::string::npos && !hasControl(key) &&
           key.find(' ') == std::string::npos;
}

std::string keyHost(const std::string& key)
{
    std::size_t sep = key.find('\\');
    return sep == std::string::npos ? std::string() : key.substr(0, sep);
}

std::string keyAccount(const std::string& key)
{
    std::size_t sep = key.find('\\');
    return sep == std::string::npos ? std::string() : key.substr(sep + 1);
}

std::string adminFilePath(const std::string& netPath) { return netPath + ".admin"; }

bool hasAdminFile(const std::string& netPath) { return ::access(adminFilePath(netPath).c_str(), F_OK) == 0; }

long readAdmins(const std::string& netPath, std::vector<std::string>& keys)
{
    keys.clear();
    FILE* f = std::fopen(adminFilePath(netPath).c_str(), "r");
    // No administrator file is an error here, ERR_SHARE_MISSING while the folder exists;
    // hasAdminFile tells beforehand whether there is one.
    if (!f)
        return failureCode(errno, netPath);
    char line[600];
    while (std::fgets(line, sizeof line, f)) {
        std::string k = line;
        while (!k.empty() && (k.back() == '\n' || k.back() == '\r'))
            k.pop_back();
        if (!k.empty())
            keys.push_back(k);
    }
    std::fclose(f);
    return OK;
}

long writeAdmins(const std::string& netPath, const std::vector<std::string>& keys)
{
    std::string text;
    for (const std::string& k : keys) {
        // Checked before the lock and the write, so one bad key leaves the file unchanged. An
        // empty list is valid and writes an empty file, which hasAdminFile still finds.
        if (!isValidAdminKey(k))
            return ERR_ADMIN_WRITE;
        text += k + '\n';
    }
    Lock lock;
    // The lock is taken here, so a caller must not hold the one for this netPath, or the call ends
    // in ERR_BUSY after 6 seconds.
    long code = lock.acquire(netPath, 6000);
    if (code != OK)
        return code;
    return replaceWithBytes(adminFilePath(netPath), text);
}

long addAdmin(std::vector<std::string>& keys, const std::string& key)
{
    if (!isValidAdminKey(key))
        return ERR_OWN_KEY;
    if (std::find(keys.begin(), keys.end(), key) != keys.end())
        return ERR_DUPLICATE_ADMIN;
    // Changes the caller's list alone; writeAdmins stores it.
    keys.push_back(key);
    return OK;
}

// ---------------------------------------------------------------- sharing

bool uniqueName(const std::string& dst, std::string& out)
{
    fs::path p(dst);
    std::error_code ec;
    if (!fs::exists(p, ec)) {
        out = dst;
        return true;
    }
    const std::string stem = p.stem().string(), ext = p.extension().string();
    // If "dict.txt" is taken, "dict (2).txt" is tried, then "dict (3).txt" and so on up to 999,
    // after which the result is false.
    for (int i = 2; i < 1000; ++i) {
        fs::path c = p.parent_path() / (stem + " (" + std::to_string(i) + ")" + ext);
        if (!fs::exists(c, ec)) {
            out = c.string();
            return true;
        }
    }
    return false;
}

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Whether folder lies in one of the user's own folders; the comparison is on
// the own folder less its last character, so a sibling folder that begins
// with the same letters is refused as well.
bool insideOwn(const std::string& folder, const std::vector<std::string>& own)
{
    std::error_code ec;
    std::string f = lower(fs::weakly_canonical(folder, ec).string() + "/");
    for (const std::string& o : own) {
        // An empty entry would match the start of every path and refuse every folder.
        if (o.empty())
            continue;
        // Links and ".." are resolved on both sides before comparing. An own folder "/home/u/docs"
        // is cut to "/home/u/doc", so "/home/u/docs/a" is refused, and "/home/u/docs2" with it.
        std::string c = lower(fs::weakly_canonical(o, ec).string());
        if (c.size() > 1)
            c.pop_back();
        if (f.compare(0, c.size(), c) == 0)
            return true;
    }
    return false;
}

}  // namespace

long startSharing(Registry& registry, const ShareRequest& request, std::string& netPath)
{
    if (!isDir(request.folder))
        return ERR_FOLDER_MISSING;
    if (insideOwn(request.folder, request.ownFolders))
        return ERR_REFUSED_FOLDER;
    if (::access(request.folder.c_str(), W_OK) != 0)
        return ERR_FOLDER_READONLY;
    std::string dst;
    if (!uniqueName((fs::path(request.folder) / fs::path(request.itemPath).filename()).string(), dst))
        return ERR_NO_UNIQUE;
    long code = replaceWithCopy(request.itemPath, dst);
    if (code != OK)
        return code;
    // Takes back everything written so far. The lock file is in the list because writeAdmins
    // creates it; unlinking a file that was not made does no harm.
    auto undo = [&] {
        ::unlink(dst.c_str());
        ::unlink(adminFilePath(dst).c_str());
        ::unlink((dst + ".lock").c_str());
    };
    if (request.becomeAdmin) {
        const std::string key = ownAdminKey();
        code = key.empty() ? ERR_OWN_KEY : writeAdmins(dst, {key});
        if (code != OK) {
            undo();
            return code;
        }
    }
    Record r;
    r.type = request.type;
    r.netPath = dst;
    // The user's original becomes the local copy, so a later download replaces that very file.
    r.downloadPath = request.itemPath;
    r.name = request.name;
    // Read from the shared copy, so that isModified stays false until someone changes it.
    r.stamp = stampOf(dst);
    code = registry.add(r);
    if (code != OK) {
        undo();
        return code;
    }
    // Set on success alone; after a failure the caller's netPath is unchanged.
    netPath = dst;
    return OK;
}

// Withdraws the user's administrator key and register entry. The shared file and the local copy
// both stay.
long stopSharing(Registry& registry, int type, const std::string& netPath)
{
    registry.load();
    if (!registry.byNetPath(type, netPath))
        return ERR_NOT_REGISTERED;
    if (hasAdminFile(netPath)) {
        std::vector<std::string> keys;
        const std::string own = ownAdminKey();
        if (readAdmins(netPath, keys) == OK) {
            auto it = std::find(keys.begin(), keys.end(), own);
            if (it != keys.end()) {
                keys.erase(it);
                // The key goes before the record, so after a failure the entry is still registered
                // and the call can be repeated. A repeat that finds the key already gone goes
                // straight on to the record.
                if (writeAdmins(netPath, keys) != OK)
                    return ERR_ADMIN_WRITE;
            }
        }
    }
    return registry.remove(type, netPath);
}

// ---------------------------------------------------------------- file operations

long fileOperation(int op, const std::vector<FilePair>& pairs, const Progress& progress)
{
    const std::size_t total = pairs.size();
    // Any nonzero answer from progress ends the operation and becomes its result; without a
    // callback nothing is interrupted.
    auto report = [&](std::size_t done, const std::string& file) -> long {
        return progress ? progress(done, total, file) : OK;
    };
    if (op == OP_DELETE) {
        for (std::size_t i = 0; i < total; ++i) {
            if (long stop = report(i, pairs[i].from))
                return stop;
            // A file already gone counts as deleted. Files deleted before a stop or an error are
            // not brought back.
            if (::unlink(pairs[i].from.c_str()) != 0 && errno != ENOENT)
                return failureCode(errno, pairs[i].from);
        }
        return report(total, std::string());
    }
    if (op != OP_COPY && op != OP_MOVE)
        return ERR_IO;
    // Copy and move share this loop, and a move keeps its sources until every copy is made.
    // Stopping at the third of five pairs removes the two copies made and leaves all sources.
    std::vector<std::string> created;
    auto rollback = [&] {
        for (const std::string& c : created)
            ::unlink(c.c_str());
    };
    for (std::size_t i = 0; i < total; ++i) {
        long code = report(i, pairs[i].from);
        if (code == OK) {
            std::error_code ec;
            // An existing target is refused, not overwritten. It is also not in created, so the
            // rollback leaves it alone.
            if (fs::exists(pairs[i].to, ec))
                code = ERR_NO_UNIQUE;
            else
                code = replaceWithCopy(pairs[i].from, pairs[i].to);
        }
        if (code != OK) {
            rollback();
            return code;
        }
        created.push_back(pairs[i].to);
    }
    if (long stop = report(total, std::string())) {
        rollback();
        return stop;
    }
    // Reached once all copies are in place and the last report has agreed, as the sources cannot
    // be restored after this.
    if (op == OP_MOVE)
        for (const FilePair& p : pairs)
            ::unlink(p.from.c_str());
    return OK;
}

}  // namespace sharedfile
