// The entry points of the translation-memory library, resolved by name by the
// workbench. Texts cross as Shift-JIS; inside the library they are UTF-8.
#include "tmEntryState.h"
#include "tmExchange.h"
#include "tmStore.h"
#include "tmText.h"
#include "tmWindow.h"
#include "tmlibApi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QMetaObject>
#include <QPointer>

#include <QFont>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

// C linkage keeps each name unmangled and default visibility keeps the symbol in the library's
// dynamic table even when the rest is built hidden; a look-up by name needs both.
#define TM_EXPORT extern "C" __attribute__((visibility("default")))

namespace tmlib {
namespace {

// Menu-state codes the workbench asks for its translation-memory commands.
enum : int {
    // TMEnableUpdateCmdUI compares its argument with these values, so they have to stay equal to
    // the codes the workbench sends.
    kCodeAdd = 3002,
    kCodeDelete = 3003,
    kCodeFuzzy = 3008,
    kCodeConfirm = 3019,
    kCodeTag = 3041,
    kCodeDetag = 3042,
    kCodeKeyword = 3043,
    kCodeExact = 3048,
};

// Fuzzy matches below this score are not offered; candidates scored per search.
constexpr int kDefaultThreshold = 70;
// TMSrch2 passes this number as it is; the window's fuzzy search passes five times as many, 1000.
constexpr int kCandidates = 200;
// Limits what the keyword and fuzzy searches put in the window. Exact matches are listed without
// this cut.
constexpr int kListLimit = 50;

// The 23 shared-database callbacks, in the order of their setters.
enum Callback {
    // TM_CALLBACK_SETTER pastes a setter's name after "cb" to find its slot, so a renamed
    // enumerator needs its setter renamed too. cbCount stays last because it sizes the callback
    // array.
    cbOperationDlg, cbGetLastOperationResult, cbGetNetPath, cbGetDownloadPath, cbCanWriteFiles,
    cbCanReadFiles, cbDownload, cbRegisterToSharedDB, cbUnregisterFromSharedDB, cbSlimSharedDB,
    cbIsModifiedNetDB, cbPreRegDB, cbPostRegDB, cbDownSync, cbUpSync, cbCheckWritePermission,
    cbCheckExistSharedDB, cbCheckExistIniFile, cbWaitForWritable, cbBeginOpenLock, cbEndOpenLock,
    cbModifySharedDBName, cbLocal2UNCPath, cbCount
};

// The state that the entry points share, in one instance. The shown texts and shownPattern are
// read and written under shownMutex, the atomics stand for themselves, and work on a single
// database is done under the store's own mutex.
struct Library {
    Store store;
    std::atomic<bool> initialised{false};
    // A count and not a flag, so that searches that overlap keep the search commands disabled
    // until the last has ended. runSearch raises it; TMSrch2 does not.
    std::atomic<int> searching{0};
    // The kind of the last TMSrch2 hit. A look-up without a hit leaves the earlier value, so it
    // has meaning right after a result of 0.
    std::atomic<int> lastKind{0};
    // Ends in "/" unless it is empty, so that relative paths can simply be appended.
    std::string userFolder;
    // The program's profile key of the database list (section TRANSMEM), CP932.
    std::string listKey;
    std::string docName;
    int threshold = kDefaultThreshold;
    int tranKind = 0;
    int netShare = 0;
    // Null until the program sets them. They are kept untyped and cast where they are called, so
    // each cast must match the signature the program implements, and each use tests for null
    // first.
    void* callbacks[cbCount] = {};
    // Becomes null by itself when Qt destroys the window, for instance together with its parent,
    // so the null tests in the entry points hold in that case too.
    QPointer<Window> window;
    // The main window and the memory's window as the program's window layer
    // knows them, taken when the window is made; null outside the workbench.
    std::atomic<HWND> mainWnd{nullptr};
    std::atomic<HWND> ownWnd{nullptr};
    // The pair shown in the window (UTF-8), read by the search threads.
    std::mutex shownMutex;
    std::string shownSource, shownTranslation, shownSelection;
    bool shownPattern = false;
    // Backs the pointer that TMReloadDBNameAtPath and TMGetOtherDBNameAtPath hand out. The next
    // successful call of either replaces the text, so a caller has to copy the name before that.
    std::string lastName;
};

Library& lib()
{
    // Built at the first call, which C++ guarantees to happen once even when several threads
    // arrive together.
    static Library l;
    return l;
}

// A Windows path of the workbench (Shift-JIS, "\" or "/") as a POSIX UTF-8 path.
std::string osPath(const char* path)
{
    std::string p = cp932ToUtf8(path ? path : "");
    // The separators are replaced after the conversion, not before: in Shift-JIS the byte 0x5C can
    // be the second half of a character (表 is 0x95 0x5C), while in UTF-8 it is never part of a
    // longer one.
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// Texts to search and pairs to register both pass through normalize, so they meet in the same
// form. Null counts as empty text.
std::string fromSjis(const char* text) { return normalize(cp932ToUtf8(text ? text : "")); }

// Copies Shift-JIS text into the buffer, never splitting a double-byte
// character; the result is the length copied.
int copyOut(const std::string& utf8, char* buffer, int size)
{
    // Without room for even the terminating zero nothing is written, and -1 tells this apart from
    // an empty text, which gives 0.
    if (!buffer || size <= 0)
        return -1;
    std::string s = utf8ToCp932(utf8);
    // One byte is held back for the terminator. With two double-byte characters and size 4, n is
    // 3: the first character moves i to 2, the second would need byte 3 and ends the loop, so 2
    // bytes are copied and 2 is returned.
    size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        // The gap between the two ranges holds the half-width katakana, which are single bytes in
        // Shift-JIS and must advance by one.
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 >= n)
            break;
        i += lead ? 2 : 1;
    }
    std::memcpy(buffer, s.data(), i);
    buffer[i] = '\0';
    return static_cast<int>(i);
}

// Hands work to the window's own thread, since Qt widgets may not be touched from a search thread.
// The call returns before f has run, so f must own what it uses.
void onWindow(std::function<void(Window&)> f)
{
    QPointer<Window> w = lib().window;
    if (!w)
        return;
    // The window can be destroyed while the call waits in the queue; the captured QPointer is null
    // by then and the second test drops the call.
    QMetaObject::invokeMethod(w.data(), [w, f] { if (w) f(*w); }, Qt::QueuedConnection);
}

// The program's window layer, found by name as a Windows library finds the
// system's; absent in a program without windows.
using PFN_HandleOf = HWND (*)(const void*);
using PFN_PostRegistered = BOOL (*)(HWND, const char*, WPARAM, LPARAM);

HWND handleOf(const void* widget)
{
    // Looked up once and kept, also when the answer is null: a program that lacks the function
    // gets null handles from then on.
    static auto f = reinterpret_cast<PFN_HandleOf>(dlsym(RTLD_DEFAULT, "platformHandleOfWidget"));
    return f && widget ? f(widget) : nullptr;
}

// Search notices to the main window: 1 a search begins, 2 it ended.
enum : WPARAM { kNoticeSearchBegins = 1, kNoticeSearchEnded = 2 };

void notifyMainWindow(WPARAM code)
{
    static auto post = reinterpret_cast<PFN_PostRegistered>(dlsym(RTLD_DEFAULT, "platformPostRegisteredMessage"));
    // mainWnd is null before TMCreate and after TMExit, and then no notice is posted. The message
    // carries the memory window's handle as its second parameter.
    if (post && lib().mainWnd)
        post(lib().mainWnd, "WM_TMEM_SEARCH_NOTIFY", code, reinterpret_cast<LPARAM>(lib().ownWnd.load()));
}

// A message box of the program's message layer (UTF-8 text), from any thread.
void showMessage(const std::string& utf8, bool error)
{
    using PFN_MessageBox = BOOL (*)(const char*, UINT);
    static auto box = reinterpret_cast<PFN_MessageBox>(dlsym(RTLD_DEFAULT, "platformMessageBox"));
    if (box)
        box(utf8ToCp932(utf8).c_str(), error ? 0x10 : 0x40);
}

// The library's own dialogs wait for a user; where the program says nobody
// can answer (tests, automation), they end at once as cancelled.
bool canAskUser()
{
    using PFN_IsInteractive = BOOL (*)();
    static auto interactive = reinterpret_cast<PFN_IsInteractive>(dlsym(RTLD_DEFAULT, "platformIsInteractive"));
    // A program that does not offer the question is taken to have a user, so the dialogs appear
    // there.
    return !interactive || interactive();
}

constexpr const char* kReadFailed = "翻訳メモリの読み込み中にエラーが発生しました。データベースが壊れている可能性があります。";

// Asks the program whether the writable database may be changed: zero refuses, and without a
// callback the change goes ahead. Whoever gets a yes must call postRegister afterwards, as
// registerUnit, importFile and TMDeleteSentencePair do.
int preRegister()
{
    auto pre = reinterpret_cast<PFN_PreRegDB>(lib().callbacks[cbPreRegDB]);
    if (!pre)
        return 1;
    std::string path = utf8ToCp932(lib().store.writablePath());
    return pre(path.c_str());
}

void postRegister()
{
    if (auto post = reinterpret_cast<PFN_PostRegDB>(lib().callbacks[cbPostRegDB]))
        post();
}

// Adds one pair between preRegister and postRegister. It returns -1 for a pair with an empty side
// or when the program refuses, and otherwise what the store's add returns. Callers normalize the
// texts beforehand, so a side that normalizes to nothing is turned down here.
int registerUnit(const Unit& u)
{
    if (u.source.empty() || u.translation.empty())
        return -1;
    if (!preRegister())
        return -1;
    int r = lib().store.add(u);
    // Called whatever add returned, because preRegister has already said yes and the program waits
    // for the matching end.
    postRegister();
    return r;
}

// Searches for the shown pair's source and sends the matches to the window. Type 0 is exact, 1
// keyword, anything else fuzzy. The result is the number of matches, TM_STOPPED, or -1 when the
// memory could not be read.
int runSearch(int type)
{
    auto& l = lib();
    std::string source, selection;
    {
        // The texts are copied and the lock released before the search, so that a long search does
        // not hold up editing in the window.
        std::lock_guard lock(l.shownMutex);
        source = normalize(l.shownSource);
        selection = normalize(l.shownSelection);
    }
    if (source.empty())
        return 0;
    // The epoch identifies this search in the store calls below. Everything from here on is
    // paired: both exceptions are caught, so the count goes down again and the end notice follows
    // the begin notice.
    unsigned epoch = l.store.beginSearch();
    ++l.searching;
    notifyMainWindow(kNoticeSearchBegins);
    std::vector<Match> found;
    int code;
    try {
        // Exact matches get the score 100 without being measured.
        if (type == 0) {
            for (auto& u : l.store.exact(source, epoch))
                found.push_back({u, 100});
        } else if (type == 1) {
            // The selected words are what is looked for, or the whole source when nothing is
            // selected; the score still compares whole sentences, so a keyword match may well show
            // a low figure.
            for (auto& u : l.store.keyword(selection.empty() ? source : selection, kListLimit, epoch))
                found.push_back({u, fuzzyScore(source, u.source)});
        } else {
            // With 80 units at or above the threshold, the first 50 stay in the list and the
            // result is 50, not 80.
            found = l.store.fuzzy(source, l.threshold, kCandidates * 5, epoch);
            if (found.size() > kListLimit)
                found.resize(kListLimit);
        }
        code = static_cast<int>(found.size());
    } catch (const Stopped&) {
        // When a store call throws, nothing has been put into found yet, so the window is given an
        // empty list rather than a partial one.
        code = TM_STOPPED;
    } catch (const ReadFailed&) {
        // What was found before the error is not all there is: nothing is shown as if it were.
        found.clear();
        code = -1;
        showMessage(kReadFailed, true);
    }
    // Lowered before the end notice goes out: a menu update caused by that notice then finds the
    // library idle and enables the search commands again.
    --l.searching;
    // Source and matches are captured by copy, because the window reads them after this function
    // has returned.
    onWindow([source, found](Window& w) { w.showMatches(source, found); });
    notifyMainWindow(kNoticeSearchEnded);
    return code;
}

// Reads the whole file as bytes, so that the TMX and TSV readers see its encoding and line ends
// untouched.
bool readFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream s;
    // An empty file inserts nothing and sets the fail bit of s, not of in. It therefore counts as
    // read, with empty data; false is left for a file that cannot be opened or breaks off.
    s << in.rdbuf();
    data = s.str();
    return !in.bad();
}

// TMX in any encoding XML allows: UTF-16 is known by its byte-order mark or,
// without one, by the zero byte beside the "<" it starts with.
bool looksLikeTmx(const std::string& data)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    // "<" is 3C 00 in little-endian and 00 3C in big-endian UTF-16, so the first two bytes settle
    // the order even without a byte-order mark.
    const bool le = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0));
    const bool be = n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<'));
    if (le || be) {
        QString text;
        text.reserve(static_cast<qsizetype>(n / 2));
        // Decodes two bytes at a time up to 4096 code units, enough for the head of the file where
        // the root element stands. An odd byte at the end is left out.
        for (size_t i = 0; i + 1 < n && text.size() < 4096; i += 2)
            text += QChar(le ? static_cast<char16_t>(b[i] | (b[i + 1] << 8)) : static_cast<char16_t>((b[i] << 8) | b[i + 1]));
        return text.contains(QLatin1String("<tmx"));
    }
    // The other encodings are searched as bytes, here through the whole file.
    return data.find("<tmx") != std::string::npos;
}

}  // namespace

// Takes over texts edited in the window, as UTF-8 and not normalized; their readers normalize them
// where they compare or store. Unlike TMSetSentencePair, it leaves the pattern state as it was.
void shownPairEdited(const std::string& source, const std::string& translation, const std::string& selection)
{
    std::lock_guard lock(lib().shownMutex);
    lib().shownSource = source;
    lib().shownTranslation = translation;
    lib().shownSelection = selection;
}

// Imports a file into the writable database: the number of units added, or -1.
int importFile(const std::string& path, int format)
{
    // The file is read and parsed completely before the database is touched, so a malformed one
    // adds nothing.
    std::string data;
    if (!readFile(path, data))
        return -1;
    if (format == TM_FORMAT_AUTO)
        format = looksLikeTmx(data) ? TM_FORMAT_TMX : TM_FORMAT_TSV;
    std::vector<Unit> units;
    // Whatever is not TMX is read as TSV. exportFile leans the other way: whatever is not TSV is
    // written as TMX.
    bool ok = format == TM_FORMAT_TMX ? readTmx(data, units) : readTsv(data, units);
    if (!ok)
        return -1;
    auto* db = lib().store.writable();
    // preRegister stands last in this test on purpose. Asked earlier, it could say yes and the
    // function still return for want of an open database, leaving the program without its
    // postRegister.
    if (!db || !db->isOpen() || !preRegister())
        return -1;
    int added;
    {
        // The store's mutex covers the adding alone; the program's callbacks before and after it
        // run without the lock.
        std::lock_guard lock(lib().store.mutex());
        added = db->addMany(units);
    }
    postRegister();
    return added;
}

// Writes each unit of the writable database to a file and returns their number, or -1. Read-only
// databases are not exported.
int exportFile(const std::string& path, int format)
{
    std::vector<Unit> units;
    {
        // Held while the units are read into memory and released before the slower writing of the
        // file.
        std::lock_guard lock(lib().store.mutex());
        auto* db = lib().store.writable();
        if (!db || !db->isOpen())
            return -1;
        try {
            units = db->all();
        } catch (const ReadFailed&) {
            // An export that could not read every unit is no export: the file is left alone.
            return -1;
        }
    }
    // The sides' languages are the memory's direction (the translation kind
    // of the view: 0 English to Japanese, 1 Japanese to English).
    const bool je = lib().tranKind == 1;
    // Opening truncates an existing file, which is why the units have been read by now.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (format == TM_FORMAT_TSV ? writeTsv(units) : writeTmx(units, je ? "ja" : "en", je ? "en" : "ja"));
    // Closing flushes the buffer, so a write that fails at the very end, on a full disk for
    // example, still shows in the stream's state tested next.
    out.close();
    return out ? static_cast<int>(units.size()) : -1;
}

// The database list in the program's profile: DBFILEnn, DBNAMEnn and
// DBATTRnn for nn 01 to 32, the registration database marked by its own bit
// and a download copy of a team folder's memory by the shared bit.
constexpr int kListSlots = 32;
constexpr unsigned kAttrRegistration = 0x01;
constexpr unsigned kAttrShared = 0x10;

// The program's registry entry points take DWORD (32-bit) types.
using PFN_RegistryGet = int (*)(const char*, const char*, uint32_t*, char*, int);
using PFN_RegistrySet = BOOL (*)(const char*, const char*, uint32_t, const char*, int);
using PFN_PathLookup = int (*)(const char*, const char**);

// Two digits with a leading zero: "DBFILE" and 7 give "DBFILE07". The longest name used has 8
// characters and fits the buffer with its terminator.
std::string slotName(const char* key, int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", key, n);
    return name;
}

// The path has the form osPath produces, so it can be compared directly with the paths the store
// holds.
struct ListedDatabase {
    std::string path;  // POSIX, UTF-8
    unsigned attr = 0;
};

// Reads the slots in order and skips those without a usable path, so gaps in the numbering do no
// harm. The list is empty when the program has no registry functions or TMSetNames has not yet set
// the key.
std::vector<ListedDatabase> readList()
{
    static auto get = reinterpret_cast<PFN_RegistryGet>(dlsym(RTLD_DEFAULT, "platformRegistryGet"));
    std::vector<ListedDatabase> list;
    if (!get || lib().listKey.empty())
        return list;
    const char* key = lib().listKey.c_str();
    for (int n = 1; n <= kListSlots; ++n) {
        char text[4096] = {};
        uint32_t type = 0;
        // One byte less than the buffer is offered; as the buffer starts zeroed, the text ends in
        // a zero even when the stored value lacks one.
        const int size = get(key, slotName("DBFILE", n).c_str(), &type, text, sizeof text - 1);
        // The size counts the terminator, so 1 is an empty string, which is how writeList marks a
        // free slot.
        if (size <= 1 || size >= static_cast<int>(sizeof text) || type != 1 /* REG_SZ */)
            continue;
        uint32_t attr = 0;
        char dword[4] = {};
        // An attribute counts only as a four-byte value of type 4. Otherwise attr stays 0 and the
        // database is listed as an ordinary read-only one.
        if (get(key, slotName("DBATTR", n).c_str(), &type, dword, sizeof dword) == 4 && type == 4 /* REG_DWORD */)
            std::memcpy(&attr, dword, 4);
        list.push_back({osPath(text), static_cast<unsigned>(attr)});
    }
    return list;
}

// Whether the program's shared-file register knows path as a download copy.
bool isSharedCopy(const std::string& path)
{
    // The return value 1 is the answer; the network path that comes with it is not used here.
    // Without the callback no database counts as shared.
    auto netPath = reinterpret_cast<PFN_PathLookup>(lib().callbacks[cbGetNetPath]);
    const char* net = nullptr;
    return netPath && netPath(utf8ToCp932(path).c_str(), &net) == 1;
}

// Gets a database's display name from the store when it is open there, else by opening the file
// read only for a moment. A file that cannot be opened gives an empty name, for which callers find
// a substitute.
std::string storedName(const std::string& path)
{
    // Taken here for the whole look-up, so callers such as operateOn release the store's mutex
    // before they call.
    std::lock_guard lock(lib().store.mutex());
    if (Database* db = lib().store.find(path); db && db->isOpen())
        return db->meta("name");
    Database other(path, true);
    return other.open() ? other.meta("name") : std::string();
}

// Writes the store's databases as the list, the registration one first, so
// that the next start opens them where they are now.
void writeList()
{
    static auto set = reinterpret_cast<PFN_RegistrySet>(dlsym(RTLD_DEFAULT, "platformRegistrySet"));
    if (!set || lib().listKey.empty())
        return;
    std::vector<ListedDatabase> list;
    if (!lib().store.writablePath().empty())
        list.push_back({lib().store.writablePath(), kAttrRegistration});
    // What the list said of a database beyond these bits stays.
    const std::vector<ListedDatabase> before = readList();
    // The earlier attributes are found by path, so a database new to the list, or moved to a new
    // path, starts from 0.
    for (const std::string& p : lib().store.readOnlyPaths()) {
        unsigned attr = 0;
        for (const ListedDatabase& b : before)
            if (b.path == p)
                attr = b.attr & ~(kAttrRegistration | kAttrShared);
        list.push_back({p, attr});
    }
    const char* key = lib().listKey.c_str();
    for (int n = 1; n <= kListSlots; ++n) {
        const std::string file = slotName("DBFILE", n), name = slotName("DBNAME", n), attrName = slotName("DBATTR", n);
        // Slots beyond the end of the list are emptied, or entries of a longer earlier list would
        // come back at the next start.
        if (n > static_cast<int>(list.size())) {
            static auto get = reinterpret_cast<PFN_RegistryGet>(dlsym(RTLD_DEFAULT, "platformRegistryGet"));
            // Each change rewrites the profile: slots already free stay as they are.
            if (!get || get(key, file.c_str(), nullptr, nullptr, 0) <= 1)
                continue;
            set(key, file.c_str(), 1, "", 1);
            set(key, name.c_str(), 1, nullptr, 0);
            set(key, attrName.c_str(), 4, nullptr, 0);
            continue;
        }
        const ListedDatabase& d = list[n - 1];
        const std::string path = utf8ToCp932(d.path), shown = utf8ToCp932(storedName(d.path));
        // The shared bit is worked out anew each time. A read-only entry that had 0x13 was reduced
        // to 0x02 above; it is written as 0x12 if the program knows it as a download copy, and as
        // 0x02 if not.
        const unsigned attr = d.attr | (isSharedCopy(d.path) ? kAttrShared : 0);
        set(key, file.c_str(), 1, path.c_str(), static_cast<int>(path.size() + 1));
        set(key, name.c_str(), 1, shown.c_str(), static_cast<int>(shown.size() + 1));
        set(key, attrName.c_str(), 4, reinterpret_cast<const char*>(&attr), 4);
    }
}

// The list of the last run: its registration database, where it still is,
// in place of the one in the user's folder, and the others read only.
void loadList()
{
    std::string writable;
    std::vector<std::string> readOnly;
    std::error_code ec;
    for (const ListedDatabase& d : readList()) {
        // The first registration entry whose file still exists wins. One whose file is gone joins
        // neither list; it must not turn into a read-only database. The error code keeps an
        // unreachable path from throwing.
        if ((d.attr & kAttrRegistration) && writable.empty() && std::filesystem::is_regular_file(d.path, ec))
            writable = d.path;
        else if (!(d.attr & kAttrRegistration))
            readOnly.push_back(d.path);
    }
    // With no usable entry, the default path that TMSetNames set just before stays in force.
    if (!writable.empty())
        lib().store.setWritablePath(writable);
    lib().store.setReadOnlyPaths(readOnly);
}

}  // namespace tmlib

using namespace tmlib;

// Sets the paths and the profile key that the later calls build on, so it has to come before
// TransMemInit, which opens the databases at these paths.
TM_EXPORT int TMSetNames(const char* company, const char* product, const char* untitled, const char* common,
                         const char* user)
{
    lib().userFolder = osPath(user);
    lib().docName = cp932ToUtf8(untitled ? untitled : "");
    // "/home/u" becomes "/home/u/", which makes the default database "/home/u/dic/user.qtm".
    if (!lib().userFolder.empty() && lib().userFolder.back() != '/')
        lib().userFolder += '/';
    // The writable user database sits in the user's translation-memory folder.
    lib().store.setWritablePath(lib().userFolder + "dic/user.qtm");
    lib().listKey = std::string("Software\\") + (company ? company : "") + "\\" + (product ? product : "") + "\\TRANSMEM";
    // Comes last: it needs listKey to read the profile, and its registration database has to
    // override the default path set above.
    loadList();
    return 0;
}

TM_EXPORT int TMSetVersion(int, int, const char*) { return 0; }
TM_EXPORT int TMSetVersion2(int, int, int, const char*, int) { return 0; }
TM_EXPORT const char* TMGetBuildDate() { return __DATE__; }

// Replaces the whole read-only list with the paths given one to a line, and returns how many there
// are. Null or empty text clears the list.
TM_EXPORT int TMCmdSetDBs(const char* readOnlyPaths)
{
    std::vector<std::string> paths;
    std::stringstream list(readOnlyPaths ? readOnlyPaths : "");
    // Splitting the raw Shift-JIS at line feeds cannot cut a character, since that byte is never
    // the second half of one. Empty lines are passed over.
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            paths.push_back(osPath(line.c_str()));
    lib().store.setReadOnlyPaths(paths);
    return static_cast<int>(paths.size());
}

TM_EXPORT int TransMemInit()
{
    // Opens the databases at the paths set so far. The user is told of a file that was set aside
    // only when opening succeeded.
    bool ok = lib().store.open();
    lib().initialised = ok;
    if (const std::string& aside = lib().store.setAside(); ok && !aside.empty())
        showMessage("翻訳メモリのファイルが壊れていたため、別の名前で保存し、新しい翻訳メモリで開始しました。\n\n【壊れていたファイル】 " +
                        lib().store.writablePath() + "\n【保存先】 " + aside,
                    false);
    return ok ? 1 : 0;
}

TM_EXPORT int TMInitOK() { return lib().initialised ? 1 : 0; }

// Makes the window once. A further call keeps the existing one and only takes the handles again.
TM_EXPORT int TMCreate(void* pane, void* owner)
{
    if (!lib().window)
        lib().window = new Window(static_cast<QWidget*>(pane));
    // The handle belongs to the window, so it can be asked for only after the window has been
    // made.
    lib().ownWnd = handleOf(lib().window.data());
    lib().mainWnd = handleOf(owner);
    return 1;
}

TM_EXPORT void TMExit()
{
    // The order matters: searches are told to stop and the handles cleared so that no more notices
    // go out, then the window goes, and the databases close last.
    lib().store.stop();
    lib().mainWnd = nullptr;
    lib().ownWnd = nullptr;
    // Deleting null does nothing when there was no window. The QPointer turns null by itself, and
    // with it the copies held by calls still queued in onWindow.
    delete lib().window.data();
    lib().store.closeAll();
    lib().initialised = false;
}

TM_EXPORT int TMShowWindow(int show)
{
    if (!lib().window)
        return 0;
    lib().window->setVisible(show != 0);
    return 1;
}

TM_EXPORT int TMResizeWindow(int x, int y, int cx, int cy)
{
    if (!lib().window)
        return 0;
    lib().window->setGeometry(x, y, cx, cy);
    return 1;
}

TM_EXPORT int TMProcessDllIdle() { return 0; }
TM_EXPORT int TMSetMessageAPI(void*) { return 1; }
TM_EXPORT int TMSetTranKind(int kind)
{
    lib().tranKind = kind;
    return 1;
}
// Sets the window's font for index 0; another index, or no window, gives 0.
TM_EXPORT int TMSetFont(int index, LOGFONTA font)
{
    if (!lib().window || index != 0)
        return 0;
    QFont f = lib().window->font();
    f.setFamily(QString::fromStdString(cp932ToUtf8(font.lfFaceName)));
    // Windows gives a character height as a negative number and a cell height as a positive one.
    // Both are used here as a pixel size, so -12 and 12 give the same font; 0 leaves the size
    // alone.
    if (font.lfHeight)
        f.setPixelSize(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    lib().window->setFont(f);
    return 1;
}

TM_EXPORT int TMSetDocName(const char* name)
{
    lib().docName = cp932ToUtf8(name ? name : "");
    return 0;
}

TM_EXPORT int TMSetNetShareAvailable(int available)
{
    lib().netShare = available;
    return 0;
}

TM_EXPORT int TMEnableUpdateCmdUI(int code)
{
    auto& l = lib();
    if (!l.window)
        return 0;
    // The window is asked first and without the lock; what it can carry out itself is enabled
    // whatever the shown pair looks like.
    if (l.window->canExecute(code))
        return 1;
    std::lock_guard lock(l.shownMutex);
    // Tested in normalized form, as the commands use the texts, so that a side that normalizes to
    // nothing does not enable them.
    bool source = !normalize(l.shownSource).empty(), translation = !normalize(l.shownTranslation).empty();
    bool idle = l.searching == 0;
    switch (code) {
    case kCodeAdd: return source && translation;
    case kCodeDelete: return source && translation;
    case kCodeExact:
    case kCodeFuzzy:
    case kCodeKeyword: return source && idle;
    // Offered only where tagging would change something: a source equal to its own pattern key has
    // nothing to tag. TMPatternTag makes the same test.
    case kCodeTag: return source && !l.shownPattern && patternKey(l.shownSource) != l.shownSource;
    case kCodeDetag: return l.shownPattern;
    case kCodeConfirm: return translation;
    default: return 0;
    }
}

TM_EXPORT int TMExecCommand(int code) { return lib().window && lib().window->execute(code) ? 1 : 0; }

// Declared ahead of its definition because TMSrch calls it.
TM_EXPORT int TMSrch2(void*, const char* source, char* translation, int size, int options, void*, void*);

TM_EXPORT int TMSrch(const char* source, char* translation, int size)
{
    return TMSrch2(nullptr, source, translation, size, TM_SRCH_EXACT | TM_SRCH_FUZZY | TM_SRCH_PATTERN, nullptr,
                   nullptr);
}

// Looks one sentence up for the engine. 0 means that the buffer holds a translation, 1 that there
// is none or the arguments are unusable, TM_STOPPED that the search was stopped, and -1 that the
// memory could not be read. The buffer is written on a hit alone.
TM_EXPORT int TMSrch2(void*, const char* source, char* translation, int size, int options, void*, void*)
{
    auto& l = lib();
    std::string src = fromSjis(source);
    if (src.empty() || !translation || size <= 0)
        return 1;
    unsigned epoch = l.store.beginSearch();
    try {
        Unit hit;
        int kind = 0;
        std::vector<Unit> exact;
        // The options are tried from the strictest to the loosest, and the first that yields
        // something decides. A pattern hit therefore wins over a fuzzy one, however high the
        // latter would score.
        if (options & TM_SRCH_EXACT)
            exact = l.store.exact(src, epoch);
        if (!exact.empty()) {
            hit = exact.front();
            kind = TM_HIT_EXACT;
        } else if ((options & TM_SRCH_PATTERN) && l.store.patternHit(src, hit, epoch)) {
            kind = TM_HIT_PATTERN;
        } else if (options & TM_SRCH_FUZZY) {
            // The first of the fuzzy matches is taken as the hit; the threshold has already kept
            // out the weaker ones.
            auto near = l.store.fuzzy(src, l.threshold, kCandidates, epoch);
            if (!near.empty()) {
                hit = near.front().unit;
                kind = TM_HIT_FUZZY;
            }
        }
        if (!kind)
            return 1;
        l.lastKind = kind;
        // A translation longer than the buffer is cut at a character boundary and still counts as
        // a hit.
        copyOut(hit.translation, translation, size);
        return 0;
    } catch (const Stopped&) {
        return TM_STOPPED;
    } catch (const ReadFailed&) {
        // The look-up could not read the memory: no hit, and the engine translates.
        return -1;
    }
}

TM_EXPORT int TMGetTranType() { return lib().lastKind; }

// These three run on the calling thread and return when the search has ended; the matches reach
// the window separately, through its event queue.
TM_EXPORT int TMSearchExact() { return runSearch(0); }
TM_EXPORT int TMSearchKeyword() { return runSearch(1); }
TM_EXPORT int TMSearchFuzzy() { return runSearch(2); }
TM_EXPORT void TMStop() { lib().store.stop(); }

TM_EXPORT int TMGetSrcText(char* buffer, int size)
{
    std::lock_guard lock(lib().shownMutex);
    return copyOut(lib().shownSource, buffer, size);
}

TM_EXPORT int TMGetTrnText(char* buffer, int size, int)
{
    std::lock_guard lock(lib().shownMutex);
    return copyOut(lib().shownTranslation, buffer, size);
}

TM_EXPORT int TMGetSentencePair(char* source, int sourceSize, char* translation, int translationSize)
{
    std::lock_guard lock(lib().shownMutex);
    // The source is copied first. If its buffer is unusable the translation is not copied at all,
    // and the result is -1.
    return copyOut(lib().shownSource, source, sourceSize) < 0 || copyOut(lib().shownTranslation, translation, translationSize) < 0 ? -1 : 0;
}

TM_EXPORT int TMSetSentencePair(const char* source, const char* translation, int flag)
{
    std::string s = cp932ToUtf8(source ? source : ""), t = cp932ToUtf8(translation ? translation : "");
    {
        // Released before the window is told. shownPairEdited locks the same mutex, which is not
        // recursive, so a window that reported the new texts back during showPair would otherwise
        // wait for ever.
        std::lock_guard lock(lib().shownMutex);
        lib().shownSource = s;
        lib().shownTranslation = t;
        // The selection and the pattern state belonged to the previous pair. A selection left
        // behind would become the words of the next keyword search.
        lib().shownSelection.clear();
        lib().shownPattern = false;
    }
    if (lib().window) {
        lib().window->showPair(s, t);
        lib().window->setPattern(false);
    }
    return 1;
}

TM_EXPORT void TMPatternTag()
{
    std::lock_guard lock(lib().shownMutex);
    // The texts stay as they are; the flag goes into the unit when TMAddSentencePair registers the
    // pair.
    lib().shownPattern = patternKey(lib().shownSource) != lib().shownSource;
    if (lib().window)
        lib().window->setPattern(lib().shownPattern);
}

TM_EXPORT void TMPatternDetag()
{
    std::lock_guard lock(lib().shownMutex);
    lib().shownPattern = false;
    if (lib().window)
        lib().window->setPattern(false);
}

TM_EXPORT void TMAddSentencePair()
{
    Unit u;
    {
        // The pair is copied under the lock and registered after it, since registering calls back
        // into the program and writes to the database.
        std::lock_guard lock(lib().shownMutex);
        u = {normalize(lib().shownSource), normalize(lib().shownTranslation), 0, lib().shownPattern};
    }
    registerUnit(u);
}

TM_EXPORT void TMDeleteSentencePair()
{
    Unit u;
    // A match selected in the window is what gets deleted; the shown pair is used when none is
    // selected.
    if (!lib().window || !lib().window->selectedMatch(u)) {
        std::lock_guard lock(lib().shownMutex);
        u = {normalize(lib().shownSource), normalize(lib().shownTranslation), 0, false};
    }
    if (preRegister()) {
        lib().store.remove(u.source, u.translation);
        postRegister();
    }
}

// Registers a pair without showing it: the shown pair and its pattern state are neither used nor
// changed. The result is that of registerUnit.
TM_EXPORT int TMAddSentencePairDirect(const char* source, const char* translation, int flag)
{
    return registerUnit({fromSjis(source), fromSjis(translation), flag, false});
}

TM_EXPORT int TMImportPairFile(const char* path, int format) { return importFile(osPath(path), format); }
TM_EXPORT int TMExportPairFile(const char* path, int format) { return exportFile(osPath(path), format); }

namespace {

// The program's own file dialog where it offers one (its answers then come as
// the program's do), else Qt's. The path comes back as a POSIX UTF-8 path;
// *tmx tells the chosen type. Empty when cancelled.
constexpr const char* kExchangeFilter = "TMX (*.tmx)|*.tmx|テキスト (*.txt *.tsv)|*.txt;*.tsv||";

std::string chooseFile(bool open, const char* title, bool* tmx, const char* filterText = kExchangeFilter)
{
    using PFN_FileDialog = BOOL (*)(BOOL, const char*, const char*, char*, int, int*);
    static auto programs = reinterpret_cast<PFN_FileDialog>(dlsym(RTLD_DEFAULT, "platformFileDialog"));
    if (programs) {
        char path[4096] = {};
        // Filter numbers start at 1. The preset choice is the first, TMX, and any answer other
        // than 2 counts as TMX.
        int index = 1;
        const std::string filter = utf8ToCp932(filterText);
        if (!programs(open, utf8ToCp932(title).c_str(), filter.c_str(), path, sizeof path, &index))
            return {};
        if (tmx)
            *tmx = index != 2;
        return osPath(path);
    }
    // Asked only on the way to Qt's dialog. The program's own dialog has been tried by now and
    // answers for itself.
    if (!canAskUser())
        return {};
    QString selected;
    const QString caption = QString::fromUtf8(title);
    const char* filter = "TMX (*.tmx);;Text (*.txt *.tsv)";
    const QString file = open ? QFileDialog::getOpenFileName(lib().window, caption, {}, filter, &selected)
                              : QFileDialog::getSaveFileName(lib().window, caption, {}, filter, &selected);
    if (tmx)
        *tmx = !selected.startsWith("Text");
    return file.toStdString();
}

}  // namespace

// Returns the number of units added, 0 when cancelled, and -1 after an error message. The format
// is found from the content, so the type chosen in the dialog does not matter.
TM_EXPORT int TMImportDialog()
{
    const std::string file = chooseFile(true, "翻訳メモリのインポート", nullptr);
    if (file.empty())
        return 0;
    int added = importFile(file, TM_FORMAT_AUTO);
    if (added < 0)
        showMessage("翻訳メモリにインポートできませんでした。ファイルが読めないか、形式が正しくありません。", true);
    return added;
}

TM_EXPORT int TMExportDialog()
{
    bool tmx = true;
    const std::string file = chooseFile(false, "翻訳メモリのエクスポート", &tmx);
    if (file.empty())
        return 0;
    // The type chosen in the dialog decides the format; the extension of the file name is not
    // looked at.
    int written = exportFile(file, tmx ? TM_FORMAT_TMX : TM_FORMAT_TSV);
    if (written < 0)
        showMessage("翻訳メモリをエクスポートできませんでした。データベースを最後まで読めなかったか、ファイルに書き込めませんでした。", true);
    return written;
}

namespace {

using PFN_OperationDlg = int (*)(const char*, const char*, const char*, int*);
using PFN_GetLastOperationResult = int (*)(int*, int*, const char**, const char**, const char**, const char**,
                                           const char**, int*);

// The databases as the settings dialog lists them: the writable one first.
std::vector<std::string> listedPaths()
{
    std::vector<std::string> paths;
    if (!lib().store.writablePath().empty())
        paths.push_back(lib().store.writablePath());
    for (const std::string& p : lib().store.readOnlyPaths())
        paths.push_back(p);
    return paths;
}


// The program's operation dialog for one listed database. A database moved
// away is followed to its new place and a deleted read-only one leaves the
// list; what the dialog closed is opened again.
void operateOn(const std::string& path)
{
    auto dialog = reinterpret_cast<PFN_OperationDlg>(lib().callbacks[cbOperationDlg]);
    if (!dialog)
        return;
    std::string name, comment;
    {
        // The lock ends before the dialog opens. While it is up, the program may call entry points
        // such as TMSetDBNameAtPath, which take this same mutex.
        std::lock_guard lock(lib().store.mutex());
        if (Database* db = lib().store.find(path); db && db->isOpen()) {
            name = db->meta("name");
            comment = db->meta("comment");
        }
    }
    if (name.empty())
        name = storedName(path);
    int closed = 0;
    // The converted strings are temporaries that live until the call returns, so the pointers are
    // good for the dialog's duration.
    const int answer = dialog(utf8ToCp932(path).c_str(), utf8ToCp932(name).c_str(), utf8ToCp932(comment).c_str(), &closed);
    auto last = reinterpret_cast<PFN_GetLastOperationResult>(lib().callbacks[cbGetLastOperationResult]);
    int kind = -1, flag = 0, done = 0;
    const char *item = nullptr, *dest = nullptr, *download = nullptr, *newName = nullptr, *newComment = nullptr;
    // The outcome counts only if the dialog answered 1, the result could be fetched and the
    // operation is reported as done; a cancelled or failed one leaves the paths unchanged.
    if (answer == 1 && last && last(&kind, &flag, &item, &dest, &download, &newName, &newComment, &done) == 0 && done) {
        const bool moved = kind == 1 && dest && *dest;
        // A memory moved into a team folder is worked on through its download copy.
        const std::string to = moved ? osPath(download && *download ? download : dest) : std::string();
        // The writable database follows a move but keeps its path in the other cases, so that
        // there is still a place to register pairs.
        if (path == lib().store.writablePath()) {
            if (moved)
                lib().store.setWritablePath(to);
        } else if (kind == 1 || kind == 2) {
            // Rebuilt in order, so a moved database keeps its place: for B in A, B, C, a move to D
            // gives A, D, C and a deletion gives A, C.
            std::vector<std::string> readOnly;
            for (const std::string& p : lib().store.readOnlyPaths())
                if (p != path)
                    readOnly.push_back(p);
                else if (moved)
                    readOnly.push_back(to);
            lib().store.setReadOnlyPaths(readOnly);
        }
        // Saved after the store has its new paths, because writeList takes them from there.
        if (kind == 1 || kind == 2)
            writeList();
    }
    // Opened again from the paths, which may have changed above.
    if (closed)
        lib().store.open();
}

using PFN_PathCheck = int (*)(const char*);
using PFN_RegisterShared = int (*)(const char*, const char*, const char*);

// A free name for a download copy in folder, after the shared file's own.
std::string freeCopyPath(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    std::error_code ec;
    std::filesystem::path candidate = folder / file.filename();
    // If "team.qtm" is taken, "team (2).qtm" is tried, then "team (3).qtm" and so on, with an
    // upper bound so that the loop ends.
    for (int n = 2; std::filesystem::exists(candidate, ec) && n < 1000; ++n)
        candidate = folder / (file.stem().string() + " (" + std::to_string(n) + ")" + file.extension().string());
    return candidate.string();
}

// A memory that another user shares in a team folder joins the list: the
// program registers it with a download copy in the user's folder, fetches it,
// and it becomes the registration database, so that the pairs the user
// registers go up to the team; the one it replaces stays listed, read only.
bool addShared()
{
    auto isShared = reinterpret_cast<PFN_PathCheck>(lib().callbacks[cbCheckExistIniFile]);
    auto registerShared = reinterpret_cast<PFN_RegisterShared>(lib().callbacks[cbRegisterToSharedDB]);
    auto unregisterShared = reinterpret_cast<PFN_PathCheck>(lib().callbacks[cbUnregisterFromSharedDB]);
    auto fetch = reinterpret_cast<PFN_PathLookup>(lib().callbacks[cbDownload]);
    auto knownCopy = reinterpret_cast<PFN_PathLookup>(lib().callbacks[cbGetDownloadPath]);
    // Checked before the user is asked for anything. The look-up of a known copy is not required;
    // without it the test for a memory already listed is skipped.
    if (!isShared || !registerShared || !unregisterShared || !fetch)
        return false;
    const std::string net = chooseFile(true, "共有翻訳メモリの追加", nullptr, "翻訳メモリ (*.qtm)|*.qtm|すべてのファイル (*.*)|*.*||");
    if (net.empty())
        return false;
    const std::string netSjis = utf8ToCp932(net);
    const char* copy = nullptr;
    // A copy the program knows but that is no longer listed does not stop the user from adding the
    // memory again.
    if (knownCopy && knownCopy(netSjis.c_str(), &copy) == 1 && copy) {
        const std::vector<std::string> listed = listedPaths();
        if (std::find(listed.begin(), listed.end(), osPath(copy)) != listed.end()) {
            showMessage("この共有翻訳メモリはすでに一覧にあります。\n\n【場所】 " + net, true);
            return false;
        }
    }
    if (!isShared(netSjis.c_str())) {
        showMessage("選択したファイルは共有されている翻訳メモリではありません。\n\n【場所】 " + net, true);
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(lib().userFolder) / "dic" / "shared";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The free name is chosen before registering, so that the fetched copy does not land on a file
    // already there.
    const std::string download = freeCopyPath(folder, net);
    // The name comes from the shared file itself; one without a name is called after its file,
    // "team" for "team.qtm".
    std::string name = storedName(net);
    if (name.empty())
        name = std::filesystem::path(net).stem().string();
    registerShared(netSjis.c_str(), utf8ToCp932(download).c_str(), utf8ToCp932(name).c_str());
    const char* fetched = nullptr;
    // The fetch is given only the shared path, so the registration just above has to come first to
    // tell the program where the copy goes.
    if (fetch(netSjis.c_str(), &fetched) != 1) {
        // Nothing half-added: the register forgets it and no copy stays.
        unregisterShared(netSjis.c_str());
        std::filesystem::remove(download, ec);
        showMessage("共有翻訳メモリを読み込めませんでした。\n\n【場所】 " + net, true);
        return false;
    }
    // Collected before setWritablePath below: afterwards writablePath would give the new copy, and
    // the database it replaces would drop out of the list.
    std::vector<std::string> readOnly;
    if (!lib().store.writablePath().empty())
        readOnly.push_back(lib().store.writablePath());
    for (const std::string& p : lib().store.readOnlyPaths())
        readOnly.push_back(p);
    lib().store.setWritablePath(download);
    lib().store.setReadOnlyPaths(readOnly);
    lib().store.open();
    writeList();
    return true;
}

}  // namespace

// Returns 1 when closed with OK, else 0. The threshold is taken over on OK alone, whereas
// operations on databases and added shared memories take effect at once and stay even if the
// dialog is cancelled.
TM_EXPORT int TMPreferenceDialog()
{
    if (!canAskUser())
        return 0;
    QDialog dlg(lib().window);
    dlg.setWindowTitle(QString::fromUtf8("翻訳メモリの設定"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    auto* threshold = new QSpinBox(&dlg);
    threshold->setRange(1, 100);
    threshold->setValue(lib().threshold);
    form->addRow(QString::fromUtf8("類似文の最低一致率 (%)"), threshold);
    layout->addLayout(form);
    auto* listLabel = new QLabel(QString::fromUtf8("データベース(&D)"), &dlg);
    layout->addWidget(listLabel);
    auto* list = new QListWidget(&dlg);
    list->setObjectName("databases");
    listLabel->setBuddy(list);
    layout->addWidget(list);
    auto* operate = new QPushButton(QString::fromUtf8("操作(&O)..."), &dlg);
    operate->setObjectName("operate");
    auto* add = new QPushButton(QString::fromUtf8("共有の追加(&A)..."), &dlg);
    add->setObjectName("addShared");
    add->setEnabled(lib().callbacks[cbCheckExistIniFile] && lib().callbacks[cbRegisterToSharedDB] &&
                    lib().callbacks[cbDownload]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    // Buttons in the action role do not close the dialog, so the user can go on working with the
    // list.
    buttons->addButton(operate, QDialogButtonBox::ActionRole);
    buttons->addButton(add, QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // Captures by reference, which holds because the dialog runs and ends inside this function. It
    // is called again after each change, as paths and names may be different by then.
    auto fill = [&] {
        list->clear();
        for (const std::string& p : listedPaths()) {
            const std::string name = storedName(p);
            auto* row = new QListWidgetItem(QString::fromStdString(name.empty() ? p : name + "  (" + p + ")"), list);
            // The path is kept beside the shown text, which may start with the name and cannot be
            // used as a path.
            row->setData(Qt::UserRole, QString::fromStdString(p));
        }
        operate->setEnabled(false);
    };
    fill();
    // An operation needs a selected row and a program that offers the operation dialog.
    QObject::connect(list, &QListWidget::currentRowChanged, operate, [&](int row) {
        operate->setEnabled(row >= 0 && lib().callbacks[cbOperationDlg]);
    });
    QObject::connect(operate, &QPushButton::clicked, &dlg, [&] {
        if (QListWidgetItem* row = list->currentItem()) {
            // The path is copied out of the row before the operation; the fill that follows
            // deletes the rows.
            operateOn(row->data(Qt::UserRole).toString().toStdString());
            fill();
        }
    });
    QObject::connect(add, &QPushButton::clicked, &dlg, [&] {
        if (addShared())
            fill();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    lib().threshold = threshold->value();
    return 1;
}

TM_EXPORT int TMCloseAllDB()
{
    lib().store.closeAll();
    return 0;
}
// The reopening calls and those that take a path answer 0 for success and -1 for failure, unlike
// TMCreate or TransMemInit, where 1 is success.
TM_EXPORT int TMReopenAllDB() { return lib().store.reopenAll() ? 0 : -1; }
TM_EXPORT int TMCloseRegDB()
{
    lib().store.closeWritable();
    return 0;
}
TM_EXPORT int TMReopenRegDB() { return lib().store.reopenWritable() ? 0 : -1; }
// The user databases are the writable one; the read-only ones stay open.
TM_EXPORT int TMCloseAllUserDB() { return TMCloseRegDB(); }
TM_EXPORT int TMReopenAllUserDB() { return TMReopenRegDB(); }
TM_EXPORT int TMCloseDBAtPath(const char* path) { return lib().store.closeAt(osPath(path)) ? 0 : -1; }
TM_EXPORT int TMReopenDBAtPath(const char* path) { return lib().store.reopenAt(osPath(path)) ? 0 : -1; }

TM_EXPORT int TMSetDBNameAtPath(const char* path, const char* name, const char* comment)
{
    std::lock_guard lock(lib().store.mutex());
    // Null is stored as an empty text. If the name cannot be written, the comment is not
    // attempted.
    auto writeNames = [&](Database& db) {
        return db.setMeta("name", cp932ToUtf8(name ? name : "")) && db.setMeta("comment", cp932ToUtf8(comment ? comment : ""))
                   ? 0
                   : -1;
    };
    auto* db = lib().store.find(osPath(path));
    if (db && !db->readOnly() && db->isOpen())
        return writeNames(*db);
    // A database the store knows but holds read only or closed is refused, not opened a second
    // time behind the store's back.
    if (db)
        return -1;
    // A database this library has not opened (a copy just made, a moved
    // one) is opened for the naming alone.
    std::error_code ec;
    // A path that is no regular file ends here with -1, before anything is opened for writing.
    if (!std::filesystem::is_regular_file(osPath(path), ec))
        return -1;
    Database other(osPath(path), false);
    if (!other.open())
        return -1;
    return writeNames(other);
}

TM_EXPORT int TMReloadDBNameAtPath(const char* path, const char** name)
{
    std::lock_guard lock(lib().store.mutex());
    auto* db = lib().store.find(osPath(path));
    if (!db || !db->isOpen() || !name)
        return -1;
    // The text is kept in the library so that the pointer outlives the call. A database without a
    // name gives a null pointer and still returns 0.
    lib().lastName = utf8ToCp932(db->meta("name"));
    *name = lib().lastName.empty() ? nullptr : lib().lastName.c_str();
    return 0;
}

TM_EXPORT int TMGetOtherDBNameAtPath(const char* path, const char** name)
{
    // A database not opened by this library is read for its name alone.
    Database db(osPath(path), true);
    if (!name || !db.open())
        return -1;
    // Needed for lastName, which TMReloadDBNameAtPath writes under the same mutex; the database
    // read here is a local one.
    std::lock_guard lock(lib().store.mutex());
    lib().lastName = utf8ToCp932(db.meta("name"));
    *name = lib().lastName.empty() ? nullptr : lib().lastName.c_str();
    return 0;
}

TM_EXPORT int TMGetWritableUserDBPath(char* buffer, int size)
{
    // The caller gets the path with "/" as separator, in Shift-JIS. The result is the length
    // copied, or -1 for an unusable buffer.
    std::string p = lib().store.writablePath();
    return copyOut(p, buffer, size);
}

// Defines one exported setter for each name: PreRegDB gives TMSetCallBackForPreRegDB, which fills
// callbacks[cbPreRegDB]. Setting null takes the callback away again, and the code that uses it
// treats it as absent.
#define TM_CALLBACK_SETTER(name)                                          \
    TM_EXPORT void TMSetCallBackFor##name(void* callback) { lib().callbacks[cb##name] = callback; }
TM_CALLBACK_SETTER(OperationDlg)
TM_CALLBACK_SETTER(GetLastOperationResult)
TM_CALLBACK_SETTER(GetNetPath)
TM_CALLBACK_SETTER(GetDownloadPath)
TM_CALLBACK_SETTER(CanWriteFiles)
TM_CALLBACK_SETTER(CanReadFiles)
TM_CALLBACK_SETTER(Download)
TM_CALLBACK_SETTER(RegisterToSharedDB)
TM_CALLBACK_SETTER(UnregisterFromSharedDB)
TM_CALLBACK_SETTER(SlimSharedDB)
TM_CALLBACK_SETTER(IsModifiedNetDB)
TM_CALLBACK_SETTER(PreRegDB)
TM_CALLBACK_SETTER(PostRegDB)
TM_CALLBACK_SETTER(DownSync)
TM_CALLBACK_SETTER(UpSync)
TM_CALLBACK_SETTER(CheckWritePermission)
TM_CALLBACK_SETTER(CheckExistSharedDB)
TM_CALLBACK_SETTER(CheckExistIniFile)
TM_CALLBACK_SETTER(WaitForWritable)
TM_CALLBACK_SETTER(BeginOpenLock)
TM_CALLBACK_SETTER(EndOpenLock)
TM_CALLBACK_SETTER(ModifySharedDBName)
TM_CALLBACK_SETTER(Local2UNCPath)
