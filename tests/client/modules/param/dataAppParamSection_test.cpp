// Settings sections: the values written at exit come back in a fresh run,
// export and import, the run-only backup interval, and the sections' own rules.
#include "appParamFixture.h"

#include "libs/mrmsg/msgApi.h"

#include <QStandardPaths>

namespace {

// Runs CdataAppParam on a temporary installation and checks how settings travel between the
// object's members, the user's registry keys, the machine defaults in DefaultSettings.ini and an
// exported settings file. A test prepares defaults or registry values, builds an object through
// initParam, has it read, write, import or export, and compares members or stored values. The
// environment, the registry and the defaults file are shared by the objects of one test, so what a
// second object sees depends on what was stored before it was built. changeExitValues gives the
// exit test and the export test the same set of changed values.
class AppParamSection : public AppParamFixture {
protected:
    // Another user: own home and registry.
    void switchUser(const std::string& name)
    {
        const std::string h = os(name);
        // The Documents folder must exist before Init runs for the new user, just as SetUp
        // prepares it for the first one.
        QDir().mkpath(QString::fromStdString(h + "/Documents"));
        // setenv changes the whole process, so the switch affects the fixture's home() and objects
        // built afterwards. Build the new user's object only after this call.
        setenv("HOME", h.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (h + "/Documents").c_str(), 1);
    }
    // Built on the temporary folder and not on HOME, so the path names the same file before and
    // after switchUser.
    std::string exportFile() const { return inner(os("settings.ini")); }
};

// Values of every section the exit writes, changed from their defaults.
void changeExitValues(CdataAppParam& p)
{
    // Each value has to differ from its default, or a reader that ignores the store would still
    // pass. Defaults seen in other tests here are 1 for m_nMaximize, 3 for m_nNewType, 0 for
    // m_nTextRenderingType and 10 for m_nMarginLeft.
    p.m_nTMIniSw = 2;
    p.m_nMaximize = 0;
    p.m_nProgressBar = 0;
    p.m_nNewType = 1;
    p.SetBackupInterval(25);
    p.m_nExtractDefword = 1;
    p.m_nTextRenderingType = 1;
    p.m_nWriteLog = 0;
    p.m_nLiveUpdate = 1;
    p.m_font.m_nPointSize = 12;
    p.m_font.m_color[APPCOLOR_F2] = RGB(1, 2, 3);
    strcpy(p.m_font.m_lfJapanese.lfFaceName, "Noto Sans CJK JP");
    p.m_editor.m_nRuledLine = 1;
    p.m_webSearch.m_nEngineIndex = 2;
    p.m_webSearch.m_nCharSize = 4;
    // One category in place of the six defaults, so a size of 1 after reading shows that the
    // stored list replaced the defaults and was not added to them.
    p.m_bookmarkCategories = {{"one", RGB(9, 8, 7)}};
    p.m_print.m_nMarginLeft = 22;
    p.m_print.m_strHeader = "H";
}

TEST_F(AppParamSection, ExitSectionsReadBackByFreshObject)
{
    {
        auto p = initParam();
        changeExitValues(*p);
        p->m_nMouseOver = 0;       // OPTION is written only into settings files
        p->m_rubi.m_nRubiPos = 3;  // as is TRANSRUBI
        WINDOWPLACEMENT wp;
        wp.showCmd = SW_SHOWNORMAL;
        // The rectangle must lie inside the work area; one that reaches beyond it would be
        // replaced by the default frame when it is read back.
        wp.rcNormalPosition = {0, 0, 10, 10};
        p->WriteExitSections(&wp);
        EXPECT_TRUE(p->Term());
    }
    // Stored frame values are ignored while Restore is 0, so the default is switched on before the
    // second object is built.
    setDefault("FRAME", "Restore", "1");
    auto q = initParam();
    EXPECT_EQ(q->m_nTMIniSw, 2);
    EXPECT_EQ(q->GetBackupInterval(), 25);
    EXPECT_EQ(q->m_nExtractDefword, 1);
    EXPECT_EQ(q->m_nTextRenderingType, 1);
    EXPECT_EQ(q->m_nWriteLog, 0);
    EXPECT_EQ(q->m_nLiveUpdate, 1);
    EXPECT_EQ(q->m_font.m_nPointSize, 12);
    EXPECT_EQ(q->m_font.m_color[APPCOLOR_F2], RGB(1, 2, 3));
    EXPECT_STREQ(q->m_font.m_lfJapanese.lfFaceName, "Noto Sans CJK JP");
    EXPECT_EQ(q->m_editor.m_nRuledLine, 1);
    EXPECT_EQ(q->m_webSearch.m_nEngineIndex, 2);
    EXPECT_EQ(q->m_webSearch.m_nCharSize, 4);
    ASSERT_EQ(q->m_bookmarkCategories.size(), 1u);
    EXPECT_EQ(q->m_bookmarkCategories[0].m_strName, "one");
    EXPECT_EQ(q->m_bookmarkCategories[0].m_crColor, RGB(9, 8, 7));
    EXPECT_EQ(q->m_print.m_nMarginLeft, 22);
    EXPECT_EQ(q->m_print.m_strHeader, "H");
    // 1 and 0 are the defaults, not the 0 and 3 set on the first object, which shows that the exit
    // left both sections out of the registry.
    EXPECT_EQ(q->m_nMouseOver, 1);
    EXPECT_EQ(q->m_rubi.m_nRubiPos, 0);
    WINDOWPLACEMENT back;
    // Maximize, ProgressBar and NewType are compared only after this call, which takes the FRAME
    // values into the members as well as filling the placement.
    q->ReadFrameSettings(&back, nullptr);
    EXPECT_EQ(q->m_nMaximize, 0);
    EXPECT_EQ(q->m_nProgressBar, 0);
    EXPECT_EQ(q->m_nNewType, 1);
    EXPECT_EQ(back.rcNormalPosition.right, 10);
    EXPECT_TRUE(q->HasFramePlacement());
}

TEST_F(AppParamSection, ExportThenImportIntoFreshUserRestoresValues)
{
    {
        auto p = initParam();
        changeExitValues(*p);
        p->m_nMouseOver = 0;
        p->m_rubi.m_nRubiPos = 3;
        p->m_rubi.m_crRubiFont = RGB(0, 200, 0);
        // The engine lists run in parallel with one slot for each engine, so all four are brought
        // to the same length of two.
        p->m_webSearch.m_engineName.resize(2);
        p->m_webSearch.m_engineUrl1.resize(2);
        p->m_webSearch.m_engineUrl2.resize(2);
        p->m_webSearch.m_engineKeywordEncode = {1, 2};
        p->ExportSettings(exportFile().c_str());
    }
    switchUser("fresh");
    auto q = initParam();
    // Makes sure the new user did not inherit the first user's registry; otherwise the 25 checked
    // after the import would prove nothing.
    EXPECT_NE(q->GetBackupInterval(), 25);
    q->ImportSettings(exportFile().c_str());
    EXPECT_EQ(q->m_nTMIniSw, 2);
    EXPECT_EQ(q->GetBackupInterval(), 25);
    EXPECT_EQ(q->m_nExtractDefword, 1);
    EXPECT_EQ(q->m_nWriteLog, 0);
    EXPECT_EQ(q->m_nMouseOver, 0);
    EXPECT_EQ(q->m_rubi.m_nRubiPos, 3);
    EXPECT_EQ(q->m_rubi.m_crRubiFont, RGB(0, 200, 0));
    EXPECT_EQ(q->m_font.m_nPointSize, 12);
    EXPECT_EQ(q->m_font.m_color[APPCOLOR_F2], RGB(1, 2, 3));
    EXPECT_STREQ(q->m_font.m_lfJapanese.lfFaceName, "Noto Sans CJK JP");
    EXPECT_EQ(q->m_editor.m_nRuledLine, 1);
    EXPECT_EQ(q->m_webSearch.m_nEngineIndex, 2);
    EXPECT_EQ(q->m_webSearch.m_nCharSize, 4);
    EXPECT_EQ(q->m_webSearch.m_engineName.size(), 2u);
    EXPECT_EQ(q->m_webSearch.m_engineKeywordEncode, (std::vector<BYTE>{1, 2}));
    ASSERT_EQ(q->m_bookmarkCategories.size(), 1u);
    EXPECT_EQ(q->m_bookmarkCategories[0].m_strName, "one");
    // Not part of the file.
    EXPECT_EQ(q->m_nTextRenderingType, 0);
    EXPECT_EQ(q->m_nLiveUpdate, 0);
    EXPECT_EQ(q->m_print.m_nMarginLeft, 10);
}

TEST_F(AppParamSection, ExportedFrameHoldsOnlyNewTypeAndImportObeysRestore)
{
    auto p = initParam();
    p->m_nNewType = 2;
    p->ExportSettings(exportFile().c_str());
    CutilIniStore file(exportFile(), "FRAME");
    // Compares the complete key list, so any further key written to the exported FRAME section
    // fails here.
    EXPECT_EQ(file.GetKeyNames("FRAME"), std::vector<std::string>{"NewType"});
    EXPECT_TRUE(file.GetString("WEBSRCH", "WebPageCount", "none") == "none");

    // The member now differs from the 2 in the file, so each import shows whether it took the
    // value: 3 stays while Restore is 0, and 2 comes back once m_nRestore is 1.
    p->m_nNewType = 3;
    p->ImportSettings(exportFile().c_str());
    EXPECT_EQ(p->m_nNewType, 3);  // Restore 0
    p->m_nRestore = 1;
    p->ImportSettings(exportFile().c_str());
    EXPECT_EQ(p->m_nNewType, 2);
}

TEST_F(AppParamSection, AutomationBackupIntervalLastsOneRunAndIsNeverStored)
{
    // The user's own value is stored before Init, and the override follows it, so the object knows
    // both 25 and the 0 for this run.
    userKey("FILE").WriteInt("BackupInterval", 25);
    auto p = initParam();
    p->OverrideBackupIntervalForRun(0);
    EXPECT_EQ(p->GetBackupInterval(), 0);
    // Both ways of storing run while the override is in force. Each must write the user's 25 and
    // not the current 0; the fallback of -1 tells a missing value from a stored 0.
    p->WriteExitSections(nullptr);
    p->ExportSettings(exportFile().c_str());
    EXPECT_EQ(userKey("FILE").GetInt("BackupInterval", -1), 25);
    EXPECT_EQ(CutilIniStore(exportFile(), "").GetInt("FILE", "BackupInterval", -1), 25);
    auto next = initParam();
    EXPECT_EQ(next->GetBackupInterval(), 25);
}

TEST_F(AppParamSection, FrameSettingsIgnoredWithoutRestore)
{
    CutilRegStore frame = userKey("FRAME");
    frame.WriteInt("Maximize", 0);
    frame.WriteInt("NewType", 1);
    // Ten numbers: the second is the show command and the last four are left, top, right and
    // bottom. The value is well formed, so only the missing Restore can be the reason it is not
    // used.
    frame.WriteString("Placement", "0,1,0,0,0,0,1,1,5,5");
    auto p = initParam();
    WINDOWPLACEMENT wp;
    // A marker value: it must still be 7 afterwards, since the call leaves the caller's placement
    // untouched without Restore.
    wp.showCmd = 7;
    p->ReadFrameSettings(&wp, nullptr);
    EXPECT_EQ(p->m_nMaximize, 1);
    EXPECT_EQ(p->m_nNewType, 3);
    EXPECT_EQ(wp.showCmd, 7u);
}

TEST_F(AppParamSection, PlacementShowCommandAndWorkAreaCheck)
{
    setDefault("FRAME", "Restore", "1");
    auto p = initParam();
    // The limits come from the object itself, so the edge cases hold for whatever screen size the
    // test runs on.
    const RECT work = p->m_rcWorkArea;
    CString onEdges;
    onEdges.Format("0,1,0,0,0,0,%d,%d,%d,%d", static_cast<int>(work.left), static_cast<int>(work.top),
                   static_cast<int>(work.right), static_cast<int>(work.bottom));
    CString beyond;
    beyond.Format("0,1,0,0,0,0,%d,%d,%d,%d", static_cast<int>(work.left), static_cast<int>(work.top),
                  static_cast<int>(work.right + 1), static_cast<int>(work.bottom));
    // A stored 2 (minimised) is turned into a normal window so that the program never starts
    // minimised, while 3 (maximised) is kept. A rectangle equal to the work area still counts as
    // inside; with right one larger, the default frame takes its place.
    const struct {
        const char* what;
        std::string stored;
        UINT showCmd;
        bool isDefault;
    } cases[] = {
        {"minimised", "0,2,0,0,0,0,1,1,5,5", SW_SHOWNORMAL, false},
        {"maximised", "0,3,0,0,0,0,1,1,5,5", SW_SHOWMAXIMIZED, false},
        {"none stored", "", SW_SHOWMAXIMIZED, false},
        {"on the edges", onEdges.str(), SW_SHOWNORMAL, false},
        {"one pixel beyond", beyond.str(), SW_SHOWNORMAL, true},
    };
    for (const auto& c : cases) {
        CutilRegStore frame = userKey("FRAME");
        // An empty text stands for no stored value. The placement left by the previous case has to
        // be deleted, because the registry lives on between passes.
        if (c.stored.empty())
            frame.DeleteValue("Placement");
        else
            frame.WriteString("Placement", c.stored);
        WINDOWPLACEMENT wp;
        wp.rcNormalPosition = {2, 2, 4, 4};
        // The same object serves every case, which works because the placement is read from the
        // registry anew at each call.
        p->ReadFrameSettings(&wp, nullptr);
        EXPECT_EQ(wp.showCmd, c.showCmd) << c.what;
        const RECT& expected = c.isDefault ? p->m_rcDefaultFrame : wp.rcNormalPosition;
        EXPECT_EQ(wp.rcNormalPosition.right, expected.right) << c.what;
        if (c.isDefault) {
            EXPECT_EQ(wp.rcNormalPosition.bottom, p->m_rcDefaultFrame.bottom) << c.what;
        }
    }
}

TEST_F(AppParamSection, ClearWorkspaceDeletesFrameAndWorkspaceKeys)
{
    auto p = initParam();
    WINDOWPLACEMENT wp;
    // Stores a placement first, so that there is something for the reset to delete.
    p->WriteFrameSettings(&wp, nullptr);
    userKey("WORKSPACE-Summary").WriteInt("x", 1);
    userKey("WORKSPACE-ToolBarManager").WriteInt("x", 1);
    EXPECT_TRUE(p->HasFramePlacement());
    // With this set, the exit deletes the placement and the workspace keys even though it is
    // handed a placement to write.
    p->m_nResetLayout = 1;
    p->WriteExitSections(&wp);
    EXPECT_FALSE(p->HasFramePlacement());
    // Both values were stored as 1, so getting the fallback 0 means they are gone.
    EXPECT_EQ(userKey("WORKSPACE-Summary").GetInt("x", 0), 0);
    EXPECT_EQ(userKey("WORKSPACE-ToolBarManager").GetInt("x", 0), 0);
}

TEST_F(AppParamSection, SharedFileSwitchesStoredAsZeroOrOne)
{
    // Neither 0 nor 1, to show that the value becomes 1 on reading and that this 1 replaces the 5
    // on writing.
    userKey("SHARED_FILES_ENV").WriteInt("WriteLog", 5);
    auto p = initParam();
    EXPECT_EQ(p->m_nWriteLog, 1);
    p->WriteSharedFilesEnv(nullptr);
    EXPECT_EQ(userKey("SHARED_FILES_ENV").GetInt("WriteLog", -1), 1);
}

TEST_F(AppParamSection, FindHistoryCountGovernsOverOlderEntries)
{
    auto p = initParam();
    p->WriteFindHistory(0, {"a", "b", "c", "d", "e"}, 3, nullptr);
    // The shorter list overwrites entries 01 to 03 and leaves 04 and 05 of the first list in the
    // registry. Reading must stop at the stored count of 3, so \"d\" and \"e\" do not come back.
    p->WriteFindHistory(0, {"x", "y", "z"}, -2, nullptr);
    EXPECT_EQ(userKey("DOC\\EJ").GetString("FindStr05", ""), "e");
    std::vector<CString> history;
    int mode = 0;
    p->ReadFindHistory(0, history, &mode, nullptr);
    EXPECT_EQ(history, (std::vector<CString>{"x", "y", "z"}));
    EXPECT_EQ(mode, -2);

    // A non-null marker that must never be dereferenced. It shows that the call sets the pointer
    // to null itself when no placement is stored.
    WINDOWPLACEMENT* placement = reinterpret_cast<WINDOWPLACEMENT*>(1);
    history.clear();
    p->ReadFindHistory(2, history, &mode, &placement);
    EXPECT_EQ(placement, nullptr);
    // 10 is the mode given when nothing was stored for this index; the -2 from the earlier read is
    // not left standing.
    EXPECT_EQ(mode, 10);
    WINDOWPLACEMENT wp;
    wp.showCmd = 3;
    wp.rcNormalPosition = {1, 2, 3, 4};
    p->WriteFindHistory(2, {}, 0, &wp);
    // With a placement stored, the call hands back an allocated structure that the caller owns,
    // hence the delete at the end.
    p->ReadFindHistory(2, history, &mode, &placement);
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->length, sizeof(WINDOWPLACEMENT));
    EXPECT_EQ(placement->showCmd, 3u);
    EXPECT_EQ(placement->rcNormalPosition.bottom, 4);
    delete placement;
}

TEST_F(AppParamSection, WebSearchEnginesFromDefaultsAndRegistry)
{
    // The machine defaults stop at the first missing name.
    for (int i = 2; i <= 6; ++i)
        setDefault("WEBSRCH", ("EngineName0" + std::to_string(i)).c_str(), i == 3 ? "third" : nullptr);
    // A null value deletes the key, so 01 and 03 are left. The gap at 02 ends the list after one
    // engine, although \"third\" is present.
    auto p = initParam();
    EXPECT_EQ(p->m_webSearch.m_engineName.size(), 1u);
    EXPECT_EQ(p->m_webSearch.m_nEngineIndex, 0);

    // Without even a first name the defaults give no engine, and the built-in list of six is used.
    setDefault("WEBSRCH", "EngineName01", nullptr);
    auto builtin = initParam();
    ASSERT_EQ(builtin->m_webSearch.m_engineName.size(), 6u);
    EXPECT_EQ(builtin->GetSearchEngineItem(0, 1).str(), J("Google（英語）"));
    // Valid indices are 0 to 5 for six engines; 6 is the first one past the end and throws.
    EXPECT_THROW(builtin->GetSearchEngineItem(1, 6), std::invalid_argument);

    CutilRegStore web = userKey("WEBSRCH");
    // A stored count of 0 does not empty the engine list, unlike the category count of the
    // bookmarks.
    web.WriteInt("EngineCount", 0);
    builtin->ReadWebSearch(nullptr);
    EXPECT_EQ(builtin->m_webSearch.m_engineName.size(), 6u);
    web.WriteInt("EngineCount", 3);
    web.WriteString("EngineName01", "one");
    // An empty name ends the list like a missing one: with a count of 3, only \"one\" is taken and
    // \"three\" is never reached.
    web.WriteString("EngineName02", "");
    web.WriteString("EngineName03", "three");
    builtin->ReadWebSearch(nullptr);
    EXPECT_EQ(builtin->m_webSearch.m_engineName, std::vector<CString>{CString("one")});
}

TEST_F(AppParamSection, PageHistoryKeepsNineNewestAndSwitchingOffDeletes)
{
    auto p = initParam();
    // Twelve pages, oldest first. Writing keeps the nine newest, page12 down to page4, with the
    // newest as entry 01; reading turns the order round again, so page4 is at the front and page12
    // at the back.
    for (int i = 1; i <= 12; ++i) {
        p->m_webSearch.m_webPageName.push_back(("page" + std::to_string(i)).c_str());
        p->m_webSearch.m_webPageUrl.push_back(("url" + std::to_string(i)).c_str());
    }
    p->AddKeywordHistory("word");
    p->WriteWebSearch(nullptr);
    CutilRegStore web = userKey("WEBSRCH");
    EXPECT_EQ(web.GetInt("WebPageCount", 0), 9);
    EXPECT_EQ(web.GetString("WebPageName01", ""), "page12");
    auto q = initParam();
    ASSERT_EQ(q->m_webSearch.m_webPageName.size(), 9u);
    EXPECT_EQ(q->m_webSearch.m_webPageName.back(), "page12");
    EXPECT_EQ(q->m_webSearch.m_webPageName.front(), "page4");
    EXPECT_EQ(q->m_webSearch.m_keyword, std::vector<CString>{CString("word")});

    // The lists in memory are still filled, so it is the two switches alone that make the write
    // delete the counts and entries.
    q->m_webSearch.m_nHistoryWebPage = 0;
    q->m_webSearch.m_nHistoryKeyword = 0;
    q->WriteWebSearch(nullptr);
    EXPECT_EQ(web.GetInt("WebPageCount", -1), -1);
    EXPECT_EQ(web.GetString("WebPageName01", "gone"), "gone");
    EXPECT_EQ(web.GetInt("KeywordCount", -1), -1);
    EXPECT_EQ(web.GetString("Keyword01", "gone"), "gone");
    EXPECT_EQ(web.GetString("PreKeyword", "gone"), "gone");
}

TEST_F(AppParamSection, PrintFontInfoOfTenNumbersOnly)
{
    CutilRegStore print = userKey("PRINT");
    print.WriteString("FONTINFO", "-20,0,0,0,700,0,1,2,3,4");
    print.WriteString("FONTNAME", "Face");
    auto p = initParam();
    EXPECT_EQ(p->m_print.m_lfFont.lfHeight, -20);
    // None of the ten stored numbers is 128: the Shift-JIS character set is applied whatever the
    // text says.
    EXPECT_EQ(p->m_print.m_lfFont.lfCharSet, 128);
    EXPECT_EQ(p->m_print.m_lfFont.lfPitchAndFamily, 4);
    EXPECT_STREQ(p->m_print.m_lfFont.lfFaceName, "Face");

    // Three numbers are not a full set, so the numbers are dropped as a whole, while FONTNAME is
    // still used on its own.
    print.WriteString("FONTINFO", "-20,0,0");
    p->ReadPrint(nullptr);
    EXPECT_NE(p->m_print.m_lfFont.lfHeight, -20);  // the stock font's numbers stay
    EXPECT_STREQ(p->m_print.m_lfFont.lfFaceName, "Face");
    EXPECT_EQ(p->m_print.m_strDateFormat[1].str(), J("ggyy'年'M'月'd'日'"));
}

TEST_F(AppParamSection, SetupNamesAndUpdateTime)
{
    setDefault("SETUP.EJ", "StyleName", "MachineStyle");
    QDir().mkpath(QString::fromStdString(os("inst/ej/style")));
    // The style file has to exist, because a style name without a file falls back to the no-style
    // entry.
    std::ofstream(os("inst/ej/style/MachineStyle.ini")) << "[S]\n";
    // An empty name in the user's key does not count as a choice, so the machine default is used
    // for direction 0.
    userKey("SETUP\\EJ").WriteString("StyleName", "");
    auto p = initParam();
    EXPECT_EQ(p->GetStyleName(0), "MachineStyle");
    EXPECT_EQ(p->GetStyleName(1), NoStyleName());
    EXPECT_EQ(p->GetUpdateTime(0).GetLength(), 19);
    // The name is accepted and stored without a matching file; the check comes when the next
    // object reads it.
    p->SetStyleName(1, "Gone");
    p->WriteSetup();
    // A style that no longer exists falls back to the no-style entry.
    auto q = initParam();
    EXPECT_EQ(q->GetStyleName(1), NoStyleName());
}

TEST_F(AppParamSection, BookmarkCategoriesFromDefaultsAndRegistry)
{
    auto p = initParam();
    ASSERT_EQ(p->m_bookmarkCategories.size(), 6u);
    EXPECT_EQ(p->m_bookmarkCategories[0].m_strName.str(), J("重要"));
    EXPECT_EQ(p->m_bookmarkCategories[0].m_crColor, RGB(255, 0, 0));

    CutilRegStore store = userKey("BOOKMARK_ENV");
    store.WriteInt("CategoryCount", 2);
    // Spaces after the commas are allowed. No names are stored, so the second category gets a
    // made-up name with its number counted from 1.
    store.WriteString("CategoryColor01", "0, 0, 255");
    p->ReadBookmarkEnv(nullptr);
    ASSERT_EQ(p->m_bookmarkCategories.size(), 2u);
    EXPECT_EQ(p->m_bookmarkCategories[0].m_crColor, RGB(0, 0, 255));
    EXPECT_EQ(p->m_bookmarkCategories[1].m_strName.str(), J("ブックマーク 2"));
    // Zero is a valid count here: the user has deleted the categories, and the six defaults must
    // not return.
    store.WriteInt("CategoryCount", 0);
    p->ReadBookmarkEnv(nullptr);
    EXPECT_TRUE(p->m_bookmarkCategories.empty());

    p->m_bookmarkCategories = {{"kept", 0}};
    // The user's key still holds a count of 0, yet the read fails: the machine's count is required
    // in any case. The list in memory is then kept and a message is issued.
    setDefault("BOOKMARK_ENV", "CategoryCount", nullptr);
    CmsgApi::ClearRecorded();
    p->ReadBookmarkEnv(nullptr);
    ASSERT_EQ(p->m_bookmarkCategories.size(), 1u);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().text.str(), J("ブックマークの分類情報の初期値が取得できません。"));
}

TEST_F(AppParamSection, ColoursAndFontDefaults)
{
    // Two numbers do not make a colour, and the result is 0, black.
    setDefault("COLOR", "F1", "255,0");
    // Stored as a number where a colour text is expected, so the default colour stays.
    userKey("COLOR").WriteInt("SCHR", 5);
    auto p = initParam();
    EXPECT_EQ(p->m_font.m_color[APPCOLOR_F1], 0u);
    EXPECT_EQ(p->m_font.m_color[APPCOLOR_SCHR], RGB(0, 0, 160));
    EXPECT_EQ(p->m_font.m_color[APPCOLOR_EDBK2], RGB(210, 230, 255));
    // The Japanese default depends on the fonts of the machine running the test, so both outcomes
    // are covered.
    if (IsMeiryoAvailable()) {
        EXPECT_STREQ(p->m_font.m_lfJapanese.lfFaceName, J("メイリオ").c_str());
        EXPECT_EQ(p->m_font.m_nPointSize, 10);
    } else {
        EXPECT_STREQ(p->m_font.m_lfJapanese.lfFaceName, "System");
        EXPECT_EQ(p->m_font.m_nPointSize, 14);
    }
    EXPECT_EQ(p->m_font.m_lfJapanese.lfCharSet, 128);
    EXPECT_EQ(p->m_font.m_lfEuropean.lfCharSet, 0);
    EXPECT_STREQ(p->m_font.m_lfEuropean.lfFaceName, "Arial");
}

TEST_F(AppParamSection, DialogValuesUnderTheirOwnKey)
{
    auto p = initParam();
    EXPECT_TRUE(p->WriteDialogInt("FileOpen", "Kind", 4));
    EXPECT_TRUE(p->WriteDialogString("FileOpen", "Folder", "\\x\\"));
    EXPECT_EQ(userKey("DIALOG\\FileOpen").GetInt("Kind", 0), 4);
    int kind = 0;
    CString folder;
    EXPECT_TRUE(p->GetDialogInt("FileOpen", "Kind", &kind, 0));
    EXPECT_TRUE(p->GetDialogString("FileOpen", "Folder", &folder, ""));
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(folder, "\\x\\");
    // A missing value is no failure: the call returns true and replaces the 4 still in the
    // variable with the default 7.
    EXPECT_TRUE(p->GetDialogInt("Other", "Kind", &kind, 7));
    EXPECT_EQ(kind, 7);
}

}  // namespace
