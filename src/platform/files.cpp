// The file layer: path conversion, text-mode streams and the Win32 file calls.
#include "platform/files.h"

#include "platform/codepage.h"
#include "platform/cstring.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Gives Windows-style file calls a POSIX implementation. Paths arrive as CP932 text with either
// separator and pass through userPath and toOsPath just before a system call; fromOsPath brings
// names from the system back. openFile layers a line-end-translating stream over a binary one.
// replaceFile swaps in a complete temporary file, and live DeferredSync objects share a
// mutex-guarded counter and file set that postpone its disk syncs until the last one ends.
// Failures are mostly reported by mapping errno to a last-error code, so errno has to be read
// before another call changes it.
std::string userPath(std::string_view path)
{
    std::string slashed(path);
    // The bytes 0x83 0x5C are one character and stay as they are, while the 0x5C in "a\b" follows
    // no lead byte and becomes '/'.
    for (size_t i = 0; i < slashed.size(); ++i) {
        const auto b = static_cast<unsigned char>(slashed[i]);
        if (IsCp932LeadByte(b) && i + 1 < slashed.size())
            ++i;  // the trail byte may be 0x5C and is no separator
        else if (b == '\\')
            slashed[i] = '/';
    }
    return slashed;
}

// Separators are swapped first, while the text is still CP932, because userPath steps over
// two-byte characters by their lead bytes. On UTF-8 text that test would misread the bytes.
std::string toOsPath(std::string_view path) { return cp932ToUtf8(userPath(path)); }

std::string fromOsPath(std::string_view osPath)
{
    // '/' is never a CP932 trail byte, so a plain replacement is safe.
    std::string path = utf8ToCp932(osPath);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

namespace {

// Text-mode stream: a cookie stream over a binary FILE* that rewrites line ends.
ssize_t textRead(void* cookie, char* buf, size_t size)
{
    // The cookie is the binary stream that openFile opened below the text stream.
    FILE* raw = static_cast<FILE*>(cookie);
    const size_t n = fread(buf, 1, size, raw);
    // An empty read is end of file unless the stream's error flag is set. A cookie reader reports
    // the first as 0 and the second as -1.
    if (n == 0)
        return ferror(raw) ? -1 : 0;
    // Translates in place: out never passes i, so no unread byte is overwritten. The four bytes
    // "a\r\nb" become "a\nb" and the result is 3.
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        // Only a '\r' directly before a '\n' is dropped; a lone one is kept as data.
        if (buf[i] == '\r') {
            if (i + 1 < n) {
                if (buf[i + 1] == '\n')
                    continue;  // the '\n' follows on the next round
            } else {
                // A "\r\n" split across two reads: look at the next byte.
                const int next = fgetc(raw);
                // This '\n' is already consumed from the raw stream, so it is stored here in place
                // of the '\r'. It also keeps a read of just "\r" from returning 0, which would
                // look like end of file.
                if (next == '\n') {
                    buf[out++] = '\n';
                    continue;
                }
                // The '\r' was a lone one; the byte after it goes back so that the next read
                // starts there.
                if (next != EOF)
                    ungetc(next, raw);
            }
        }
        buf[out++] = buf[i];
    }
    return static_cast<ssize_t>(out);
}

// Writes each run up to a '\n', then "\r\n" in its place. For "a\nb\n" the raw stream gets six
// bytes. A '\r' already before the '\n' is not looked for, so "\r\n" goes out as "\r\r\n".
ssize_t textWrite(void* cookie, const char* buf, size_t size)
{
    FILE* raw = static_cast<FILE*>(cookie);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] != '\n')
            continue;
        if (fwrite(buf + start, 1, i - start, raw) != i - start || fwrite("\r\n", 1, 2, raw) != 2)
            return -1;
        start = i + 1;
    }
    // The rest after the last '\n'. It may be empty, and then both sides of the comparison are 0.
    if (fwrite(buf + start, 1, size - start, raw) != size - start)
        return -1;
    // Our caller flushes only when its own buffer is full or on fflush;
    // pass that on so the bytes reach the file at the same moments.
    if (fflush(raw) != 0)
        return -1;
    // Counts the caller's bytes, not the longer translated output: 4 for "a\nb\n", although 6 were
    // written.
    return static_cast<ssize_t>(size);
}

// Positions are those of the binary file, so a line end counts as the two bytes it has on disk.
// The cookie interface wants the new position stored in *pos and 0 returned for success.
int textSeek(void* cookie, off64_t* pos, int whence)
{
    FILE* raw = static_cast<FILE*>(cookie);
    if (fseeko(raw, *pos, whence) != 0)
        return -1;
    *pos = ftello(raw);
    return *pos < 0 ? -1 : 0;
}

// Closing the text stream closes the binary one beneath it, so a caller of openFile closes only
// the stream it was given.
int textClose(void* cookie) { return fclose(static_cast<FILE*>(cookie)); }

// ENOENT maps to "file not found". Callers for which it means a missing folder pass ENOTDIR
// instead, as CreateDirectoryA and FindFirstFileA do, to get "path not found".
void setErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: SetLastError(ERROR_ACCESS_DENIED); break;
    case EEXIST: SetLastError(ERROR_ALREADY_EXISTS); break;
    case ENOTEMPTY: SetLastError(ERROR_DIR_NOT_EMPTY); break;
    case ENOMEM: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    case ENOSPC:
    case EIO: SetLastError(ERROR_WRITE_FAULT); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); break;
    }
}

// Reads errno, so no other call that could change it may come between the failed system call and
// this one.
BOOL fail() { setErrorFromErrno(errno); return FALSE; }

// Copies text into a Win32-style buffer. Returns the length without the NUL,
// or the size needed (with the NUL) when it does not fit.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    // The NUL needs a byte too, so size must be greater than the text length. "\tmp\" has 5 bytes:
    // size 6 copies it and returns 5, while size 5 leaves the buffer untouched and returns 6.
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

FILETIME toFileTime(const timespec& t)
{
    // 100-ns intervals since 1601-01-01.
    const uint64_t v = (static_cast<uint64_t>(t.tv_sec) + 11644473600ULL) * 10000000ULL + t.tv_nsec / 100;
    FILETIME ft;
    // The cast keeps the low 32 bits and the shift gives the high ones. 1970-01-01 is
    // 116444736000000000 intervals, stored as high 0x019DB1DE and low 0xD53E8000.
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

// Read-only is judged by the owner's write bit alone, whichever user runs the program.
// FILE_ATTRIBUTE_NORMAL stands only by itself, so it is never combined with the directory or
// read-only flag.
DWORD attributesOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | ((st.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// One character of CP932 text: one byte, or two for a lead byte.
size_t charLength(std::string_view s, size_t i)
{
    // A lead byte that ends the text counts as one byte, so a loop stepping by this length never
    // passes the end.
    return IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Ignores case for ASCII letters only. Two-byte characters are compared byte for byte, because a
// trail byte can lie between 'A' and 'Z' and folding it would make different characters equal.
bool sameChar(std::string_view a, size_t i, size_t la, std::string_view b, size_t j, size_t lb)
{
    if (la != lb)
        return false;
    if (la == 2)
        return a[i] == b[j] && a[i + 1] == b[j + 1];
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(a[i]) == lower(b[j]);
}

// Compares pat from p with name from n, a character at a time. It calls itself only after a '*',
// to try the places where the rest of the pattern could start.
bool wildMatch(std::string_view pat, size_t p, std::string_view name, size_t n)
{
    while (p < pat.size()) {
        if (pat[p] == '*') {
            // A run of stars matches the same as one; taking it whole saves a level of recursion
            // for each extra star.
            while (p < pat.size() && pat[p] == '*')
                ++p;
            if (p == pat.size())
                return true;
            // k runs over character starts and also the end of the name, since '*' may take
            // everything or nothing. For "*.txt" and "a.txt", k = 0 fails on '.' against 'a' and k
            // = 1 matches. The step of 1 at the end only serves to leave the loop.
            for (size_t k = n; k <= name.size(); k += (k < name.size() ? charLength(name, k) : 1))
                if (wildMatch(pat, p, name, k))
                    return true;
            return false;
        }
        // The pattern still wants a character but the name is used up.
        if (n >= name.size())
            return false;
        const size_t lp = charLength(pat, p), ln = charLength(name, n);
        if (!(pat[p] == '?' || sameChar(pat, p, lp, name, n, ln)))
            return false;
        // '?' is one byte in the pattern but stands for a whole character, so p moves by 1 while n
        // may move by 2.
        p += pat[p] == '?' ? 1 : lp;
        n += ln;
    }
    // With the pattern used up, the name must be too: "a?" matches "ab" but not "abc".
    return n == name.size();
}

// Position after the last "\" or "/" of a CP932 path, or 0.
size_t afterLastSeparator(std::string_view path)
{
    size_t after = 0;
    // Steps by character so that a trail byte 0x5C is not taken for a separator. "C:\a\b.txt"
    // gives 5, the index of 'b'.
    for (size_t i = 0; i < path.size(); i += charLength(path, i))
        if (path[i] == '\\' || path[i] == '/')
            after = i + 1;
    return after;
}

// The object behind a find HANDLE. FindFirstFileA fills entries with all the matches, next is the
// index of the one to hand out, and FindClose deletes the object.
struct FindState {
    // Checked by FindNextFileA and FindClose to tell a find handle from a pointer to something
    // else.
    static constexpr uint32_t kMagic = 0x46494e44;
    uint32_t magic = kMagic;
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

}  // namespace

std::string folderPart(std::string_view path) { return std::string(path.substr(0, afterLastSeparator(path))); }

std::string osFolderOf(std::string_view osPath)
{
    const size_t slash = osPath.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // A slash at index 0 is the root itself; cutting before it would leave an empty path.
    return slash == 0 ? "/" : std::string(osPath.substr(0, slash));
}

// Always opens a binary stream first; text mode is a second stream laid over it. The mode string
// is reduced to flags, so the order of its letters hardly matters.
FILE* openFile(std::string_view path, std::string_view mode)
{
    char kind = 0;
    bool plus = false, binary = false, exclusive = false;
    for (char c : mode) {
        if (c == ',')
            break;  // ",ccs=..." names an encoding we do not translate
        switch (c) {
        case 'r': case 'w': case 'a':
            // The first of 'r', 'w' and 'a' counts and later ones are ignored.
            if (!kind)
                kind = c;
            break;
        case '+': plus = true; break;
        case 'b': binary = true; break;
        case 'x': exclusive = true; break;
        // Undoes an earlier 'b': of the two letters the later one decides.
        case 't': binary = false; break;
        default: break;  // commit, sequential, temporary hints
        }
    }
    if (!kind) {
        errno = EINVAL;
        return nullptr;
    }
    std::string rawMode(1, kind);
    if (plus)
        rawMode += '+';
    // The upper stream needs only the direction, as 'b' and 'x' concern the real open. For "w+x"
    // the file is opened with "w+bx" and the text stream with "w+".
    const std::string cookieMode = rawMode;
    rawMode += 'b';
    if (exclusive)
        rawMode += 'x';  // fails when the file exists
    FILE* raw = fopen(toOsPath(path).c_str(), rawMode.c_str());
    if (!raw || binary)
        return raw;
    cookie_io_functions_t io{textRead, textWrite, textSeek, textClose};
    FILE* text = fopencookie(raw, cookieMode.c_str(), io);
    // On success the text stream owns raw and closes it through textClose. On failure raw must be
    // closed here, with errno kept because fclose may change it.
    if (!text) {
        const int err = errno;
        fclose(raw);
        errno = err;
    }
    return text;
}

bool readAll(const std::string& osPath, std::string& bytes)
{
    // After a failed open the result is empty; after a read error it holds what was read up to
    // then.
    bytes.clear();
    const int fd = open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal interrupted the read before any data came; it is tried again.
            if (errno == EINTR)
                continue;
            const int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

namespace {
// Guards both the depth and the set below, which must change together.
std::mutex s_deferMutex;
int s_deferDepth = 0;
std::set<std::string> s_deferred;  // files replaced while syncs were deferred

// Best effort: a path that cannot be opened or synced is passed over without a report to the
// caller.
void syncPath(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Whether the caller is to sync now; otherwise the file is synced when the
// last DeferredSync ends.
bool syncNow(const std::string& osPath)
{
    std::lock_guard<std::mutex> guard(s_deferMutex);
    // Test and insert share one lock. Otherwise the last DeferredSync could end between them and
    // leave the path in the set with nobody to sync it.
    if (!s_deferDepth)
        return true;
    s_deferred.insert(osPath);
    return false;
}
}  // namespace

// Objects may nest or overlap across threads; only the count matters, not which one ends last.
DeferredSync::DeferredSync()
{
    std::lock_guard<std::mutex> guard(s_deferMutex);
    ++s_deferDepth;
}

DeferredSync::~DeferredSync()
{
    std::set<std::string> files;
    {
        std::lock_guard<std::mutex> guard(s_deferMutex);
        if (--s_deferDepth)
            return;
        // Takes the set over under the lock, and the syncs run after the lock is released, so
        // other threads need not wait for the disk.
        files.swap(s_deferred);
    }
    // A set, so each folder is synced once and after its files: ten files replaced in one folder
    // cost ten file syncs and one folder sync.
    std::set<std::string> folders;
    for (const std::string& f : files) {
        syncPath(f, O_RDONLY);
        folders.insert(osFolderOf(f));
    }
    for (const std::string& d : folders)
        syncPath(d, O_RDONLY | O_DIRECTORY);
}

bool replaceFile(const std::string& osPath, std::string_view bytes)
{
    const std::string folder = osFolderOf(osPath);
    // Asked once, so the file sync before the rename and the folder sync after it follow the same
    // decision.
    const bool sync = syncNow(osPath);
    // The temporary file is in the target's folder because rename cannot cross file systems.
    // mkstemp writes the final name over the X's, so temp must be a modifiable string.
    std::string temp = osPath + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat st;
    mode_t mode;
    // mkstemp creates the file for its owner only, so the permissions are set explicitly: those of
    // the file being replaced, or the usual ones for a new file.
    if (stat(osPath.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    // write may take only part of the data; done keeps the place and the loop goes on from there.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // The contents must be on disk before the rename. Otherwise a crash could leave the target's
    // name on a file whose data never arrived.
    ok = ok && (!sync || fsync(fd) == 0);
    int err = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), osPath.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        // Up to here the target is unchanged, so removing the temporary file undoes the attempt.
        // errno is restored after unlink for the caller to read.
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    // The rename is a change to the folder, and it is sure to outlast a crash only when the folder
    // is synced as well.
    if (sync)
        syncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace platform

using platform::toOsPath;

DWORD GetFileAttributesA(LPCSTR path)
{
    struct stat st;
    if (!path || stat(toOsPath(path).c_str(), &st) != 0) {
        platform::setErrorFromErrno(path ? errno : ENOENT);
        return INVALID_FILE_ATTRIBUTES;
    }
    return platform::attributesOf(st);
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    if (!path || mkdir(toOsPath(path).c_str(), 0777) != 0) {
        // ENOENT from mkdir means that a parent folder is missing, which is reported as "path not
        // found".
        platform::setErrorFromErrno(!path ? EINVAL : errno == ENOENT ? ENOTDIR : errno);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    if (!path || rmdir(toOsPath(path).c_str()) != 0)
        return platform::fail();
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    if (!path)
        return FALSE;
    const std::string os = toOsPath(path);
    struct stat st;
    // A directory is refused before unlink is tried. stat follows links, so a link to a directory
    // is refused as well.
    if (stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(os.c_str()) != 0)
        return platform::fail();
    return TRUE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists)
{
    if (!from || !to)
        return FALSE;
    const int in = open(toOsPath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return platform::fail();
    struct stat st;
    fstat(in, &st);
    // O_EXCL makes the existence test and the creation one step; without it an existing target is
    // emptied and reused.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    // The source's permission bits apply, less the umask, only when the target is newly created.
    const int out = open(toOsPath(to).c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        const int err = errno;
        close(in);
        platform::setErrorFromErrno(err == EEXIST ? EEXIST : err);
        // Replaces the ERROR_ALREADY_EXISTS that setErrorFromErrno has just set, as CopyFile has
        // its own code for this case.
        if (err == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 || write(out, buf, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    const int err = errno;
    close(in);
    if (close(out) != 0)
        ok = false;
    if (!ok) {
        platform::setErrorFromErrno(err);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to)
{
    if (!from || !to)
        return FALSE;
    const std::string src = toOsPath(from), dst = toOsPath(to);
    struct stat st;
    // lstat does not follow links, so even a link that points nowhere counts as an existing
    // target.
    if (lstat(dst.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);  // MoveFile never replaces
        return FALSE;
    }
    if (rename(src.c_str(), dst.c_str()) == 0)
        return TRUE;
    // EXDEV means that the two paths are on different file systems, where a move has to be a copy
    // followed by removing the source. Any other error is final.
    if (errno != EXDEV)
        return platform::fail();
    // TRUE makes the copy fail if a target has appeared since the check above.
    if (!CopyFileA(from, to, TRUE))
        return FALSE;
    if (unlink(src.c_str()) != 0)
        return platform::fail();
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char* env = getenv("TMPDIR");
    // An unset and an empty TMPDIR both give "/tmp", so folder is never empty when back() is
    // called.
    std::string folder = env && *env ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return platform::copyOut(platform::fromOsPath(folder), buffer, size);
}

UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR buffer)
{
    if (!folder || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/')
        base += '\\';
    base += std::string(prefix ? prefix : "").substr(0, 3);
    auto nameFor = [&](UINT n) {
        // The number is cut to 16 bits, so at most four digits and the NUL are written. Prefix
        // "abc" and 0x1A2B give "abc1A2B.TMP".
        char hex[8];
        snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
        return base + hex + ".TMP";
    };
    // With a number given, only the name is built; the file is neither created nor looked for.
    if (unique != 0) {
        const std::string name = nameFor(unique);
        if (name.size() >= MAX_PATH)
            return 0;
        memcpy(buffer, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    // Windows starts from the clock and counts up until it creates a new file.
    UINT start = static_cast<UINT>((time(nullptr) ^ getpid()) & 0xFFFF);
    for (UINT k = 0; k < 0x10000; ++k) {
        // 0 is the failure result, so it cannot be used as a number: after 0xFFFF the count wraps
        // to 0 and 1 is tried instead.
        const UINT n = ((start + k) & 0xFFFF) ? ((start + k) & 0xFFFF) : 1;
        const std::string name = nameFor(n);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Creating with O_EXCL is itself the test for a free name, so two programs cannot both get
        // the same file. The empty file is left for the caller.
        const int fd = open(toOsPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            memcpy(buffer, name.c_str(), name.size() + 1);
            return n;
        }
        // Only a name already taken is worth another number; a missing folder, for instance, would
        // fail for all of them.
        if (errno != EEXIST) {
            platform::setErrorFromErrno(errno);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    // Only the program's own path is known here, so a module other than null is reported as not
    // found.
    if (module || !buffer || size == 0) {
        SetLastError(module ? 126L /* ERROR_MOD_NOT_FOUND */ : ERROR_INVALID_PARAMETER);
        return 0;
    }
    char os[PATH_MAX];
    // readlink adds no NUL, so its result is the length used to build the view below.
    const ssize_t n = readlink("/proc/self/exe", os, sizeof os - 1);
    if (n <= 0) {
        platform::setErrorFromErrno(errno);
        return 0;
    }
    const std::string path = platform::fromOsPath(std::string_view(os, static_cast<size_t>(n)));
    // A path of 10 bytes with size 10 does not fit with its NUL: 9 bytes and the NUL are stored
    // and 10 is returned.
    if (path.size() >= size) {
        // Truncated and terminated, the count is the buffer size.
        memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(122L /* ERROR_INSUFFICIENT_BUFFER */);
        return size;
    }
    memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char os[PATH_MAX];
    if (!getcwd(os, sizeof os)) {
        platform::setErrorFromErrno(errno);
        return 0;
    }
    return platform::copyOut(platform::fromOsPath(os), buffer, size);
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    if (!path || chdir(toOsPath(path).c_str()) != 0)
        return platform::fail();
    return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view full(pattern);
    const size_t cut = platform::afterLastSeparator(full);
    const std::string folder(full.substr(0, cut));
    std::string namePattern(full.substr(cut));
    // Taken literally, "*.*" would demand a dot and pass over names such as "Makefile".
    if (namePattern == "*.*")
        namePattern = "*";
    const std::string osFolder = folder.empty() ? "." : toOsPath(folder);
    DIR* dir = opendir(osFolder.c_str());
    if (!dir) {
        // A missing folder is reported as "path not found"; "file not found" is kept for a folder
        // without a match.
        platform::setErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<platform::FindState>();
    // Reads the whole folder now, so files added or removed later do not change what FindNextFileA
    // returns.
    while (dirent* e = readdir(dir)) {
        const std::string name = platform::utf8ToCp932(e->d_name);
        // The name and its NUL must fit into cFileName, so longer names are left out.
        if (name.size() >= MAX_PATH || !platform::wildMatch(namePattern, 0, name, 0))
            continue;
        struct stat st;
        // Fails for a link that points nowhere or a file removed since readdir saw it; such
        // entries are skipped.
        if (stat((osFolder + "/" + e->d_name).c_str(), &st) != 0)
            continue;
        WIN32_FIND_DATAA fd;
        fd.dwFileAttributes = platform::attributesOf(st);
        // st_ctim is the time of the last status change; struct stat has no creation time in
        // POSIX.
        fd.ftCreationTime = platform::toFileTime(st.st_ctim);
        fd.ftLastAccessTime = platform::toFileTime(st.st_atim);
        fd.ftLastWriteTime = platform::toFileTime(st.st_mtim);
        const uint64_t fileSize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        fd.nFileSizeHigh = static_cast<DWORD>(fileSize >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(fileSize);
        memcpy(fd.cFileName, name.c_str(), name.size() + 1);
        state->entries.push_back(fd);
    }
    closedir(dir);
    if (state->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = state->entries[state->next++];
    // Gives the object up to the caller, who holds it as a handle until FindClose.
    return state.release();
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    auto* state = static_cast<platform::FindState*>(find);
    // Null and INVALID_HANDLE_VALUE are ruled out first because reading magic goes through the
    // pointer.
    if (!state || find == INVALID_HANDLE_VALUE || state->magic != platform::FindState::kMagic || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (state->next >= state->entries.size()) {
        // next stays at the end, so further calls give the same answer.
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = state->entries[state->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    auto* state = static_cast<platform::FindState*>(find);
    if (!state || find == INVALID_HANDLE_VALUE || state->magic != platform::FindState::kMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    state->magic = 0;
    delete state;
    return TRUE;
}

int _chdir(const char* path)
{
    if (!path || chdir(toOsPath(path).c_str()) != 0)
        return -1;
    return 0;
}

int _access(const char* path, int mode)
{
    if (!path)
        return -1;
    // F_OK is 0, so mode 0 only tests that the path exists, while mode 6 asks for both reading and
    // writing.
    int how = F_OK;
    if (mode & 2)
        how |= W_OK;
    if (mode & 4)
        how |= R_OK;
    return access(toOsPath(path).c_str(), how) == 0 ? 0 : -1;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    std::string_view p(path ? path : "");
    auto put = [](char* out, std::string_view part, size_t limit) {
        // A caller passes null for a part it does not want.
        if (!out)
            return;
        // An empty part has no data to copy from (a view of nothing).
        const size_t n = part.copy(out, limit - 1);
        out[n] = 0;
    };
    std::string_view drv;
    if (p.size() >= 2 && p[1] == ':' && !IsCp932LeadByte(static_cast<unsigned char>(p[0]))) {
        drv = p.substr(0, 2);
        p.remove_prefix(2);
    }
    // What remains after the drive is split by character: "C:\a\b.tar.gz" gives "C:", "\a\",
    // "b.tar" and ".gz".
    const size_t cut = platform::afterLastSeparator(p);
    std::string_view folder = p.substr(0, cut), name = p.substr(cut);
    // The extension starts at the name's last '.', which is never a trail byte.
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < name.size(); i += platform::charLength(name, i))
        if (name[i] == '.')
            dot = i;
    put(drive, drv, _MAX_DRIVE);
    put(dir, folder, _MAX_DIR);
    // Without a dot, dot is npos and substr takes the whole name.
    put(fname, name.substr(0, dot), _MAX_FNAME);
    put(ext, dot == std::string_view::npos ? std::string_view() : name.substr(dot), _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path)
        return;
    std::string out;
    if (drive && *drive) {
        // Only the first character counts, so "C" and "C:" give the same result.
        out += drive[0];
        out += ':';
    }
    if (dir && *dir) {
        out += dir;
        const std::string_view d(dir);
        // Ends as the start of the last character. Looking at the last byte alone would take a
        // trail byte 0x5C for a separator and leave out the one that is needed.
        size_t last = 0;
        for (size_t i = 0; i < d.size(); i += platform::charLength(d, i))
            last = i;
        const bool endsWithSeparator = platform::charLength(d, last) == 1 && (d[last] == '\\' || d[last] == '/');
        if (!endsWithSeparator)
            out += '\\';
    }
    if (fname)
        out += fname;
    if (ext && *ext) {
        if (*ext != '.')
            out += '.';
        out += ext;
    }
    // The caller's buffer must hold _MAX_PATH bytes; a longer result is cut to leave room for the
    // NUL.
    out = out.substr(0, _MAX_PATH - 1);
    memcpy(path, out.c_str(), out.size() + 1);
}
