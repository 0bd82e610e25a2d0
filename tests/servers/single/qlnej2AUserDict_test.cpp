// A document's user dictionary through the real qlnej2A: made by the
// document parameters' engine requests, a word registered, the word in the
// translation, and the file still there for the next server.
#include "client/modules/param/appParamFixture.h"
#include "dataDocParamEJ.h"
#include "ejeglib.h"
#include "engineAccess.h"
#include "platform/automation.h"
#include "platform/literal.h"
#include "libs/mrmsg/msgApi.h"
#include "testBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <csignal>
#include <fstream>
#include <sstream>

namespace {

const char* const kProgId = "TrnSrvEJ.DocumentA.qln2";
HWND window(int n) { return reinterpret_cast<HWND>(uintptr_t(0x2000 + n)); }

class UserDictServerTest : public AppParamFixture {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        AppParamFixture::SetUp();
        ASSERT_TRUE(bus().ok());
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        m_app = initParam();
        writeEdictFixture(os("edict"));
        setenv("QUILLON_EDICT", os("edict").c_str(), 1);
        CengineAccessManage::SetPoster([](HWND, UINT, WPARAM, LPARAM) {});
        m_table[0] = {0, const_cast<char*>(kProgId), const_cast<char*>("ej\\bin\\qlnej2A.srv")};
        m_stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
        ASSERT_TRUE(m_manage.Init(m_stage.c_str(), 5000, FALSE, 1, m_table));
    }
    void TearDown() override
    {
        m_manage.Term();
        stopServer();
        CengineAccessManage::SetPoster(nullptr);
    }
    CengineAccessBase* connect()
    {
        CengineAccessBase* c = m_manage.Connect(0, window(1), 10000, FALSE);
        if (c)
            m_pid = m_manage.GetServerProcessId(window(1));
        return c;
    }
    // Ends the server the hard way: what it wrote must already be on disk.
    void stopServer()
    {
        if (m_pid)
            kill(pid_t(m_pid), SIGKILL);
        m_pid = 0;
        pumpUntil([] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(platform::busNameOf(kProgId)).value();
        }, 3000);
    }
    std::string translate(CengineAccessBase* engine, const char* text)
    {
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, text);
        p.SetTranslateMaxSol(1);
        EXPECT_TRUE(engine->Request(eRequestTypeTranslate, &p)) << engine->GetResultCode();
        return platform::cp932ToUtf8(p.GetTranslateText());
    }
    // A document's engine set-up as the workbench does it: its user
    // dictionary when it still has to be made, then both forms of the list.
    void setUpDocument(CdataDocParamEJ* doc, CengineAccessBase* engine)
    {
        if (doc->m_dictInfo.m_bAddUserDict)
            doc->AddUserDict(engine);
        ASSERT_EQ(doc->ApplyDictToEngine(engine, 0, 0, DICTREPORT_ALL), 1);
        ASSERT_EQ(doc->ApplyDictToEngine(engine, 1, 1, DICTREPORT_ALL), 1);
    }
    std::string userDictFile(const CdataDocParamEJ& doc) const
    {
        return platform::toOsPath((doc.m_dictInfo.m_strUserDic + ".udc").GetString());
    }

    std::unique_ptr<CdataAppParam> m_app;
    CengineAccessManage m_manage;
    DengineSet m_table[1];
    std::string m_stage;
    uint32_t m_pid = 0;
};

TEST_F(UserDictServerTest, ARegisteredWordTranslatesInTheNextDocumentAfterARestart)
{
    CengineAccessBase* engine = connect();
    ASSERT_TRUE(engine) << m_manage.GetResultCode();
    CdataDocParamEJ first(m_app.get(), nullptr);
    ASSERT_TRUE(first.m_dictInfo.m_bAddUserDict);  // a fresh user: no user dictionary yet
    setUpDocument(&first, engine);
    const std::string file = userDictFile(first);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
    ASSERT_EQ(first.m_dictInfo.m_dictList.GetAt(0)->GetKind(), DICTKIND_USER);
    ASSERT_TRUE(CmsgApi::Recorded().empty());

    // Registration writes only while the list has the dictionary writable.
    CengineAccessParam word;
    word.SetDictEntry("zorble", EG_POS_NOUN, J("ゾーブル").c_str());
    EXPECT_FALSE(engine->Request(eRequestTypeSetDictEntry, &word));
    EXPECT_EQ(engine->GetResultCode(), EG_ERR_NO_WRITABLE_DICT);
    ASSERT_EQ(first.ApplyDictToEngine(engine, 0, 0, DICTREPORT_ALL), 1);
    ASSERT_TRUE(engine->Request(eRequestTypeSetDictEntry, &word)) << engine->GetResultCode();
    ASSERT_EQ(first.ApplyDictToEngine(engine, 1, 1, DICTREPORT_ALL), 1);
    EXPECT_EQ(translate(engine, "Zorbles."), "ゾーブル。");

    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "QUILLON-USERDICT 1\t" + J("ユーザー辞書") + "\nzorble\t1\t" + J("ゾーブル") + "\n");

    // A new workbench session with a new server.
    stopServer();
    m_manage.Term();
    ASSERT_TRUE(m_manage.Init(m_stage.c_str(), 5000, FALSE, 1, m_table));
    engine = connect();
    ASSERT_TRUE(engine) << m_manage.GetResultCode();
    CdataDocParamEJ next(m_app.get(), nullptr);
    EXPECT_FALSE(next.m_dictInfo.m_bAddUserDict);  // the file is found at start
    setUpDocument(&next, engine);
    EXPECT_EQ(translate(engine, "Zorbles."), "ゾーブル。");
    EXPECT_EQ(translate(engine, "A pen."), "ペン。");
    first.m_dictInfo.m_pAvailList->Clear();
}

TEST_F(UserDictServerTest, AUserDictionaryMarkedReadOnlyIsSentReadOnlyAndStillTranslates)
{
    CengineAccessBase* engine = connect();
    ASSERT_TRUE(engine) << m_manage.GetResultCode();
    CdataDocParamEJ doc(m_app.get(), nullptr);
    setUpDocument(&doc, engine);
    ASSERT_EQ(doc.ApplyDictToEngine(engine, 0, 0, DICTREPORT_ALL), 1);
    CengineAccessParam word;
    word.SetDictEntry("zorble", EG_POS_NOUN, J("ゾーブル").c_str());
    ASSERT_TRUE(engine->Request(eRequestTypeSetDictEntry, &word)) << engine->GetResultCode();
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(userDictFile(doc)), QFile::ReadOwner));

    // The engine refuses to open it for writing; the repair sends it read-only.
    CmsgApi::ClearRecorded();
    ASSERT_EQ(doc.ApplyDictToEngine(engine, 0, 0, DICTREPORT_ALL), 1);
    EXPECT_EQ(doc.m_dictInfo.m_dictList.GetAt(0)->GetKind(), DICTKIND_USER_READONLY);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_NE(CmsgApi::Recorded().back().text.str().find(J("が読み取り専用です。")), std::string::npos);
    EXPECT_EQ(translate(engine, "Zorbles."), "ゾーブル。");
    word.SetDictEntry("blarg", EG_POS_NOUN, J("ブラーグ").c_str());
    EXPECT_FALSE(engine->Request(eRequestTypeSetDictEntry, &word));
    doc.m_dictInfo.m_pAvailList->Clear();
}

}  // namespace
