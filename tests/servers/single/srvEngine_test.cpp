// The engine layer and the client table of qlnej2A, driven in-process.
#include "srvAsync.h"
#include "srvClients.h"
#include "srvEngine.h"
#include "ploversrvDoc.h"
#include "userDict.h"
#include "testBus.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <climits>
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
    // Twelve records are taken whole; a thirteenth refuses the list rather than
    // being dropped with success reported.
    EG_DICT_T records[12];
    int count = 0;
    const std::string twelve = thirteen.substr(0, thirteen.rfind('\t'));
    EXPECT_EQ(parseDictList(twelve.c_str(), records, &count), 0);
    EXPECT_EQ(count, 12);
    EXPECT_STREQ(records[11].name, "f");
    EXPECT_EQ(records[11].code[0], '2');
    EXPECT_EQ(parseDictList(thirteen.c_str(), records, &count), SRV_ERR_ARG);
    EXPECT_EQ(parseDictList((twelve + "\t\t").c_str(), records, &count), 0);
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

// Each mode apply sends every row again: the client's entries stay one per row
// and hold the latest value, so a switch replays as many as there are rows.
TEST_F(ClientTableTest, ARowSentAgainReplacesItsEarlierEntry)
{
    const long a = init(":1.1");
    for (int apply = 0; apply < 3; ++apply) {
        StoreYakuMode(int(a), "and", "C", "u1\tu2", apply == 2 ? "last" : "first");
        StoreYakuMode(int(a), "can", "X", "", "v");
    }
    StoreYakuMode(int(a), "and", "N", "", "other class");
    const DsrvClient& c = g_clients.slot[a - 1];
    ASSERT_EQ(c.yakuWord.size(), 3u);
    EXPECT_EQ(c.yakuTrn[0], "last");
    EXPECT_EQ(c.yakuWord[1], "can");
    EXPECT_EQ(c.yakuPos[2], "N");
}

// Each client keeps the time-out of its own Init, bounded so that the server's
// sums of it with tick differences cannot overflow; another client's Init
// leaves it alone, and the switch brings the current client's into force.
TEST_F(ClientTableTest, EachClientKeepsItsOwnBoundedTimeOut)
{
    struct Case { long asked; int kept; } cases[] = {
        {20000, 20000}, {LONG_MAX, SRV_TIMEOUT_MAX_MS}, {INT_MAX, SRV_TIMEOUT_MAX_MS}, {-5, 0}, {0, 0},
    };
    std::vector<long> ids;
    for (const Case& c : cases) {
        long id = 7;
        ASSERT_EQ(Init("", c.asked, &id, ":1.1"), 0);
        ids.push_back(id);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(g_clients.slot[ids[i] - 1].timeOut, cases[i].kept) << cases[i].asked;
        ASSERT_EQ(SwitchClient(int(ids[i])), 0);
        EXPECT_EQ(g_clients.timeOut, cases[i].kept) << cases[i].asked;
    }
    // A lost translation of the client with the longest time-out is forgotten
    // after that time-out and 4 s more, with no overflow on the way.
    ASSERT_EQ(SwitchClient(int(ids[1])), 0);
    finishedTranslation(ids[1]);
    g_clients.lastActivity = srvTick() - uint32_t(SRV_TIMEOUT_MAX_MS);
    EXPECT_EQ(SwitchClient(int(ids[0])), SRV_ERR_BUSY);
    g_clients.lastActivity = srvTick() - uint32_t(SRV_TIMEOUT_MAX_MS + 4001);
    EXPECT_EQ(SwitchClient(int(ids[0])), 0);
}

// The dispatch interface driven in-process, as two bus connections would call it.
class DispatchTest : public ClientTableTest {
protected:
    int call(EngineDispid id, std::vector<Variant>& args, const char* caller)
    {
        platform::DispatchCall c{args, QString::fromLatin1(caller)};
        return table->find(int(id))->handler(c).toInt();
    }
    int call(EngineDispid id, std::vector<Variant>&& args, const char* caller) { return call(id, args, caller); }
    long initAs(const char* caller)
    {
        std::vector<Variant> a{Variant::fromText(""), Variant::fromInt(10000), Variant::fromInt(0)};
        EXPECT_EQ(call(DISP_INIT, a, caller), 0);
        return a[2].toInt();
    }
    // A synchronous translation of the client, as the engine gives it.
    std::string translateNow(long id, const char* caller)
    {
        std::vector<Variant> a{Variant::fromInt(int32_t(id)), Variant::fromInt(0), Variant::fromText("A pen."),
                               Variant::fromText(""), Variant::fromInt(256), Variant::fromBytes(std::string(256, '\0')),
                               Variant::fromBytes(std::string(200, '\0')), Variant::fromBytes(std::string(200, '\0')),
                               Variant::fromInt(0)};
        EXPECT_EQ(call(DISP_TRANSLATE_SIMPLE, a, caller), 0);
        return platform::cp932ToUtf8(a[5].s.c_str());
    }
    // A user dictionary that renders "pen" in its own way.
    std::string penDictionary(const char* translation)
    {
        const std::string path = dir.path().toStdString() + "/pen" + std::to_string(++made) + ".udc";
        ejeg::UserDict d;
        d.set({"pen", EG_POS_NOUN, platform::utf8ToCp932(translation)});
        EXPECT_EQ(ejeg::writeUserDict(path, d), 0);
        return path;
    }
    std::shared_ptr<const platform::DispatchTable> table = CPloversrvDoc::dispatchTable();
    int made = 0;
};

// Ids out of range, of free slots or of another connection's clients are
// refused at the entry of every client method, before any slot is read: the
// server once read slot -1 for TranStop(0) and died.
TEST_F(DispatchTest, EveryClientMethodRefusesIdsThatAreNotTheCallersOwn)
{
    auto L = [](long v) { return Variant::fromInt(int32_t(v)); };
    auto B = [](size_t n) { return Variant::fromBytes(std::string(n, '\0')); };
    const struct { const char* name; long id; } ids[] = {
        {"zero before any Init", 0}, {"negative", -1}, {"beyond the table", 129}, {"largest", INT_MAX},
        {"free slot", 5}, {"another connection's", 1},
    };
    for (const auto& t : ids) {
        if (t.id == 1) {
            ASSERT_EQ(initAs(":1.1"), 1);
        }
        const std::vector<std::pair<EngineDispid, std::vector<Variant>>> calls = {
            {DISP_TRAN_STOP, {L(t.id)}},
            {DISP_GET_TRAN_DATA, {L(t.id), L(10), B(10)}},
            {DISP_LOCK, {L(t.id)}},
            {DISP_UNLOCK, {L(t.id)}},
            {DISP_SET_MODE, {L(t.id), Variant::fromText("1")}},
            {DISP_SET_DICT_NAME, {L(t.id), Variant::fromText("S01"), L(1)}},
            {DISP_SET_YAKU_MODE, {L(t.id), Variant::fromText("pen"), Variant::fromText(""), Variant::fromText(""),
                                  Variant::fromText("x")}},
            {DISP_GET_INFO, {L(t.id), L(10), B(2000), B(200), B(200)}},
            {DISP_SET_CLIENT_WND, {L(t.id), L(9)}},
            {DISP_GET_DIC_KIND, {L(t.id), Variant::fromText("x")}},
            {DISP_START_PART, {L(t.id), Variant::fromText("x")}},
        };
        for (auto [id, args] : calls)
            EXPECT_EQ(call(id, args, ":1.2"), SRV_ERR_ARG) << t.name << " " << engineMethod(id).name;
    }
    EXPECT_EQ(call(DISP_END, {L(1)}, ":1.2"), 0);
    EXPECT_EQ(g_clients.count, 1);
    // The client's own id still works, and after its End it is refused as well.
    EXPECT_EQ(call(DISP_TRAN_STOP, {L(1)}, ":1.1"), 0);
    EXPECT_EQ(call(DISP_END, {L(1)}, ":1.1"), 0);
    EXPECT_EQ(call(DISP_TRAN_STOP, {L(1)}, ":1.1"), SRV_ERR_ARG);
}

// A client sees the engine only with its own dictionaries: one that sent no
// list gets none of the previous client's, a list the engine refuses is not
// kept (for the current client nor for another), and a refused list leaves the
// engine with none of another client's dictionaries.
TEST_F(DispatchTest, AClientTranslatesOnlyWithItsOwnDictionaries)
{
    const long a = initAs(":1.1"), b = initAs(":1.2");
    const std::string mine = "O11" + penDictionary("万年筆");
    ASSERT_EQ(call(DISP_SET_DICT_NAME, {Variant::fromInt(int32_t(a)), Variant::fromText(mine), Variant::fromInt(1)},
                   ":1.1"), 0);
    EXPECT_EQ(translateNow(a, ":1.1"), "万年筆。");
    EXPECT_EQ(translateNow(b, ":1.2"), "ペン。");  // b never sent a list
    EXPECT_EQ(translateNow(a, ":1.1"), "万年筆。");

    const std::string missing = "O12" + dir.path().toStdString() + "/gone.udc";
    struct Case { const char* name; long id; const char* caller; int check; } cases[] = {
        {"current client", a, ":1.1", 1},
        {"another client, sent on its switch", b, ":1.2", 1},
    };
    for (const Case& t : cases) {
        if (t.id == b)
            translateNow(a, ":1.1");  // a is current: b's list goes with b's switch
        EXPECT_LT(call(DISP_SET_DICT_NAME,
                       {Variant::fromInt(int32_t(t.id)), Variant::fromText(missing), Variant::fromInt(t.check)},
                       t.caller), 0) << t.name;
        EXPECT_NE(g_clients.slot[t.id - 1].dictList, missing) << t.name;
    }
    EXPECT_EQ(g_clients.slot[a - 1].dictList, mine);
    EXPECT_EQ(translateNow(b, ":1.2"), "ペン。");
    EXPECT_EQ(translateNow(a, ":1.1"), "万年筆。");

    // Stored for a later switch (no check), refused there: dropped, once.
    translateNow(a, ":1.1");
    ASSERT_EQ(call(DISP_SET_DICT_NAME, {Variant::fromInt(int32_t(b)), Variant::fromText(missing), Variant::fromInt(0)},
                   ":1.2"), 0);
    EXPECT_LT(SwitchClient(int(b)), 0);
    EXPECT_TRUE(g_clients.slot[b - 1].dictList.empty());
    EXPECT_EQ(translateNow(b, ":1.2"), "ペン。");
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
