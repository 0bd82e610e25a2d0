// The shared-database callbacks on the folder manager: two users (two
// registers) share one translation memory; registration uploads under the
// lock, failures are reported and leave the lock free and the copy whole.
#include "trmCallbacks.h"
#include "trmSharedFileMgr.h"

#include "sharedFileLib.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using PreRegDB = int (*)(const char*);
using PostRegDB = int (*)();
using UpSync = int (*)(const char*);
using CheckWrite = int (*)(const char*, int, int, int*);

// The table holds untyped pointers, and the cast checks nothing, so F must match the signature of
// the function in that slot.
template <typename F>
F callback(int index)
{
    return reinterpret_cast<F>(g_trmCallbacks[index]);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the old content. The temporary stream closes at the end of the statement, so the file
// is complete before the next call reads it.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Curly quotes, a no-break space, a dash and Japanese text, so a conversion on the way would
// change the bytes and fail the comparison.
const std::string kPairs = "“Shared” memory\xC2\xA0— 共有の訳メモリ\n";

struct SharedMemory : ::testing::Test {
    fs::path root, share, localA, localB;
    std::string net;
    std::unique_ptr<CsharedFileMgrFolders> userA, userB;

    void SetUp() override
    {
        // The process id keeps parallel runs apart, and the removal below clears what an aborted
        // run with the same id may have left.
        root = fs::temp_directory_path() / ("trmshared-" + std::to_string(::getpid()));
        fs::remove_all(root);
        share = root / "share";
        fs::create_directories(share);
        fs::create_directories(root / "a");
        fs::create_directories(root / "b");
        localA = root / "a" / "team.qtm";
        localB = root / "b" / "team.qtm";
        writeFile(localA, kPairs);
        // Each user has a register folder of their own, so what one learns about the share has to
        // come through the shared files.
        userA = std::make_unique<CsharedFileMgrFolders>((root / "a" / "shared-files").string());
        userB = std::make_unique<CsharedFileMgrFolders>((root / "b" / "shared-files").string());
        sharedfile::ShareRequest q;
        q.type = sharedfile::TYPE_TMDB;
        q.itemPath = localA.string();
        q.name = "team";
        q.folder = share.string();
        // Fills net with the path of the shared file, which user B's record needs below.
        ASSERT_EQ(sharedfile::startSharing(userA->registry(), q, net), sharedfile::OK);
        sharedfile::Record r;
        r.type = sharedfile::TYPE_TMDB;
        r.netPath = net;
        r.downloadPath = localB.string();
        r.name = "team";
        ASSERT_EQ(userB->registry().add(r), sharedfile::OK);
        ASSERT_EQ(sharedfile::download(userB->registry(), sharedfile::TYPE_TMDB, net), sharedfile::OK);
        // The callbacks take no manager argument and work on this instance, so in the tests they
        // act as user B.
        CsharedFileMgr::SetInstance(userB.get());
    }
    void TearDown() override
    {
        // Cleared before the fixture destroys userB, so the instance never points to a dead
        // manager.
        CsharedFileMgr::SetInstance(nullptr);
        fs::remove_all(root);
    }
};

}  // namespace

TEST_F(SharedMemory, RegistrationUploadsAndTheOtherUserDownloads)
{
    EXPECT_EQ(callback<PreRegDB>(11)(localB.string().c_str()), 1);
    // Stands for the library's own write between the two callbacks. Slot 12 gets no path, so it
    // depends on slot 11 having been called for this database.
    writeFile(localB, kPairs + "B の登録\n");
    EXPECT_EQ(callback<PostRegDB>(12)(), 1);
    EXPECT_EQ(readFile(net), kPairs + "B の登録\n");
    sharedfile::Lock lock;
    // Can be taken only if slot 12 gave the lock up after its upload.
    EXPECT_EQ(lock.acquire(net, 0), sharedfile::OK);
    lock.release();

    userA->registry().load();
    EXPECT_TRUE(sharedfile::isModified(userA->registry(), sharedfile::TYPE_TMDB, net));
    EXPECT_EQ(sharedfile::download(userA->registry(), sharedfile::TYPE_TMDB, net), sharedfile::OK);
    EXPECT_EQ(readFile(localA), kPairs + "B の登録\n");
}

TEST_F(SharedMemory, AFailedUploadIsReportedAndFreesTheLock)
{
    EXPECT_EQ(callback<PreRegDB>(11)(localB.string().c_str()), 1);
    writeFile(localB, kPairs + "unsent\n");
    // Moving the folder away makes the upload fail without touching the local copy.
    fs::rename(share, root / "unmounted");
    EXPECT_EQ(callback<PostRegDB>(12)(), 0);
    // The slots report in different ways: 11 and 12 answer 1 for success and 0 for failure, while
    // 14 answers a sharedfile code, where 0 is success.
    EXPECT_EQ(callback<UpSync>(14)(localB.string().c_str()), static_cast<int>(sharedfile::ERR_FOLDER_MISSING));
    EXPECT_EQ(readFile(localB), kPairs + "unsent\n");
    fs::rename(root / "unmounted", share);
    sharedfile::Lock lock;
    EXPECT_EQ(lock.acquire(net, 0), sharedfile::OK);
    lock.release();
    // With the folder back, the text kept in the local copy can still be sent, so the failed
    // attempt lost nothing.
    EXPECT_EQ(callback<UpSync>(14)(localB.string().c_str()), 0);
    EXPECT_EQ(readFile(net), kPairs + "unsent\n");
}

TEST_F(SharedMemory, WritePermissionOfAnUnsharedDatabaseIsSet)
{
    // Neither 0 nor 1, so the check shows that the callback really wrote its output.
    int writable = -5;
    EXPECT_EQ(callback<CheckWrite>(15)((root / "b" / "private.qtm").string().c_str(), 0, 0, &writable), 1);
    EXPECT_EQ(writable, 1);
    writable = -5;
    EXPECT_EQ(callback<CheckWrite>(15)(net.c_str(), 1, 0, &writable), 1);
    EXPECT_EQ(writable, 1);
    // A database that is not in the register has nothing to upload, and that counts as success,
    // not as an error.
    EXPECT_EQ(callback<UpSync>(14)((root / "b" / "private.qtm").string().c_str()), 0);
}

using Slim = int (*)(int, const char**);
using Register = int (*)(const char*, const char*, const char*);
using IsModified = int (*)(const char*);
using Download = int (*)(const char*, const char**);

// The library's registrations and downloads go through the register; a slim
// without paths forgets every shared memory and removes the downloaded
// copies, but never the file of a memory shared where it lies.
TEST_F(SharedMemory, RegisterDownloadAndSlimEveryMemory)
{
    const fs::path second = share / "second.qtm";
    const fs::path secondCopy = root / "b" / "second.qtm";
    const fs::path inPlace = root / "b" / "in-place.qtm";
    writeFile(second, "第二の“メモリ”\n");
    writeFile(inPlace, "その場で共有\n");
    EXPECT_EQ(callback<Register>(7)(second.string().c_str(), secondCopy.string().c_str(), "second"), 1);
    // The shared path and the local path are the same, which marks a memory used where it lies. It
    // has no separate copy that a slim could delete.
    EXPECT_EQ(callback<Register>(7)(inPlace.string().c_str(), inPlace.string().c_str(), "in place"), 1);
    EXPECT_EQ(callback<IsModified>(10)(second.string().c_str()), 0);
    writeFile(second, "第二の“メモリ”、更新\n");
    EXPECT_EQ(callback<IsModified>(10)(second.string().c_str()), 1);
    const char* local = nullptr;
    ASSERT_EQ(callback<Download>(6)(second.string().c_str(), &local), 1);
    // The returned text is copied into a string at once, before another callback runs.
    EXPECT_EQ(std::string(local), platform::fromOsPath(secondCopy.string()));
    EXPECT_EQ(readFile(secondCopy), "第二の“メモリ”、更新\n");
    EXPECT_EQ(callback<IsModified>(10)(second.string().c_str()), 0);
    // The one from SetUp, the second and the one in place.
    EXPECT_EQ(userB->ExtractInfoByType(SHARED_ITEM_TMDB).size(), 3u);

    const std::string keep = net;
    const char* keepList[] = {keep.c_str()};
    // The list names the paths to keep, so 3 records become 1. The downloaded copy goes, while the
    // file in the share and the one used in place stay.
    EXPECT_EQ(callback<Slim>(9)(1, keepList), 1);
    ASSERT_EQ(userB->ExtractInfoByType(SHARED_ITEM_TMDB).size(), 1u);
    EXPECT_FALSE(fs::exists(secondCopy));
    EXPECT_TRUE(fs::exists(inPlace));
    EXPECT_TRUE(fs::exists(second));

    // With no paths to keep, the last record goes as well, together with localB; the shared file
    // itself stays.
    EXPECT_EQ(callback<Slim>(9)(0, nullptr), 1);
    EXPECT_TRUE(userB->ExtractInfoByType(SHARED_ITEM_TMDB).empty());
    EXPECT_FALSE(fs::exists(localB));
    EXPECT_TRUE(fs::exists(net));
}
