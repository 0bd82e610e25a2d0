// Each JE switch of a window's translation settings, sent as the window sends
// it (the document parameters' mode apply), changes the English the real
// qlnje2A writes: articles, romanised unknown words, short negations, the
// subject and its supplied word, ～ている, and the supplied object.
#include "client/modules/param/appParamFixture.h"
#include "dataDocParamJE.h"
#include "engineAccess.h"
#include "libs/jeglib/jeFixture.h"
#include "platform/automation.h"
#include "platform/literal.h"
#include "libs/mrmsg/msgApi.h"
#include "testBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <csignal>
#include <functional>

namespace {

const char* const kProgId = "TrnSrvJE.DocumentA.qln2";
// A made-up handle; no window is created for it here. It is the key that links Connect with the
// later process id lookup, so both must pass the same value.
HWND window() { return reinterpret_cast<HWND>(uintptr_t(0x3001)); }

// SetUp prepares the dictionary and the engine table, connect() attaches to the server and notes
// its process id, and TearDown uses that id to end the process. The table and the stage path are
// members because Init is handed pointers into them, which stay valid until Term.
class JeSwitchServerTest : public AppParamFixture {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        AppParamFixture::SetUp();
        ASSERT_TRUE(bus().ok());
        CmsgApi::SetInteractive(false);
        m_app = initParam();
        writeJeEdictFixture(os("edict"));
        // Set before Init and Connect, so that a server process started from here inherits the
        // path of the fixture dictionary.
        setenv("QUILLON_EDICT", os("edict").c_str(), 1);
        CengineAccessManage::SetPoster([](HWND, UINT, WPARAM, LPARAM) {});
        m_table[0] = {0, const_cast<char*>(kProgId), const_cast<char*>("je\\bin\\qlnje2A.srv")};
        m_stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
        ASSERT_TRUE(m_manage.Init(m_stage.c_str(), 5000, FALSE, 1, m_table));
    }
    void TearDown() override
    {
        m_manage.Term();
        // The id is still 0 if connect() never succeeded, and kill with pid 0 would signal the
        // test's own process group.
        if (m_pid)
            kill(pid_t(m_pid), SIGKILL);
        // Wait up to 3 s for the bus name to disappear, so that a later connect does not find the
        // name of the killed process still registered.
        pumpUntil([] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(platform::busNameOf(kProgId)).value();
        }, 3000);
        CengineAccessManage::SetPoster(nullptr);
    }
    CengineAccessBase* connect()
    {
        CengineAccessBase* c = m_manage.Connect(0, window(), 10000, FALSE);
        if (c)
            m_pid = m_manage.GetServerProcessId(window());
        return c;
    }
    // Takes and returns UTF-8, while the engine's text is CP932. A failed request is a non-fatal
    // EXPECT because gtest's ASSERT macros need a void function; the text is still returned for
    // the caller to compare.
    std::string translate(CengineAccessBase* engine, const char* utf8)
    {
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, J(utf8).c_str());
        p.SetTranslateMaxSol(1);
        EXPECT_TRUE(engine->Request(eRequestTypeTranslate, &p)) << engine->GetResultCode();
        return platform::cp932ToUtf8(p.GetTranslateText());
    }

    std::unique_ptr<CdataAppParam> m_app;
    CengineAccessManage m_manage;
    DengineSet m_table[1];
    std::string m_stage;
    uint32_t m_pid = 0;
};

TEST_F(JeSwitchServerTest, EverySwitchAWindowSendsChangesTheServersEnglish)
{
    CengineAccessBase* engine = connect();
    ASSERT_NE(engine, nullptr) << m_manage.GetResultCode();
    using Mode = DdataDocParamJEMode;
    struct Case {
        const char* what;
        std::function<void(Mode&)> set;
        const char* japanese;
        const char* english;
    };
    // Rows with an empty setter pin the default that a neighbouring row changes. For example,
    // 犬が走っている。 gives "The dog runs." untouched, "is running" with m_nSiteiru 2 and "has run" with
    // 3.
    const Case cases[] = {
        {"the defaults supply the subject I", [](Mode&) {}, "本を読む。", "I read a book."},
        {"subject he", [](Mode& m) { m.m_nSyugoIndex = 4; }, "本を読む。", "He reads a book."},
        {"the user's subject", [](Mode& m) { m.m_nSyugoIndex = 0; m.m_strSyugoStr = J("“社長”").c_str(); },
         "本を読む。", "“社長” reads a book."},
        {"passive", [](Mode& m) { m.m_nSyugo = 2; }, "本を読んだ。", "The book was read."},
        {"short negation", [](Mode& m) { m.m_nNotShort = 1; }, "これはペンではありません。", "This isn't a pen."},
        {"long negation", [](Mode&) {}, "これはペンではありません。", "This is not a pen."},
        {"ている as the present", [](Mode&) {}, "犬が走っている。", "The dog runs."},
        {"ている as the progressive", [](Mode& m) { m.m_nSiteiru = 2; }, "犬が走っている。", "The dog is running."},
        {"ている as the perfect", [](Mode& m) { m.m_nSiteiru = 3; }, "犬が走っている。", "The dog has run."},
        {"object it supplied", [](Mode&) {}, "猫は食べた。", "The cat ate it."},
        {"object them supplied", [](Mode& m) { m.m_nMokutekiIndex = 3; }, "猫は食べた。", "The cat ate them."},
        {"no object supplied", [](Mode& m) { m.m_nMokuteki = 0; }, "猫は食べた。", "The cat ate."},
        {"unknown word as written", [](Mode&) {}, "これはクイロンです。", "This is クイロン."},
        {"unknown word romanised", [](Mode& m) { m.m_nUnknownRoman = 1; }, "これはクイロンです。", "This is kuiron."},
        {"no articles", [](Mode& m) { m.m_nArticle = 1; }, "これはペンです。", "This is pen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each row, so one row's change is not carried into the next. The
        // engine is shared, however, so each apply must also undo the row before: "long negation"
        // follows "short negation" and expects "is not" again.
        CdataDocParamJE doc(m_app.get(), nullptr);
        c.set(doc.m_mode);
        // A refused apply ends the whole test, since the translation would run under the previous
        // row's settings; a wrong sentence below only fails its own row.
        ASSERT_TRUE(doc.ApplyMode(engine)) << engine->GetResultCode();
        EXPECT_EQ(translate(engine, c.japanese), c.english) << c.japanese;
    }
}

}  // namespace
