// Shared files on Linux: a shared place is a folder several accounts reach (a
// mounted network file system or a local folder with group rights). Each user
// works on a download copy in his own folder; every write to the shared place
// holds the place's lock file; an upload writes beside the shared file and
// renames over it, so a reader sees the old or the new file, never a part.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sharedfile {

// Item types: user dictionaries of each direction and translation memories.
enum { TYPE_DICT_EJ = 0, TYPE_DICT_JE = 1, TYPE_TMDB = 2 };

// Result codes; 0 is success.
enum : long {
    OK = 0,
    ERR_SHARE_MISSING = -7956,  // the shared file is gone from its folder
    ERR_BUSY = -7957,           // another client holds the item
    ERR_ADMIN_WRITE = -7958,    // the administrator list could not be written back
    READ_ONLY = -7961,          // may read, may not write; not an error
    ERR_NO_RIGHT_TM = -7965,    // no right to move or delete a translation memory
    ERR_NO_RIGHT_DICT = -7966,  // no right to move or delete a dictionary
    ERR_OWN_KEY = -7967,        // the user's own administrator key is not obtainable
    ERR_NO_UNIQUE = -7972,      // no free name in the destination folder
    ERR_NAMING = -7975,         // naming the transferred item failed
    ERR_FOLDER_MISSING = -7980, // the shared folder cannot be reached (unmounted)
    ERR_FOLDER_READONLY = -7981,// the shared folder refuses writing
    ERR_FOLDER_FULL = -7982,    // no space left in the shared folder
    ERR_IO = -7983,             // any other failure of a file call
    ERR_NOT_REGISTERED = -7984, // the register holds no such item
    ERR_DUPLICATE_ADMIN = -7985,// the key is already an administrator
    ERR_REFUSED_FOLDER = -7987, // the folder lies in the user's own folders
    ERR_ABORTED = -1,           // the user or a callback stopped the operation
    ERR_NO_MANAGER = -8000,
};

// The text of a code. With code 0, kind 0 to 2 words a finished copy, move
// or delete, 3 the start of sharing, 5 a change of administrators; a failure
// of kind 0 to 3 is said to be one of that operation. Kind -1 or any other
// kind words the code alone.
std::string errorMessage(long code, int kind);
// form 0 "ユーザー辞書(英日)"-like long title, 1 short title.
std::string infoTitle(int type, int form);

// The code of an errno from a file call on the shared place.
long codeOfErrno(int err);

// ---------------------------------------------------------------- lock

// The exclusive lock of one shared file: "<net path>.lock" beside it, held by
// flock. The kernel drops the lock with its process, so a lock left by a
// process that died is free again; the file names the last owner for the
// busy message.
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&& other) noexcept;
    ~Lock();

    // Takes the lock of netPath, waiting up to timeoutMs (0: one try).
    // OK, ERR_BUSY when another holds it past the wait, or a folder code.
    long acquire(const std::string& netPath, int timeoutMs);
    void release();
    bool held() const { return m_fd >= 0; }
    // "host pid" of the lock's current or last holder; empty when none.
    static std::string owner(const std::string& netPath);

private:
    int m_fd = -1;
};

// ---------------------------------------------------------------- files

// Writes src's bytes to dst through a temporary file beside dst, synced and
// renamed over it. On failure dst is unchanged and the temporary is gone.
long replaceWithCopy(const std::string& src, const std::string& dst);

struct Stamp {
    long long mtimeNs = 0;
    long long size = -1;
    bool operator==(const Stamp&) const = default;
};
// The modification time and size of a file; size -1 when it cannot be read.
Stamp stampOf(const std::string& path);

// ---------------------------------------------------------------- register

// One shared item as the user knows it.
struct Record {
    int type = 0;
    std::string netPath;       // the file in the shared folder
    std::string downloadPath;  // the user's own copy
    std::string name;
    Stamp stamp;               // the shared file as last downloaded or uploaded
};

// The user's register of shared items: one TAB-separated line per item in a
// file of his own folder, rewritten whole on each change.
class Registry {
public:
    // "$XDG_CONFIG_HOME/quillon/shared-files", else under "$HOME/.config".
    static std::string defaultFile();
    explicit Registry(std::string file);
    const std::string& file() const { return m_file; }
    // Rereads the file: another process of the user may have changed it.
    bool load();
    // Records in type order (0, 1, 2), each type in the order of adding.
    const std::vector<Record>& all() const { return m_records; }
    std::vector<Record> ofType(int type) const;
    const Record* byNetPath(int type, const std::string& netPath) const;
    const Record* byDownloadPath(int type, const std::string& downloadPath) const;
    long add(const Record& record);
    long remove(int type, const std::string& netPath);
    long setStamp(int type, const std::string& netPath, const Stamp& stamp);
    long rename(int type, const std::string& oldNet, const std::string& newNet, const std::string& newDownload);

private:
    long save() const;
    std::string m_file;
    std::vector<Record> m_records;
};

// ---------------------------------------------------------------- transfers

// Copies the shared file over the download copy and records its stamp.
// While the share is unreachable the copy is kept and the code returned.
long download(Registry& registry, int type, const std::string& netPath, Lock* held = nullptr);
// True when the shared file differs (time or size) from the recorded stamp.
bool isModified(const Registry& registry, int type, const std::string& netPath);
// Holds the lock (waiting up to timeoutMs), writes the download copy over the
// shared file and records the new stamp. A failure keeps both files whole and
// returns its code. A caller that already holds the file's lock passes it.
long upload(Registry& registry, int type, const std::string& netPath, int timeoutMs, Lock* held = nullptr);
// OK when the user may write the shared file, READ_ONLY when the folder
// refuses him, ERR_FOLDER_MISSING/ERR_SHARE_MISSING when it is gone.
long checkWritePermission(const std::string& netPath);

// ---------------------------------------------------------------- administrators

// A key names a machine and an account: "host\account". It tells the other
// users who looks after a shared item; the folder's rights decide who writes.
std::string ownAdminKey();
bool isValidAdminKey(const std::string& key);
std::string keyHost(const std::string& key);
std::string keyAccount(const std::string& key);
std::string adminFilePath(const std::string& netPath);
bool hasAdminFile(const std::string& netPath);
long readAdmins(const std::string& netPath, std::vector<std::string>& keys);
long writeAdmins(const std::string& netPath, const std::vector<std::string>& keys);
// Appends a key to an edited list; ERR_DUPLICATE_ADMIN when it is there.
long addAdmin(std::vector<std::string>& keys, const std::string& key);

// ---------------------------------------------------------------- sharing

struct ShareRequest {
    int type = 0;
    std::string itemPath;  // the user's file, which becomes the download copy
    std::string name;
    std::string folder;    // the shared folder
    bool becomeAdmin = true;
    // The user's own folders (dictionary and translation-memory folders): a
    // share inside them is refused.
    std::vector<std::string> ownFolders;
};
// Copies the item into the folder under a free name, writes the
// administrator file when asked and registers the item. netPath receives the
// shared file. A failure leaves nothing in the folder.
long startSharing(Registry& registry, const ShareRequest& request, std::string& netPath);
// Removes the registration (the files in the folder stay) and, when the user
// was an administrator, his key from the administrator file.
long stopSharing(Registry& registry, int type, const std::string& netPath);
// dst, or dst with " (2)", " (3)", ... before its extension when taken.
bool uniqueName(const std::string& dst, std::string& out);

// ---------------------------------------------------------------- file operations

enum { OP_COPY = 0, OP_MOVE = 1, OP_DELETE = 2 };
struct FilePair {
    std::string from;
    std::string to;  // unused by delete
};
// Called before each file (done, total) and after the last (total, total);
// a nonzero result stops the operation with that result.
using Progress = std::function<long(std::size_t done, std::size_t total, const std::string& file)>;
// Copy, move or delete a set of files. A move copies every file first and
// deletes the sources last; any failure removes what it created and leaves
// the sources as they were.
long fileOperation(int op, const std::vector<FilePair>& pairs, const Progress& progress);

}  // namespace sharedfile
