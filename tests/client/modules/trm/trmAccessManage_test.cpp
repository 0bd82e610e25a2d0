// The translation-memory wrapper against a table of fake entry points: loading,
// missing entries, start modes, search threads, texts and the bounded exit.
#include "trmAccessManage.h"

#include "msgApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the fake library saw, and a gate its start and searches wait at.
struct Fake {
    // Guards calls and open. The counters below are atomics instead, because library threads raise
    // them while the test thread polls them.
    std::mutex mutex;
    std::condition_variable cv;
    bool open = true;
    std::vector<std::string> calls;
    std::string versionArgs;
    std::atomic<int> inits{0}, initsDone{0}, exits{0}, exacts{0}, fuzzies{0};
    // Read by fakeInit after the gate. 0 acts out a library that cannot start; Init then gives -2
    // when the start runs inside it.
    int initResult = 1;
    int initOK = 0;

    void record(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    void wait()
    {
        // The predicate is tested before blocking, so with open still true the call returns at
        // once, and a release() that came earlier is not lost.
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return open; });
    }
    void release()
    {
        {
            // The flag changes under the mutex. Otherwise a waiter that had just read false but
            // was not yet asleep could miss the notification and hang.
            std::lock_guard lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

// The entry points are plain functions without a context argument, so they reach the state of the
// running test through this pointer. The fixture sets it before each test and clears it
// afterwards.
Fake* g_fake = nullptr;

int fakeNoop() { return 0; }
void fakeVoid() {}
int fakeSetNames(const char*, const char*, const char*, const char*, const char*)
{
    g_fake->record("TMSetNames");
    return 0;
}
int fakeSetVersion(int a, int b, const char* text)
{
    g_fake->record("TMSetVersion");
    // Builds one comparable string: the arguments 0, 0 and an empty text become 0,0,"" with the
    // quotes included.
    g_fake->versionArgs = std::to_string(a) + "," + std::to_string(b) + ",\"" + text + "\"";
    return 0;
}
int fakeSetVersion2(int, int, int, const char*, int)
{
    g_fake->record("TMSetVersion2");
    return 0;
}
int fakeInit()
{
    // Counted before the gate, so a test can wait for inits == 1 and know that the start is inside
    // the library while the gate still holds it there.
    ++g_fake->inits;
    g_fake->wait();
    // Copied before initsDone moves. A test that waits for initsDone may end right after it, so
    // nothing of Fake is touched from then on.
    int r = g_fake->initResult;
    ++g_fake->initsDone;
    return r;
}
int fakeInitOK() { return g_fake->initOK; }
void fakeExit() { ++g_fake->exits; }
int fakeSearchExact()
{
    // Waits before counting, so both search counters stay at 0 until the gate opens.
    g_fake->wait();
    ++g_fake->exacts;
    return 0;
}
int fakeSearchFuzzy()
{
    g_fake->wait();
    ++g_fake->fuzzies;
    return 0;
}
// A library that fills the whole buffer and terminates nothing.
int fakeGetSrcText(char* buffer, int size)
{
    // Writes all size bytes, leaving no room for a terminator; the wrapper has to supply one.
    std::memset(buffer, 'a', size);
    return 0;
}
// Leaves the buffer as it was, so old text would show through if the wrapper did not clear it.
int fakeGetTrnText(char*, int, int) { return 0; }

std::map<std::string, void*> fullTable()
{
    std::map<std::string, void*> t;
    // Every known name gets a harmless default first; the lines below replace those that must
    // record, wait, count or fill a buffer. Each call returns a new map, so a test can erase
    // entries to act out a library that lacks them.
    for (const char* name : g_trmEntryNames)
        t[name] = reinterpret_cast<void*>(fakeNoop);
    t["TMSetNames"] = reinterpret_cast<void*>(fakeSetNames);
    t["TMSetVersion"] = reinterpret_cast<void*>(fakeSetVersion);
    t["TMSetVersion2"] = reinterpret_cast<void*>(fakeSetVersion2);
    t["TransMemInit"] = reinterpret_cast<void*>(fakeInit);
    t["TMInitOK"] = reinterpret_cast<void*>(fakeInitOK);
    t["TMExit"] = reinterpret_cast<void*>(fakeExit);
    t["TMStop"] = reinterpret_cast<void*>(fakeVoid);
    t["TMSearchExact"] = reinterpret_cast<void*>(fakeSearchExact);
    t["TMSearchFuzzy"] = reinterpret_cast<void*>(fakeSearchFuzzy);
    t["TMGetSrcText"] = reinterpret_cast<void*>(fakeGetSrcText);
    t["TMGetTrnText"] = reinterpret_cast<void*>(fakeGetTrnText);
    return t;
}

template <typename P>
bool eventually(P done)
{
    // Up to 500 tries with 10 ms between them, so about five seconds before giving up. A passing
    // condition returns at once, which keeps the long limit cheap.
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class TrmAccessManage : public ::testing::Test {
protected:
    void SetUp() override { g_fake = &m_fake; }
    void TearDown() override
    {
        // The gate opens before the pointer is cleared, so a test that stopped early with the gate
        // closed leaves no thread parked in m_fake.
        m_fake.release();
        g_fake = nullptr;
    }
    std::unique_ptr<CtrmAccessManage> make(std::map<std::string, void*> table)
    {
        // The wrapper owns the symbol table, and the table owns its map, so a test may change or
        // drop its own copy afterwards.
        return std::make_unique<CtrmAccessManage>(std::make_unique<CtrmMapSymbolTable>(std::move(table)));
    }
    // The fakes ignore these names and paths, and with a map as symbol table no such library file
    // has to exist.
    int load(CtrmAccessManage& tm) { return tm.Load("Maravel", "QuillonV2", "c\\", "u\\", "x\\rira400.dll"); }
    Fake m_fake;
};

TEST_F(TrmAccessManage, LibraryWithOnlyTheFirstVersionEntryLoadsAndCallsItWithZeros)
{
    auto table = fullTable();
    table.erase("TMSetVersion2");
    auto tm = make(table);
    EXPECT_EQ(load(*tm), 0);
    // Comparing the whole list checks the order, names before version, and also that no other
    // recording entry was called.
    EXPECT_EQ(m_fake.calls, (std::vector<std::string>{"TMSetNames", "TMSetVersion"}));
    EXPECT_EQ(m_fake.versionArgs, "0,0,\"\"");
}

TEST_F(TrmAccessManage, SecondVersionEntryIsPreferred)
{
    auto tm = make(fullTable());
    EXPECT_EQ(load(*tm), 0);
    // Both version entries are present here, so the list also shows that the older one is not
    // called in addition.
    EXPECT_EQ(m_fake.calls, (std::vector<std::string>{"TMSetNames", "TMSetVersion2"}));
}

TEST_F(TrmAccessManage, MissingRequiredEntryGivesMinusTwo)
{
    // Either version entry is enough on its own, so the first case has to remove both. Each of the
    // other three removes a single required entry.
    for (auto missing : {std::vector<std::string>{"TMSetVersion", "TMSetVersion2"}, {"TMSrch2"}, {"TMImportPairFile"},
                         {"TMSetCallBackForLocal2UNCPath"}}) {
        auto table = fullTable();
        for (auto& name : missing)
            table.erase(name);
        auto tm = make(table);
        EXPECT_EQ(load(*tm), -2) << missing.front();
        // TMSetNames is present in every case, yet it is not called: the missing entry is found
        // before anything recorded here runs.
        EXPECT_TRUE(m_fake.calls.empty());
    }
}

TEST_F(TrmAccessManage, UnloadableLibraryGivesMinusOne)
{
    // The table is complete, but false makes the load itself fail. That gives -1, distinct from
    // the -2 for a missing entry, and a later Init answers -1 too.
    CtrmAccessManage tm(std::make_unique<CtrmMapSymbolTable>(fullTable(), false));
    EXPECT_EQ(load(tm), -1);
    EXPECT_EQ(tm.Init(), -1);
}

TEST_F(TrmAccessManage, SecondLoadReturnsZeroAndCallsNothing)
{
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    // Drops the records of the first load, so the check below sees only what the second one did.
    m_fake.calls.clear();
    EXPECT_EQ(load(*tm), 0);
    EXPECT_TRUE(m_fake.calls.empty());
}

TEST_F(TrmAccessManage, MissingEntriesGiveTheTableValues)
{
    auto table = fullTable();
    // TMSrch2 is required, so Load gives -2 below. The wrapper is used all the same: each call
    // whose entry is missing must answer a fixed value instead of jumping through a null pointer.
    for (const char* name : {"TMSrch2", "TMGetTranType", "TMAddSentencePairDirect", "TMSetDocName", "TMCloseRegDB",
                             "TMReopenRegDB", "TMGetWritableUserDBPath", "TMResizeWindow", "TMEnableUpdateCmdUI",
                             "TMExecCommand", "TMSetSentencePair", "TMGetSrcText", "TMImportDialog"})
        table.erase(name);
    auto tm = make(table);
    ASSERT_EQ(load(*tm), -2);
    // Both outputs start with old text, so the empty results below prove that the wrapper cleared
    // them.
    char buffer[16] = "old";
    CString path = "old";
    EXPECT_EQ(tm->TMSrch2(nullptr, "a", buffer, sizeof buffer, 3, nullptr, nullptr), -1);
    EXPECT_EQ(tm->TMGetTranType(), -1);
    EXPECT_EQ(tm->TMAddSentencePairDirect("a", "b", 0), -1);
    EXPECT_EQ(tm->TMSetDocName("doc"), -1);
    EXPECT_EQ(tm->TMCloseRegDB(), -1);
    EXPECT_EQ(tm->TMReopenRegDB(), -1);
    EXPECT_EQ(tm->TMGetWritableUserDBPath(path), -1);
    EXPECT_TRUE(path.IsEmpty());
    // From here on the neutral answer is 0, not -1, so for these calls the result alone does not
    // show that the entry was missing.
    EXPECT_EQ(tm->TMResizeWindow(0, 0, 1, 1), 0);
    EXPECT_EQ(tm->TMEnableUpdateCmdUI(3002), 0);
    EXPECT_EQ(tm->TMExecCommand(57634), 0);
    EXPECT_EQ(tm->TMSetSentencePair("a", "b", 0), 0);
    EXPECT_EQ(tm->TMGetSrcText(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tm->ImportDialog(), 0);
}

TEST_F(TrmAccessManage, CallsThatMayChangeWhatASearchAnswersMoveTheChangeCountAndReadsDoNot)
{
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    char buffer[16];
    CString path;
    struct Case {
        const char* name;
        std::function<void(CtrmAccessManage&)> call;
        // True if the change count must differ after the call. Only the difference is tested, not
        // the size of the step.
        bool moves;
    };
    const Case cases[] = {
        {"TMSrch2", [&](CtrmAccessManage& t) { t.TMSrch2(nullptr, "a", buffer, sizeof buffer, 7, nullptr, nullptr); },
         false},
        {"TMGetTranType", [](CtrmAccessManage& t) { t.TMGetTranType(); }, false},
        {"TMEnableUpdateCmdUI", [](CtrmAccessManage& t) { t.TMEnableUpdateCmdUI(3002); }, false},
        {"TMSetSentencePair", [](CtrmAccessManage& t) { t.TMSetSentencePair("a", "b", 0); }, false},
        {"TMGetSrcText", [&](CtrmAccessManage& t) { t.TMGetSrcText(buffer, sizeof buffer); }, false},
        {"TMGetWritableUserDBPath", [&](CtrmAccessManage& t) { t.TMGetWritableUserDBPath(path); }, false},
        {"TMAddSentencePairDirect", [](CtrmAccessManage& t) { t.TMAddSentencePairDirect("a", "b", 0); }, true},
        {"TMAddSentencePair", [](CtrmAccessManage& t) { t.TMAddSentencePair(); }, true},
        {"TMDeleteSentencePair", [](CtrmAccessManage& t) { t.TMDeleteSentencePair(); }, true},
        {"TMExecCommand", [](CtrmAccessManage& t) { t.TMExecCommand(3002); }, true},
        {"TMCloseRegDB", [](CtrmAccessManage& t) { t.TMCloseRegDB(); }, true},
        {"TMReopenAllDB", [](CtrmAccessManage& t) { t.TMReopenAllDB(); }, true},
        {"TMCloseDBAtPath", [](CtrmAccessManage& t) { t.TMCloseDBAtPath("x"); }, true},
        {"ImportDialog", [](CtrmAccessManage& t) { t.ImportDialog(); }, true},
        {"PreferenceDialog", [](CtrmAccessManage& t) { t.PreferenceDialog(); }, true},
        {"TMStop", [](CtrmAccessManage& t) { t.TMStop(); }, true},
    };
    for (const Case& c : cases) {
        // The count is static and goes on across wrapper objects and tests, so each case compares
        // with a value taken just before it, never with a fixed number.
        const unsigned before = CtrmAccessManage::GetChangeCount();
        c.call(*tm);
        EXPECT_EQ(CtrmAccessManage::GetChangeCount() != before, c.moves) << c.name;
    }
}

TEST_F(TrmAccessManage, BackgroundStartMovesTheChangeCountWhenItIsSeenToEnd)
{
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    tm->SetStartMode(0);
    // Closed before Init, so the background start cannot end before the first checks are done.
    m_fake.open = false;
    ASSERT_EQ(tm->Init(), 0);
    // Taken after Init, so a step made by Init itself cannot satisfy the last check; only the end
    // of the start can.
    const unsigned before = CtrmAccessManage::GetChangeCount();
    EXPECT_FALSE(tm->IsReady());
    EXPECT_EQ(CtrmAccessManage::GetChangeCount(), before);
    m_fake.release();
    // By the time IsReady answers true the count must have moved, so anyone comparing counts
    // notices that the library has become usable.
    ASSERT_TRUE(eventually([&] { return tm->IsReady(); }));
    EXPECT_NE(CtrmAccessManage::GetChangeCount(), before);
}

TEST_F(TrmAccessManage, TextsAreTerminatedInsideTheBufferAndReportTheirLength)
{
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    char buffer[8];
    // The fake puts no terminator. Of the 8 bytes, 7 remain for letters and the last one holds the
    // terminator, so the length is 7.
    EXPECT_EQ(tm->TMGetSrcText(buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer), "aaaaaaa");
    // fakeGetTrnText writes nothing, so this text would come back, with length 5, if the wrapper
    // did not empty the buffer.
    std::strcpy(buffer, "stale");
    EXPECT_EQ(tm->TMGetTrnText(buffer, sizeof buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(TrmAccessManage, StartModeOneAndTwoInitialiseAtOnceAndModeTwoSaysSo)
{
    CmsgApi::SetInteractive(false);
    CmsgApi msg;
    for (int mode : {1, 2}) {
        // The recorded messages are static, so they are cleared for each mode; otherwise the two
        // of one mode would count for the next.
        CmsgApi::ClearRecorded();
        auto tm = make(fullTable());
        ASSERT_EQ(load(*tm), 0);
        tm->TMSetMessageAPI(&msg);
        tm->SetStartMode(mode);
        EXPECT_EQ(tm->Init(), 0);
        EXPECT_TRUE(tm->IsReady());
        EXPECT_EQ(CmsgApi::Recorded().size(), mode == 2 ? 2u : 0u) << mode;
    }
    // The counter runs over both rounds, one start for each new wrapper.
    EXPECT_EQ(m_fake.inits, 2);
}

TEST_F(TrmAccessManage, ModeTwoWithALibraryAlreadyStartedShowsNothing)
{
    CmsgApi::SetInteractive(false);
    CmsgApi::ClearRecorded();
    CmsgApi msg;
    // TMInitOK now reports a running library, so Init must become ready without calling
    // TransMemInit and without the two messages that mode 2 otherwise leaves.
    m_fake.initOK = 1;
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    tm->TMSetMessageAPI(&msg);
    tm->SetStartMode(2);
    EXPECT_EQ(tm->Init(), 0);
    EXPECT_TRUE(tm->IsReady());
    EXPECT_EQ(m_fake.inits, 0);
    EXPECT_TRUE(CmsgApi::Recorded().empty());
}

TEST_F(TrmAccessManage, FailedSynchronousStartGivesMinusTwo)
{
    m_fake.initResult = 0;
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    // No start mode is set, and the default runs the start inside Init, which can therefore report
    // the failure itself. A background start answers 0 first and fails later.
    EXPECT_EQ(tm->Init(), -2);
    EXPECT_FALSE(tm->IsReady());
}

TEST_F(TrmAccessManage, BackgroundStartIsNotReadyUntilItEndsAndStartsNoSecondThread)
{
    m_fake.open = false;
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    tm->SetStartMode(0);
    ASSERT_EQ(tm->Init(), 0);
    // Init returns before its thread has reached the library, so the test waits until the start is
    // really held at the gate.
    ASSERT_TRUE(eventually([&] { return m_fake.inits == 1; }));
    // A command during the start: not ready, and no second start.
    EXPECT_FALSE(tm->IsReady());
    // Answers 0 although nothing new is started; the final count of one start proves that this
    // call added no thread.
    EXPECT_EQ(tm->Init(), 0);
    EXPECT_FALSE(tm->IsReady());
    m_fake.release();
    EXPECT_TRUE(eventually([&] { return tm->IsReady(); }));
    EXPECT_EQ(m_fake.inits, 1);
}

TEST_F(TrmAccessManage, FailedBackgroundStartIsRetriedByTheNextInit)
{
    m_fake.initResult = 0;
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    tm->SetStartMode(0);
    ASSERT_EQ(tm->Init(), 0);
    ASSERT_TRUE(eventually([&] { return m_fake.inits == 1; }));
    // inits rises before fakeInit returns, so this pause gives the failed result time to arrive.
    // Changing initResult sooner could turn the first start into a success.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(tm->IsReady());
    m_fake.initResult = 1;
    ASSERT_EQ(tm->Init(), 0);
    EXPECT_TRUE(eventually([&] { return tm->IsReady(); }));
    EXPECT_EQ(m_fake.inits, 2);
}

TEST_F(TrmAccessManage, ExitAbandonsAHungStartWithinItsBound)
{
    m_fake.open = false;
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    tm->SetStartMode(0);
    // The time in milliseconds that the destructor may wait for the start that hangs below.
    tm->SetExitWait(50);
    ASSERT_EQ(tm->Init(), 0);
    ASSERT_TRUE(eventually([&] { return m_fake.inits == 1; }));
    auto start = std::chrono::steady_clock::now();
    tm.reset();
    // Two seconds against a wait of 50 ms leaves room for a slow machine but still catches an
    // endless wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The library is not ended under its own running start.
    EXPECT_EQ(m_fake.exits, 0);
    // The abandoned thread still uses m_fake, so the test opens the gate and waits for initsDone
    // before the fixture goes away.
    m_fake.release();
    // The abandoned start finishes on its own.
    EXPECT_TRUE(eventually([&] { return m_fake.initsDone == 1; }));
}

TEST_F(TrmAccessManage, ExitEndsTheLibraryAfterAFinishedStart)
{
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    tm->SetStartMode(0);
    ASSERT_EQ(tm->Init(), 0);
    // Nothing polls IsReady first, so destroying the wrapper has to wait for the start itself and
    // then call TMExit exactly once.
    tm.reset();
    EXPECT_EQ(m_fake.exits, 1);
}

TEST_F(TrmAccessManage, EachSearchThreadRunsTheTypeItWasStartedWith)
{
    // The closed gate keeps both searches in flight together. If they shared one search type, the
    // second call could change what the first one runs.
    m_fake.open = false;
    auto tm = make(fullTable());
    ASSERT_EQ(load(*tm), 0);
    EXPECT_EQ(tm->SearchExact(), 0);
    EXPECT_EQ(tm->SearchFuzzy(), 0);
    m_fake.release();
    // Waits for the sum before looking at the split: 0 exact and 2 fuzzy would also add up to 2,
    // but fail the checks below.
    EXPECT_TRUE(eventually([&] { return m_fake.exacts + m_fake.fuzzies == 2; }));
    EXPECT_EQ(m_fake.exacts, 1);
    EXPECT_EQ(m_fake.fuzzies, 1);
}

}  // namespace
