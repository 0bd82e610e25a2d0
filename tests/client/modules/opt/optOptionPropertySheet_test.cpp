// The options and translation-settings sheet: its pages by mode and window,
// the requests of its pages (reset, import, export, the style-name check),
// and the settings files it refuses without changing anything.
#include "optOptionPropertySheet.h"

#include "client/modules/param/appParamFixture.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "engineAccessData.h"
#include "optDataMgr.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <QWidget>

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

// Shared ground of the sheet tests: application settings, one window that can carry document
// settings, and helpers to read pages and message boxes. A test binds a window first, then loads a
// manager, then hands that manager to the sheet before setting up the pages.
class OptSheet : public AppParamFixture {
protected:
    void SetUp() override
    {
        AppParamFixture::SetUp();
        platform::setInteractive(false);
        // Recorded boxes are kept outside the fixture, so lastBox could otherwise return one from
        // an earlier test.
        platform::clearRecordedBoxes();
        app = initParam();
    }
    void TearDown() override
    {
        // Handlers capture locals of the test body by reference, and these are gone by now.
        platform::setModalHandler({});
        if (app) {
            // The frame is declared after the settings and so is destroyed before them. The
            // settings must let go of it here, or they would hold a pointer to a dead window.
            app->SetCurrentChildFrame(nullptr);
            app->RemoveDocParam(&frame);
        }
    }
    // Kind 0 gives the window English-Japanese settings and 1 Japanese-English ones. Another
    // value, such as the 2 in the page table, leaves no current window.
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
        // The same file goes by two spellings: inner(os(...)) for the manager and the sheet, plain
        // os(...) for the platform's file functions.
        const std::string file = inner(os("option.ini"));
        // The header is written first and the settings follow it in the same file. Import judges
        // product and mode by that header.
        manager.WriteSettingsHeader(file.c_str());
        manager.WriteSettings(file.c_str());
        return file;
    }
    std::string lastBox() const
    {
        // An empty string stands for "no box was shown", which lets tests check silence and
        // wording through one helper.
        const auto boxes = platform::recordedBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    std::unique_ptr<CdataAppParam> app;
    CWnd frame;
};

// One row of the page table: the window kind as bind takes it, the mode as CoptDataMgr::Load takes
// it (0 options, 1 translation settings), and the captions in tab order.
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
    // Without a manager there is nothing to choose pages from, so setup fails and can be repeated
    // once the manager is set.
    EXPECT_FALSE(sheet.SetupPages());
    sheet.SetDataMgr(&manager);
    ASSERT_TRUE(sheet.SetupPages());
    std::vector<std::string> expected;
    for (const char* page : set.pages)
        expected.push_back(J(page));
    EXPECT_EQ(captions(sheet), expected);
}

// With a window, mode 1 gives the translation pages, and 訳の指定 is there for kind 0 alone. Mode 0
// gives seven pages for both directions. With no window the mode makes no difference: both rows of
// kind 2 expect the same three pages.
INSTANTIATE_TEST_SUITE_P(Table, OptSheetPages,
                         ::testing::Values(PageSet{0, 1, {"翻訳", "訳の指定", "辞書", "英文チェック"}},
                                           PageSet{1, 1, {"翻訳", "辞書", "英文チェック"}},
                                           PageSet{0, 0, {"フォントと配色", "書式", "ブックマーク", "訳振り", "Web検索",
                                                          "システム共通", "一括設定"}},
                                           PageSet{1, 0, {"フォントと配色", "書式", "ブックマーク", "訳振り", "Web検索",
                                                          "システム共通", "一括設定"}},
                                           PageSet{2, 0, {"Web検索", "システム共通", "一括設定"}},
                                           PageSet{2, 1, {"Web検索", "システム共通", "一括設定"}}));

TEST_F(OptSheet, TheCaptionNamesTheDirection)
{
    // The sheet adds the direction to the caption by its kind: 1 turns 翻訳設定 into 翻訳設定(JE), while 2
    // leaves the caption as given.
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
    // A value no default would have is planted in the default set. Finding 10 there afterwards
    // shows that the request loaded the defaults afresh instead of copying what was in memory.
    manager.m_system[OPT_DEFAULT].m_nBackupInterval = -3;
    EXPECT_EQ(sheet.Request(OPTREQ_RESET_ALL, 0), 0);
    EXPECT_EQ(manager.m_system[OPT_DEFAULT].m_nBackupInterval, 10);
    // The pages hold the defaults; OK would write them.
    EXPECT_EQ(sheet.m_pageSystem.GetCopy().m_nBackupInterval, 10);
    // The reset reaches the page's own copy and marks it changed. The current set follows when
    // SaveCurrent runs, so the reset can still be given up until then.
    EXPECT_TRUE(sheet.m_pageSystem.IsModified());
    sheet.m_pageSystem.SaveCurrent();
    EXPECT_EQ(manager.m_system[OPT_CURRENT].m_nBackupInterval, 10);

    // The same request on a manager loaded for mode 1 is declined with -1, the answer an unknown
    // request number gets too.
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
    // The new interval is put in the manager alone. That the application stores 21 after the
    // export shows that the request saves the current set before it writes the file.
    manager.m_system[OPT_CURRENT].m_nBackupInterval = 21;
    const std::string file = inner(os("option.ini"));
    EXPECT_EQ(sheet.Request(OPTREQ_EXPORT, reinterpret_cast<LPARAM>(file.c_str())), 0);
    EXPECT_EQ(lastBox(), J("正常に書き込みました。"));
    EXPECT_EQ(app->GetStoredBackupInterval(), 21);
    // Moves the stored value away from the exported one, so the 21 found after the import can have
    // come from the file alone. The reload brings the manager in step with 44 first.
    app->SetBackupInterval(44);
    manager.Load(0);
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(file.c_str())), 0);
    EXPECT_EQ(lastBox(), J("正常に読み込みました。"));
    EXPECT_EQ(app->GetStoredBackupInterval(), 21);
    // A null file name is answered with -1, unlike the -2 for a file that was opened to import and
    // refused.
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, 0), -1);
}

// A settings file damaged in one way, and the value that must survive it.
struct BadFile {
    const char* name;
    // A plain function pointer is enough, since the table's lambdas capture nothing. Each edits
    // the exported text in place.
    void (*spoil)(std::string& text);
};

class OptSheetBadFiles : public OptSheet, public ::testing::WithParamInterface<BadFile> {};

// Each case starts from a good export, changes two values in it, then damages it in one way. The
// two changed values show whether any part of a refused file was taken over.
TEST_P(OptSheetBadFiles, AreRefusedWithAMessageAndChangeNothing)
{
    bind(0);
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    // Set after the manager was loaded, yet the exported text must contain 12 and 11.
    // WriteSettings therefore writes the application's values, not those the manager read earlier.
    app->SetBackupInterval(12);
    app->m_font.m_nPointSize = 11;
    const std::string file = exported(manager);
    std::string text;
    ASSERT_TRUE(platform::readAll(os("option.ini"), text));
    // The file would set other values than those in force.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        // If the key were missing from the export, the file would carry the values already in
        // force, and the test could not tell a refusal from an import.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("BackupInterval=12", "BackupInterval=50");
    replace("PointSize=11", "PointSize=19");
    // Runs after the replacements because one of the cases searches for the new text
    // "BackupInterval=50".
    GetParam().spoil(text);
    ASSERT_TRUE(platform::replaceFile(os("option.ini"), text));
    platform::clearRecordedBoxes();
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(file.c_str())), -2);
    EXPECT_FALSE(lastBox().empty());
    // Two settings from different places are checked. In the wrong-type case, for instance,
    // PointSize=19 is still well formed, but it must not be applied either: the import takes the
    // whole file or nothing.
    EXPECT_EQ(app->GetStoredBackupInterval(), 12);
    EXPECT_EQ(app->m_font.m_nPointSize, 11);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptSheetBadFiles,
    ::testing::Values(BadFile{"Truncated", [](std::string& t) { t.resize(t.size() / 2); }},
                      BadFile{"WrongType",
                              [](std::string& t) {
                                  // The counts are the lengths of the text replaced:
                                  // "BackupInterval=50" has 17 characters, and "SETUPMODE=0" below
                                  // has 11.
                                  const size_t at = t.find("BackupInterval=50");
                                  t.replace(at, 17, "BackupInterval=fifty");
                              }},
                      BadFile{"UnknownKey",
                              [](std::string& t) {
                                  // Searches for the line end from the section name on, so that
                                  // the unknown key lands as the first line inside [FILE].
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
    // The mode is the one the sheet expects, so the version line is what makes this header foreign
    // and leads to the message naming the product.
    ASSERT_TRUE(platform::replaceFile(os("other.ini"), "[APPENV]\r\nVERSION=Other\r\nSETUPMODE=0\r\n"));
    const std::string file = inner(os("other.ini"));
    EXPECT_EQ(sheet.Request(OPTREQ_IMPORT, reinterpret_cast<LPARAM>(file.c_str())), -2);
    const auto boxes = platform::recordedBoxes();
    ASSERT_FALSE(boxes.empty());
    CString expected;
    // The text is built from the registered product name at run time, so the test holds whatever
    // name the settings carry.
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
    // Starts as true so that the false expected below must come from the handler. This sheet's
    // name can be edited, and it has no reset button.
    bool resetButton = true;
    platform::setModalHandler([&](CDialog& dlg) {
        CWnd* box = dlg.GetDlgItem(IDC_OPT_STYLE_NAME);
        ASSERT_NE(box, nullptr);
        resetButton = dlg.GetDlgItem(IDC_OPT_RESET) != nullptr;
        // One byte over the limit of 128 that the message names.
        const std::string tooLong(129, 'a');
        // The fourth name is the one the sheet opened with and must pass as its own. The fifth has
        // a full-width space inside, which is allowed.
        for (const std::string& name : {std::string(), tooLong, std::string("..\\out"), J("旅行"), J("旅行　二")}) {
            box->SetWindowText(name.c_str());
            platform::clearRecordedBoxes();
            // The check reads the name from the open sheet's box, so it has to be asked while the
            // dialog runs. It answers 0 for a usable name and -1 for a refused one.
            answers.push_back(sheet.Request(OPTREQ_CHECK_STYLE_NAME, 0));
            shown.push_back(lastBox());
        }
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(resetButton);
    EXPECT_EQ(answers, (std::vector<LRESULT>{-1, -1, -1, 0, 0}));
    // An empty name is refused without a box, so a caller has to go by the answer and not by
    // whether a message appeared.
    EXPECT_TRUE(shown[0].empty());
    // Compares the beginning of the message alone: rfind with start 0 can match at the front only.
    // What follows the fixed sentence is left open and printed on failure.
    EXPECT_EQ(shown[1].rfind(J("次のスタイル名は長すぎます。(128 バイトまで)"), 0), 0u) << shown[1];
    EXPECT_FALSE(shown[2].empty());
    EXPECT_TRUE(shown[3].empty());
    // The last name typed was accepted and then confirmed with OK, so it replaces 旅行.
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
    // Set before DoModal, since the name box gets its style when the dialog is created.
    sheet.m_bStyleNameReadOnly = TRUE;
    sheet.m_strStyleName = "kept";
    sheet.SetupPages();
    bool readOnly = false, reset = false;
    platform::setModalHandler([&](CDialog& dlg) {
        readOnly = (dlg.GetDlgItem(IDC_OPT_STYLE_NAME)->GetStyle() & ES_READONLY) != 0;
        reset = dlg.GetDlgItem(IDC_OPT_RESET) != nullptr;
        // A read-only name cannot be changed by the user, so the check passes it.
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
        // Switches off the page's four generation methods together, a state the sheet does not let
        // through.
        for (int id : {6105, 6106, 6107, 6108})
            page.SetCheck(id, 0);
        // OK leaves the active page as well, so the correction happens here, before the values are
        // stored.
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    // One method is switched back on and the others are not: machine translation is 1 while the
    // exact match stays 0.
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
        // The two face lists are counted inside the handler, while the page's controls exist.
        faces = {page.Combo(6633)->GetCount(), page.Combo(6634)->GetCount()};
        // The order matters. The first three sizes are refused and leave the sheet open for the
        // next try. The empty one is accepted and ends the dialog, so it has to come last.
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
    // 73 and 1 lie just outside the range and share its message. "1x" is not a number and gets a
    // different one, so the form is told apart from the range.
    EXPECT_EQ(messages[0], range);
    EXPECT_EQ(messages[1], J("指定された入力値は不正です。半角数字で入力してください。"));
    EXPECT_EQ(messages[2], range);
    // An empty box passes; the dialog ended there.
    EXPECT_TRUE(messages[3].empty());
    // An empty size is stored as 0, meaning that no size was given.
    EXPECT_EQ(manager.m_font[OPT_CURRENT].m_nPointSize, 0);
}

}  // namespace

namespace {

// The engine dialog's refusals, in the order it checks them.
TEST_F(OptSheet, TheEngineDialogProposesAFreeTitleAndRefusesEmptyAndTakenOnes)
{
    // The proposal counts upwards until a title is free: with 新規1 and 新規2 taken it is 新規3. The
    // limit of 30 leaves room for another engine.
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
        // Each step repairs the field the previous one failed on, so the next check is reached:
        // title empty, title taken, site empty, keyword blank. The last keyword is a full-width
        // space, which counts as blank.
        const char* steps[][3] = {{"", "s", "k"}, {"Other", "s", "k"}, {" New ", "", "k"}, {" New ", "s", "　"}};
        for (const auto& step : steps) {
            dlg.GetDlgItem(6598)->SetWindowText(step[0]);
            dlg.GetDlgItem(6599)->SetWindowText(step[1]);
            dlg.GetDlgItem(6600)->SetWindowText(J(step[2]).c_str());
            platform::clearRecordedBoxes();
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            refusals.push_back(lastBox());
        }
        // Title and site still hold " New " and "s" from the last step, so the keyword alone is
        // needed for OK to pass.
        dlg.GetDlgItem(6600)->SetWindowText("https://k/?q=");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    CoptWebSearchEngineDlg dialog(&web, TRUE, nullptr);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(proposed, J("新規3"));
    EXPECT_EQ(refusals, (std::vector<std::string>{J("タイトルを入力してください。"), J("同じタイトルがあるので、変更してください。"),
                                                  J("サイト(URL)を入力してください。"),
                                                  J("キーワード指定(URL)を入力してください。")}));
    // The blanks around the title are removed on OK.
    EXPECT_EQ(std::string(dialog.m_strTitle.GetString()), "New");
    EXPECT_EQ(dialog.m_nEncode, 0);

    // Changing an engine may keep its own title.
    CoptWebSearchEngineDlg modify(&web, FALSE, nullptr);
    // The title set before DoModal is the engine's own, so finding "Other" in the list is no clash
    // here, though the same title was refused for a new engine above.
    modify.m_strTitle = "Other";
    modify.m_strSite = "s";
    modify.m_strKeyword = "k";
    modify.m_strEncodeName = "EUC";
    platform::setModalHandler([&](CDialog& dlg) { dlg.SendMessage(WM_COMMAND, IDOK, 0); });
    ASSERT_EQ(modify.DoModal(), IDOK);
    // On OK the encoding name is turned into its number: "EUC" gives 2, while the new engine above
    // kept 0.
    EXPECT_EQ(modify.m_nEncode, 2);
}

}  // namespace

namespace {

// The sums add up the sizes of the groups before the row: 9, 8 and 15 rows make this row 32, the
// first of the fourth group.
constexpr int kTheRow = 9 + 8 + 15;      // "the": typed text allowed
// Five groups with 39 rows come first, so row 39 opens the sixth. This is why a test reaches the
// same choice as m_specList[5][0].
constexpr int kNumberRow = 9 + 8 + 15 + 5 + 2;  // "数字": a fixed list

class OptChoicePage : public OptSheet {
protected:
    // Runs the EJ translation-settings sheet on 訳の指定; `act` works the
    // page, `button` closes the sheet.
    void run(const std::function<void(CoptYakuModePage&)>& act, int button)
    {
        // A test may have bound the window already and planted a stored choice. Binding again
        // would replace those settings with fresh ones.
        if (!app->GetDocParam(&frame))
            bind(0);
        // Manager and sheet are members so that a test can look at them after the dialog has
        // closed.
        manager = std::make_unique<CoptDataMgr>(app.get());
        manager->Load(1);
        sheet = std::make_unique<CoptOptionPropertySheet>("x", 0, nullptr, 0);
        sheet->SetDataMgr(manager.get());
        sheet->m_strStyleName = "s";
        sheet->SetupPages();
        platform::setModalHandler([&](CDialog& dlg) {
            // In the EJ translation settings 訳の指定 is the second tab, hence index 1. The cast below
            // fails the test if another page stands there.
            sheet->SetActivePage(1);
            auto* page = dynamic_cast<CoptYakuModePage*>(sheet->GetActivePage());
            ASSERT_NE(page, nullptr);
            act(*page);
            dlg.SendMessage(WM_COMMAND, button, 0);
        });
        sheet->DoModal();
    }
    static void select(CoptYakuModePage& page, int row)
    {
        page.List()->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static void type(CoptYakuModePage& page, const std::string& text)
    {
        // The text is put in first and the change notice is sent after it, as when a user types.
        // The page reads the box when the notice arrives.
        page.Combo(6251)->SetWindowText(text.c_str());
        page.SendMessage(WM_COMMAND, MAKEWPARAM(6251, CBN_EDITCHANGE), 0);
    }
    // Reads what the manager holds, not what the page shows. The two differ after Cancel, which is
    // what the tests compare.
    std::string current(int row) const { return manager->m_part[OPT_CURRENT].m_astrPart[row].GetString(); }
    std::unique_ptr<CoptDataMgr> manager;
    std::unique_ptr<CoptOptionPropertySheet> sheet;
};

TEST_F(OptChoicePage, TheListShowsEveryRowWithItsGroupOnceAndItsChoice)
{
    std::vector<std::string> firstColumn, words;
    run(
        [&](CoptYakuModePage& page) {
            ASSERT_EQ(page.List()->GetItemCount(), OPT_PART_ROWS);
            for (int row = 0; row < OPT_PART_ROWS; ++row) {
                firstColumn.push_back(page.List()->GetItemText(row, 0).GetString());
                words.push_back(page.List()->GetItemText(row, 1).GetString());
            }
            // Row 0 is selected: its fixed list, no typing.
            EXPECT_FALSE(page.GetDlgItem(6250)->widget()->isHidden());
            // The page has two boxes for a choice and shows one at a time: 6250 with a fixed list,
            // 6251 for rows where text may be typed.
            EXPECT_TRUE(page.GetDlgItem(6251)->widget()->isHidden());
            EXPECT_EQ(page.Combo(6250)->GetCount(), 6);
            EXPECT_EQ(page.Combo(6250)->GetCurSel(), 0);
        },
        IDCANCEL);
    // A group's name stands in its first row alone. Rows 0, 9, 32 and 39 open groups, while row 1
    // belongs to the group of row 0 and is blank.
    EXPECT_EQ(firstColumn[0], J("助動詞"));
    EXPECT_TRUE(firstColumn[1].empty());
    EXPECT_EQ(firstColumn[9], J("接続詞"));
    EXPECT_EQ(firstColumn[kTheRow], J("冠詞・代名詞"));
    EXPECT_EQ(firstColumn[44 - 5], J("その他"));
    EXPECT_EQ(words[9], J("and（文接続）"));
    EXPECT_EQ(words[31], J("on（名詞修飾）"));
    EXPECT_EQ(words[kTheRow], "the");
    EXPECT_EQ(words[44], J("記号"));
}

TEST_F(OptChoicePage, TypedTextLosesItsBlanksAndOnlyBlanksClearTheChoice)
{
    std::vector<std::string> shown;
    run(
        [&](CoptYakuModePage& page) {
            select(page, kTheRow);
            EXPECT_FALSE(page.GetDlgItem(6251)->widget()->isHidden());
            EXPECT_TRUE(page.GetDlgItem(6250)->widget()->isHidden());
            type(page, J("　 当該　の\t　"));
            shown.push_back(page.List()->GetItemText(kTheRow, 2).GetString());
            type(page, J(" 　 "));
            shown.push_back(page.List()->GetItemText(kTheRow, 2).GetString());
            // Text of blanks alone clears the typing box too, not just the column in the list.
            shown.push_back(page.GetItemText(6251).GetString());
            // Changing the row keeps the earlier row's result, and each row is stored under its
            // own index on OK.
            select(page, kTheRow + 1);
            type(page, J("　当方　"));
        },
        IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{J("当該　の"), "", ""}));
    EXPECT_EQ(current(kTheRow), "");
    EXPECT_EQ(current(kTheRow + 1), J("当方"));
}

TEST_F(OptChoicePage, AStoredValueOutsideTheListShowsWithoutASelectionAndCancelKeepsIt)
{
    int selection = 0;
    std::string column;
    bind(0);
    // Has to be planted before run, because the manager reads the window's settings when it loads.
    dynamic_cast<CdataDocParamEJ*>(app->GetDocParam(&frame))->m_specList[5][0] = J("１万２千");
    run(
        [&](CoptYakuModePage& page) {
            select(page, kNumberRow);
            // The stored text is not among the candidates, so nothing is selected, but the list
            // column still shows it instead of a default.
            selection = page.Combo(6250)->GetCurSel();
            column = page.List()->GetItemText(kNumberRow, 2).GetString();
            // The row's pop-up menu picks the fourth candidate.
            platform::setPopupMenuChooser([](const CMenu&) { return 3003u; });
            // The menu's command numbers follow the candidates' positions, so 3003 is index 3. The
            // chooser answers in place of a user and is removed right after.
            page.SendMessage(WM_COMMAND, MAKEWPARAM(6232, NM_RCLICK), 0);
            platform::setPopupMenuChooser({});
            EXPECT_EQ(std::string(page.List()->GetItemText(kNumberRow, 2).GetString()), J("一二三四五"));
        },
        IDCANCEL);
    EXPECT_EQ(selection, -1);
    EXPECT_EQ(column, J("１万２千"));
    // The menu had changed the page to 一二三四五. Cancel discards that, and the odd stored value
    // survives unaltered.
    EXPECT_EQ(current(kNumberRow), J("１万２千"));
}

TEST_F(OptChoicePage, TheResetButtonBringsBackTheBuiltInChoices)
{
    bind(0);
    dynamic_cast<CdataDocParamEJ*>(app->GetDocParam(&frame))->m_specList[0][0] = J("～はずである");
    std::string before, after;
    run(
        [&](CoptYakuModePage& page) {
            before = page.List()->GetItemText(0, 2).GetString();
            // The command goes to the sheet, which passes the reset on to its page. The list shows
            // the built-in choice at once, and OK then stores it.
            sheet->SendMessage(WM_COMMAND, IDC_OPT_RESET, 0);
            after = page.List()->GetItemText(0, 2).GetString();
        },
        IDOK);
    EXPECT_EQ(before, J("～はずである"));
    EXPECT_EQ(after, J("<< 辞書の訳 >>"));
    EXPECT_EQ(current(0), J("<< 辞書の訳 >>"));
}

TEST_F(OptSheet, TheBookmarkPageKeepsOneCategoryAndHoldsAtMostThirtyTwo)
{
    bind(0);
    app->m_bookmarkCategories.assign(1, DdataBookmarkCategory{J("ブックマーク 1").c_str(), RGB(0, 0, 0)});
    CoptDataMgr manager(app.get());
    manager.Load(0);
    CoptOptionPropertySheet sheet("x", 0, nullptr, 0);
    sheet.SetDataMgr(&manager);
    sheet.SetupPages();
    // Both start with the opposite of what is expected, so a handler that stopped early would fail
    // the test.
    BOOL addWithOne = FALSE, addWithMany = TRUE;
    int rowsAfterDelete = 0;
    platform::setModalHandler([&](CDialog& dlg) {
        // In the options sheet ブックマーク is the third tab, index 2.
        sheet.SetActivePage(2);
        auto* page = dynamic_cast<CoptBookmarkPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        addWithOne = page->GetDlgItem(6653)->IsWindowEnabled();
        page->List()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        platform::clearRecordedBoxes();
        // Deleting the last category is refused with a message, and the row stays.
        page->SendMessage(WM_COMMAND, 6654, 0);
        rowsAfterDelete = page->List()->GetItemCount();
        // Adds rows 1 to 31 beside the existing one, which makes 32. They go straight into the
        // list control, so the page has to be told to work out its buttons again.
        for (int i = 1; i < 32; ++i)
            page->List()->InsertItem(i, "n");
        page->UpdateButtons();
        addWithMany = page->GetDlgItem(6653)->IsWindowEnabled();
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    sheet.DoModal();
    EXPECT_TRUE(addWithOne);
    EXPECT_EQ(rowsAfterDelete, 1);
    EXPECT_EQ(lastBox(), J("これ以上分類の削除はできません。\n分類は少なくとも１つは必要です。"));
    EXPECT_FALSE(addWithMany);
    // The rows were added to the list control alone and the sheet was cancelled, so the manager
    // still has its one category.
    EXPECT_EQ(manager.m_bookmark[OPT_CURRENT].m_categories.size(), 1u);
}

TEST(OptAssignPage, AFontIsDescribedByItsTrimmedFaceAndItsSize)
{
    LOGFONT font;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "  Noto Serif CJK JP ");
    EXPECT_EQ(std::string(CoptAssignTranSetupPage::DescribeFont(font, 11).GetString()), "Noto Serif CJK JP, 11pt");
    // The sign of the size is dropped, so -8 reads as 8pt. A size of 0 leaves out the comma and
    // the size altogether.
    EXPECT_EQ(std::string(CoptAssignTranSetupPage::DescribeFont(font, -8).GetString()), "Noto Serif CJK JP, 8pt");
    EXPECT_EQ(std::string(CoptAssignTranSetupPage::DescribeFont(font, 0).GetString()), "Noto Serif CJK JP");
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "   ");
    // A face of blanks alone is empty after trimming and is replaced by 不明, while the size is
    // still added.
    EXPECT_EQ(std::string(CoptAssignTranSetupPage::DescribeFont(font, 9).GetString()), J("不明") + ", 9pt");
}

}  // namespace

namespace {

// Gives each test its own dictionaries. The list of available ones is reached through a pointer in
// the window's settings, so its content is copied, emptied and put back rather than replaced.
class OptDictPage : public OptSheet {
protected:
    void SetUp() override
    {
        OptSheet::SetUp();
        bind(0);
        doc = dynamic_cast<CdataDocParamEJ*>(app->GetDocParam(&frame));
        avail = doc->m_dictInfo.m_pAvailList;
        kept = *avail;
        avail->Clear();
        doc->m_dictInfo.m_dictList.Clear();
    }
    // The list is restored before the base class runs, because that removes the window's settings
    // through which it was found.
    void TearDown() override
    {
        *avail = kept;
        OptSheet::TearDown();
    }
    static CengineAccessDataDict entry(int kind, const std::string& name, const std::string& path, int id)
    {
        CengineAccessDataDict e;
        e.SetKind(kind);
        e.SetDictName(name.c_str());
        e.SetPathName(path.c_str());
        e.SetID(id);
        return e;
    }
    // The basic dictionary and `users` user dictionaries in use (the first
    // writable), and `spare` read-only ones available.
    void dictionaries(int users, int spare)
    {
        // The basic dictionary goes into the list in use alone. User dictionaries go into the
        // available list, and those in use are in both.
        doc->m_dictInfo.m_dictList.Add(entry(1, J("基本語"), "/sys/basic", 1));
        for (int i = 0; i < users + spare; ++i) {
            // Kind 2 is the writable user dictionary and 3 the read-only one, so at most d0 can be
            // written. Paths have no extension, and the numbers start at 10 to stay clear of the
            // basic dictionary's 1.
            const CengineAccessDataDict e =
                entry(i == 0 ? 2 : 3, J("辞書 “") + std::to_string(i) + J("”"), inner(os("d" + std::to_string(i))), 10 + i);
            avail->Add(e);
            if (i < users)
                doc->m_dictInfo.m_dictList.Add(e);
        }
    }
    // Runs the sheet on its dictionary page; `act` works it, then `button`.
    void run(const std::function<void(CoptDictPage&)>& act, int button)
    {
        manager = std::make_unique<CoptDataMgr>(app.get());
        manager->Load(1);
        sheet = std::make_unique<CoptOptionPropertySheet>("x", 0, nullptr, 0);
        sheet->SetDataMgr(manager.get());
        sheet->m_strStyleName = "s";
        // Makes the sheet open on its dictionary page, so the handler takes the active page
        // without switching tabs first.
        sheet->SetOpenDictPage(TRUE);
        sheet->SetupPages();
        platform::setModalHandler([&](CDialog& dlg) {
            auto* page = dynamic_cast<CoptDictPage*>(sheet->GetActivePage());
            ASSERT_NE(page, nullptr);
            act(*page);
            dlg.SendMessage(WM_COMMAND, button, 0);
        });
        sheet->DoModal();
    }
    static void select(CoptDictList* list, int row)
    {
        // Index -1 addresses every row. The old selection is cleared first, or the page would act
        // on several rows at once.
        list->SetItemState(-1, 0, LVIS_SELECTED);
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static BOOL enabled(CoptDictPage& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    static std::string text(CoptDictPage& page, int id) { return page.GetItemText(id).GetString(); }
    CdataDocParamEJ* doc = nullptr;
    CengineAccessDataDictList* avail = nullptr;
    CengineAccessDataDictList kept;
    std::unique_ptr<CoptDataMgr> manager;
    std::unique_ptr<CoptOptionPropertySheet> sheet;
};

TEST_F(OptDictPage, TheBasicDictionaryCannotBeRemovedMarkedOrMadeWritable)
{
    dictionaries(1, 1);
    std::vector<int> states;
    run(
        [&](CoptDictPage& page) {
            ASSERT_EQ(page.ActiveList()->GetItemCount(), 2);
            EXPECT_EQ(std::string(page.ActiveList()->GetItemText(0, 1).GetString()), J("基本語"));
            select(page.ActiveList(), 0);
            // The buttons for removing, writing, term list and moving up are read while row 0 is
            // selected.
            states = {enabled(page, 6240), enabled(page, 6247), enabled(page, 6624), enabled(page, 6245)};
            // The methods are called directly, past the disabled buttons, to show that they also
            // refuse the basic dictionary by themselves.
            page.RemoveSelected();
            page.ToggleYougo();
            EXPECT_EQ(page.ActiveList()->GetItemCount(), 2);
        },
        IDOK);
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(manager->m_dict[OPT_CURRENT].m_params.empty());
}

TEST_F(OptDictPage, AWritableTermListRemovedBecomesReadOnlyAndAnotherWriterTakesOver)
{
    dictionaries(2, 0);
    std::string toggle;
    run(
        [&](CoptDictPage& page) {
            // Row 1 is the writable one, row 2 the read-only one.
            select(page.ActiveList(), 2);
            toggle = text(page, 6247);
            // There is one writable dictionary at a time. Making row 2 writable turns row 1, the
            // former writer, into a read-only one.
            page.SendMessage(WM_COMMAND, 6247, 0);
            EXPECT_EQ(std::string(page.ActiveList()->GetItemText(1, 1).GetString()), J("ユーザー(読込)"));
            EXPECT_EQ(std::string(page.ActiveList()->GetItemText(2, 1).GetString()), J("ユーザー(書込)"));
            page.SendMessage(WM_COMMAND, 6624, 0);
            EXPECT_EQ(std::string(page.ActiveList()->GetItemText(2, 2).GetString()), J("○"));
            EXPECT_EQ(text(page, 6624), J("用語集解除(&X)"));
            // Up, then out.
            page.SendMessage(WM_COMMAND, 6245, 0);
            // The selection moves with the dictionary from row 2 to row 1, so the remove command
            // that follows acts on the same one.
            EXPECT_EQ(page.ActiveList()->GetNextItem(-1, LVNI_SELECTED), 1);
            page.SendMessage(WM_COMMAND, 6240, 0);
            ASSERT_EQ(page.AvailableList()->GetItemCount(), 1);
            // Taking a dictionary out of use also takes away its write mark, and it arrives in the
            // other list as read-only.
            EXPECT_EQ(std::string(page.AvailableList()->GetItemText(0, 1).GetString()), J("ユーザー(読込)"));
        },
        IDOK);
    EXPECT_EQ(toggle, J("書込辞書(&W)"));
    const CoptDictData& d = manager->m_dict[OPT_CURRENT];
    ASSERT_EQ(d.m_anAvailable.size(), 1u);
    // The available list holds indexes into m_params, not the parameters themselves, so the entry
    // is looked up in two steps. Its kind, term-list mark and use mark have all been reset.
    const CoptDictParam& out = *d.m_params[size_t(d.m_anAvailable[0])];
    EXPECT_EQ(out.m_nKind, 3);
    EXPECT_EQ(out.m_bYougo, 0);
    EXPECT_EQ(out.m_bUsed, 0);
    // Stored, the window's settings hold the new arrangement: the first user
    // dictionary, read-only now, is the only one left in use beside the basic.
    manager->SaveDict();
    // Two are left: the basic dictionary and d0, which gave up writing when the second one took
    // over.
    ASSERT_EQ(doc->m_dictInfo.m_dictList.GetCount(), 2);
    EXPECT_EQ(doc->m_dictInfo.m_dictList.GetAt(1)->GetKind(), 3);
    EXPECT_EQ(std::string(doc->m_dictInfo.m_dictList.GetAt(1)->GetPathName().GetString()), inner(os("d0")));
}

TEST_F(OptDictPage, ElevenInUseDisableAddAndAnAddedOneGoesBeforeTheSelection)
{
    // The basic dictionary and ten user dictionaries make the full eleven, and two more are ready
    // to be added.
    dictionaries(10, 2);
    BOOL addFull = TRUE, addRoom = FALSE;
    run(
        [&](CoptDictPage& page) {
            ASSERT_EQ(page.ActiveList()->GetItemCount(), 11);
            select(page.AvailableList(), 0);
            addFull = enabled(page, 6239);
            // Adding is tried past the disabled button as well, and the list stays at eleven.
            page.AddSelected();
            EXPECT_EQ(page.ActiveList()->GetItemCount(), 11);
            select(page.ActiveList(), 3);
            // Leaves ten in use, so there is room for one more and the button comes back.
            page.RemoveSelected();
            select(page.AvailableList(), 0);
            addRoom = enabled(page, 6239);
            select(page.ActiveList(), 1);
            page.AddSelected();
            // With row 1 selected, the new dictionary is inserted there and becomes the selection,
            // pushing the former row 1 down.
            EXPECT_EQ(page.ActiveList()->GetNextItem(-1, LVNI_SELECTED), 1);
        },
        IDCANCEL);
    EXPECT_FALSE(addFull);
    EXPECT_TRUE(addRoom);
    // Cancel: the arrangement stays as it was.
    EXPECT_EQ(manager->m_dict[OPT_CURRENT].m_anActive.size(), 11u);
    // Position 1 is where the added dictionary stood on the page, so this is where a change
    // slipping through Cancel would show.
    EXPECT_EQ(manager->m_dict[OPT_CURRENT].m_anActive[1], 0);
}

TEST_F(OptDictPage, AnEmptyLearningPathKeepsThePageAndARelativeOneIsCompleted)
{
    dictionaries(1, 0);
    std::vector<std::string> boxes;
    std::string completed;
    BOOL stayed = FALSE;
    run(
        [&](CoptDictPage& page) {
            page.SetCheck(6109, 1);
            page.SetItemText(6112, "  ");
            platform::clearRecordedBoxes();
            // With learning switched on and a blank file name, the page refuses to be left: the
            // switch fails and the same page stays active.
            stayed = !sheet->SetActivePage(0) && sheet->GetActivePage() == &page;
            boxes.push_back(lastBox());
            // A user dictionary of the same name is refused.
            std::ofstream(os("d0.udc")) << "x";
            // The name is given without an extension, and the clash is found with d0.udc, which
            // was written to disk just before.
            page.SetItemText(6112, inner(os("d0")).c_str());
            boxes.push_back(page.CheckLearningPath() ? "" : lastBox());
            // A bare name is completed in the box itself: the user's folder goes in front and
            // ".ldc" behind. The quotes and the space inside it are kept.
            page.SetItemText(6112, J("学習 “旅”").c_str());
            EXPECT_TRUE(page.CheckLearningPath());
            completed = text(page, 6112);
        },
        IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes, (std::vector<std::string>{J("学習辞書のファイル名を入力してください。"),
                                               J("同じファイル名のユーザー辞書が存在します。\n別のファイル名を指定してください。")}));
    EXPECT_EQ(completed, std::string(app->GetUserSubPath(0).GetString()) + J("学習 “旅”") + ".ldc");
    EXPECT_EQ(std::string(manager->m_dict[OPT_CURRENT].m_strLearningPath.GetString()), completed);
    EXPECT_EQ(manager->m_dict[OPT_CURRENT].m_bUseLearning, 1);
}

TEST_F(OptDictPage, AFileThatIsNoDictionaryOrIsAlreadyListedIsRefused)
{
    dictionaries(1, 1);
    std::vector<std::string> boxes;
    run(
        [&](CoptDictPage& page) {
            platform::clearRecordedBoxes();
            // This file is not created by the test, and the message is about its not being a
            // dictionary.
            page.RegisterFile(inner(os("notes.txt")).c_str());
            boxes.push_back(lastBox());
            // d1 is listed without an extension, yet it is recognised from a path ending in
            // ".UDC". The comparison leaves the extension aside, in capitals too, so the list
            // still has one entry.
            page.RegisterFile((inner(os("d1")) + ".UDC").c_str());
            boxes.push_back(lastBox());
            EXPECT_EQ(page.AvailableList()->GetItemCount(), 1);
        },
        IDCANCEL);
    EXPECT_EQ(boxes, (std::vector<std::string>{J("指定されたファイルは、辞書ファイルではありません。"),
                                               J("この辞書は既に登録されています。")}));
}

}  // namespace
