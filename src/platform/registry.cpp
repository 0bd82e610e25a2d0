// Registry emulation. Each root is one text file:
//   QuillonRegistry 1
//   [path\of\key]                      one line per key, parents first
//   name=type:hexbytes                 the key's values in order
//   #end <lines> <crc32>               lines and CRC-32 of everything above
// Names escape control bytes, '%', '=', '[', ']' and '\' as %XX, so a key
// path splits on its single-byte backslashes only. A file without a valid
// end line is damaged: it is never overwritten, reads see an empty store.
#include "platform/registry.h"

#include "platform/cstring.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Answers the Reg* calls from files that are read whole and, after a change, written whole. An
// open handle is a number mapped to a root, a path and the access asked for, not a pointer into a
// tree. A call on a key resolves its handle, opens a Session on the root, walks the path again
// from the top and, if it changed something, saves before the session ends. Writers must test the
// session's status before they touch the tree. One mutex guards the cache of parsed trees, another
// the handle table.
constexpr const char* kHeader = "QuillonRegistry 1";

// The data is kept as raw bytes with the caller's type number; nothing here interprets it, and
// zero bytes are stored like others.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    // Each subkey is allocated on its own, so a Key pointer stays valid when siblings are inserted
    // or the vector grows.
    std::vector<std::unique_ptr<Key>> subkeys;  // sorted without case, as Windows enumerates
};

// Folds a to z only and returns 0 to 255, so bytes above 0x7F compare as unsigned values.
int foldByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Compares without ASCII case; the bytes of a double-byte character compare exactly.
int compareNames(std::string_view a, std::string_view b)
{
    size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        const bool lead = IsCp932LeadByte(ca);
        const int fa = lead ? ca : foldByte(ca), fb = IsCp932LeadByte(cb) ? cb : foldByte(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        // Both bytes are the same lead byte here. The second byte may have the value of an ASCII
        // letter, so it is compared unfolded; folding it would make two different characters
        // equal.
        if (lead && i + 1 < a.size() && i + 1 < b.size()) {
            ++i;
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
        }
    }
    if (a.size() == b.size())
        return 0;
    // When one name is the start of the other, the shorter sorts first: "Soft" comes before
    // "Software".
    return a.size() < b.size() ? -1 : 1;
}

Key* findChild(Key& parent, std::string_view name)
{
    for (auto& k : parent.subkeys)
        if (compareNames(k->name, name) == 0)
            return k.get();
    return nullptr;
}

// Inserts at the place that keeps the subkeys sorted. It does not look for an equal name, so
// callers try findChild first; otherwise the key would appear twice.
Key* addChild(Key& parent, std::string_view name)
{
    auto at = std::lower_bound(parent.subkeys.begin(), parent.subkeys.end(), name,
                               [](const std::unique_ptr<Key>& k, std::string_view n) { return compareNames(k->name, n) < 0; });
    auto key = std::make_unique<Key>();
    key->name = std::string(name);
    return parent.subkeys.insert(at, std::move(key))->get();
}

// The pointer leads into the key's vector and is invalid once a value is added or erased.
Value* findValue(Key& key, std::string_view name)
{
    for (Value& v : key.values)
        if (compareNames(v.name, name) == 0)
            return &v;
    return nullptr;
}

// Splits on single-byte backslashes; empty components are skipped.
std::vector<std::string> splitPath(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        // The second byte of a double-byte character can be 0x5C, the backslash. Taking both bytes
        // together keeps such a character from splitting the path.
        if (IsCp932LeadByte(b) && i + 1 < path.size()) {
            current += path[i];
            current += path[++i];
        } else if (b == '\\') {
            if (!current.empty())
                parts.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // component is collected.
            current.clear();
        } else {
            current += path[i];
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// ------------------------------------------------------------ file format

uint32_t crc32(std::string_view bytes)
{
    // The table is built on the first call; initialization of a local static is thread-safe in
    // C++.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

const char kHex[] = "0123456789abcdef";

// Works byte by byte, so a 0x5C that is the second half of a double-byte character is also written
// as %5c. That lets parse cut paths at a plain backslash without knowing about lead bytes.
std::string escapeName(std::string_view name)
{
    std::string out;
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || b == '%' || b == '=' || b == '[' || b == ']' || b == '\\') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses escapeName and accepts hex digits of either case. A '%' without two hex digits after it
// gives nullopt, which makes parse reject the whole file.
std::optional<std::string> unescapeName(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Writes a key's own lines before those of its subkeys and counts each line for the end line. The
// root has an empty path and is written as "[]", which gives its own values a section to stand
// under.
void writeKey(const Key& key, const std::string& path, std::string& out, size_t& lines)
{
    out += '[' + path + "]\n";
    ++lines;
    for (const Value& v : key.values) {
        out += escapeName(v.name) + '=' + std::to_string(v.type) + ':';
        for (char ch : v.data) {
            out += kHex[static_cast<unsigned char>(ch) >> 4];
            out += kHex[static_cast<unsigned char>(ch) & 15];
        }
        out += '\n';
        ++lines;
    }
    for (const auto& child : key.subkeys)
        writeKey(*child, path.empty() ? escapeName(child->name) : path + '\\' + escapeName(child->name), out, lines);
}

// The count starts at 1 for the header and leaves out the end line itself: an empty root gives the
// header and "[]", so 2. The checksum is taken before the end line is appended, over the same
// bytes that parse checks.
std::string serialize(const Key& root)
{
    std::string out = std::string(kHeader) + '\n';
    size_t lines = 1;
    writeKey(root, "", out, lines);
    char end[64];
    snprintf(end, sizeof end, "#end %zu %08x\n", lines, crc32(out));
    return out + end;
}

// Parses a whole file; nullopt when it is not one we wrote completely.
std::optional<std::unique_ptr<Key>> parse(const std::string& bytes)
{
    // The last occurrence is taken because a value or key name may itself contain "#end ".
    const size_t endLine = bytes.rfind("#end ");
    // The end marker must start a line and the file must end with a newline, so a file cut off
    // inside its end line is refused.
    if (endLine == std::string::npos || (endLine > 0 && bytes[endLine - 1] != '\n') || bytes.back() != '\n')
        return std::nullopt;
    size_t lines = 0;
    unsigned int crc = 0;
    if (sscanf(bytes.c_str() + endLine, "#end %zu %x", &lines, &crc) != 2)
        return std::nullopt;
    const std::string_view body(bytes.data(), endLine);
    if (crc32(body) != crc || static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) != lines)
        return std::nullopt;
    if (body.substr(0, body.find('\n')) != kHeader)
        return std::nullopt;

    auto root = std::make_unique<Key>();
    Key* current = nullptr;
    size_t pos = body.find('\n') + 1;
    while (pos < body.size()) {
        const size_t nl = body.find('\n', pos);
        // A newline is always found: the body ends with one, as the test on the byte before the
        // end marker made sure.
        const std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        // A value line cannot be mistaken for a key line, since escapeName turns a leading '['
        // into %5b.
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            current = root.get();
            const std::string_view path = line.substr(1, line.size() - 2);
            size_t start = 0;
            // For the path A\B the first round cuts at 1 and adds A, the second starts at 2, finds
            // no backslash, cuts at 3 and adds B; start is then 4, past the size, and the loop
            // ends. The root's empty path skips the loop and leaves current at the root.
            while (!path.empty() && start <= path.size()) {
                size_t cut = path.find('\\', start);
                if (cut == std::string_view::npos)
                    cut = path.size();
                auto name = unescapeName(path.substr(start, cut - start));
                if (!name)
                    return std::nullopt;
                // Parents normally exist already, as they are written first; a missing one is
                // created.
                Key* child = findChild(*current, *name);
                current = child ? child : addChild(*current, *name);
                start = cut + 1;
            }
            continue;
        }
        const size_t eq = line.find('=');
        // Names may contain a colon, which is not escaped, so the search begins at the '='. In
        // "a:b=1:00" the '=' is at 3 and the colon found is at 5, which gives the name "a:b", type
        // 1 and one zero byte.
        const size_t colon = line.find(':', eq == std::string_view::npos ? 0 : eq);
        if (!current || eq == std::string_view::npos || colon == std::string_view::npos)
            return std::nullopt;
        auto name = unescapeName(line.substr(0, eq));
        const std::string_view hex = line.substr(colon + 1);
        // Two digits make one byte, so an odd count cannot be data. An empty part is valid and
        // stands for an empty value.
        if (!name || hex.size() % 2)
            return std::nullopt;
        Value v;
        v.name = *name;
        v.type = static_cast<DWORD>(strtoul(std::string(line.substr(eq + 1, colon - eq - 1)).c_str(), nullptr, 10));
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            v.data += static_cast<char>(hi * 16 + lo);
        }
        current->values.push_back(std::move(v));
    }
    return root;
}

// ------------------------------------------------------------- the stores

struct RootInfo {
    HKEY handle;
    const char* name;
};
// The position in this table is the root number used by OpenKey, Session and s_cache, so a new
// root also needs the size of s_cache and the loop in resolve to grow.
const RootInfo kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};

// XDG_CONFIG_HOME counts only when it is an absolute path; otherwise .config under HOME is used,
// or under /tmp when HOME is unset or empty. The environment is read on each call, which is why a
// cache entry also records its file name.
std::string storeFolder()
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return base + "/quillon/registry";
}

// Creates each level in turn, as mkdir makes one folder at a time. For "/home/u" the search from
// position 2 finds the slash at 5 and tries "/home"; the next search finds none, so the whole path
// is tried and the loop ends. A level that exists is not an error.
bool makeFolders(const std::string& path)
{
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The last tree read of each root, with the identity of its file.
struct Cached {
    std::string file;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    bool damaged = false;
    std::shared_ptr<Key> tree;
};
std::mutex s_cacheMutex;
// One slot for each entry of kRoots, by the same index; access needs s_cacheMutex.
Cached s_cache[5];

// A root's tree loaded under the store's lock, for one call.
class Session {
public:
    // Takes the lock before it looks at the file, so a writer holds it from its load to its save
    // and no other writer's change falls between. Each session opens the lock file for itself, so
    // flock also keeps threads of one process apart. For that reason a call must not open a second
    // session on a root while it holds one for writing: it would wait for itself.
    Session(int root, bool write) : m_write(write)
    {
        const std::string folder = storeFolder();
        m_file = folder + '/' + kRoots[root].name + ".reg";
        if (write && !makeFolders(folder)) {
            m_status = ERROR_ACCESS_DENIED;
            return;
        }
        // The lock is on a separate file because a save puts a new file in place of the store; a
        // lock on the store would stay with the old one. Only a writer creates the lock file. A
        // reader that cannot open it goes on without a lock, as before the first write.
        m_lock = open((folder + '/' + kRoots[root].name + ".lock").c_str(),
                      (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
        if (m_lock >= 0) {
            // A signal can interrupt the wait, so the call is repeated.
            while (flock(m_lock, write ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
        } else if (write) {
            m_status = ERROR_ACCESS_DENIED;
            return;
        }
        if (write) {
            // A writer parses its own copy and bypasses the cache, because it will change the tree
            // while readers may still hold the cached one.
            m_tree = load(m_file, m_damaged);
            return;
        }
        // Reads share the last parsed tree while the file stays the same
        // (a save renames a new file into place, so its inode changes).
        struct stat st;
        // A store that does not exist yet is an empty one, not a damaged one.
        if (stat(m_file.c_str(), &st) != 0) {
            m_damaged = errno != ENOENT;
            m_tree = std::make_shared<Key>();
            return;
        }
        // Held through the load as well, so two threads cannot fill the same slot at once.
        std::lock_guard<std::mutex> guard(s_cacheMutex);
        Cached& c = s_cache[root];
        if (!c.tree || c.file != m_file || c.device != st.st_dev || c.inode != st.st_ino ||
            c.size != st.st_size || c.mtime.tv_sec != st.st_mtim.tv_sec || c.mtime.tv_nsec != st.st_mtim.tv_nsec) {
            c.file = m_file;
            c.device = st.st_dev;
            c.inode = st.st_ino;
            c.size = st.st_size;
            c.mtime = st.st_mtim;
            c.tree = load(m_file, c.damaged);
        }
        // The session shares ownership, so its tree stays alive when another thread replaces the
        // cached one. The damaged flag is cached with it, and a damaged file is not parsed again
        // until it changes.
        m_tree = c.tree;
        m_damaged = c.damaged;
    }
    ~Session()
    {
        if (m_lock >= 0)
            close(m_lock);  // releases the lock
    }

    // ERROR_SUCCESS when the session may go on.
    LSTATUS status() const { return m_write && m_damaged ? ERROR_BADDB : m_status; }
    // Valid only when the constructor loaded a tree. A write session that failed on its folder or
    // lock has none, so status() comes before this, find or save.
    Key& tree() { return *m_tree; }

    // An empty path gives the root itself. A null result means that some part of the path is gone,
    // and the pointer must not be used after the session ends.
    Key* find(const std::vector<std::string>& path)
    {
        Key* k = m_tree.get();
        for (const std::string& part : path)
            if (!(k = findChild(*k, part)))
                return nullptr;
        return k;
    }

    // Writes the whole tree, so it belongs in a write session whose status was ERROR_SUCCESS; that
    // test is what keeps a damaged file from being replaced.
    LSTATUS save()
    {
        removeStaleTemporaries();
        return platform::replaceFile(m_file, serialize(*m_tree)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }

private:
    static std::shared_ptr<Key> load(const std::string& file, bool& damaged)
    {
        std::string bytes;
        damaged = false;
        if (!platform::readAll(file, bytes)) {
            damaged = errno != ENOENT;
            return std::make_shared<Key>();
        }
        auto parsed = parse(bytes);
        damaged = !parsed;
        return parsed ? std::shared_ptr<Key>(std::move(*parsed)) : std::make_shared<Key>();
    }

    // Temporaries of saves that died before their rename. Only a holder of
    // the exclusive lock saves, so any that exist now are stale.
    void removeStaleTemporaries()
    {
        const size_t slash = m_file.rfind('/');
        const std::string folder = m_file.substr(0, slash), prefix = m_file.substr(slash + 1) + '.';
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // Matches the store's full name, a dot and exactly six more characters, such as
            // "HKEY_USERS.reg." and six others. The store and its .lock file do not fit the
            // pattern.
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
                unlink((folder + '/' + name).c_str());
        }
        closedir(dir);
    }

    bool m_write;
    bool m_damaged = false;
    LSTATUS m_status = ERROR_SUCCESS;
    std::string m_file;
    int m_lock = -1;
    std::shared_ptr<Key> m_tree;  // shared with the cache on reads: never changed then
};

// ----------------------------------------------------------- key handles

struct OpenKey {
    int root = 0;
    // The full path from the root. It is looked up again in each call, so a handle outlives
    // reloads of the tree; if its key is deleted and created again, the handle finds the new one.
    std::vector<std::string> path;
    REGSAM access = KEY_ALL_ACCESS;
};

std::mutex handleMutex;
std::map<uintptr_t, OpenKey> handles;
// Counts up and is never set back, so a closed handle's number is not given out again to another
// key.
uintptr_t nextHandle = 0x1000;

// Predefined roots need no table entry and carry full access. For others a copy is returned, so
// the caller can go on without the mutex even if another thread closes the handle.
std::optional<OpenKey> resolve(HKEY key)
{
    for (int i = 0; i < 5; ++i)
        if (kRoots[i].handle == key)
            return OpenKey{i, {}, KEY_ALL_ACCESS};
    std::lock_guard<std::mutex> guard(handleMutex);
    auto it = handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == handles.end())
        return std::nullopt;
    return it->second;
}

HKEY newHandle(OpenKey key)
{
    std::lock_guard<std::mutex> guard(handleMutex);
    const uintptr_t h = nextHandle++;
    handles[h] = std::move(key);
    return reinterpret_cast<HKEY>(h);
}

// The open key behind a handle, when the handle was opened for `need`.
LSTATUS keyFor(HKEY key, REGSAM need, OpenKey& out)
{
    const auto k = resolve(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    // One shared bit is enough to pass, and a need of 0 skips the test.
    if (need && !(k->access & need))
        return ERROR_ACCESS_DENIED;
    out = *k;
    return ERROR_SUCCESS;
}

// Keys have no class here.
void clearClass(LPSTR keyClass, LPDWORD classLength)
{
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = 0;
    if (classLength)
        *classLength = 0;
}

// Appends to the base path without checking that the key exists; a null or empty subKey gives the
// base key itself.
OpenKey below(const OpenKey& base, LPCSTR subKey)
{
    OpenKey target = base;
    for (std::string& part : splitPath(subKey ? subKey : ""))
        target.path.push_back(std::move(part));
    return target;
}

// On entry the length is the buffer's size with room for the terminator, on success the name's
// length without it. "abc" needs a length of 4 and returns 3; with 3 the result is ERROR_MORE_DATA
// and the length is left as it was.
LSTATUS copyName(const std::string& name, LPSTR buffer, LPDWORD length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    if (*length <= name.size())
        return ERROR_MORE_DATA;
    memcpy(buffer, name.c_str(), name.size() + 1);
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Type and size always; the bytes when a buffer is given and large enough.
LSTATUS copyValue(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (type)
        *type = v.type;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (!size)
        return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(v.data.size());
    // A value of 10 bytes with a buffer of 4 copies nothing and reports 10, so the caller can
    // retry with enough room. Without a buffer the same size comes back with ERROR_SUCCESS.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty value's bytes may have no address at all.
    if (data && needed)
        memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

}  // namespace

namespace platform {
// Gives an empty string for a handle that is not one of the predefined roots.
std::string registryFile(HKEY root)
{
    for (const RootInfo& r : kRoots)
        if (r.handle == root)
            return storeFolder() + '/' + r.name + ".reg";
    return {};
}
}  // namespace platform

namespace {
// The key subKey names below an open key, with the access asked; the caller's
// handle is cleared first.
LSTATUS targetBelow(HKEY key, LPCSTR subKey, REGSAM access, HKEY* result, OpenKey& base, OpenKey& target)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const auto open = resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    base = *open;
    target = below(base, subKey);
    target.access = access;
    return ERROR_SUCCESS;
}
}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, HKEY* result)
{
    OpenKey base, target;
    if (const LSTATUS rc = targetBelow(key, subKey, access, result, base, target); rc != ERROR_SUCCESS)
        return rc;
    Session s(target.root, false);
    // Tells a missing subkey from a base key that was itself deleted after its handle was opened.
    // A root cannot be deleted, so it needs no lookup.
    if (!s.find(target.path))
        return base.path.empty() || s.find(base.path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    *result = newHandle(std::move(target));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access,
                        SECURITY_ATTRIBUTES*, HKEY* result, LPDWORD disposition)
{
    OpenKey base, target;
    if (const LSTATUS rc = targetBelow(key, subKey, access, result, base, target); rc != ERROR_SUCCESS)
        return rc;
    {
        Session s(target.root, true);
        if (s.status() != ERROR_SUCCESS)
            return s.status();
        // The base must still exist: a key that was deleted is not brought back through an old
        // handle.
        Key* k = s.find(base.path);
        if (!k)
            return ERROR_KEY_DELETED;
        bool created = false;
        // Creates each missing level below the base. With a base of A and the subKey B\C the
        // target is A, B, C and the loop starts at 1, with B. An empty subKey skips the loop and
        // opens the base itself.
        for (size_t i = base.path.size(); i < target.path.size(); ++i) {
            Key* child = findChild(*k, target.path[i]);
            if (!child) {
                child = addChild(*k, target.path[i]);
                created = true;
            }
            k = child;
        }
        // Opening a key that exists leaves the file untouched. If the save fails, no handle is
        // made and the result stays null.
        if (created) {
            const LSTATUS saved = s.save();
            if (saved != ERROR_SUCCESS)
                return saved;
        }
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *result = newHandle(std::move(target));
    return ERROR_SUCCESS;
}

// Closing a predefined root succeeds and does nothing. Other handles leave the table, so closing
// one twice gives ERROR_INVALID_HANDLE the second time.
LSTATUS RegCloseKey(HKEY key)
{
    for (const RootInfo& r : kRoots)
        if (r.handle == key)
            return ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(handleMutex);
    return handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// A null name means the value with the empty name, as in the calls that set and delete values.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    OpenKey k;
    if (const LSTATUS r = keyFor(key, KEY_QUERY_VALUE, k))
        return r;
    Session s(k.root, false);
    Key* node = s.find(k.path);
    if (!node)
        return ERROR_KEY_DELETED;
    const Value* v = findValue(*node, name ? name : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    return copyValue(*v, type, data, size);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    OpenKey k;
    if (const LSTATUS r = keyFor(key, KEY_SET_VALUE, k))
        return r;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    Session s(k.root, true);
    if (s.status() != ERROR_SUCCESS)
        return s.status();
    Key* node = s.find(k.path);
    if (!node)
        return ERROR_KEY_DELETED;
    const std::string valueName = name ? name : "";
    Value* v = findValue(*node, valueName);
    // The workbench writes back every setting when it ends, mostly unchanged:
    // a store left as it was needs no new file (and no wait for the disk).
    const std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    if (v && v->type == type && v->data == bytes)
        return ERROR_SUCCESS;
    if (!v) {
        // New values go to the end, which sets their order in the enumeration. The pointer is
        // taken after push_back because growth may move the vector's elements. An existing value
        // keeps its place and the spelling of its name.
        node->values.push_back(Value{valueName, type, {}});
        v = &node->values.back();
    }
    v->type = type;
    v->data.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    return s.save();
}

// Deletes a key with its values, but refuses one that still has subkeys. An empty subKey names the
// handle's own key; the handle then stays in the table, and later calls on it report
// ERROR_KEY_DELETED.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    const auto base = resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const OpenKey target = below(*base, subKey);
    if (target.path.empty())
        return ERROR_ACCESS_DENIED;  // a root cannot be deleted
    Session s(target.root, true);
    if (s.status() != ERROR_SUCCESS)
        return s.status();
    std::vector<std::string> parentPath(target.path.begin(), target.path.end() - 1);
    Key* parent = s.find(parentPath);
    Key* node = parent ? findChild(*parent, target.path.back()) : nullptr;
    if (!node)
        return ERROR_FILE_NOT_FOUND;
    if (!node->subkeys.empty())
        return ERROR_ACCESS_DENIED;
    // Searches by address, as the parent's list owns the key. The erase destroys it, so node must
    // not be used afterwards.
    parent->subkeys.erase(std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                                       [node](const std::unique_ptr<Key>& p) { return p.get() == node; }));
    return s.save();
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name)
{
    OpenKey k;
    if (const LSTATUS r = keyFor(key, KEY_SET_VALUE, k))
        return r;
    Session s(k.root, true);
    if (s.status() != ERROR_SUCCESS)
        return s.status();
    Key* node = s.find(k.path);
    if (!node)
        return ERROR_KEY_DELETED;
    const std::string valueName = name ? name : "";
    auto it = std::find_if(node->values.begin(), node->values.end(),
                           [&](const Value& v) { return compareNames(v.name, valueName) == 0; });
    if (it == node->values.end())
        return ERROR_FILE_NOT_FOUND;
    node->values.erase(it);
    return s.save();
}

// The index is a position in the sorted list as it is at this call. Deleting a key moves the later
// ones down by one, so a caller that deletes while it counts upward skips keys.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWrite)
{
    OpenKey k;
    if (const LSTATUS r = keyFor(key, KEY_ENUMERATE_SUB_KEYS, k))
        return r;
    Session s(k.root, false);
    Key* node = s.find(k.path);
    if (!node)
        return ERROR_KEY_DELETED;
    if (index >= node->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    const LSTATUS r = copyName(node->subkeys[index]->name, name, nameLength);
    if (r == ERROR_SUCCESS) {
        clearClass(keyClass, classLength);
        if (lastWrite)
            *lastWrite = FILETIME{};
    }
    return r;
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    OpenKey k;
    if (const LSTATUS r = keyFor(key, KEY_QUERY_VALUE, k))
        return r;
    Session s(k.root, false);
    Key* node = s.find(k.path);
    if (!node)
        return ERROR_KEY_DELETED;
    if (index >= node->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = node->values[index];
    // The name is copied before the data. If the data then does not fit, nameLength already holds
    // the name's length, so a caller must set it back to the buffer's size before a retry.
    const LSTATUS r = copyName(v.name, name, nameLength);
    if (r != ERROR_SUCCESS)
        return r;
    return copyValue(v, type, data, dataSize);
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                         FILETIME* lastWrite)
{
    OpenKey k;
    // Asks for no particular right, so any open handle will do.
    if (const LSTATUS r = keyFor(key, 0, k))
        return r;
    Session s(k.root, false);
    Key* node = s.find(k.path);
    if (!node)
        return ERROR_KEY_DELETED;
    // The maxima are byte counts, and those for names leave out the terminator: a buffer for
    // copyName needs one byte more.
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    for (const auto& c : node->subkeys)
        maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(c->name.size()));
    for (const Value& v : node->values) {
        maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    clearClass(keyClass, classLength);
    if (subKeys)
        *subKeys = static_cast<DWORD>(node->subkeys.size());
    if (maxSubKeyLength)
        *maxSubKeyLength = maxSub;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = static_cast<DWORD>(node->values.size());
    if (maxValueNameLength)
        *maxValueNameLength = maxName;
    if (maxValueLength)
        *maxValueLength = maxData;
    if (securityDescriptor)
        *securityDescriptor = 0;
    if (lastWrite)
        *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}

// Returns the value's size, or -1 on failure. With no buffer, or one too small, it still returns
// the size and sets the type but copies nothing: a value of 10 bytes with a size of 4 gives 10.
// Callers must compare the result with their size before they use the data.
int platformRegistryGet(const char* key, const char* name, DWORD* type, char* data, int size)
{
    HKEY k = nullptr;
    if (!key || RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return -1;
    DWORD t = 0, needed = 0;
    LSTATUS rc = RegQueryValueExA(k, name, nullptr, &t, nullptr, &needed);
    if (rc == ERROR_SUCCESS && data && size > 0) {
        DWORD room = static_cast<DWORD>(size);
        rc = needed <= room ? RegQueryValueExA(k, name, nullptr, &t, reinterpret_cast<LPBYTE>(data), &room) : rc;
    }
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS)
        return -1;
    if (type)
        *type = t;
    return static_cast<int>(needed);
}

// Null data deletes the value, and one that is already missing counts as success. To store an
// empty value, pass a non-null pointer with size 0.
BOOL platformRegistrySet(const char* key, const char* name, DWORD type, const char* data, int size)
{
    HKEY k = nullptr;
    if (!key || RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const LSTATUS rc = data ? RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(size))
                            : RegDeleteValueA(k, name);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS || (!data && rc == ERROR_FILE_NOT_FOUND);
}
