// Shared folders between two users: sharing, upload and download, the lock
// file, failures of the shared place, administrators and file operations.
#include "sharedFileLib.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sharedfile;

namespace {

// Plays two users against one shared folder and checks the shared file, the download copies and
// the lock after each step. Each user is a home folder with its own register file; shareFromA puts
// A's memory into the share, and addToB registers it for B and downloads it. The tests go on from
// there with uploads, locks, renames and failures. A second Registry on the same file shows what
// was really saved, and forked children supply killed processes and limits that must not stay with
// the test process. Contents are compared as whole binary strings, a missing file reading as
// empty.
std::string readFile(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the next call already finds the whole text on disk.
void writeFile(const std::string& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// Curly quotes, a no-break space, Japanese and a closing tab would show any conversion or trimming
// on the way through the share.
const std::string kPair = "The “shared” memory\xC2\xA0— 共有メモリ\t";

// Two users, each with a HOME of his own, and one shared folder.
struct TwoHomes : ::testing::Test {
    fs::path root, homeA, homeB, share;
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("shfile-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under the same name.
        fs::remove_all(root);
        homeA = root / "a";
        homeB = root / "b";
        share = root / "share";
        fs::create_directories(homeA / "EJ");
        fs::create_directories(homeB / "EJ");
        fs::create_directories(share);
    }
    void TearDown() override
    {
        std::error_code ec;
        // A test may have taken the write right off the share, and without it the entries inside
        // could not be deleted. With the error code, a share that is gone does not throw here.
        fs::permissions(share, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    // SetUp does not create the .quillon folder; saving the register has to.
    std::string regA() const { return (homeA / ".quillon" / "shared-files").string(); }
    std::string regB() const { return (homeB / ".quillon" / "shared-files").string(); }
    // A shares its memory; returns the shared file.
    std::string shareFromA(Registry& a, bool admin = true)
    {
        const std::string item = (homeA / "EJ" / "team.qtm").string();
        // Each call writes the item afresh, so a second call shares the same "v1" text again.
        writeFile(item, kPair + "v1\n");
        ShareRequest q;
        q.type = TYPE_TMDB;
        q.itemPath = item;
        q.name = "チーム訳メモリ";
        q.folder = share.string();
        q.becomeAdmin = admin;
        // These are the folders a share may not be placed in; the share used here lies outside
        // them.
        q.ownFolders = {(homeA / "EJ").string()};
        std::string net;
        // EXPECT and not ASSERT, since ASSERT cannot leave a function that returns a value.
        EXPECT_EQ(startSharing(a, q, net), OK);
        return net;
    }
    // B adds the shared memory with a download copy in his own folder.
    void addToB(Registry& b, const std::string& net)
    {
        Record r;
        r.type = TYPE_TMDB;
        r.netPath = net;
        r.downloadPath = (homeB / "EJ" / "team.qtm").string();
        r.name = "チーム訳メモリ";
        // The record must exist before the download, which is given only type and shared path and
        // so has to find the local path in the register.
        ASSERT_EQ(b.add(r), OK);
        ASSERT_EQ(download(b, TYPE_TMDB, net), OK);
    }
};

}  // namespace

TEST(SharedFileText, CodesHaveTheirOwnTexts)
{
    const long codes[] = {ERR_SHARE_MISSING, ERR_BUSY, ERR_ADMIN_WRITE, READ_ONLY, ERR_NO_RIGHT_TM,
                          ERR_NO_RIGHT_DICT, ERR_OWN_KEY, ERR_NO_UNIQUE, ERR_NAMING, ERR_FOLDER_MISSING,
                          ERR_FOLDER_READONLY, ERR_FOLDER_FULL, ERR_NO_MANAGER};
    std::vector<std::string> seen;
    for (long c : codes) {
        // With -1 the code's text comes alone; with 0 the message must contain that same text.
        std::string t = errorMessage(c, -1);
        EXPECT_FALSE(t.empty()) << c;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), t), 0) << c;
        seen.push_back(t);
        EXPECT_NE(errorMessage(c, 0).find(t), std::string::npos) << c;
    }
    EXPECT_EQ(errorMessage(OK, -1), "");
    // The second argument has texts of its own, so even OK gives a message when it is 3 or 5.
    EXPECT_FALSE(errorMessage(OK, 3).empty());
    EXPECT_FALSE(errorMessage(OK, 5).empty());
    EXPECT_EQ(codeOfErrno(ENOSPC), ERR_FOLDER_FULL);
    EXPECT_EQ(codeOfErrno(EROFS), ERR_FOLDER_READONLY);
    // ESTALE is what a network file system reports when the server no longer knows the file, so it
    // counts as a missing folder.
    EXPECT_EQ(codeOfErrno(ESTALE), ERR_FOLDER_MISSING);
}

TEST(SharedFileAdmin, KeysAreHostAndAccount)
{
    // A key is host, one backslash and account. Neither side may be empty, a second backslash is
    // refused, and so is a blank or tab on either side.
    const struct {
        const char* key;
        bool valid;
    } cases[] = {{"ws-01\\tanaka", true}, {"ws-01\\", false}, {"\\tanaka", false}, {"ws-01tanaka", false},
                 {"a\\b\\c", false},      {"ws 01\\x", false}, {"ws\\ta\tnaka", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isValidAdminKey(c.key), c.valid) << c.key;
    EXPECT_TRUE(isValidAdminKey(ownAdminKey()));
    EXPECT_EQ(keyHost("ws-01\\tanaka"), "ws-01");
    EXPECT_EQ(keyAccount("ws-01\\tanaka"), "tanaka");
    std::vector<std::string> keys{"ws-01\\tanaka"};
    EXPECT_EQ(addAdmin(keys, "ws-02\\suzuki"), OK);
    EXPECT_EQ(addAdmin(keys, "ws-02\\suzuki"), ERR_DUPLICATE_ADMIN);
    // The refused duplicate was not appended.
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(TwoHomes, SecondUserSeesTheFirstUsersPairsAfterDownload)
{
    Registry a(regA()), b(regB());
    const std::string net = shareFromA(a);
    EXPECT_EQ(readFile(net), kPair + "v1\n");
    std::vector<std::string> admins;
    ASSERT_EQ(readAdmins(net, admins), OK);
    // becomeAdmin makes the sharer the one administrator. B, added later by addToB, does not enter
    // the list, which is why it is empty once A leaves.
    EXPECT_EQ(admins, std::vector<std::string>{ownAdminKey()});
    addToB(b, net);

    // B registers a pair and uploads; A's copy is stale until A downloads.
    writeFile((homeB / "EJ" / "team.qtm").string(), kPair + "v1\n" + kPair + "v2 by B\n");
    EXPECT_EQ(upload(b, TYPE_TMDB, net, 6000), OK);
    // The upload also brings B's own record up to date; otherwise B would be told to fetch his own
    // change.
    EXPECT_FALSE(isModified(b, TYPE_TMDB, net));
    a.load();
    EXPECT_TRUE(isModified(a, TYPE_TMDB, net));
    EXPECT_EQ(download(a, TYPE_TMDB, net), OK);
    EXPECT_EQ(readFile((homeA / "EJ" / "team.qtm").string()), kPair + "v1\n" + kPair + "v2 by B\n");
    EXPECT_FALSE(isModified(a, TYPE_TMDB, net));

    // Stopping sharing leaves the shared file and takes A off the administrators.
    EXPECT_EQ(stopSharing(a, TYPE_TMDB, net), OK);
    EXPECT_EQ(a.byNetPath(TYPE_TMDB, net), nullptr);
    EXPECT_TRUE(fs::exists(net));
    ASSERT_EQ(readAdmins(net, admins), OK);
    EXPECT_TRUE(admins.empty());
    EXPECT_EQ(stopSharing(a, TYPE_TMDB, net), ERR_NOT_REGISTERED);
}

TEST_F(TwoHomes, SharingRefusesOwnFoldersAndTakesAFreeName)
{
    Registry a(regA());
    const std::string first = shareFromA(a, false);
    EXPECT_FALSE(hasAdminFile(first));
    const std::string second = shareFromA(a, false);
    // "team.qtm" is taken by the first sharing, so the second gets a number and the first file is
    // not overwritten.
    EXPECT_EQ(fs::path(second).filename(), "team (2).qtm");

    ShareRequest q;
    q.type = TYPE_TMDB;
    q.itemPath = (homeA / "EJ" / "team.qtm").string();
    q.ownFolders = {(homeA / "EJ").string()};
    std::string net;
    // The folders must exist, so that the refusal below is not simply ERR_FOLDER_MISSING.
    fs::create_directories(homeA / "EJ" / "sub");
    fs::create_directories(homeA / "EJx");
    // The own folder and one below it are refused, and so is EJx, whose path merely begins with
    // the same characters.
    for (const fs::path& f : {homeA / "EJ", homeA / "EJ" / "sub", homeA / "EJx"}) {
        q.folder = f.string();
        EXPECT_EQ(startSharing(a, q, net), ERR_REFUSED_FOLDER) << f;
    }
    q.folder = (root / "gone").string();
    EXPECT_EQ(startSharing(a, q, net), ERR_FOLDER_MISSING);
}

TEST_F(TwoHomes, ALockLeftByADeadProcessIsTakenOver)
{
    const std::string net = (share / "team.qtm").string();
    writeFile(net, kPair);
    pid_t child = ::fork();
    // The child holds the lock until it is killed. It leaves by _exit, so it never runs the
    // fixture's TearDown, which would delete the parent's folders.
    if (child == 0) {
        Lock l;
        if (l.acquire(net, 0) != OK)
            ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    // Wait until the child holds it.
    Lock mine;
    // Waits at most 200 times 10 ms, two seconds, for the owner to appear.
    for (int i = 0; i < 200 && Lock::owner(net).empty(); ++i)
        ::usleep(10000);
    EXPECT_EQ(mine.acquire(net, 100), ERR_BUSY);
    EXPECT_NE(Lock::owner(net).find(std::to_string(child)), std::string::npos);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL lets no destructor run, so the lock file stays behind. The child was reaped first,
    // because the process id of a zombie still exists.
    EXPECT_TRUE(fs::exists(net + ".lock"));
    // No waiting time is needed: a dead owner is recognised at the first try.
    EXPECT_EQ(mine.acquire(net, 0), OK);
    EXPECT_NE(Lock::owner(net).find(std::to_string(::getpid())), std::string::npos);
}

TEST_F(TwoHomes, TwoWritersAtOnceWaitAndLoseNothing)
{
    Registry a(regA()), b(regB());
    const std::string net = shareFromA(a);
    addToB(b, net);
    Lock held;
    ASSERT_EQ(held.acquire(net, 0), OK);
    writeFile((homeB / "EJ" / "team.qtm").string(), kPair + "B\n");
    // The lock shuts out a second holder even within one process; the short wait runs out and the
    // shared file is untouched.
    EXPECT_EQ(upload(b, TYPE_TMDB, net, 50), ERR_BUSY);
    EXPECT_EQ(readFile(net), kPair + "v1\n");
    // The holder lets go while the second writer waits.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held.release();
    });
    // This wait is far longer than the holder's 200 ms, so the upload gets the lock once it is
    // released.
    EXPECT_EQ(upload(b, TYPE_TMDB, net, 6000), OK);
    holder.join();
    // An upload puts B's whole copy in place of the shared file; the "v1" text is gone because B's
    // copy no longer had it.
    EXPECT_EQ(readFile(net), kPair + "B\n");
}

TEST_F(TwoHomes, KillingTheUploaderLeavesTheSharedFileWhole)
{
    Registry a(regA());
    const std::string net = shareFromA(a);
    const std::string oldText = readFile(net);
    // 4 << 20 is 4,194,304 bytes, large enough for a kill to land in the middle of the copying.
    const std::string newText(4 << 20, 'n');
    writeFile((homeA / "EJ" / "team.qtm").string(), newText);
    // The fixed seed gives the same row of delays in each run. They range from 0 to 30 ms, so a
    // kill may come before, during or between uploads.
    std::mt19937 rng(45);
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        if (child == 0) {
            Registry mine(regA());
            for (;;)
                upload(mine, TYPE_TMDB, net, 6000);
        }
        ::usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = readFile(net);
        // Old or new text, but never a part or a mixture, which writing straight into the shared
        // file could leave.
        EXPECT_TRUE(now == oldText || now == newText) << "round " << round << " size " << now.size();
        Lock l;
        // The killed child may have held the lock, so it must be possible to take it over. It is
        // given back when l goes out of scope, or the next round would find it busy.
        EXPECT_EQ(l.acquire(net, 0), OK) << "round " << round;
    }
}

TEST_F(TwoHomes, AnUnreachableOrReadOnlyShareKeepsTheDownloadCopy)
{
    Registry a(regA());
    const std::string net = shareFromA(a);
    const std::string local = (homeA / "EJ" / "team.qtm").string();
    writeFile(local, kPair + "local work\n");

    // Root is not bound by permission bits, so this part would fail for it; the read-only mount
    // further down covers that case.
    if (::geteuid() != 0) {
        fs::permissions(share, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(checkWritePermission(net), READ_ONLY);
        EXPECT_EQ(upload(a, TYPE_TMDB, net, 100), ERR_FOLDER_READONLY);
        EXPECT_EQ(readFile(net), kPair + "v1\n");
        // The right to write must be back before the next check, which expects OK.
        fs::permissions(share, fs::perms::owner_all);
    }
    EXPECT_EQ(checkWritePermission(net), OK);

    // Unmounted: the folder is gone.
    fs::rename(share, root / "unmounted");
    EXPECT_EQ(checkWritePermission(net), ERR_FOLDER_MISSING);
    EXPECT_EQ(upload(a, TYPE_TMDB, net, 100), ERR_FOLDER_MISSING);
    EXPECT_EQ(download(a, TYPE_TMDB, net), ERR_FOLDER_MISSING);
    // The failed download did not empty or replace the local copy.
    EXPECT_EQ(readFile(local), kPair + "local work\n");
    fs::rename(root / "unmounted", share);
    // The same record works again once the folder is back; nothing has to be registered anew.
    EXPECT_EQ(upload(a, TYPE_TMDB, net, 100), OK);
    EXPECT_EQ(readFile(net), kPair + "local work\n");
}

TEST_F(TwoHomes, CopyMoveAndDeleteReportProgress)
{
    std::vector<FilePair> pairs;
    for (const char* n : {"one.qtm", "two.qtm", "three.qtm"}) {
        writeFile((homeA / n).string(), kPair + n);
        pairs.push_back({(homeA / n).string(), (share / n).string()});
    }
    std::vector<std::size_t> steps;
    auto progress = [&](std::size_t done, std::size_t total, const std::string&) -> long {
        EXPECT_EQ(total, 3u);
        steps.push_back(done);
        return 0;
    };
    EXPECT_EQ(fileOperation(OP_COPY, pairs, progress), OK);
    // Progress is reported once before the first file and once after each, which makes four calls
    // for three files.
    EXPECT_EQ(steps, (std::vector<std::size_t>{0, 1, 2, 3}));
    for (const auto& p : pairs)
        EXPECT_EQ(readFile(p.to), readFile(p.from));

    std::vector<FilePair> deletes;
    // A delete uses only the first path of a pair, so the second stays empty.
    for (const auto& p : pairs)
        deletes.push_back({p.to, ""});
    EXPECT_EQ(fileOperation(OP_DELETE, deletes, nullptr), OK);
    for (const auto& p : pairs)
        EXPECT_FALSE(fs::exists(p.to));

    // A move that fails at its last file keeps every source and leaves no copy.
    writeFile(pairs[2].to, "taken");
    EXPECT_EQ(fileOperation(OP_MOVE, pairs, nullptr), ERR_NO_UNIQUE);
    for (const auto& p : pairs)
        EXPECT_TRUE(fs::exists(p.from));
    // The first file had a free target, but nothing of it may remain there after the third one
    // failed.
    EXPECT_FALSE(fs::exists(pairs[0].to));
    EXPECT_EQ(readFile(pairs[2].to), "taken");
    fs::remove(pairs[2].to);

    // A callback that aborts stops the move the same way.
    auto abortAtTwo = [](std::size_t done, std::size_t, const std::string&) -> long { return done == 2 ? -1 : 0; };
    EXPECT_EQ(fileOperation(OP_MOVE, pairs, abortAtTwo), -1);
    EXPECT_FALSE(fs::exists(pairs[0].to));
    EXPECT_TRUE(fs::exists(pairs[0].from));

    // Both failed moves left the sources in place, so the same list can be moved now.
    EXPECT_EQ(fileOperation(OP_MOVE, pairs, nullptr), OK);
    for (const auto& p : pairs) {
        EXPECT_FALSE(fs::exists(p.from));
        EXPECT_TRUE(fs::exists(p.to));
    }
}

TEST_F(TwoHomes, TheRegisterListsTypesInOrderAndSurvivesDamage)
{
    Registry a(regA());
    for (int t : {TYPE_TMDB, TYPE_DICT_JE, TYPE_DICT_EJ, TYPE_TMDB}) {
        Record r;
        r.type = t;
        // The number of records so far makes each path different: f0, f1, f2, f3.
        r.netPath = (share / ("f" + std::to_string(a.all().size()))).string();
        r.downloadPath = (homeA / "x").string();
        r.name = "名前";
        ASSERT_EQ(a.add(r), OK);
    }
    std::vector<int> types;
    for (const Record& r : a.all())
        types.push_back(r.type);
    // Records are listed by type, not in the order they were added. The two TMDB records, added
    // first and last, end up side by side.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 2}));
    Record bad;
    bad.netPath = "x\ny";
    // The register holds one record to a line, so a line break inside a path would split the
    // record.
    EXPECT_NE(a.add(bad), OK);
    std::ofstream(regA(), std::ios::app) << "garbage line\n9\ta\tb\tc\t0\t0\n";
    Registry again(regA());
    // The plain garbage and the tab-separated line starting with 9 are both passed over, and the
    // four good records are kept.
    EXPECT_EQ(again.all().size(), 4u);
}

TEST(SharedFileRegister, LivesInTheUsersConfigFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. It is put
    // back at the end, and a variable that was not set is removed again, not left empty.
    const std::string keep = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/home/一郎/.config", 1);
    EXPECT_EQ(Registry::defaultFile(), "/home/一郎/.config/quillon/shared-files");
    if (old)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(TwoHomes, AMovedSharedItemKeepsItsRecordWithBothPathsRenamed)
{
    Registry a(regA());
    const std::string net = shareFromA(a);
    const std::string moved = (share / "移動後.qtm").string(), copy = (homeA / "移動後.qtm").string();
    // Only the record changes: no file exists under either new path, and the rename still
    // succeeds.
    EXPECT_EQ(a.rename(TYPE_TMDB, net, moved, copy), OK);
    Registry again(regA());
    ASSERT_NE(again.byNetPath(TYPE_TMDB, moved), nullptr);
    EXPECT_EQ(again.byNetPath(TYPE_TMDB, moved)->downloadPath, copy);
    EXPECT_EQ(again.byNetPath(TYPE_TMDB, net), nullptr);
    EXPECT_EQ(again.rename(TYPE_TMDB, net, moved, copy), ERR_NOT_REGISTERED);
}

namespace {

// Runs body in a child process; its result is the child's exit status
// (77: the child could not set up the case, which is skipped).
int inChild(const std::function<int()>& body)
{
    // The child works on a copy of the test's memory. It can use what body captures by reference,
    // but its changes to those objects never reach the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 100, which is neither success, nor 77, nor one of the step
    // numbers the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace

// A share mounted read-only (a bind mount in a mount namespace of the child's
// own, so root is refused as anyone else): the user is told he may only read,
// an upload fails with its code, both files stay as they were.
TEST_F(TwoHomes, AReadOnlyMountedShareRefusesUploadsAndKeepsBothFiles)
{
    Registry a(regA());
    const std::string net = shareFromA(a);
    const std::string local = (homeA / "EJ" / "team.qtm").string();
    writeFile(local, kPair + "local work\n");
    const int result = inChild([&]() -> int {
        // The child gets its own mount table, made private so that no mount spreads back to the
        // system. Binding the share onto itself makes it a mount of its own, and the remount is a
        // separate call because the first bind ignores the read-only flag. Without the rights for
        // this the case is skipped.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(share.c_str(), share.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, share.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return 77;
        // Failed checks in the child would not be counted by the parent, so each step has its own
        // exit number.
        if (checkWritePermission(net) != READ_ONLY)
            return 1;
        if (upload(a, TYPE_TMDB, net, 100) != ERR_FOLDER_READONLY)
            return 2;
        if (readFile(net) != kPair + "v1\n" || readFile(local) != kPair + "local work\n")
            return 3;
        return 0;
    });
    if (result == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result, 0);
    // The parent's mount table never changed, so for it the share is still writable.
    EXPECT_EQ(upload(a, TYPE_TMDB, net, 100), OK);
    EXPECT_EQ(readFile(net), kPair + "local work\n");
}

// A share that is full (a file-size limit in the child stands in for the
// full disk): the upload says so, the shared file and the user's copy are
// whole, no temporary is left and the lock is free.
TEST_F(TwoHomes, AFullShareRefusesUploadsAndKeepsBothFiles)
{
    Registry a(regA());
    const std::string net = shareFromA(a);
    const std::string local = (homeA / "EJ" / "team.qtm").string();
    std::string big;
    // At least 256 KiB, sixteen times the limit below, so the upload cannot fit.
    while (big.size() < 256 * 1024)
        big += kPair + "大きな登録\n";
    writeFile(local, big);
    // SIGXFSZ would end the child at the limit. When it is ignored, the write fails with EFBIG,
    // and the upload has to report that as a full folder.
    const int result = inChild([&]() -> int {
        ::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are lowered, and an ordinary user cannot raise a hard
        // limit again, so this must happen in a child.
        const rlimit limit{16 * 1024, 16 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 77;
        if (upload(a, TYPE_TMDB, net, 100) != ERR_FOLDER_FULL)
            return 1;
        return 0;
    });
    if (result == 77)
        GTEST_SKIP() << "no file-size limit here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(net), kPair + "v1\n");
    EXPECT_EQ(readFile(local), big);
    // Uploads are recognised by ".part-" in the name of their temporary; one left behind would go
    // on taking space in a full share.
    for (const auto& entry : fs::directory_iterator(share))
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
    Lock lock;
    EXPECT_EQ(lock.acquire(net, 0), OK);
}
