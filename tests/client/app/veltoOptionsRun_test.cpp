// The options sheet ("環境設定") and the translation-settings sheet
// ("翻訳設定") in the running workbench: each opens from its command with the
// pages of the active window, a value changed on a page takes effect when OK
// is pressed (the pane's fonts and colours, the next translation's switches),
// and Cancel leaves every setting as it was.
#include "workbenchRun.h"
#include "dialogShot.h"
#include "documentText.h"

#include "dataAppParam.h"
#include "dataDocParamEJ.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "editNCanvas.h"
#include "editNPalette.h"
#include "assignTranInfo.h"
#include "bookmarkDlg.h"
#include "optAccelDlg.h"
#include "optDictCreateDlg.h"
#include "optDictPropSheet.h"
#include "optOptionPropertySheet.h"
#include "platform/menu.h"
#include "platform/colordlg.h"
#include "platform/desktop.h"
#include "platform/fontdlg.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// The row of 訳の指定 that holds the full stop: the last group's third row.
constexpr int kStopRow = 9 + 8 + 15 + 5 + 2 + 2;

// The tests share one shape: start the workbench, open a window, install a modal handler that
// plays the user, send the command, then check what the handler noted and what the settings hold.
// The checks directly after SendMessage rely on the dialog having opened, been handled and closed
// before that call returns.
class WorkbenchOptions : public WorkbenchRun {
protected:
    WorkbenchOptions() : WorkbenchRun(writeEdictFixture, "QuillonOpt") {}
    void TearDown() override
    {
        // The handlers capture locals of the test body by reference, so they must not stay
        // installed once the test has ended.
        platform::setModalHandler({});
        platform::setColorChooser({});
    }

    // A new EJ window holding one sentence; its frame.
    CveltoChildFrame* openEJ(const std::string& line)
    {
        // Gives null when the document can't be created or the active frame is no pair window, so
        // callers assert on the result before they use it. The frame is found as the active one,
        // which relies on the new document having been activated.
        if (!app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        if (!frame || !frame->GetPairView())
            return nullptr;
        CdataNBase* model = frame->GetPairView()->GetEdit()->GetModel();
        // The path is the same on each call; the sentence itself is passed along with a closing CR
        // LF.
        const std::string text = work + "/one.txt";
        importLines(model, text, std::string(line) + "\r\n");
        return frame;
    }
    // Runs the window's translation to its end and returns text from the pane's model. A run that
    // doesn't finish is recorded with EXPECT, since ASSERT can't be used in a function that
    // returns a value; the text is returned all the same.
    std::string translation(CveltoChildFrame* frame)
    {
        CveltoView* view = frame->GetPairView();
        EXPECT_TRUE(runToEnd(view, 60000));
        return view->GetEdit()->GetModel()->GetText(1, 1, 1);
    }
    // The running sheet's page of type Page; null when the sheet lacks it.
    template <class Page>
    static Page* page(CoptOptionPropertySheet& sheet)
    {
        // Finds the page by its dynamic type, so its position in the sheet may change. The page is
        // activated before it is returned: as in MFC, a page's controls can be counted on only
        // once it has been shown. A later call for another type therefore switches the visible
        // page.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto* p = dynamic_cast<Page*>(sheet.GetPage(i))) {
                sheet.SetActivePage(i);
                return p;
            }
        return nullptr;
    }
    // Takes the base sheet class so that it serves both the options sheet and the dictionary
    // properties sheet. The captions come in page order, so comparing the list checks the order as
    // well as the set.
    static std::vector<std::string> captions(CPropertySheet& sheet)
    {
        std::vector<std::string> list;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            list.push_back(sheet.GetPage(i)->GetCaption().GetString());
        return list;
    }
};

TEST_F(WorkbenchOptions, OptionsSheetChangesTheFontAndAColourOfThePaneAtOnce)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CveltoChildFrame* frame = openEJ("The dog is here.");
    ASSERT_NE(frame, nullptr);
    CveltoEdit* pane = frame->GetPairView()->GetEdit();
    const int lineBefore = pane->GetCanvas()->GetLineHeight();
    const int sizeBefore = app.m_pAppParam->m_font.m_nPointSize;
    // Picks a size that is sure to differ from the current one: 10 gives 24, while 20 or 24 gives
    // 12. Without a real change the line-height check at the end would prove nothing.
    const int newSize = sizeBefore >= 20 ? 12 : 24;
    std::vector<std::string> pages;
    std::string title;
    // Takes the place of the colour dialog: it writes the choice through the reference and returns
    // TRUE, as for OK. The colour button's Pick below gets its colour here.
    platform::setColorChooser([](COLORREF& color) {
        color = RGB(12, 34, 56);
        return TRUE;
    });
    std::string engineTitle;
    // This handler is entered again while it is still running: ModifyEngine, called for the sheet,
    // opens the engine dialog, which arrives here as a second call. The inner dialog's type is
    // therefore tested first, and its branch returns before the sheet's code.
    platform::setModalHandler([&](CDialog& dlg) {
        // The search-engine dialog the web page opens: a new site for the engine.
        if (auto* engine = dynamic_cast<CoptWebSearchEngineDlg*>(&dlg)) {
            CString text;
            engine->GetWindowText(text);
            engineTitle = text.GetString();
            // The address is typed with a full-width space on either side. The stored address is
            // later expected without them, so this also checks the trimming.
            engine->GetDlgItem(6599)->SetWindowText(J("　https://検索.example/　").c_str());
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        // An ASSERT in this lambda leaves only the lambda, not the test. The test body goes on,
        // and its own checks run on whatever was noted up to then.
        ASSERT_NE(sheet, nullptr);
        CString text;
        sheet->GetWindowText(text);
        title = text.GetString();
        pages = captions(*sheet);
        auto* web = page<CoptWebPage>(*sheet);
        ASSERT_NE(web, nullptr);
        web->ModifyEngine();
        auto* font = page<CoptFontPage>(*sheet);
        ASSERT_NE(font, nullptr);
        CString size;
        size.Format("%d", newSize);
        font->GetDlgItem(6635)->SetWindowText(size);
        ASSERT_NE(dynamic_cast<CoptColorButton*>(font->GetDlgItem(6415)), nullptr);
        // Pick goes through the colour chooser set above. The later check of APPCOLOR_EDBK1 ties
        // this button to that colour.
        EXPECT_TRUE(dynamic_cast<CoptColorButton*>(font->GetDlgItem(6415))->Pick());
        auto* editor = page<CoptEditorPage>(*sheet);
        ASSERT_NE(editor, nullptr);
        editor->SetCheck(6401, !editor->GetCheck(6401));
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // Read after the handler is installed but before the command is sent, so it is still the old
    // value. The handler flips check box 6401, and the setting must then be exactly 0 or 1, the
    // opposite of this.
    const int ruledBefore = app.m_pAppParam->m_editor.m_nRuledLine;
    main->SendMessage(WM_COMMAND, ID_OPTIONS, 0);
    EXPECT_EQ(title, J("環境設定(EJ)"));
    EXPECT_EQ(pages, (std::vector<std::string>{J("フォントと配色"), J("書式"), J("ブックマーク"), J("訳振り"), J("Web検索"),
                                               J("システム共通"), J("一括設定")}));
    EXPECT_EQ(app.m_pAppParam->m_font.m_nPointSize, newSize);
    EXPECT_EQ(app.m_pAppParam->m_font.m_color[APPCOLOR_EDBK1], RGB(12, 34, 56));
    EXPECT_EQ(app.m_pAppParam->m_editor.m_nRuledLine, !ruledBefore);
    EXPECT_EQ(engineTitle, J("検索エンジン変更"));
    const int engine = app.m_pAppParam->m_webSearch.m_nEngineIndex;
    // A negative index would turn into a huge size_t in the next check and make at() throw, so it
    // is ruled out first.
    ASSERT_GE(engine, 0);
    EXPECT_EQ(std::string(app.m_pAppParam->m_webSearch.m_engineUrl1.at(static_cast<size_t>(engine)).GetString()),
              J("https://検索.example/"));
    // The pane took them without a new window: the line height of the new
    // size and the background in its palette.
    EXPECT_NE(pane->GetCanvas()->GetLineHeight(), lineBefore);
    // Entry 152 of the pane's palette must carry the same colour as APPCOLOR_EDBK1. It is read
    // from the pane opened before the sheet, which shows that the change was passed on to an
    // existing window.
    EXPECT_EQ(pane->GetPalette()->GetEntry(152), RGB(12, 34, 56));
    closeWithoutSaving(main);
}

TEST_F(WorkbenchOptions, CancelLeavesEverySettingAsItWas)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(openEJ("The dog is here."), nullptr);
    // A copy, not a reference: a reference would follow a wrongly applied change, and the
    // comparison would pass regardless.
    const DdataAppParamFont fontBefore = app.m_pAppParam->m_font;
    const int intervalBefore = app.m_pAppParam->GetStoredBackupInterval();
    platform::setModalHandler([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        // Values are changed on two different pages, so the test covers a cancel that has to drop
        // edits from more than the page shown last.
        page<CoptFontPage>(*sheet)->GetDlgItem(6635)->SetWindowText("30");
        page<CoptSystemPage>(*sheet)->GetDlgItem(6346)->SetWindowText("33");
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    main->SendMessage(WM_COMMAND, ID_OPTIONS, 0);
    EXPECT_EQ(app.m_pAppParam->m_font.m_nPointSize, fontBefore.m_nPointSize);
    EXPECT_EQ(app.m_pAppParam->GetStoredBackupInterval(), intervalBefore);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchOptions, WithoutAPairWindowTheOptionsSheetHasTheSystemAndSettingsFilePages)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    std::vector<std::string> pages;
    std::string title;
    platform::setModalHandler([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        CString text;
        sheet->GetWindowText(text);
        title = text.GetString();
        pages = captions(*sheet);
        page<CoptSystemPage>(*sheet)->GetDlgItem(6346)->SetWindowText("25");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The sheet picks its pages by the active window, so no child window may be left. The loop
    // relies on WM_CLOSE removing the active frame each time. The handler is already installed, so
    // a dialog raised by closing would fail its sheet check.
    while (app.GetActiveChildFrame())
        app.GetActiveChildFrame()->SendMessage(WM_CLOSE);
    main->SendMessage(WM_COMMAND, ID_OPTIONS, 0);
    EXPECT_EQ(title, J("環境設定"));
    // Compared with the sheet of a pair window, the font, format, bookmark and assignment pages
    // are gone, and the title lacks the "(EJ)" suffix.
    EXPECT_EQ(pages, (std::vector<std::string>{J("Web検索"), J("システム共通"), J("一括設定")}));
    EXPECT_EQ(app.m_pAppParam->GetStoredBackupInterval(), 25);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchOptions, BookmarkAndAssignmentPagesReachNewWindowsAndTheAssignmentView)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(openEJ("The dog is here."), nullptr);
    const size_t categoriesBefore = app.m_pAppParam->m_bookmarkCategories.size();
    ASSERT_GE(categoriesBefore, 1u);
    // The test adds one category, so there must be room below a total of 32: starting from 31 is
    // still accepted, starting from 32 is not.
    ASSERT_LT(categoriesBefore, 32u);
    const std::string face = "Noto Sans CJK JP";
    platform::setFontChooser([&](LOGFONT& font) {
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face.c_str());
        // A negative lfHeight gives the character height in pixels, and a point is 1/72 inch. At
        // 96 pixels per inch, 14 points are 18.67 pixels, rounded to 19 and stored as -19.
        // Converted back that is 14.25, which still rounds to the 14 expected below.
        font.lfHeight = -static_cast<LONG>(std::lround(14 * platform::screenLogPixelsY() / 72.0));
        return TRUE;
    });
    platform::setColorChooser([](COLORREF& color) {
        color = RGB(200, 10, 90);
        return TRUE;
    });
    std::string sourceLabel;
    platform::setModalHandler([&](CDialog& dlg) {
        // The category the bookmark page's 追加 asks for.
        if (dynamic_cast<CbookmarkCategoryEditDlg*>(&dlg)) {
            // The name mixes kanji with curly quotes, so the comparison further down also shows
            // that such characters pass unchanged through the edit field, the settings and a new
            // window's model.
            dlg.GetDlgItem(6638)->SetWindowText(J("要確認 “訳語”").c_str());
            dynamic_cast<CbookmarkColorButton*>(dlg.GetDlgItem(6650))->SetColor(RGB(1, 128, 255));
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        auto* bookmark = page<CoptBookmarkPage>(*sheet);
        ASSERT_NE(bookmark, nullptr);
        // The page must start with one row per stored category; only then does the count after the
        // command prove that exactly one was added.
        ASSERT_EQ(size_t(bookmark->List()->GetItemCount()), categoriesBefore);
        // Opens the category dialog, which is answered by the first branch of this same handler.
        // By the time SendMessage returns, that dialog has closed and its row is in the list.
        bookmark->SendMessage(WM_COMMAND, 6653, 0);
        ASSERT_EQ(size_t(bookmark->List()->GetItemCount()), categoriesBefore + 1);
        auto* assign = page<CoptAssignTranSetupPage>(*sheet);
        ASSERT_NE(assign, nullptr);
        // This command runs the font chooser set above, after which label 6518 shows the face and
        // size. Command 6141 does the same with the colour chooser, whose result ends up as the
        // ruby colour.
        assign->SendMessage(WM_COMMAND, 6135, 0);
        CString label;
        assign->GetDlgItem(6518)->GetWindowText(label);
        sourceLabel = label.GetString();
        assign->SendMessage(WM_COMMAND, 6141, 0);
        // The selected index is itself the stored value: row 2 is expected as m_nRubiPos 2.
        assign->Combo(6513)->SetCurSel(2);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    main->SendMessage(WM_COMMAND, ID_OPTIONS, 0);
    // TearDown doesn't clear the font chooser, and it holds a reference to the local face, so it
    // is removed here as soon as the sheet has closed.
    platform::setFontChooser({});
    EXPECT_EQ(sourceLabel, face + ", 14pt");
    // The category is among those a new window starts with.
    ASSERT_EQ(app.m_pAppParam->m_bookmarkCategories.size(), categoriesBefore + 1);
    // The first window was opened before the category existed, so a second one is needed to see
    // what a new window is given.
    CveltoChildFrame* second = openEJ("A second window.");
    ASSERT_NE(second, nullptr);
    std::vector<DdataBookmarkCategory> shown;
    second->GetPairView()->GetEdit()->GetModel()->GetBookmarkCategories(shown);
    ASSERT_EQ(shown.size(), categoriesBefore + 1);
    // The new category is expected last, behind the ones that were there before.
    EXPECT_EQ(std::string(shown.back().m_strName.GetString()), J("要確認 “訳語”"));
    EXPECT_EQ(shown.back().m_crColor, RGB(1, 128, 255));
    // The assignment view's page takes the source font, the ruby colour and
    // the position.
    const DdataAppParamRubi& rubi = app.m_pAppParam->m_rubi;
    EXPECT_EQ(rubi.m_nOrgFontSize, 14);
    EXPECT_EQ(std::string(rubi.m_lfOrgFont.lfFaceName), face);
    EXPECT_EQ(rubi.m_crRubiFont, RGB(200, 10, 90));
    EXPECT_EQ(rubi.m_nRubiPos, 2);
    // The page is built without any content, as only the style text made from the ruby settings is
    // of interest.
    const std::string view = assignTranResultPage({}, rubi);
    EXPECT_NE(view.find("font-size: 14pt; font-family: "), std::string::npos) << view;
    EXPECT_NE(view.find(face), std::string::npos) << view;
    closeWithoutSaving(main);
}

TEST_F(WorkbenchOptions, TranslationSettingsSwitchReachesTheEngineOnTheNextTranslation)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CveltoChildFrame* frame = openEJ("The dog is here.");
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CdataDocParamEJ*>(app.m_pAppParam->GetDocParam(frame));
    ASSERT_NE(doc, nullptr);
    const int politeBefore = doc->m_mode.m_nDesumasu;
    // Gives the text to compare with and also brings the window into the translated, idle state
    // that the settings command needs.
    const std::string before = translation(frame);
    std::vector<std::string> pages;
    std::string title;
    platform::setModalHandler([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        CString text;
        sheet->GetWindowText(text);
        title = text.GetString();
        pages = captions(*sheet);
        auto* mode = page<CoptModePage>(*sheet);
        ASSERT_NE(mode, nullptr);
        mode->SetCheck(6103, !politeBefore);
        // The full stop row of 訳の指定: the full-width period, as a user
        // picks it from the row's list.
        auto* part = page<CoptYakuModePage>(*sheet);
        ASSERT_NE(part, nullptr);
        // SetItemState takes the new state and then a mask of the bits to change, so both flags
        // appear twice. The choices in combo 6250 are those of the selected row, so the selection
        // must come first.
        part->List()->SetItemState(kStopRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Guards the row arithmetic of kStopRow. The groups before the last have 9, 8, 15, 5 and 2
        // rows and fill rows 0 to 38; the last begins at 39, and its third row is 41. A row added
        // to an earlier group would show up here.
        ASSERT_EQ(std::string(part->List()->GetItemText(kStopRow, 1).GetString()), J("句点"));
        CComboBox* choices = part->Combo(6250);
        ASSERT_NE(choices, nullptr);
        ASSERT_EQ(choices->GetCount(), 3);
        choices->SetCurSel(1);
        // SetCurSel sends no notification, unlike a choice made by hand, so the page has to be
        // told. MAKEWPARAM puts the control id in the low word and the notification code in the
        // high word.
        part->SendMessage(WM_COMMAND, MAKEWPARAM(6250, CBN_SELCHANGE), 0);
        EXPECT_EQ(std::string(part->List()->GetItemText(kStopRow, 2).GetString()), J("． (全角ピリオド)"));
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The menu item is there for the window that has translated and is idle.
    CCmdUI ui;
    ui.m_nID = 36170;
    ui.DoUpdate(main, TRUE);
    EXPECT_TRUE(ui.enabled());
    // The command goes to the pair view rather than the main window, because these settings belong
    // to one window.
    frame->GetPairView()->SendMessage(WM_COMMAND, 36170, 0);
    EXPECT_EQ(title, J("翻訳設定(EJ)"));
    EXPECT_EQ(pages, (std::vector<std::string>{J("翻訳"), J("訳の指定"), J("辞書"), J("英文チェック")}));
    EXPECT_EQ(doc->m_mode.m_nDesumasu, !politeBefore);
    // Group 5, entry 2 is the same place as row 41 of the list. The size is asserted first so that
    // the index below is valid.
    ASSERT_EQ(doc->m_specList[5].size(), 6u);
    EXPECT_EQ(std::string(doc->m_specList[5][2].GetString()), J("． (全角ピリオド)"));
    const std::string after = translation(frame);
    EXPECT_NE(after, before);
    // The switches must show in the output itself: the full-width period has replaced the usual
    // full stop altogether, and one of the polite endings is present exactly when the polite
    // switch was turned on.
    EXPECT_NE(after.find(J("．")), std::string::npos) << after;
    EXPECT_EQ(after.find(J("。")), std::string::npos) << after;
    const bool polite = after.find(J("です")) != std::string::npos || after.find(J("ます")) != std::string::npos;
    EXPECT_EQ(polite, !politeBefore) << after;
    closeWithoutSaving(main);
}

TEST_F(WorkbenchOptions, DictionaryPageReordersTheWindowsDictionariesAndItsLearning)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CveltoChildFrame* frame = openEJ("The dog is here.");
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CdataDocParamEJ*>(app.m_pAppParam->GetDocParam(frame));
    ASSERT_NE(doc, nullptr);
    translation(frame);
    const int inUse = doc->m_dictInfo.m_dictList.GetCount();
    ASSERT_GE(inUse, 2) << "the basic and the user dictionary";
    // The paths are copied as strings because positions 0 and 1 will hold other dictionaries after
    // the reordering.
    const CString first = doc->m_dictInfo.m_dictList.GetAt(0)->GetPathName();
    const CString second = doc->m_dictInfo.m_dictList.GetAt(1)->GetPathName();
    const BOOL learningBefore = doc->m_dictInfo.m_nUseLearnDic;
    int rows = 0;
    platform::setModalHandler([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        auto* dict = page<CoptDictPage>(*sheet);
        ASSERT_NE(dict, nullptr);
        rows = dict->ActiveList()->GetItemCount();
        // The second dictionary first, as a user does with 上へ.
        dict->ActiveList()->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Moves the selected row up by one: a list A, B, C becomes B, A, C. The first two paths
        // are then expected to have changed places, with the count unchanged.
        dict->SendMessage(WM_COMMAND, 6245, 0);
        dict->SetCheck(6109, !learningBefore);
        // The learning name is filled in only when this run switches learning on; when it switches
        // it off, the field is left alone.
        if (!learningBefore)
            dict->SetItemText(6112, J("学習 “旅”").c_str());
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    frame->GetPairView()->SendMessage(WM_COMMAND, 36170, 0);
    EXPECT_EQ(rows, inUse);
    ASSERT_EQ(doc->m_dictInfo.m_dictList.GetCount(), inUse);
    EXPECT_EQ(std::string(doc->m_dictInfo.m_dictList.GetAt(0)->GetPathName().GetString()), second.GetString());
    EXPECT_EQ(std::string(doc->m_dictInfo.m_dictList.GetAt(1)->GetPathName().GetString()), first.GetString());
    EXPECT_EQ(doc->m_dictInfo.m_nUseLearnDic, !learningBefore);
    // The window's settings summary says so.
    const std::string summary = doc->GetDictSummaryText().GetString();
    EXPECT_NE(summary.find(J(!learningBefore ? "学習辞書を使用する (+)" : "学習辞書を使用する (-)")), std::string::npos)
        << summary;
    // Compares where the two paths stand in the text: the dictionary moved up must be named before
    // the other.
    EXPECT_LT(summary.find(second.GetString()), summary.find(first.GetString())) << summary;
    // The next translation runs with the new arrangement.
    EXPECT_FALSE(translation(frame).empty());
    closeWithoutSaving(main);
}

TEST_F(WorkbenchOptions, DictionaryPageCreatesAUserDictionaryAndShowsItsProperties)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CveltoChildFrame* frame = openEJ("The dog is here.");
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CdataDocParamEJ*>(app.m_pAppParam->GetDocParam(frame));
    ASSERT_NE(doc, nullptr);
    const std::string folder = app.m_pAppParam->GetUserSubPath(0).GetString();
    const std::string file = platform::toOsPath(folder + "trip.udc");
    // Clears away a file left by an earlier run, so that the one checked below was created by this
    // dialog.
    std::remove(file.c_str());
    const std::string name = J("旅行“用語”");
    ASSERT_NE(doc->m_dictInfo.m_pAvailList, nullptr);
    const int availBefore = doc->m_dictInfo.m_pAvailList->GetCount();
    // Returns an empty string for a null page or an absent control, so a failed lookup ends in a
    // failed comparison and not in a crash.
    const auto itemText = [](CWnd* page, int id) {
        CString text;
        if (CWnd* item = page ? page->GetDlgItem(id) : nullptr)
            item->GetWindowText(text);
        return std::string(text.GetString());
    };
    std::string lastRow, sizeText, fileText, useText;
    std::vector<std::string> pages, details;
    // Serves three dialogs. The settings sheet is handled last, and its code opens the other two,
    // each of which comes back into this handler and returns from its own branch before the
    // sheet's code carries on.
    platform::setModalHandler([&](CDialog& dlg) {
        if (auto* create = dynamic_cast<CoptDictCreateDlg*>(&dlg)) {
            SetWindowTextA(GetDlgItem(create->m_hWnd, IDC_OPT_DICT_CREATE_NAME), name.c_str());
            // The name is given without an extension; the file is expected as trip.udc.
            SetWindowTextA(GetDlgItem(create->m_hWnd, IDC_OPT_DICT_CREATE_FILE), "trip");
            SendMessageA(GetDlgItem(create->m_hWnd, IDOK), BM_CLICK, 0, 0);
            return;
        }
        if (auto* props = dynamic_cast<CoptDictPropSheet*>(&dlg)) {
            pages = captions(*props);
            saveDialogShot(*props, "dict-properties-general");
            fileText = itemText(props->GetPage(0), 6309);
            useText = itemText(props->GetPage(0), 6307);
            sizeText = itemText(props->GetPage(0), 6312);
            // The general page is read before this switch, and the details page is activated
            // before its list is read, so each page is the active one while its controls are used.
            props->SetActivePage(1);
            saveDialogShot(*props, "dict-properties-details");
            if (auto* list = static_cast<CoptDictPropDetailsPage*>(props->GetPage(1))->List())
                for (int row = 0; row < list->GetItemCount(); ++row)
                    details.push_back(std::string(list->GetItemText(row, 0).GetString()) + "="
                                      + list->GetItemText(row, 1).GetString());
            props->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        auto* sheet = dynamic_cast<CoptOptionPropertySheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        auto* dict = page<CoptDictPage>(*sheet);
        ASSERT_NE(dict, nullptr);
        dict->SendMessage(WM_COMMAND, 6241, 0);  // 新規(&N)...
        CoptDictList* avail = dict->AvailableList();
        // Also guards the next line: with an empty list the last row would be -1.
        ASSERT_GT(avail->GetItemCount(), 0);
        const int row = avail->GetItemCount() - 1;
        lastRow = std::string(avail->GetItemText(row, 0).GetString()) + "|" + avail->GetItemText(row, 1).GetString();
        // Two headwords, three translations, as the user registers them later.
        std::ofstream(file, std::ios::app) << "dog\t1\t" << J("犬") << "\nDog\t2\t" << J("イヌ") << "\ncat\t1\t"
                                           << J("猫") << "\n";
        // The three lines are on disk by now, since the temporary stream closes at the end of its
        // statement; append mode kept what had been written at creation. The counts expected later
        // follow from them: "dog" and "Dog" make one headword and "cat" another, so 2 headwords
        // and 3 translations.
        dict->SendMessage(WM_COMMAND, 6262, 0);  // プロパティ(&E)... of the new row, selected
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    frame->GetPairView()->SendMessage(WM_COMMAND, 36170, 0);
    EXPECT_EQ(lastRow, name + "|" + J("ユーザー(読込)")) << "a new dictionary joins the available list, read-only";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
    std::ifstream in(file, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find(name), std::string::npos) << "the engine wrote the name into the new file: " << first;
    EXPECT_EQ(pages, (std::vector<std::string>{J("全般"), J("詳細")}));
    EXPECT_EQ(fileText, "trip.udc");
    // The dictionary has only joined the available list and not the window's active one, so it
    // counts as unused.
    EXPECT_EQ(useText, J("未使用"));
    EXPECT_NE(sizeText.find(J(" バイト")), std::string::npos) << sizeText;
    EXPECT_EQ(details, (std::vector<std::string>{J("見出し語数") + "=2", J("訳語数") + "=3"}));
    // The window knows the new dictionary and still translates.
    ASSERT_NE(doc->m_dictInfo.m_pAvailList, nullptr);
    EXPECT_EQ(doc->m_dictInfo.m_pAvailList->GetCount(), availBefore + 1);
    EXPECT_FALSE(translation(frame).empty());
    closeWithoutSaving(main);
}

// The text of the menu item of cmd in menu resource 610 as the menus show it.
std::string menuItemText(CoptAccelDataMgr* keys, UINT cmd)
{
    // Works on a freshly loaded menu, so the text comes from the given key table and not from what
    // the running window shows. Only the popups directly below the menu bar are searched, and the
    // first match wins. A menu that can't be loaded and a command that isn't found both give an
    // empty string.
    CMenu menu;
    if (!menu.LoadMenu(610))
        return "";
    keys->UpdateMenuText(&menu, TRUE);
    for (UINT top = 0; top < menu.GetMenuItemCount(); ++top)
        if (CMenu* popup = menu.GetSubMenu(static_cast<int>(top)))
            for (UINT pos = 0; pos < popup->GetMenuItemCount(); ++pos)
                if (popup->GetMenuItemID(static_cast<int>(pos)) == cmd) {
                    CString text;
                    popup->GetMenuString(pos, text, MF_BYPOSITION);
                    return text.GetString();
                }
    return "";
}

// Opens in binary mode so that no byte is converted on the way. A file that can't be opened gives
// an empty string, which the caller catches with its check for at least 8 bytes.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(WorkbenchOptions, KeyboardDialogBindsAKeyThatTheMenusShowAndTheUserFileKeepsAcrossARestart)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    CoptAccelDataMgr* keys = app.GetAccelDataMgr();
    ASSERT_NE(keys, nullptr);
    const DWORD ctrlM = OptPackKey(FVIRTKEY | FNOINVERT | FCONTROL, 'M');
    const DWORD ctrlShiftK = OptPackKey(FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 'K');
    ASSERT_NE(keys->GetUserData().FindCmd(ID_OPTIONS), nullptr);
    // The takeover further down needs this start: Ctrl+M must belong to the options command, or no
    // question would be asked.
    EXPECT_TRUE(keys->GetUserData().FindCmd(ID_OPTIONS)->FindKey(ctrlM));
    std::string title, question;
    // Both this and keyRows start with values the checks reject, 1 against 0 and -1 against 2, so
    // a handler that never got that far can't pass unnoticed.
    DWORD refused = 1;
    int keyRows = -1;
    platform::setModalHandler([&](CDialog& dlg) {
        auto* accel = dynamic_cast<CoptAccelDlg*>(&dlg);
        ASSERT_NE(accel, nullptr);
        CString text;
        accel->GetWindowText(text);
        title = text.GetString();
        CListBox* categories = accel->Categories();
        for (int i = 0; i < categories->GetCount(); ++i) {
            categories->GetText(i, text);
            if (text == J("ツール").c_str())
                categories->SetCurSel(i);
        }
        // Selecting a row from code sends no notification, so the dialog's change functions are
        // called directly. The category must come first, because it decides which commands are
        // listed.
        accel->OnCategoryChanged();
        CListBox* commands = accel->Commands();
        for (int i = 0; i < commands->GetCount(); ++i)
            if (static_cast<CoptAccelMenuElement*>(commands->GetItemDataPtr(i))->GetCmd() == ID_OPT_ACCEL_KEYS)
                commands->SetCurSel(i);
        accel->OnCommandChanged();
        ASSERT_EQ(accel->Keys()->GetCount(), 0);
        // Shift with a letter is no key of its own: nothing is captured.
        accel->KeyField()->KeyPressed('A', FSHIFT);
        refused = accel->KeyField()->GetKey();
        accel->KeyField()->KeyPressed('K', FCONTROL | FSHIFT);
        accel->Assign();
        // Ctrl+M belongs to the options command: taken over after the question.
        accel->KeyField()->KeyPressed('M', FCONTROL);
        // The question appears inside Assign, so the answer has to be queued beforehand. The
        // record of earlier boxes is cleared so that front() is this question.
        platform::queueAnswer(IDYES);
        platform::clearRecordedBoxes();
        accel->Assign();
        if (!platform::recordedBoxes().empty())
            question = platform::recordedBoxes().front().text;
        // The keys stand in the order they were assigned, Ctrl+Shift+K and then Ctrl+M. Moving row
        // 1 to the front reverses them, and the first key is the one the menus show.
        accel->Keys()->SetCurSel(1);
        accel->MoveToFront();
        keyRows = accel->Keys()->GetCount();
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    main->SendMessage(WM_COMMAND, ID_OPT_ACCEL_KEYS, 0);
    EXPECT_EQ(title, J("アクセラレータキーの設定"));
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(keyRows, 2);
    EXPECT_NE(question.find(J("[ツール] 環境設定")), std::string::npos) << question;
    const CoptAccelParam* bound = keys->GetUserData().FindCmd(ID_OPT_ACCEL_KEYS);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->GetCount(), 2);
    EXPECT_EQ(bound->GetAt(0), ctrlM);
    EXPECT_EQ(bound->GetAt(1), ctrlShiftK);
    // Passes both when the options command has no entry left and when it has one without Ctrl+M.
    EXPECT_FALSE(keys->GetUserData().FindCmd(ID_OPTIONS) && keys->GetUserData().FindCmd(ID_OPTIONS)->FindKey(ctrlM));
    // The menus show the new first key, and the options item none.
    EXPECT_EQ(menuItemText(keys, ID_OPT_ACCEL_KEYS), J("キーボードのカスタマイズ(&K)...") + "\tCtrl+M");
    EXPECT_EQ(menuItemText(keys, ID_OPTIONS), J("環境設定(&O)..."));
    // The user file: the magic, the count, then the pairs entry by entry.
    const std::string bytes = readBytes(platform::toOsPath(keys->GetUserAccelPath().GetString()));
    ASSERT_GE(bytes.size(), 8u);
    // Reads four bytes, lowest first: 8F A0 0A F8 gives 0xF80AA08F. The cast to unsigned char
    // keeps bytes from 0x80 up from being sign-extended and spoiling the higher bits. The caller
    // must make sure that at + 3 lies within the data.
    auto u32 = [&](size_t at) {
        return DWORD(static_cast<unsigned char>(bytes[at])) | DWORD(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               DWORD(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               DWORD(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(0), 0xF80AA08Fu);
    int pairs = 0;
    for (int i = 0; i < keys->GetUserData().GetCount(); ++i)
        pairs += keys->GetUserData().GetAt(i)->GetCount();
    EXPECT_EQ(u32(4), DWORD(pairs));
    // Eight bytes of header and eight per pair, with nothing after them: 3 pairs make 32 bytes.
    EXPECT_EQ(bytes.size(), 8u + 8u * DWORD(pairs));
    bool found = false;
    // Steps pair by pair, each a command followed by its key, and looks at two neighbours at once,
    // hence the 16 bytes required. A command with two keys takes two pairs in a row, and their
    // order in the file is the order of the keys.
    for (size_t at = 8; at + 16 <= bytes.size(); at += 8)
        if (u32(at) == ID_OPT_ACCEL_KEYS && u32(at + 4) == ctrlM && u32(at + 8) == ID_OPT_ACCEL_KEYS &&
            u32(at + 12) == ctrlShiftK)
            found = true;
    EXPECT_TRUE(found);
    // The next start reads the same keys back, in the same order.
    CoptAccelDataMgr restarted(app.m_pAppParam);
    ASSERT_TRUE(restarted.Initialize());
    ASSERT_TRUE(restarted.LoadUserAccel());
    const CoptAccelParam* kept = restarted.GetUserData().FindCmd(ID_OPT_ACCEL_KEYS);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetCount(), 2);
    EXPECT_EQ(kept->GetAt(0), ctrlM);
    EXPECT_EQ(kept->GetAt(1), ctrlShiftK);
    EXPECT_EQ(menuItemText(&restarted, ID_OPT_ACCEL_KEYS), J("キーボードのカスタマイズ(&K)...") + "\tCtrl+M");

    // A damaged user file (cut inside its pairs) gives the built-in keys back.
    std::ofstream(platform::toOsPath(keys->GetUserAccelPath().GetString()), std::ios::binary)
        << bytes.substr(0, bytes.size() - 3);
    // The file now ends three bytes early while its header still announces the full number of
    // pairs. LoadUserAccel is expected to return true even so, and the old binding of Ctrl+M shows
    // that none of the changed keys was taken over.
    CoptAccelDataMgr damaged(app.m_pAppParam);
    ASSERT_TRUE(damaged.Initialize());
    ASSERT_TRUE(damaged.LoadUserAccel());
    ASSERT_NE(damaged.GetUserData().FindCmd(ID_OPTIONS), nullptr);
    EXPECT_TRUE(damaged.GetUserData().FindCmd(ID_OPTIONS)->FindKey(ctrlM));
    EXPECT_EQ(menuItemText(&damaged, ID_OPTIONS), J("環境設定(&O)...") + "\tCtrl+M");
    closeWithoutSaving(main);
}

}  // namespace
