// The translation styles dialog from the settings menu of the running
// workbench: copies of the current settings, a deleted starting style, the
// summary of what the selected style sets.
#include "workbenchRun.h"

#include "dialogShot.h"

#include "dataAppParam.h"
#include "dataDocParamEJ.h"
#include "dataStyleInfo.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "optOptionPropertySheet.h"
#include "toolTrsStyleDlg.h"
#include "veltoChildFrm.h"

#include <QDir>
#include <QUrl>
#include <QWebEngineView>

namespace {

// Drives the translation styles dialog through the main window's menu command and checks the style
// list, the style files on disk and the document's current style. A workbench test first calls
// open(), which starts the program and yields the document parameters the dialog changes. A modal
// handler then acts inside the dialog while the menu command is still being handled, copying what
// it sees into locals that the expectations read afterwards. The two summary tests at the end need
// no workbench: they call static functions with fixed input.
class WorkbenchStyles : public WorkbenchRun {
protected:
    WorkbenchStyles() : WorkbenchRun(writeEdictFixture, "QuillonStyles") {}
    // Handlers capture locals of the test body by reference, so none may stay set once that body
    // has ended.
    void TearDown() override { platform::setModalHandler({}); }

    // Must come first in a workbench test: it sets main, which runDialog sends its command to, and
    // creates the document. Returns null when the main window did not start, so callers assert on
    // the result before going on. The checks here are EXPECT because a fatal ASSERT cannot be used
    // in a function that returns a value.
    CdataDocParam* open()
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        EXPECT_NE(main, nullptr);
        if (!main)
            return nullptr;
        EXPECT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        return app.m_pAppParam->GetDocParam(nullptr);
    }
    // The dialog from its menu command, driven by act while it is open.
    void runDialog(const std::function<void(CtoolTrsStyleDlg&)>& act)
    {
        bool seen = false;
        // The handler may be called for other dialogs too; the cast skips them, so seen becomes
        // true only for the styles dialog.
        platform::setModalHandler([&](CDialog& d) {
            auto* dlg = dynamic_cast<CtoolTrsStyleDlg*>(&d);
            if (!dlg)
                return;
            seen = true;
            act(*dlg);
        });
        // act runs inside this call, so whatever it captured by reference is filled in when the
        // call returns. Each act ends the dialog itself with OnOK or OnCancel.
        main->SendMessage(WM_COMMAND, 36171, 0);
        platform::setModalHandler({});
        EXPECT_TRUE(seen) << "the styles dialog did not open";
    }
    CdataStyleInfoList& styles() { return app.m_pAppParam->GetStyleList(); }

    CveltoMainFrame* main = nullptr;
};

TEST_F(WorkbenchStyles, CopyingNoStyleTwiceNumbersTheSecondCopy)
{
    ASSERT_NE(open(), nullptr);
    std::vector<CString> rows;
    CString summary;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        // The first copy has become the selected row, so the selection goes back to the "no style"
        // row. That way the current settings are copied again under the same proposed name, and
        // the clash is what produces the "(2)".
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        // Joins both columns as "name|kind", so one search proves that the row exists and carries
        // the right kind.
        for (int r = 0; r < dlg.List()->GetItemCount(); ++r)
            rows.push_back(dlg.List()->GetItemText(r, 0) + "|" + dlg.List()->GetItemText(r, 1));
        summary = dlg.m_strSummary;
        dlg.OnOK();
    });
    const CString first = J("現在の設定のコピー");
    const CString second = first + "(2)";
    EXPECT_TRUE(styles().Find(first, 0, STYLEKIND_USER));
    EXPECT_TRUE(styles().Find(second, 0, STYLEKIND_USER));
    EXPECT_TRUE(styles().StyleFileExists(first, 0));
    EXPECT_TRUE(styles().StyleFileExists(second, 0));
    EXPECT_NE(std::find(rows.begin(), rows.end(), second + "|" + J("ユーザー")), rows.end());
    // OK keeps the last selected style: the second copy.
    EXPECT_STREQ(app.m_pAppParam->GetDocParam(nullptr)->GetStyleName().GetString(), second.GetString());
    // The bar of an EJ dialog offers every category, the shown one in bold.
    EXPECT_NE(summary.Find(J("<b class=\"CATEGORY\">すべて表示</b>").c_str()), -1);
    EXPECT_NE(summary.Find(J("id=\"part\"").c_str()), -1);
}

TEST_F(WorkbenchStyles, DeletingTheStartingStyleThenCancellingLeavesNoStyle)
{
    CdataDocParam* doc = open();
    ASSERT_NE(doc, nullptr);
    const CString mine = J("特許“明細書”用");
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        dlg.OnOK();
    });
    ASSERT_TRUE(styles().RenameStyle(J("現在の設定のコピー").c_str(), mine, 0));
    // Makes the renamed style current before the dialog opens again, which turns it into the
    // starting style that Cancel would normally return to.
    doc->SelectStyle(mine, FALSE);
    // The path is taken while the style is still listed. Asserting that the file exists now gives
    // meaning to the later check that it is gone.
    const CString path = styles().GetStylePath(mine, 0, STYLEKIND_USER);
    ASSERT_TRUE((GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES));

    platform::clearRecordedBoxes();
    // The answer has to be queued before the key is sent, because the confirmation box opens while
    // the key is being handled. The boxes are cleared first so that the count of one below belongs
    // to this deletion.
    platform::queueAnswer(IDYES);
    int rowsAfter = -1;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        EXPECT_EQ(dlg.FindRow(mine), dlg.List()->GetNextItem(-1, LVNI_SELECTED)) << "the starting style is selected";
        MSG key{};
        key.hwnd = dlg.List()->GetSafeHwnd();
        key.message = WM_KEYDOWN;
        key.wParam = VK_DELETE;
        // The Delete key goes through message pre-translation, as a real key press would, so the
        // test covers the key handling and not just the deletion.
        EXPECT_TRUE(platform::preTranslateMessage(&key));
        rowsAfter = dlg.FindRow(mine);
        // Cancel does not bring the deleted style back. With its starting style gone, the dialog
        // has to leave the document on the "no style" name.
        dlg.OnCancel();
    });
    EXPECT_EQ(rowsAfter, -1);
    EXPECT_FALSE(styles().Find(mine, 0, STYLEKIND_USER));
    EXPECT_FALSE((GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_NE(platform::recordedBoxes()[0].text.find(mine.GetString()), std::string::npos);
    EXPECT_STREQ(doc->GetStyleName().GetString(), NoStyleName().GetString());
}

TEST_F(WorkbenchStyles, CancelRestoresTheStartingStyleAfterBrowsing)
{
    CdataDocParam* doc = open();
    ASSERT_NE(doc, nullptr);
    const CString start = doc->GetStyleName();
    CString browsed;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        for (int r = 0; r < dlg.List()->GetItemCount(); ++r) {
            dlg.SelectRow(dlg.List()->GetItemText(r, 0));
            // Selecting a row applies its style to the document at once, before OK. This is why
            // Cancel has something to undo.
            browsed = doc->GetStyleName();
            EXPECT_STREQ(browsed.GetString(), dlg.List()->GetItemText(r, 0).GetString());
        }
        dlg.OnCancel();
    });
    // Guards against an empty list: the loop would then never run and the comparison below would
    // pass without testing anything.
    EXPECT_FALSE(browsed.IsEmpty());
    EXPECT_STREQ(doc->GetStyleName().GetString(), start.GetString());
}

// The held settings file of New goes away in every case.
int heldFiles(CdataAppParam* app)
{
    const QString folder = QString::fromStdString(platform::toOsPath(app->GetUserSubPath(0).GetString()));
    // Counts only plain files with this prefix. Tests compare the count before and after, so files
    // already in the folder do not matter.
    return int(QDir(folder).entryList({"quillon-held-*"}, QDir::Files).size());
}

TEST_F(WorkbenchStyles, NewStartsTheSheetFromTheDefaultsAndOkAddsTheNamedUserStyle)
{
    auto* doc = dynamic_cast<CdataDocParamEJ*>(open());
    ASSERT_NE(doc, nullptr);
    const int plainDefault = doc->m_mode.m_nDesumasu;
    // Moves the document away from the default, for example from 0 to 1, so a sheet showing the
    // defaults can be told from one showing the document's current settings.
    doc->m_mode.m_nDesumasu = !plainDefault;
    const int heldBefore = heldFiles(app.m_pAppParam);
    const CString mine = J("訪問“記録”");
    CString proposed, selected;
    int shownSwitch = -1;
    std::vector<CString> rows;
    bool sheetSeen = false;
    // One handler serves two nested dialogs: New opens the property sheet while the styles dialog
    // is still being handled, so this lambda is entered again for the sheet. runDialog would
    // ignore the sheet, hence the separate handler.
    platform::setModalHandler([&](CDialog& d) {
        if (auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&d)) {
            sheetSeen = true;
            shownSwitch = doc->m_mode.m_nDesumasu;
            CString text;
            // Control 7997 holds the style's name: it opens with the proposed one, and the text
            // put in its place becomes the name of the added style.
            sheet->GetDlgItem(7997)->GetWindowText(text);
            proposed = text;
            sheet->GetDlgItem(7997)->SetWindowText(mine);
            saveDialogShot(*sheet, "style-new-sheet");
            sheet->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        auto* dlg = dynamic_cast<CtoolTrsStyleDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        // Returns only after the sheet branch above has run and closed the sheet, so the list read
        // below already reflects its OK.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRS_STYLE_NEW, BN_CLICKED), 0);
        // Waits for the summary page so that the screenshot shows it. The result is not checked,
        // since no expectation depends on it.
        pumpUntil([&] { return dlg->HtmlPane().HasBrowserDocument() != FALSE; }, 20000);
        saveDialogShot(*dlg, "style-after-new");
        for (int r = 0; r < dlg->List()->GetItemCount(); ++r)
            rows.push_back(dlg->List()->GetItemText(r, 0) + "|" + dlg->List()->GetItemText(r, 1));
        const int row = dlg->List()->GetNextItem(-1, LVNI_SELECTED);
        selected = row >= 0 ? dlg->List()->GetItemText(row, 0) : CString();
        dlg->OnOK();
    });
    main->SendMessage(WM_COMMAND, 36171, 0);
    platform::setModalHandler({});
    ASSERT_TRUE(sheetSeen);
    EXPECT_STREQ(proposed.GetString(), J("新規1").c_str());
    EXPECT_EQ(shownSwitch, plainDefault) << "the sheet starts from the defaults";
    EXPECT_NE(std::find(rows.begin(), rows.end(), mine + "|" + J("ユーザー")), rows.end());
    EXPECT_STREQ(selected.GetString(), mine.GetString());
    EXPECT_TRUE(styles().Find(mine, 0, STYLEKIND_USER));
    EXPECT_TRUE(styles().StyleFileExists(mine, 0));
    EXPECT_STREQ(doc->GetStyleName().GetString(), mine.GetString());
    EXPECT_EQ(heldFiles(app.m_pAppParam), heldBefore);
}

TEST_F(WorkbenchStyles, NewCancelledAddsNoStyle)
{
    CdataDocParam* doc = open();
    ASSERT_NE(doc, nullptr);
    const int countBefore = styles().GetCount();
    const int heldBefore = heldFiles(app.m_pAppParam);
    const CString start = doc->GetStyleName();
    platform::setModalHandler([&](CDialog& d) {
        if (auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&d)) {
            // Ends only the inner sheet; control then returns to the styles dialog, which is
            // cancelled in turn.
            sheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        auto* dlg = dynamic_cast<CtoolTrsStyleDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRS_STYLE_NEW, BN_CLICKED), 0);
        dlg->OnCancel();
    });
    main->SendMessage(WM_COMMAND, 36171, 0);
    platform::setModalHandler({});
    EXPECT_EQ(styles().GetCount(), countBefore);
    // This is the name New proposes, so a style written too early would show up under it.
    EXPECT_FALSE(styles().StyleFileExists(J("新規1").c_str(), 0));
    EXPECT_STREQ(doc->GetStyleName().GetString(), start.GetString());
    EXPECT_EQ(heldFiles(app.m_pAppParam), heldBefore);
}

TEST_F(WorkbenchStyles, ACategoryLinkOfTheSummaryShowsThatCategory)
{
    ASSERT_NE(open(), nullptr);
    int category = -1;
    CString summary;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        QWebEngineView* browser = dlg.HtmlPane().GetBrowser();
        ASSERT_NE(browser, nullptr);
        // The link below is built from the page's own address, so the summary must have been
        // loaded from its local file first.
        ASSERT_TRUE(pumpUntil([&] { return browser->url().isLocalFile(); }, 20000));
        // What a click on the bar's "辞書" does: the page goes to its place.
        QUrl link = browser->url();
        link.setFragment("dict");
        browser->setUrl(link);
        // The dialog learns of the new address through events, so they are pumped until the
        // category changes. The fragment "dict" stands for category 3, as the table in
        // CategoryLinksNameTheirCategory shows.
        pumpUntil([&] { return dlg.m_nCategory == 3; }, 20000);
        category = dlg.m_nCategory;
        summary = dlg.m_strSummary;
        dlg.OnCancel();
    });
    EXPECT_EQ(category, 3);
    EXPECT_NE(summary.Find(J("<b class=\"CATEGORY\">辞書</b>").c_str()), -1);
    EXPECT_NE(summary.Find(J("href=\"#all\">すべて表示</a>").c_str()), -1);
}

TEST_F(WorkbenchStyles, ADamagedStyleFileIsListedAsUnreadableAndNeverLoaded)
{
    auto* doc = dynamic_cast<CdataDocParamEJ*>(open());
    ASSERT_NE(doc, nullptr);
    // A sound copy to compare with, and three damaged files.
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        dlg.OnOK();
    });
    const CString sound = J("現在の設定のコピー");
    std::string soundBytes;
    ASSERT_TRUE(platform::readAll(platform::toOsPath(styles().GetStylePath(sound, 0, STYLEKIND_USER).GetString()),
                                  soundBytes));
    // Three kinds of damage: binary data, a style file cut short, and readable settings that are
    // not a style. The explicit length 9 keeps the bytes after the embedded zeros. The cut falls
    // three characters before the '=' that follows "Desumasu", so with the '=' directly after it
    // the file ends in "Desum".
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"壊れた“バイナリ”", std::string("PK\x03\x04\0\0\x14\xff\xfe", 9)},
        {"壊れた途中切れ", soundBytes.substr(0, soundBytes.find('=', soundBytes.find("Desumasu")) - 3)},
        {"他の設定", "[Colors]\r\nWindow=0 0 0\r\n"},
    };
    for (const auto& d : damaged) {
        const CString name = J(d.name).c_str();
        const std::string path = platform::toOsPath(styles().GetStylePath(name, 0, 0).GetString());
        // The file is written before its entry is added, so the list never names a style without a
        // file.
        ASSERT_TRUE(platform::replaceFile(path, d.bytes));
        styles().Add(name, 0, STYLEKIND_USER);
    }
    doc->SelectStyle(sound, FALSE);
    platform::clearRecordedBoxes();
    std::vector<std::string> labels;
    // These start at the opposite of the expected values, so the test fails if the handler never
    // runs.
    BOOL deleteEnabled = FALSE, copyEnabled = TRUE;
    int switchAfter = -1;
    CString styleAfter;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        for (const auto& d : damaged) {
            const int row = dlg.FindRow(J(d.name).c_str());
            // A missing row yields an empty label, which shows up as a mismatch in the comparison
            // below.
            labels.push_back(row >= 0 ? dlg.List()->GetItemText(row, 1).GetString() : "");
        }
        labels.push_back(dlg.List()->GetItemText(dlg.FindRow(sound), 1).GetString());
        doc->m_mode.m_nDesumasu = 7;  // no style sets this: a load would change it
        dlg.SelectRow(J(damaged[0].name).c_str());
        dlg.SelectRow(J(damaged[0].name).c_str());  // told once
        saveDialogShot(dlg, "style-damaged");
        deleteEnabled = dlg.GetDlgItem(IDC_TRS_STYLE_DELETE)->IsWindowEnabled();
        copyEnabled = dlg.GetDlgItem(IDC_TRS_STYLE_COPY)->IsWindowEnabled();
        switchAfter = doc->m_mode.m_nDesumasu;
        styleAfter = doc->GetStyleName();
        dlg.OnOK();
    });
    const std::string unreadable = J("読み込めません");
    EXPECT_EQ(labels, (std::vector<std::string>{unreadable, unreadable, unreadable, J("ユーザー")}));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_NE(platform::recordedBoxes()[0].text.find(J(damaged[0].name)), std::string::npos);
    EXPECT_TRUE(deleteEnabled) << "a damaged user style can still be deleted";
    EXPECT_FALSE(copyEnabled);
    EXPECT_EQ(switchAfter, 7) << "the damaged file was not loaded over the settings";
    EXPECT_STREQ(styleAfter.GetString(), sound.GetString());
}

TEST(TrsStyleSummary, CategoryLinksNameTheirCategory)
{
    const std::pair<const char*, int> cases[] = {
        {"file:///tmp/quillon-style-1.html#all", 0}, {"file:///tmp/quillon-style-1.html#trans", 1},
        {"file:///tmp/quillon-style-1.html#part", 2}, {"file:///tmp/quillon-style-1.html#dict", 3},
        {"file:///tmp/quillon-style-1.html#check", 4}, {"file:///tmp/quillon-style-1.html", -1},
        {"file:///tmp/quillon-style-1.html#", -1},     {"file:///tmp/quillon-style-1.html#dictionary", -1},
    };
    // A fragment has to match as a whole: "#dict" gives 3 but "#dictionary" gives -1, as do an
    // empty fragment and an address without one.
    for (const auto& [url, category] : cases)
        EXPECT_EQ(CtoolTrsStyleHtmlDlg::CategoryOfUrl(url), category) << url;
}

TEST(TrsStyleSummary, AJapaneseToEnglishBarNeverOffersTranslationChoices)
{
    // No settings are passed, so only the frame of the page is tested. The 1 selects the
    // Japanese-to-English direction, where the dialog tests above use 0, and 3 is the dictionary
    // category, expected in bold.
    const CString page = CtoolTrsStyleDlg::BuildSummary(nullptr, 1, 3);
    EXPECT_EQ(page.Find(J("訳の指定").c_str()), -1);
    EXPECT_NE(page.Find(J("<b class=\"CATEGORY\">辞書</b>").c_str()), -1);
    EXPECT_NE(page.Find("charset=Shift_JIS"), -1);
}

}  // namespace
