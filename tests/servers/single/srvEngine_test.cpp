// The engine layer and the client table of qlnej2A, driven in-process.
#include "srvAsync.h"
#include "srvClients.h"
#include "srvEngine.h"
#include "testBus.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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
    void SetUp() override
    {
        writeEdictFixture(dir.path().toStdString() + "/edict");
        setenv("QUILLON_EDICT", (dir.path().toStdString() + "/edict").c_str(), 1);
        ResetClientTable();
        g_async.allocate();
    }
    void TearDown() override
    {
        for (DsrvClient& c : g_clients.slot)
            if (c.inUse)
                End(c.id, c.owner);
        g_async.release();
    }
    long init(const std::string& caller, long window = 7)
    {
        long id = window;
        EXPECT_EQ(Init("", 10000, &id, caller), 0);
        return id;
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
    g_clients.busy = 1;
    g_clients.lastActivity = srvTick();
    g_engineState.locked = 1;
    init(":1.1");
    EXPECT_EQ(End(a, ":1.1"), 0);
    EXPECT_EQ(g_clients.stopRequest, 1);
    EXPECT_EQ(g_clients.busy, 0);
    EXPECT_EQ(g_engineState.locked, 0);
    EXPECT_EQ(g_clients.currentClient, 0);
}

TEST_F(ClientTableTest, ALostAsynchronousTranslationIsForgottenAfterTheTimeOut)
{
    const long a = init(":1.1");
    g_clients.busy = 1;
    g_clients.lastActivity = srvTick();
    EXPECT_EQ(SwitchClient(int(a)), SRV_ERR_BUSY);
    g_clients.lastActivity = srvTick() - uint32_t(g_clients.timeOut + 4001);
    EXPECT_EQ(SwitchClient(int(a)), 0);
    EXPECT_EQ(g_clients.busy, 0);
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

}  // namespace
