// qlnej2M started per window through the engine-access library on a private bus,
// and its default interface beside qlnej2A's for the same calls.
#include "engineAccess.h"
#include "platform/automation.h"
#include "platform/literal.h"
#include "../single/testBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

namespace {

using platform::Variant;

constexpr UINT WM_COMMAND_ = 0x0111;
constexpr UINT kMultiCmd = 36042;  // every window's completion in multi-server mode
// Serves twice: as the ProgID in the fixture's engine table, and together with a process id as the
// base of the bus name that serverRunning looks up.
const char* const kProgIdM = "TrnSrvEJ.DocumentM.qln2";
const char* const kProgIdA = "TrnSrvEJ.DocumentA.qln2";

// One recorded message. The fixture's poster fills it from the library's posts, and the
// working-interface test fills it from its own client sink, so both kinds of completion are
// checked through the same list.
struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Builds a handle from a number; no real window stands behind it. window(1) is 0x2001, the value
// the working-interface test passes as a plain number.
HWND window(int n) { return reinterpret_cast<HWND>(uintptr_t(0x2000 + n)); }

// Judges a server by its bus name, not by its process: the name is made from the ProgID and the
// pid, so it tells one instance from another. Tests wait for it to turn false after an orderly or
// a forced end.
bool serverRunning(uint32_t pid)
{
    const QString name = platform::busNameOf(platform::instanceProgId(QString::fromLatin1(kProgIdM), pid));
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// Fixture for the tests on qlnej2M. The library's posts land in posted, the pids of started
// servers in pids, and TearDown uses the pids to wait until those servers have left the bus.
// connect() does the library's Init on first use, so a test can still change the environment
// before its first server starts.
class MultiServerTest : public ::testing::Test {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        // The helper client uses the bus of the test that started it.
        if (!qEnvironmentVariableIsSet("QLNEJ2M_TEST_HELPER")) {
            ASSERT_TRUE(bus().ok());
        }
        // The dictionary and the variable naming it must be in place before a test body starts a
        // server.
        writeEdictFixture(dir.path().toStdString() + "/edict");
        setenv("QUILLON_EDICT", (dir.path().toStdString() + "/edict").c_str(), 1);
        // Tests that need a slow engine set the delay themselves; clearing it here keeps a value
        // from outside from slowing the others.
        unsetenv("QUILLON_EJEG_TOKEN_DELAY_MS");
        // The lambda holds this fixture's address, so TearDown has to take the poster away before
        // the fixture is destroyed.
        CengineAccessManage::SetPoster([this](HWND h, UINT m, WPARAM w, LPARAM l) { posted.push_back({h, m, w, l}); });
        // The leading 0 is the number that connect() later gives to Connect. The casts are needed
        // because the fields are plain char pointers while the texts are constants.
        table[0] = {0, const_cast<char*>(kProgIdM), const_cast<char*>("ej\\bin\\qlnej2M.exe")};
        stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
        // The mode is forced before Init, whatever the settings beside the program say.
        manage.SetMultiServer(TRUE);
    }
    void TearDown() override
    {
        // Term comes first, because the wait that follows is for the servers to go away once their
        // client has let go. Each recorded server gets up to three seconds.
        manage.Term();
        for (uint32_t pid : pids)
            pumpUntil([pid] { return !serverRunning(pid); }, 3000);
        CengineAccessManage::SetPoster(nullptr);
        unsetenv("QUILLON_EJEG_TOKEN_DELAY_MS");
    }
    // Connects window(n) and returns its engine, or null when the connection fails. A pid is
    // recorded only on success, so pids[0] belongs to the first window that really connected.
    CengineAccessBase* connect(int n)
    {
        if (!initialised) {
            // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand
            // in a function that returns a pointer. The flag is set whatever Init answered, so
            // Init is tried once per test.
            EXPECT_TRUE(manage.Init(stage.c_str(), 10000, FALSE, 1, table));
            initialised = true;
        }
        CengineAccessBase* c = manage.Connect(0, window(n), 10000, FALSE);
        if (c)
            pids.push_back(manage.GetServerProcessId(window(n)));
        return c;
    }
    // Counts the posts that match in window, message and command id together; each comparison adds
    // 1 or 0. A post for another window or with another id is left out, which is why one test also
    // checks the size of posted.
    int completions(HWND h) const
    {
        int n = 0;
        for (const Posted& p : posted)
            n += p.hwnd == h && p.msg == WM_COMMAND_ && p.wp == kMultiCmd;
        return n;
    }
    // The command id makes the request asynchronous: TRUE means only that it was started, and the
    // end is reported by a post carrying kMultiCmd. The translation has to be fetched afterwards
    // with result().
    static BOOL translateAsync(CengineAccessBase* c, const char* text)
    {
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, text);
        p.SetTranslateCmdID(kMultiCmd);
        return c->Request(eRequestTypeTranslate, &p);
    }
    // Fetches the finished translation as UTF-8. The request's success goes to ok, which is
    // overwritten on every call, so a caller must check it before asking for the next result.
    static std::string result(CengineAccessBase* c, BOOL* ok)
    {
        CengineAccessParam r;
        r.SetTranslateBufferSize(2048);
        *ok = c->Request(eRequestTypeTranslateResult, &r);
        return platform::cp932ToUtf8(r.GetTranslateText());
    }

    // Declared first and therefore destroyed last, so the dictionary folder outlives the manager
    // below.
    QTemporaryDir dir;
    CengineAccessManage manage;
    DengineSet table[1];
    std::string stage;
    bool initialised = false;
    // Tests that start a server without connect() add its pid here themselves, so that TearDown
    // waits for it too.
    std::vector<uint32_t> pids;
    std::vector<Posted> posted;
};

TEST_F(MultiServerTest, TwoWindowsGetTwoServersTranslatingAtOnceEachWithItsOwnResult)
{
    // Slow enough that both translations run at the same time.
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "150", 1);
    CengineAccessBase* a = connect(1);
    CengineAccessBase* b = connect(2);
    ASSERT_TRUE(a && b) << manage.GetResultCode();
    // Stops the test before pids is indexed below if a connection was not recorded.
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_NE(pids[0], 0u);
    EXPECT_NE(pids[0], pids[1]);
    EXPECT_EQ(a->GetEngineType(), ENGINE_TYPE_MULTI);

    ASSERT_TRUE(translateAsync(a, "This is a pen."));
    ASSERT_TRUE(translateAsync(b, "Dogs eat books."));
    ASSERT_TRUE(pumpUntil([&] { return completions(window(1)) && completions(window(2)); }, 10000));
    BOOL ok = FALSE;
    EXPECT_EQ(result(a, &ok), "これはペンです。");
    EXPECT_TRUE(ok) << a->GetResultCode();
    EXPECT_EQ(result(b, &ok), "犬は本を食べる。");
    EXPECT_TRUE(ok) << b->GetResultCode();
    // Each window heard of its own translation once, and of nothing else.
    EXPECT_EQ(completions(window(1)), 1);
    EXPECT_EQ(completions(window(2)), 1);
    // Counts posts of any kind, so a stray message that completions() would filter out fails here.
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(MultiServerTest, TranStopDuringATranslationStopsTheEngineAndTheCompletionCarriesZero)
{
    // Slows the engine so that the stop request arrives while the sentence is still being
    // translated.
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "400", 1);
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a) << manage.GetResultCode();
    ASSERT_TRUE(translateAsync(a, "This is a pen and that is a book."));
    CengineAccessParam stop;
    ASSERT_TRUE(a->Request(eRequestTypeBreakTranslate, &stop)) << a->GetResultCode();
    ASSERT_TRUE(pumpUntil([&] { return completions(window(1)) == 1; }, 5000));
    // A stopped translation still posts its completion, so a waiting window is not left hanging.
    // The index is valid because the wait above saw a matching post.
    EXPECT_EQ(posted[0].lp, 0);
    // Starts as TRUE so that the FALSE expected below must come from the request for the result.
    BOOL ok = TRUE;
    result(a, &ok);
    EXPECT_FALSE(ok);
    // The engine's answer to callback 2.
    EXPECT_EQ(a->GetResultCode(), SRV_ERR_STOPPED);
}

TEST_F(MultiServerTest, DisconnectEndsTheWindowsServer)
{
    ASSERT_TRUE(connect(1));
    ASSERT_TRUE(serverRunning(pids[0]));
    manage.DisConnect(window(1));
    EXPECT_TRUE(pumpUntil([&] { return !serverRunning(pids[0]); }, 5000));
}

// Run in a process of its own by the test below: connects, says its server's pid
// and waits to be killed.
TEST_F(MultiServerTest, HelperClientWaitsToBeKilled)
{
    // SetUp looks at the same variable, so this process joins its parent's bus and the parent can
    // see the server started here. In an ordinary run the test is skipped.
    if (!qEnvironmentVariableIsSet("QLNEJ2M_TEST_HELPER"))
        GTEST_SKIP() << "the client process of KillingTheClientEndsItsServer";
    ASSERT_TRUE(connect(1));
    // endl matters: the output goes through a pipe and the process is killed, so an unflushed line
    // would never reach the parent. The word before the number is what the parent searches for.
    std::cout << "server " << pids[0] << std::endl;
    // The condition never holds, so this only keeps events running, for a minute at most, until
    // the parent kills the process.
    pumpUntil([] { return false; }, 60000);
}

TEST_F(MultiServerTest, KillingTheClientEndsItsServerWithinTenSeconds)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QLNEJ2M_TEST_HELPER"), QStringLiteral("1"));
    client.setProcessEnvironment(env);
    // Starts this same test program again with a filter that lets only the helper test run.
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=MultiServerTest.HelperClientWaitsToBeKilled")});
    uint32_t server = 0;
    // Gathers the pid from the helper's output, which also holds gtest's own lines. From "server
    // 4711" the number is taken 7 characters after the match, giving 4711. A helper that has
    // exited ends the wait early, and the zero pid then fails the next check.
    ASSERT_TRUE(pumpUntil([&] {
        const QByteArray out = client.readAllStandardOutput();
        const int at = out.indexOf("server ");
        if (at >= 0)
            server = out.mid(at + 7).trimmed().toUInt();
        return server != 0 || client.state() == QProcess::NotRunning;
    }, 15000));
    ASSERT_NE(server, 0u);
    ASSERT_TRUE(serverRunning(server));
    // SIGKILL cannot be caught, so the client gets no chance to run Term or DisConnect; the server
    // has to notice the loss by itself.
    kill(pid_t(client.processId()), SIGKILL);
    client.waitForFinished(3000);
    // Twelve seconds leave a margin of two over the ten in the test's name.
    EXPECT_TRUE(pumpUntil([&] { return !serverRunning(server); }, 12000));
}

TEST_F(MultiServerTest, WorkingInterfaceAnswersOverTheBusForItsOneClient)
{
    std::vector<Variant> delivered;
    // This test bypasses the library, so it receives the completions itself. The sink must be
    // there before the asynchronous calls below are made.
    ASSERT_TRUE(platform::exportClientSink(
        [&](const QString&, int32_t w, uint32_t msg, int64_t wp, int64_t lp, const std::vector<Variant>& data) {
            // The window arrives as a signed 32-bit number; going through uint32_t keeps a high
            // bit from being extended into the upper half of the handle.
            posted.push_back({reinterpret_cast<HWND>(uintptr_t(uint32_t(w))), msg, WPARAM(wp), LPARAM(lp)});
            delivered = data;
        }));
    QString instance;
    ASSERT_TRUE(platform::startServerInstance(QString::fromLatin1(kProgIdM),
                                              QStringLiteral(QUILLON_STAGE_DIR "/ej/bin/qlnej2M"), 10000, &instance));
    platform::AutomationProxy ejsvc;
    // The path selects the working interface. The second proxy further down attaches without one
    // and gets the default interface.
    ASSERT_TRUE(ejsvc.attach(instance, QString::fromLatin1(kEjsvcPath)));
    pids.push_back(ejsvc.serverPid());
    // Short forms for arguments: L a 32-bit number, S a text, B a block of n zero bytes that gives
    // the server room for its answer.
    auto L = [](long v) { return Variant::fromInt(int32_t(v)); };
    auto S = [](const char* s) { return Variant::fromBytes(s); };
    auto B = [](size_t n) { return Variant::fromBytes(std::string(n, '\0')); };
    // Expects the call itself to get through and returns the method's own result. The arguments go
    // by reference because the server's answers come back in them, so a used list has to be filled
    // again before the next call that needs fresh input.
    auto call = [&](EngineDispid id, std::vector<Variant>& args) {
        Variant r;
        std::string error;
        EXPECT_EQ(ejsvc.invoke(id, args, &r, 10000, &error), platform::CallStatus::Ok) << engineMethod(id).name << ": " << error;
        return r.toInt();
    };
    // Before Init a translation is refused with an error code, not with a failed call, while a
    // stop with nothing running answers 0.
    std::vector<Variant> translate{L(0), S("This is a pen."), S(""), L(256), B(256), B(200), B(200), L(0)};
    EXPECT_EQ(call(DISP_TRANSLATE_SIMPLE, translate), SRV_ERR_NOT_INIT);
    std::vector<Variant> none;
    EXPECT_EQ(call(DISP_TRAN_STOP, none), 0);

    // Started asynchronously: the completion carries the command id and the engine's result.
    const uint32_t window = 0x2001;
    const long cmd = 4242;
    // A window and a command id make Init asynchronous: the 0 returned at once means started, and
    // the engine's result follows in lp of the completion.
    std::vector<Variant> init{Variant::fromBytes(stage), L(10000), L(window), L(cmd)};
    ASSERT_EQ(call(DISP_INIT, init), 0);
    ASSERT_TRUE(pumpUntil([&] { return !posted.empty(); }, 10000));
    EXPECT_EQ(uintptr_t(posted[0].hwnd), window);
    EXPECT_EQ(posted[0].msg, WM_COMMAND_);
    EXPECT_EQ(posted[0].wp, WPARAM(cmd));
    EXPECT_EQ(posted[0].lp, 0);

    // The final 0 is the command id. Without one the call waits, and text and length are in the
    // arguments when it returns.
    translate = {L(0), S("This is a pen."), S(""), L(256), B(256), B(200), B(200), L(0)};
    ASSERT_EQ(call(DISP_TRANSLATE_SIMPLE, translate), 0);
    const std::string text = translate[4].s.c_str();
    EXPECT_EQ(platform::cp932ToUtf8(text), "これはペンです。");
    // The size argument goes in as the room available and comes back as the length used, counting
    // the terminator: eight two-byte characters make 16 bytes, so 17.
    EXPECT_EQ(translate[3].toInt(), long(text.size()) + 1);
    // Asynchronous: the completion brings what GetTranData answers, and the info.
    translate = {L(0), S("Dogs eat books."), S(""), L(256), B(0), B(200), B(200), L(cmd + 1)};
    ASSERT_EQ(call(DISP_TRANSLATE_SIMPLE, translate), 0);
    // The first post was Init's, so the second is this translation's. The sink overwrites
    // delivered each time, leaving the fields of the latest completion.
    ASSERT_TRUE(pumpUntil([&] { return posted.size() == 2; }, 10000));
    EXPECT_EQ(posted[1].wp, WPARAM(cmd + 1));
    ASSERT_EQ(delivered.size(), size_t(COMPLETION_FIELDS));
    EXPECT_EQ(delivered[COMPLETION_RESULT].toInt(), 0);
    EXPECT_EQ(platform::cp932ToUtf8(delivered[COMPLETION_TEXT].s.c_str()), "犬は本を食べる。");
    EXPECT_GE(delivered[COMPLETION_INFO_RESULT].toInt(), 0);
    // Passed in without any room; the server's answer replaces the argument.
    std::vector<Variant> data{B(0)};
    EXPECT_EQ(call(DISP_GET_TRAN_DATA, data), 0);
    EXPECT_STREQ(data[0].s.c_str(), delivered[COMPLETION_TEXT].s.c_str());
    std::vector<Variant> equiv{L(0), L(10), L(0), L(0), B(0)};
    EXPECT_GE(call(DISP_GET_EQUIV, equiv), 0);
    EXPECT_EQ(equiv[3].toInt(), SRV_EQUIV_BYTES);
    EXPECT_EQ(equiv[4].s.size(), size_t(SRV_EQUIV_BYTES));
    EXPECT_EQ(call(DISP_IS_BUSY, none), 0);
    std::vector<Variant> stub{L(0), S("text")};
    EXPECT_EQ(call(DISP_CHECK_DICT, stub), 0);

    // Either interface from another connection is refused: the process serves one client.
    platform::AutomationProxy other;
    ASSERT_TRUE(other.attach(instance));
    std::vector<Variant> version{L(0), B(256)};
    Variant r;
    EXPECT_EQ(other.invoke(DISP_VERSION, version, &r, 10000), platform::CallStatus::Exception);
    // The first client can still end its session after the other connection was turned away.
    EXPECT_EQ(call(DISP_END, none), 0);
}

// Run by the test below from a copy of this program beside a settings file: says
// the mode that engine access chose and, in multi-server mode, how many server
// processes two windows got.
TEST_F(MultiServerTest, HelperReportsTheModeChosenBesideTheProgram)
{
    if (!qEnvironmentVariableIsSet("QLNEJ2M_MODE_HELPER"))
        GTEST_SKIP() << "the program copy of TheSettingsBesideTheProgramChooseTheMode";
    // SetUp has forced multi-server mode on the fixture's manager, so a new one is needed to see
    // the mode chosen from the settings.
    CengineAccessManage fresh;
    int servers = 0;
    if (fresh.IsMultiServer() && fresh.Init(stage.c_str(), 10000, FALSE, 1, table)) {
        const bool a = fresh.Connect(0, window(1), 10000, FALSE) != nullptr;
        const bool b = fresh.Connect(0, window(2), 10000, FALSE) != nullptr;
        const uint32_t p1 = fresh.GetServerProcessId(window(1)), p2 = fresh.GetServerProcessId(window(2));
        // The second window counts only if its process differs from the first one's: two servers
        // give 1 + 1 = 2, one shared server gives 1. In single mode the block is not entered and 0
        // is reported.
        servers = int(a) + int(b && p2 != p1);
        fresh.Term();
    }
    std::cout << "mode " << fresh.IsMultiServer() << " servers " << servers << std::endl;
}

TEST_F(MultiServerTest, TheSettingsBesideTheProgramChooseTheModeAndTheInstalledDefaultIsOff)
{
    QFile installed(QStringLiteral(QUILLON_STAGE_DIR "/bin/DefaultSettings.ini"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QByteArray defaults = installed.readAll();
    const struct {
        const char* name;
        QByteArray settings;  // empty: no settings file
        const char* report;
    } cases[] = {
        {"installed defaults", defaults, "mode 0 servers 0"},
        {"no settings file", QByteArray(), "mode 0 servers 0"},
        {"MultiServer=1", "[ENGINE]\nMultiServer=1\n", "mode 1 servers 2"},
        {"MultiServer=0", "[ENGINE]\nMultiServer=0\n", "mode 0 servers 0"},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps one case's settings file from being found by the next.
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("client"));
        // The copy has to lie in this folder because the settings are looked up beside the
        // program. QFile::copy carries the permissions over, so it stays executable.
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
        // The file object ends with this block, which closes it and writes its content out before
        // the client starts.
        if (!c.settings.isEmpty()) {
            QFile f(folder.filePath(QStringLiteral("DefaultSettings.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.settings);
        }
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QLNEJ2M_MODE_HELPER"), QStringLiteral("1"));
        client.setProcessEnvironment(env);
        client.start(program, {QStringLiteral("--gtest_filter=MultiServerTest.HelperReportsTheModeChosenBesideTheProgram")});
        ASSERT_TRUE(client.waitForFinished(30000)) << c.name;
        EXPECT_TRUE(client.readAllStandardOutput().contains(c.report)) << c.name;
    }
}

// One call of the shared table: what both servers must answer alike.
struct Call {
    const char* name;
    int dispid;
    std::vector<Variant> args;  // client id at 0 where the method takes one
    std::vector<size_t> compared;  // the arguments whose answers must agree
};

// Makes two answers comparable as text. Bytes and text are cut at the first zero byte, so whatever
// fills a buffer after its terminator does not count; other values are compared as decimal
// numbers.
std::string answer(const Variant& v)
{
    return v.type == Variant::Bytes || v.type == Variant::Text ? std::string(v.s.c_str()) : std::to_string(v.toInt());
}

TEST_F(MultiServerTest, DefaultInterfaceAnswersAsTheSingleEngineServerForTheSameCalls)
{
    platform::AutomationProxy single, multi;
    ASSERT_TRUE(platform::activateServer(QString::fromLatin1(kProgIdA),
                                         QStringLiteral(QUILLON_STAGE_DIR "/ej/bin/qlnej2A"), 10000));
    ASSERT_TRUE(single.attach(QString::fromLatin1(kProgIdA)));
    QString instance;
    ASSERT_TRUE(platform::startServerInstance(QString::fromLatin1(kProgIdM),
                                              QStringLiteral(QUILLON_STAGE_DIR "/ej/bin/qlnej2M"), 10000, &instance));
    ASSERT_TRUE(multi.attach(instance));
    // Only the instance is recorded, since TearDown looks for names built from qlnej2M's ProgID.
    pids.push_back(multi.serverPid());

    auto L = [](long v) { return Variant::fromInt(int32_t(v)); };
    auto S = [](const char* s) { return Variant::fromBytes(s); };
    auto B = [](size_t n) { return Variant::fromBytes(std::string(n, '\0')); };
    long ids[2];
    platform::AutomationProxy* servers[2] = {&single, &multi};
    // Init hands back a client id in its third argument. Each server gives its own, so they are
    // kept apart and put into the later calls.
    for (int i = 0; i < 2; ++i) {
        std::vector<Variant> a{Variant::fromBytes(stage), L(10000), L(0)};
        Variant r;
        ASSERT_EQ(servers[i]->invoke(DISP_INIT, a, &r, 10000), platform::CallStatus::Ok);
        ASSERT_EQ(r.toInt(), 0) << i;
        ids[i] = a[2].toInt();
    }
    // The order matters, as the calls build on each other: the translation supplies what the text,
    // equivalent and word calls read, and SetWord changes what the second GetTrnTxt returns.
    // Indexes count from the client id, so {4, 5} of TranslateSimple are the size and the
    // translated text. An empty list compares return values only.
    const Call calls[] = {
        {"Lock", DISP_LOCK, {L(0)}, {}},
        {"TranslateSimple", DISP_TRANSLATE_SIMPLE, {L(0), L(0), S("This is a pen."), S(""), L(256), B(256), B(200), B(200), L(0)}, {4, 5}},
        {"GetTrnTxt", DISP_GET_TRN_TXT, {L(0), L(256), B(256)}, {2}},
        {"GetEquiv", DISP_GET_EQUIV, {L(0), L(0), L(10), L(0), L(0), B(44)}, {3, 4}},
        {"GetEquiv none", DISP_GET_EQUIV, {L(0), L(0), L(4), L(0), L(0), B(44)}, {}},
        {"GetWord", DISP_GET_WORD, {L(0), L(3), L(0), L(1024), B(1024), L(0)}, {2, 4}},
        {"SetWord", DISP_SET_WORD, {L(0), L(3), L(1)}, {}},
        {"GetTrnTxt after SetWord", DISP_GET_TRN_TXT, {L(0), L(256), B(256)}, {2}},
        {"CanLearn", DISP_CAN_LEARN, {L(0), L(0)}, {1}},
        {"SearchUnreg", DISP_SEARCH_UNREG, {L(0), S("A pen and zorbles."), L(0), L(0), B(256)}, {2, 3, 4}},
        {"Version", DISP_VERSION, {L(0), B(256)}, {0, 1}},
        {"SetMode", DISP_SET_MODE, {L(0), S("WPIK/0000000000000000000000060")}, {}},
        {"UnLock", DISP_UNLOCK, {L(0)}, {}},
    };
    for (const Call& c : calls) {
        std::vector<Variant> args[2];
        Variant r[2];
        for (int i = 0; i < 2; ++i) {
            args[i] = c.args;
            // Version takes no client id; its argument 0 is an answer that is compared, so it must
            // not be overwritten.
            if (c.dispid != DISP_VERSION)
                args[i][0] = L(ids[i]);
            ASSERT_EQ(servers[i]->invoke(c.dispid, args[i], &r[i], 10000), platform::CallStatus::Ok) << c.name;
        }
        EXPECT_EQ(r[0].toInt(), r[1].toInt()) << c.name;
        for (size_t k : c.compared)
            EXPECT_EQ(answer(args[0][k]), answer(args[1][k])) << c.name << " argument " << k;
    }
    for (int i = 0; i < 2; ++i) {
        std::vector<Variant> a{L(ids[i])};
        Variant r;
        servers[i]->invoke(DISP_END, a, &r, 10000);
    }
}

}  // namespace
