// The option records and the option data manager: the records' conversions
// and engine-list rules, the load and save of every group against the
// application's and a window's parameters, the settings store round trip, and
// a settings file exported and imported again.
#include "optDataMgr.h"

#include "client/modules/param/appParamFixture.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "platform/window.h"

#include <stdexcept>

namespace {

struct SubjectCase {
    int syugo, ryaku;  // as stored
    int subject, sub;  // as the page shows them
    int syugoBack, ryakuBack;
};

class SubjectKeys : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(SubjectKeys, LoadAndSaveConvertAsTheRecordSays)
{
    const SubjectCase& c = GetParam();
    int subject = -9, sub = -9, syugo = -9, ryaku = -9;
    OptSubjectFromKeys(c.syugo, c.ryaku, &subject, &sub);
    EXPECT_EQ(subject, c.subject);
    EXPECT_EQ(sub, c.sub);
    OptSubjectToKeys(subject, sub, &syugo, &ryaku);
    EXPECT_EQ(syugo, c.syugoBack);
    EXPECT_EQ(ryaku, c.ryakuBack);
}

INSTANTIATE_TEST_SUITE_P(Table, SubjectKeys,
                         ::testing::Values(SubjectCase{1, 2, 0, 2, 1, 2}, SubjectCase{2, 3, 1, 3, 2, 3},
                                           SubjectCase{2, 7, 1, 0, 2, 0}, SubjectCase{4, 0, 2, 1, 4, 1},
                                           SubjectCase{6, 0, 2, 3, 6, 3}, SubjectCase{3, 2, 2, 0, 3, 0},
                                           SubjectCase{0, 2, 0, 0, 1, 0}, SubjectCase{9, 1, 0, 0, 1, 0}));

TEST(OptRecords, SaveOfOutOfRangeSubjectFieldsFallsBackToTheFirstChoice)
{
    int syugo = 0, ryaku = 0;
    OptSubjectToKeys(2, 7, &syugo, &ryaku);
    EXPECT_EQ(syugo, 3);
    EXPECT_EQ(ryaku, 0);
    OptSubjectToKeys(5, 1, &syugo, &ryaku);
    EXPECT_EQ(syugo, 1);
    EXPECT_EQ(ryaku, 1);
}

TEST(OptRecords, AspectAndSpellValuesOutsideTheirRangesBecomeTheFirst)
{
    const int aspects[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {4, 0}};
    for (const auto& a : aspects)
        EXPECT_EQ(OptAspectFromKey(a[0]), a[1]) << a[0];
    EXPECT_EQ(OptAspectToKey(2), 3);
    EXPECT_EQ(OptAspectToKey(7), 1);
    EXPECT_EQ(OptSyntaxLevelValue(5), 0);
    EXPECT_EQ(OptSyntaxLevelValue(2), 2);
    EXPECT_EQ(OptSpellCheckValue(3), 0);
    EXPECT_EQ(OptSpellCheckValue(1), 1);
}

TEST(OptRecords, ColoursAreRedGreenBlueTextAndOtherTextReadsAsBlack)
{
    EXPECT_EQ(std::string(FormatOptColor(RGB(230, 255, 1)).GetString()), "230,255,1");
    EXPECT_EQ(ParseOptColor("0,128,255"), RGB(0, 128, 255));
    EXPECT_EQ(ParseOptColor("blue"), 0u);
    EXPECT_EQ(ParseOptColor("1,2"), 0u);
}

TEST(OptRecords, InitialValuesAreTheRecordsOwn)
{
    const CoptInfoData info;
    EXPECT_EQ(info.m_nKind, 2);
    EXPECT_EQ(info.m_nMode, -1);
    const CoptSystemData system;
    EXPECT_EQ(system.m_nBackupInterval, 0);
    EXPECT_EQ(system.m_bDownloadOnBoot, 1);
    EXPECT_EQ(system.m_bDownloadOnBootConfirm, 1);
    const CoptWebData web;
    EXPECT_EQ(web.m_nEngineIndex, -1);
    EXPECT_EQ(web.m_nEngineMax, 0);
    EXPECT_EQ(web.m_nCharSize, -1);
    EXPECT_EQ(web.m_bFixedWindow, 1);
    const CoptFontData font;
    EXPECT_EQ(font.m_bCondenseLines, 1);
    EXPECT_EQ(font.m_nPointSize, 0);
}

CoptWebData engines(int count)
{
    CoptWebData web;
    web.m_nEngineMax = 30;
    for (int i = 0; i < count; ++i) {
        CString n;
        n.Format("engine %d", i);
        EXPECT_TRUE(web.AddEngine(i, n, "https://site/", "https://site/?q=", static_cast<BYTE>(i % 4)));
    }
    return web;
}

TEST(OptRecords, TheEngineListHoldsThirtyAndKeepsItsFourListsParallel)
{
    CoptWebData full = engines(30);
    EXPECT_FALSE(full.AddEngine(0, "one more", "s", "k", 0));
    EXPECT_EQ(full.GetEngineCount(), 30);
    CoptWebData web = engines(3);
    web.ModifyEngine(1, J("https://例え.jp/").c_str(), "https://x/?k=", 2);
    EXPECT_EQ(std::string(web.m_astrEngineName[1].GetString()), "engine 1");
    EXPECT_EQ(web.m_abyEngineEncode[1], 2);
    web.MoveEngine(1, TRUE);
    EXPECT_EQ(std::string(web.m_astrEngineName[0].GetString()), "engine 1");
    EXPECT_EQ(std::string(web.m_astrEngineSite[0].GetString()), J("https://例え.jp/"));
    EXPECT_EQ(web.m_abyEngineEncode[0], 2);
    EXPECT_THROW(web.MoveEngine(0, TRUE), std::invalid_argument);
    EXPECT_THROW(web.ModifyEngine(3, "s", "k", 0), std::invalid_argument);
    web.RemoveEngine(0);
    EXPECT_EQ(web.m_astrEngineName.size(), 2u);
    EXPECT_EQ(web.m_astrEngineSite.size(), 2u);
    EXPECT_EQ(web.m_astrEngineKeyword.size(), 2u);
    EXPECT_EQ(web.m_abyEngineEncode.size(), 2u);
    EXPECT_TRUE(web.HasEntry(0, "engine 2"));
    EXPECT_FALSE(web.HasEntry(0, "Engine 2"));
    EXPECT_FALSE(web.HasEntry(3, "engine 2"));
}

// An installation, its application parameters, and an EJ or JE window bound
// as the current child frame.
class OptManager : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        app = initParam();
    }
    void TearDown() override
    {
        if (app) {
            app->SetCurrentChildFrame(nullptr);
            app->RemoveDocParam(&frame);
        }
    }
    template <class Doc>
    Doc* bind()
    {
        auto* doc = new Doc(app.get(), nullptr);
        app->SetDocParam(&frame, doc);
        app->SetCurrentChildFrame(&frame);
        return doc;
    }
    std::unique_ptr<CdataAppParam> app;
    CWnd frame;
};

TEST_F(OptManager, KindAndDirectionFolderFollowTheCurrentWindow)
{
    CoptDataMgr none(app.get());
    none.Load(0);
    EXPECT_EQ(none.GetKind(), 2);
    EXPECT_TRUE(none.m_info.m_strUserDirPath.IsEmpty());
    EXPECT_EQ(std::string(none.m_other[OPT_CURRENT].m_strSettingsFile.GetString()),
              std::string(app->GetUserPath().GetString()) + "option.ini");
    bind<CdataDocParamJE>();
    CoptDataMgr je(app.get());
    je.Load(1);
    EXPECT_EQ(je.GetKind(), 1);
    EXPECT_TRUE(je.IsJE());
    EXPECT_EQ(std::string(je.m_info.m_strUserDirPath.GetString()), std::string(app->GetUserSubPath(1).GetString()));
    // The settings file belongs to the options sheet only.
    EXPECT_TRUE(je.m_other[OPT_CURRENT].m_strSettingsFile.IsEmpty());
}

TEST_F(OptManager, EJModesLoadFromTheWindowAndSaveBackToItAndTheStore)
{
    CdataDocParamEJ* doc = bind<CdataDocParamEJ>();
    doc->m_mode.m_nDesumasu = 0;
    doc->m_mode.m_nProperNoun = 1;
    doc->m_nSyntaxLevel = 5;
    CoptDataMgr manager(app.get());
    manager.Load(1);
    EXPECT_EQ(manager.m_mode[OPT_CURRENT].m_bProperNoun, 1);
    EXPECT_EQ(manager.m_spell[OPT_CURRENT].m_nSyntaxLevel, 0);
    CoptModeData& mode = manager.m_mode[OPT_CURRENT];
    mode.m_bDesumasu = 1;
    mode.m_bTmExact = mode.m_bTmPattern = mode.m_bTmNear = 0;
    mode.m_bTmMachine = 0;
    manager.Save(nullptr);
    EXPECT_EQ(doc->m_mode.m_nDesumasu, 1);
    EXPECT_EQ(doc->m_nSyntaxLevel, 0);
    // With no memory search the machine translation stays on.
    EXPECT_EQ(doc->m_nTMSrchKelmo, 1);
    // A window opened afterwards reads the same switches from the store.
    CdataDocParamEJ fresh(app.get(), nullptr);
    fresh.ReadSettings(nullptr);
    EXPECT_EQ(fresh.m_mode.m_nDesumasu, 1);
    EXPECT_EQ(fresh.m_mode.m_nProperNoun, 1);
}

TEST_F(OptManager, JEModesConvertTheSubjectKeysBothWays)
{
    CdataDocParamJE* doc = bind<CdataDocParamJE>();
    doc->m_mode.m_nSyugo = 4;
    doc->m_mode.m_nShugoRyaku = 0;
    doc->m_mode.m_nSiteiru = 3;
    doc->m_specList = {"digit"};
    CoptDataMgr manager(app.get());
    manager.Load(1);
    const CoptModeJEData& m = manager.m_modeJE[OPT_CURRENT];
    EXPECT_EQ(m.m_nSubject, 2);
    EXPECT_EQ(m.m_nSubjectSub, 1);
    EXPECT_EQ(m.m_nAspect, 2);
    EXPECT_EQ(std::string(manager.m_partJE[OPT_CURRENT].m_astrPart.GetString()), "digit");
    manager.Save(nullptr);
    EXPECT_EQ(doc->m_mode.m_nSyugo, 4);
    EXPECT_EQ(doc->m_mode.m_nShugoRyaku, 1);
    EXPECT_EQ(doc->m_mode.m_nSiteiru, 3);
}

TEST_F(OptManager, JEDefaultsTakeThePronounOfAnIndexWithinItsList)
{
    bind<CdataDocParamJE>();
    CoptDataMgr manager(app.get());
    manager.Load(1);
    manager.LoadDefaultModeJE(nullptr);
    manager.LoadDefaultPartJE(nullptr);
    const CoptModeJEData& d = manager.m_modeJE[OPT_DEFAULT];
    if (d.m_nSubjectIndex >= 1 && d.m_nSubjectIndex <= 7) {
        EXPECT_EQ(std::string(d.m_strSubject.GetString()), kOptSubjects[d.m_nSubjectIndex - 1]);
    }
    EXPECT_EQ(std::string(manager.m_partJE[OPT_DEFAULT].m_astrPart.GetString()), "auto");
}

TEST_F(OptManager, ApplicationGroupsRoundTripTheSettingsStore)
{
    bind<CdataDocParamEJ>();
    CoptDataMgr manager(app.get());
    manager.Load(0);
    manager.m_system[OPT_CURRENT].m_nBackupInterval = 37;
    manager.m_system[OPT_CURRENT].m_nNewWindowType = 1;
    manager.m_system[OPT_CURRENT].m_nTmPrepare = -1;
    manager.m_font[OPT_CURRENT].m_nPointSize = 13;
    manager.m_font[OPT_CURRENT].m_crColor[OPTCOLOR_BACK2] = RGB(1, 2, 3);
    manager.m_editor[OPT_CURRENT].m_bRuledLine = 1;
    manager.m_editor[OPT_CURRENT].m_bMouseOver = 0;
    manager.Save(nullptr);
    // The next start reads them back.
    auto again = initParam();
    EXPECT_EQ(again->GetStoredBackupInterval(), 37);
    EXPECT_EQ(userKey("FRAME").GetInt("NewType", 0), 2);
    EXPECT_EQ(again->m_nTMIniSw, 0);
    EXPECT_EQ(again->m_font.m_nPointSize, 13);
    EXPECT_EQ(again->m_font.m_color[APPCOLOR_EDBK2], RGB(1, 2, 3));
    EXPECT_EQ(again->m_editor.m_nRuledLine, 1);
    EXPECT_EQ(again->m_nMouseOver, 0);
    // And a manager loads what is stored: TMIniSw 0 reads as -1.
    CoptDataMgr reloaded(again.get());
    reloaded.Load(0);
    EXPECT_EQ(reloaded.m_system[OPT_CURRENT].m_nTmPrepare, -1);
}

TEST_F(OptManager, AnExportedSettingsFileRestoresEveryValueOnImport)
{
    bind<CdataDocParamEJ>();
    CoptDataMgr manager(app.get());
    manager.Load(0);
    manager.m_font[OPT_CURRENT].m_nPointSize = 15;
    manager.m_web[OPT_CURRENT].m_bHistoryKeyword = 0;
    manager.m_bookmark[OPT_CURRENT].m_categories = {{J("重要　メモ").c_str(), RGB(9, 8, 7)}};
    manager.Save(nullptr);
    const std::string file = inner(os("option.ini"));
    manager.WriteSettingsHeader(file.c_str());
    manager.WriteSettings(file.c_str());
    CString version;
    int mode = -5;
    manager.ReadSettingsHeader(file.c_str(), &version, &mode);
    EXPECT_EQ(version, app->GetProductRegName());
    EXPECT_EQ(mode, 0);
    // Everything changes, then the import brings every value back.
    const DdataAppParamFont font = app->m_font;
    app->m_font.m_nPointSize = 40;
    app->m_font.m_color[APPCOLOR_F3] = 0;
    app->m_webSearch.m_nHistoryKeyword = 1;
    app->m_bookmarkCategories.clear();
    app->SetBackupInterval(59);
    manager.ImportSettings(file.c_str());
    EXPECT_EQ(app->m_font.m_nPointSize, 15);
    EXPECT_EQ(std::memcmp(&app->m_font.m_lfJapanese, &font.m_lfJapanese, sizeof(LOGFONT)), 0);
    EXPECT_EQ(app->m_font.m_color[APPCOLOR_F3], font.m_color[APPCOLOR_F3]);
    EXPECT_EQ(app->m_webSearch.m_nHistoryKeyword, 0);
    ASSERT_EQ(app->m_bookmarkCategories.size(), 1u);
    EXPECT_EQ(app->m_bookmarkCategories[0].m_strName, J("重要　メモ").c_str());
    EXPECT_EQ(app->m_bookmarkCategories[0].m_crColor, RGB(9, 8, 7));
    EXPECT_EQ(app->GetStoredBackupInterval(), manager.m_system[OPT_CURRENT].m_nBackupInterval);
    // The file starts with its header.
    std::ifstream in(os("option.ini"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 8), "[APPENV]");
}

TEST_F(OptManager, DefaultsComeFromTheMachineDefaults)
{
    setDefault("FILE", "BackupInterval", "7");
    setDefault("FRAME", "NewType", "2");
    app = initParam();
    bind<CdataDocParamEJ>();
    CoptDataMgr manager(app.get());
    manager.Load(0);
    manager.LoadDefaultSystem();
    manager.LoadDefaultEditor();
    manager.LoadDefaultFont();
    EXPECT_EQ(manager.m_system[OPT_DEFAULT].m_nBackupInterval, 7);
    EXPECT_EQ(manager.m_system[OPT_DEFAULT].m_nNewWindowType, 1);
    EXPECT_EQ(manager.m_editor[OPT_DEFAULT].m_bMouseOver, 1);
    EXPECT_EQ(manager.m_font[OPT_DEFAULT].m_crColor[OPTCOLOR_BACK1], RGB(230, 255, 230));
    EXPECT_EQ(manager.m_font[OPT_DEFAULT].m_crColor[OPTCOLOR_DEFINED], RGB(240, 0, 140));
}

}  // namespace
