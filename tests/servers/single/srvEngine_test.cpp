// The engine layer and the client table of qlnej2A, driven in-process.
#include "srvAsync.h"
#include "srvClients.h"
#include "srvEngine.h"
#include "testBus.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace {

using platform::Variant;

TEST(DictListTest, ParsesFieldsAsTheServerTakesThem)
{
    struct Case {
        std::string list;
        int result, count, kind0;
        const char* code0;
        const char* name0;
    } cases[] = {
        {"\tS", 0, 1, 0, "", ""},
        {"S00dict", 0, 1, 0, "00", "dict"},
        {"\tU01mine\t", 0, 1, 2, "01", "mine"},
        {"W02a\tZ03b\tM04c", 0, 3, 1, "02", "a"},
        {"X01bad", -1001, 0, 0, "", ""},
        {"S01ok\tQ02bad", -1001, 1, 0, "01", "ok"},
        {"\t\t", -1001, 0, 0, "", ""},
        {"", -1001, 0, 0, "", ""},
        {std::string(10001, 'S'), -1001, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        EG_DICT_T records[12];
        int count = -1;
        EXPECT_EQ(parseDictList(c.list.c_str(), records, &count), c.result) << c.list.substr(0, 20);
        if (c.result == 0) {
            ASSERT_EQ(count, c.count) << c.list;
            EXPECT_EQ(records[0].kind, c.kind0);
            EXPECT_EQ(std::string(records[0].code, strnlen(records[0].code, 2)), c.code0);
            EXPECT_STREQ(records[0].name, c.name0);
        }
    }
    std::string thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen += (i ? "\tL" : "L") + std::to_string(10 + i) + "f";
    EG_DICT_T records[12];
    int count = 0;
    EXPECT_EQ(parseDictList(thirteen.c_str(), records, &count), 0);
    EXPECT_EQ(count, 12);
    EXPECT_STREQ(records[11].name, "f");
    EXPECT_EQ(records[11].code[0], '2');
}

class ClientTableTest : public ::testing::Test {
protected:
    // Completions travel on a bus of this process's own.
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        ASSERT_TRUE(bus().ok());
        writeEdictFixture(dir.path().toStdString() + "/edict");
        setenv("QUILLON_EDICT", (dir.path().toStdString() + "/edict").c_str(), 1);
        unsetenv("QUILLON_EJEG_TOKEN_DELAY_MS");
        ResetClientTable();
        g_async.allocate();
        ASSERT_TRUE(CreateTranThread());
    }
    void TearDown() override
    {
        for (DsrvClient& c : g_clients.slot)
            if (c.inUse)
                End(c.id, c.owner);
        DestroyTranThread();
        g_async.release();
    }
    long init(const std::string& caller, long window = 7)
    {
        long id = window;
        EXPECT_EQ(Init("", 10000, &id, caller), 0);
        return id;
    }
    // An asynchronous translation of the client's window, as a client asks for it.
    int translate(long id, const char* text, long cmdId)
    {
        long len = 256;
        std::string tran(256, '\0'), org(200, '\0'), trs(200, '\0');
        return TranslateSimple(id, 0, text, "", &len, tran, org, trs, cmdId);
    }
    // A translation whose result waits to be collected.
    void finishedTranslation(long id)
    {
        ASSERT_EQ(translate(id, "A pen.", 36023), 0);
        ASSERT_TRUE(pumpUntil([] { return !g_async.inEngine(); }, 5000));
        ASSERT_TRUE(g_async.busy());
    }
    QTemporaryDir dir;
};

TEST_F(ClientTableTest, TableOf128RefusesThe129thAndBadIds)
{
    for (int i = 1; i <= 128; ++i)
        ASSERT_EQ(init(":1.1", i), i);
    long id = 5;
    EXPECT_EQ(Init("", 10000, &id, ":1.1"), 1);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(g_clients.count, 128);
    for (int bad : {0, 129, -1})
        EXPECT_EQ(SwitchClient(bad), SRV_ERR_ARG) << bad;
}

TEST_F(ClientTableTest, LockAndModeFollowTheOwner)
{
    const long a = init(":1.1"), b = init(":1.1");
    ASSERT_EQ(SwitchClient(int(a)), 0);
    ASSERT_EQ(TS_lock(int(a)), 0);
    EXPECT_EQ(TS_setmode(int(b), "x"), SRV_ERR_BUSY);
    EXPECT_EQ(SwitchClient(int(b)), SRV_ERR_BUSY);
    TS_unlock();
    EXPECT_EQ(TS_setmode(int(b), "x"), 0);
    EXPECT_EQ(g_engineState.owner, b);
}

TEST_F(ClientTableTest, EndOfTheCurrentClientWhileBusyStopsTheTranslation)
{
    const long a = init(":1.1");
    finishedTranslation(a);
    g_engineState.locked = 1;
    init(":1.1");
    EXPECT_EQ(End(a, ":1.1"), 0);
    EXPECT_TRUE(g_async.stopRequested());
    EXPECT_FALSE(g_async.busy());
    EXPECT_EQ(g_engineState.locked, 0);
    EXPECT_EQ(g_clients.currentClient, 0);
}

TEST_F(ClientTableTest, ALostAsynchronousTranslationIsForgottenAfterTheTimeOut)
{
    const long a = init(":1.1");
    finishedTranslation(a);
    EXPECT_EQ(SwitchClient(int(a)), SRV_ERR_BUSY);
    g_clients.lastActivity = srvTick() - uint32_t(g_clients.timeOut + 4001);
    EXPECT_EQ(SwitchClient(int(a)), 0);
    EXPECT_FALSE(g_async.busy());
}

TEST_F(ClientTableTest, OnlyTheCreatingConnectionCanEndOrRedirectAClient)
{
    const long a = init(":1.1", 7);
    long w = 99;
    EXPECT_EQ(SetClientWnd(a, &w, ":1.2"), SRV_ERR_ARG);
    EXPECT_EQ(w, 99);
    EXPECT_EQ(End(a, ":1.2"), 0);
    EXPECT_EQ(g_clients.count, 1);
    EXPECT_EQ(SetClientWnd(a, &w, ":1.1"), 0);
    EXPECT_EQ(w, 7);
    EndClientsOf(":1.1");
    EXPECT_EQ(g_clients.count, 0);
}

TEST_F(ClientTableTest, ReusedSlotStartsWithoutThePreviousClientsSettings)
{
    long a = init(":1.1");
    g_clients.slot[a - 1].mode = "JE";
    StoreYakuMode(int(a), "pen", "1", "", "x");
    End(a, ":1.1");
    a = init(":1.2");
    EXPECT_TRUE(g_clients.slot[a - 1].mode.empty());
    EXPECT_TRUE(g_clients.slot[a - 1].yakuWord.empty());
}

// Completions that reached this process's windows.
struct Completion {
    int32_t window;
    int64_t cmdId;
    std::vector<Variant> data;
};

class AsyncTranslationTest : public ClientTableTest {
protected:
    void SetUp() override
    {
        ClientTableTest::SetUp();
        ASSERT_TRUE(platform::exportClientSink(
            [this](const QString&, int32_t window, uint32_t msg, int64_t wp, int64_t, const std::vector<Variant>& d) {
                if (msg == 0x0111)
                    completions.push_back({window, wp, d});
            }));
        me = platform::ownBusName().toStdString();
    }
    void TearDown() override
    {
        ClientTableTest::TearDown();
        platform::exportClientSink(nullptr);
    }
    std::vector<Completion> completions;
    std::string me;
};

// A translation past its time-out whose worker still holds the request when the
// next client asks: the next client's start waits while the run leaves the engine
// and refuses when it stays longer; the run reads only its own client's
// sentence, and each window gets its own completion.
TEST_F(AsyncTranslationTest, ATimedOutRunKeepsItsRequestWhileTheNextClientStarts)
{
    using namespace std::chrono_literals;
    struct Case { std::chrono::milliseconds engineHeld; int nextStart; } cases[] = {
        {300ms, 0},               // the run leaves within the wait
        {1500ms, SRV_ERR_BUSY},   // it stays longer: refused, and started once it left
    };
    for (const Case& t : cases) {
        completions.clear();
        const long a = init(me, 1), b = init(me, 2);
        // The engine is taken elsewhere, so the worker holds a's request at its door.
        std::promise<void> taken;
        std::thread holder([&] {
            std::lock_guard<std::mutex> g(g_engineMutex);
            taken.set_value();
            std::this_thread::sleep_for(t.engineHeld);
        });
        taken.get_future().wait();
        ASSERT_EQ(translate(a, "This is a pen.", 36023), 0);
        ASSERT_TRUE(g_async.inEngine());
        g_clients.lastActivity = srvTick() - uint32_t(g_clients.timeOut + 4001);
        EXPECT_EQ(translate(b, "Dogs eat books.", 36024), t.nextStart);
        holder.join();
        if (t.nextStart != 0) {
            ASSERT_TRUE(pumpUntil([] { return !g_async.inEngine(); }, 5000));
            EXPECT_EQ(translate(b, "Dogs eat books.", 36024), 0);
        }
        ASSERT_TRUE(pumpUntil([&] { return completions.size() == 2; }, 5000));
        pumpFor(100);
        ASSERT_EQ(completions.size(), 2u);
        // The two completions come from different threads; which lands first is
        // the bus's business, so they are compared by window.
        std::sort(completions.begin(), completions.end(),
                  [](const Completion& x, const Completion& y) { return x.window < y.window; });
        // a's run timed out on its own sentence; b's translated b's.
        EXPECT_EQ(completions[0].window, 1);
        EXPECT_EQ(completions[0].cmdId, 36023);
        ASSERT_FALSE(completions[0].data.empty());
        EXPECT_EQ(completions[0].data[COMPLETION_RESULT].toInt(), EG_ERR_TIMEOUT);
        EXPECT_EQ(completions[1].window, 2);
        EXPECT_EQ(completions[1].cmdId, 36024);
        ASSERT_EQ(completions[1].data.size(), size_t(COMPLETION_FIELDS));
        EXPECT_EQ(completions[1].data[COMPLETION_RESULT].toInt(), 0);
        EXPECT_EQ(platform::cp932ToUtf8(completions[1].data[COMPLETION_TEXT].s.c_str()), "犬は本を食べる。");
        long len = 256;
        std::string out(256, '\0');
        EXPECT_EQ(GetTranData(b, &len, out), 0);
        EXPECT_EQ(platform::cp932ToUtf8(out.c_str()), "犬は本を食べる。");
        End(a, me);
        End(b, me);
    }
}

// The completion goes to the client's window as it is when the translation
// ends, not as it was when the translation was asked for.
TEST_F(AsyncTranslationTest, ASetClientWndDuringATranslationRedirectsItsCompletion)
{
    const long a = init(me, 1);
    std::promise<void> taken;
    std::promise<void> redirected;
    std::thread holder([&] {
        std::lock_guard<std::mutex> g(g_engineMutex);
        taken.set_value();
        redirected.get_future().wait();
    });
    taken.get_future().wait();
    ASSERT_EQ(translate(a, "A pen.", 36023), 0);
    ASSERT_TRUE(g_async.inEngine());
    long w = 5;
    EXPECT_EQ(SetClientWnd(a, &w, me), 0);
    EXPECT_EQ(w, 1);
    redirected.set_value();
    holder.join();
    ASSERT_TRUE(pumpUntil([&] { return !completions.empty(); }, 5000));
    pumpFor(100);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].window, 5);
    EXPECT_EQ(completions[0].cmdId, 36023);
    ASSERT_EQ(completions[0].data.size(), size_t(COMPLETION_FIELDS));
    EXPECT_EQ(platform::cp932ToUtf8(completions[0].data[COMPLETION_TEXT].s.c_str()), "ペン。");
    End(a, me);
}

}  // namespace
