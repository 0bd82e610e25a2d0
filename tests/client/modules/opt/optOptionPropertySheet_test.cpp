// The options and translation-settings sheet: its pages by mode and window,
// the requests of its pages (reset, import, export, the style-name check),
// and the settings files it refuses without changing anything.
#include "optOptionPropertySheet.h"

#include "client/modules/param/appParamFixture.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "optDataMgr.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

class OptSheet : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        app = initParam();
    }
    void TearDown() override
    {
        platform::setModalHandler({});
        if (app) {
            app->SetCurrentChildFrame(nullptr);
            app->RemoveDocParam(&frame);
        }
    }
    void bind(int kind)
    {
        if (kind == 0)
            app->SetDocParam(&frame, new CdataDocParamEJ(app.get(), nullptr));
        else if (kind == 1)
            app->SetDocParam(&frame, new CdataDocParamJE(app.get(), nullptr));
        app->SetCurrentChildFrame(kind == 0 || kind == 1 ? &frame : nullptr);
    }
    static std::vector<std::string> captions(const CoptOptionPropertySheet& sheet)
    {
        std::vector<std::string> list;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            list.push_back(sheet.GetPage(i)->GetCaption().GetString());
        return list;
    }
    // An exported settings file of the options sheet.
    std::string exported(CoptDataMgr& manager)
    {
        const std::string file = inner(os("option.ini"));
        manager.WriteSettingsHeader(file.c_str());
        manager.WriteSettings(file.c_str());
        return file;
    }
    std::string lastBox() const
    {
        const auto boxes = platform::recordedBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    std::unique_ptr<CdataAppParam> app;
    CWnd frame;
};

struct PageSet {
    int kind, mode;
    std::vector<const char*> pages;
};

class OptSheetPages : public OptSheet, public ::testing::WithParamInterface<PageSet> {};

TEST_P(OptSheetPages, ThePagesFollowTheModeAndTheWindow)
{
    const PageSet& set = GetParam();
    bind(set.kind);
    CoptDataMgr manager(app.get());
    manager.Load(set.mode);
    CoptOptionPropertySheet sheet("x", manager.GetKind(), nullptr, 0);
    EXPECT_FALSE(sheet.SetupPages());
    sheet.SetDataMgr(&manager);
    ASSERT_TRUE(sheet.SetupPages());
    std::vector<std::string> expected;
    for (const char* page : set.pages)
        expected.push_back(J(page));
    EXPECT_EQ(captions(sheet), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OptSheetPages,
                         ::testing::Values(PageSet{0, 1, {"翻訳", "英文チェック"}}, PageSet{1, 1, {"翻訳", "英文チェック"}},
                                           PageSet{0, 0, {"フォントと配色", "書式", "Web検索", "システム共通", "一括設定"}},
                                           PageSet{1, 0, {"フォントと配色", "書式", "Web検索", "システム共通", "一括設定"}},
                                           PageSet{2, 0, {"Web検索", "システム共通", "一括設定"}},
                                           PageSet{2, 1, {"Web検索", "システム共通", "一括設定"}}));

TEST_F(OptSheet, TheCaptionNamesTheDirection)
{
    EXPECT_EQ(std::string(CoptOptionPropertySheet(J("翻訳設定").c_str(), 1, nullptr, 0).m_strTitle.GetString()),
              J("翻訳設定(JE)"));
    EXPECT_EQ(std::string(CoptOptionPropertySheet(J("環境設定").c_str(), 2, nullptr, 0).m_strTitle.GetString()),
              J("環境設定"));
}

TEST_F(OptSheet, ResetAllLoadsTheDefaultsOnlyInTheOptionsSheet)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    manager.m_system[OPT_DEFAULT].m_nBackupInterval = -3;
    EXPECT_EQ(sheet.Request(OPTREQ_RESET_ALL, 0), 0);
    EXPECT_EQ(manager.m_system[OPT_DEFAULT].m_nBackupInterval, 10);
    // The pages hold the defaults; OK would write them.
    EXPECT_EQ(sheet.m_pageSystem.GetCopy().m_nBackupInterval, 10);
    EXPECT_TRUE(sheet.m_pageSystem.IsModified());
    sheet.m_pageSystem.SaveCurrent();
    EXPECT_EQ(manager.m_system[OPT_CURRENT].m_nBackupInterval, 10);

    CoptDataMgr translation(app.get());
    translation.Load(1);
    CoptOptionPropertySheet second("x", 0, nullptr, 0);
    second.SetDataMgr(&translation);
    second.SetupPages();
    EXPECT_EQ(second.Request(OPTREQ_RESET_ALL, 0), -1);
    EXPECT_EQ(second.Request(0x7777, 0), -1);
}

TEST_F(OptSheet, ExportThenImportRestoresTheSettingsAndSays)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    manager.m_system[OPT_CURRENT].m_nBackupInterval = 21;
    const std::string file = inner(os("option.ini"));
    EXPECT_EQ(sheet.Request(OPTREQ_EXPORT, reinterpret_cast<LPARAM>(file.c_str())), 0);
    EXPECT_EQ(lastBox(), J("正常に書き込みました。"));
    EXPECT_EQ(app->GetStoredBackupInterval(), 21);
    app->SetBackupInterval(44);
    manager.Load(0);
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(file.c_str())), 0);
    EXPECT_EQ(lastBox(), J("正常に読み込みました。"));
    EXPECT_EQ(app->GetStoredBackupInterval(), 21);
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, 0), -1);
}

// A settings file damaged in one way, and the value that must survive it.
struct BadFile {
    const char* name;
    void (*spoil)(std::string& text);
};

class OptSheetBadFiles : public OptSheet, public ::testing::WithParamInterface<BadFile> {};

TEST_P(OptSheetBadFiles, AreRefusedWithAMessageAndChangeNothing)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    app->SetBackupInterval(12);
    app->m_font.m_nPointSize = 11;
    const std::string file = exported(manager);
    std::string text;
    ASSERT_TRUE(platform::readAll(os("option.ini"), text));
    // The file would set other values than those in force.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("BackupInterval=12", "BackupInterval=50");
    replace("PointSize=11", "PointSize=19");
    GetParam().spoil(text);
    ASSERT_TRUE(platform::replaceFile(os("option.ini"), text));
    platform::clearRecordedBoxes();
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(file.c_str())), -2);
    EXPECT_FALSE(lastBox().empty());
    EXPECT_EQ(app->GetStoredBackupInterval(), 12);
    EXPECT_EQ(app->m_font.m_nPointSize, 11);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptSheetBadFiles,
    ::testing::Values(BadFile{"Truncated", [](std::string& t) { t.resize(t.size() / 2); }},
                      BadFile{"WrongType",
                              [](std::string& t) {
                                  const size_t at = t.find("BackupInterval=50");
                                  t.replace(at, 17, "BackupInterval=fifty");
                              }},
                      BadFile{"UnknownKey",
                              [](std::string& t) {
                                  const size_t at = t.find('\n', t.find("[FILE]"));
                                  t.insert(at + 1, "Shredder=1\n");
                              }},
                      BadFile{"OtherMode",
                              [](std::string& t) {
                                  const size_t at = t.find("SETUPMODE=0");
                                  t.replace(at, 11, "SETUPMODE=1");
                              }},
                      BadFile{"NotASettingsFile", [](std::string& t) { t = "\x89PNG\r\n\x1a\n binary"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptSheet, AForeignFileIsRefusedWithTheProductsMessage)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    ASSERT_TRUE(platform::replaceFile(os("other.ini"), "[APPENV]\r\nVERSION=Other\r\nSETUPMODE=0\r\n"));
    const std::string file = inner(os("other.ini"));
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(file.c_str())), -2);
    const auto boxes = platform::recordedBoxes();
    ASSERT_FALSE(boxes.empty());
    CString expected;
    expected.Format(J("%s の環境設定ファイルではありません。\n読み込みを中止します。").c_str(),
                    app->GetProductRegName().GetString());
    EXPECT_EQ(boxes.back().text, expected.GetString());
    EXPECT_EQ(boxes.back().caption, J("設定情報のインポート"));
}

// The style-name box of a running translation-settings sheet.
TEST_F(OptSheet, TheStyleNameCheckRefusesEmptyLongAndPathNamesAndTakesANewOne)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(1);
    CoptOptionPropertySheet sheet(J("翻訳設定").c_str(), 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.m_strStyleName = J("旅行").c_str();
    sheet.SetupPages();
    std::vector<LRESULT> answers;
    std::vector<std::string> shown;
    bool resetButton = true;
    platform::setModalHandler([&](CDialog& dlg) {
        CWnd* box = dlg.GetDlgItem(IDC_OPT_STYLE_NAME);
        ASSERT_NE(box, nullptr);
        resetButton = dlg.GetDlgItem(IDC_OPT_RESET) != nullptr;
        const std::string tooLong(129, 'a');
        for (const std::string& name : {std::string(), tooLong, std::string("..\\out"), J("旅行"), J("旅行　二")}) {
            box->SetWindowText(name.c_str());
            platform::clearRecordedBoxes();
            answers.push_back(sheet.Request(OPTREQ_CHECK_STYLE_NAME, 0));
            shown.push_back(lastBox());
        }
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(resetButton);
    EXPECT_EQ(answers, (std::vector<LRESULT>{-1, -1, -1, 0, 0}));
    EXPECT_TRUE(shown[0].empty());
    EXPECT_EQ(shown[1].rfind(J("次のスタイル名は長すぎます。(128 バイトまで)"), 0), 0u) << shown[1];
    EXPECT_FALSE(shown[2].empty());
    EXPECT_TRUE(shown[3].empty());
    CString name;
    sheet.GetStyleName(&name);
    EXPECT_EQ(std::string(name.GetString()), J("旅行　二"));
}

TEST_F(OptSheet, ASystemStylesNameIsReadOnlyAndTheSheetHasAResetButton)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(1);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.m_bStyleNameReadOnly = TRUE;
    sheet.m_strStyleName = "kept";
    sheet.SetupPages();
    bool readOnly = false, reset = false;
    platform::setModalHandler([&](CDialog& dlg) {
        readOnly = (dlg.GetDlgItem(IDC_OPT_STYLE_NAME)->GetStyle() & ES_READONLY) != 0;
        reset = dlg.GetDlgItem(IDC_OPT_RESET) != nullptr;
        EXPECT_EQ(sheet.Request(OPTREQ_CHECK_STYLE_NAME, 0), 0);
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(reset);
}

TEST_F(OptSheet, LeavingAModePageWithNoGenerationMethodChecksMachineTranslation)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(1);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.m_strStyleName = "s";
    sheet.SetupPages();
    platform::setModalHandler([&](CDialog& dlg) {
        CoptModePage& page = sheet.m_pageMode;
        for (int id : {6105, 6106, 6107, 6108})
            page.SetCheck(id, 0);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(manager.m_mode[OPT_CURRENT].m_bTmMachine, 1);
    EXPECT_EQ(manager.m_mode[OPT_CURRENT].m_bTmExact, 0);
}

TEST_F(OptSheet, TheFontPageRefusesASizeOutsideTwoToSeventyTwo)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    std::vector<std::string> messages;
    std::vector<int> faces;
    platform::setModalHandler([&](CDialog& dlg) {
        CoptFontPage& page = sheet.m_pageFont;
        faces = {page.Combo(6633)->GetCount(), page.Combo(6634)->GetCount()};
        for (const char* size : {"73", "1x", "1", ""}) {
            page.GetDlgItem(6635)->SetWindowText(size);
            platform::clearRecordedBoxes();
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            messages.push_back(lastBox());
        }
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    // The machine's fonts: Noto CJK for Japanese text among them.
    EXPECT_GT(faces[0], 0);
    EXPECT_GT(faces[1], 0);
    const std::string range = J("指定された入力値は有効範囲外です。2 - 72 までの数字を入力してください。");
    EXPECT_EQ(messages[0], range);
    EXPECT_EQ(messages[1], J("指定された入力値は不正です。半角数字で入力してください。"));
    EXPECT_EQ(messages[2], range);
    // An empty box passes; the dialog ended there.
    EXPECT_TRUE(messages[3].empty());
    EXPECT_EQ(manager.m_font[OPT_CURRENT].m_nPointSize, 0);
}

}  // namespace

namespace {

// The engine dialog's refusals, in the order it checks them.
TEST_F(OptSheet, TheEngineDialogProposesAFreeTitleAndRefusesEmptyAndTakenOnes)
{
    CoptWebData web;
    web.m_nEngineMax = 30;
    web.AddEngine(0, J("新規1").c_str(), "s", "k", 0);
    web.AddEngine(1, J("新規2").c_str(), "s", "k", 0);
    web.AddEngine(2, "Other", "s", "k", 0);
    std::string proposed;
    std::vector<std::string> refusals;
    platform::setModalHandler([&](CDialog& dlg) {
        CString text;
        dlg.GetDlgItem(6598)->GetWindowText(text);
        proposed = text.GetString();
        const char* steps[][3] = {{"", "s", "k"}, {"Other", "s", "k"}, {" New ", "", "k"}, {" New ", "s", "　"}};
        for (const auto& step : steps) {
            dlg.GetDlgItem(6598)->SetWindowText(step[0]);
            dlg.GetDlgItem(6599)->SetWindowText(step[1]);
            dlg.GetDlgItem(6600)->SetWindowText(J(step[2]).c_str());
            platform::clearRecordedBoxes();
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            refusals.push_back(lastBox());
        }
        dlg.GetDlgItem(6600)->SetWindowText("https://k/?q=");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    CoptWebSearchEngineDlg dialog(&web, TRUE, nullptr);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(proposed, J("新規3"));
    EXPECT_EQ(refusals, (std::vector<std::string>{J("タイトルを入力してください。"), J("同じタイトルがあるので、変更してください。"),
                                                  J("サイト(URL)を入力してください。"),
                                                  J("キーワード指定(URL)を入力してください。")}));
    EXPECT_EQ(std::string(dialog.m_strTitle.GetString()), "New");
    EXPECT_EQ(dialog.m_nEncode, 0);

    // Changing an engine may keep its own title.
    CoptWebSearchEngineDlg modify(&web, FALSE, nullptr);
    modify.m_strTitle = "Other";
    modify.m_strSite = "s";
    modify.m_strKeyword = "k";
    modify.m_strEncodeName = "EUC";
    platform::setModalHandler([&](CDialog& dlg) { dlg.SendMessage(WM_COMMAND, IDOK, 0); });
    ASSERT_EQ(modify.DoModal(), IDOK);
    EXPECT_EQ(modify.m_nEncode, 2);
}

}  // namespace
