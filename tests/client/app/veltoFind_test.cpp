// Find, replace and jump in the running workbench, driven by the keys and
// dialogs a user uses; the unknown-word search through the staged engine
// server; the web search in a browser window on a local page.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdTool.h"
#include "client/modules/edit/findDlg.h"
#include "platform/filedialog.h"
#include "dataAppParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/gdi.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <typeinfo>
#include <iterator>

namespace {

class WorkbenchFind : public WorkbenchRun {
protected:
    WorkbenchFind() : WorkbenchRun(writeEdictFixture, "QuillonFind") {}

    void TearDown() override { platform::setModalHandler({}); }

    // An EJ window holding the lines, its pane focused; null when it cannot be made.
    CveltoView* openWith(const std::string& lines, int count)
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        CveltoView* view = main ? newPairView(0) : nullptr;
        if (!view)
            return nullptr;
        CveltoEdit* pane = view->GetEdit();
        CdataNBase* model = pane->GetModel();
        const std::string text = work + "/find.txt";
        if (importLines(model, text, lines) != count)
            return nullptr;
        pane->Redraw(1, 1, -1, 6);
        pane->SetFocus();
        pumpUntil([] { return false; }, 50);
        return view;
    }

    // The user clicks back into the window: it is active again, the pane has the keys.
    void focus(CveltoEdit* pane)
    {
        main->mainWindow()->activateWindow();
        pane->SetFocus();
        pumpUntil([&] { return CWnd::GetFocus() == pane; }, 500);
    }

    void key(int k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(main->mainWindow()->windowHandle(), static_cast<Qt::Key>(k), modifiers);
        pumpUntil([] { return false; }, 20);
    }

    static std::string selected(CveltoEdit* pane)
    {
        int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
        if (!pane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2))
            return "";
        return std::to_string(s1) + ":" + std::to_string(p1) + "-" + std::to_string(p2) + "/" + std::to_string(side1);
    }

    static void click(CWnd* dialog, UINT id) { dialog->GetDlgItem(static_cast<int>(id))->SendMessage(BM_CLICK, 0, 0); }
    static void setText(CWnd* dialog, UINT id, const std::string& text)
    {
        // As typed: the dialog hears of the change.
        dialog->GetDlgItem(static_cast<int>(id))->SetWindowText(text.c_str());
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
    }

    // The user opens the menu bar's menu holding the command and chooses it:
    // false when no shown and enabled item has the id.
    bool choose(UINT id)
    {
        for (QMenu* menu : main->mainWindow()->menuBar()->findChildren<QMenu*>()) {
            emit menu->aboutToShow();  // the frame sets the items' states as the menu opens
            for (QAction* a : menu->actions())
                if (!a->menu() && a->data().toUInt() == id) {
                    if (!a->isEnabled() || !a->isVisible())
                        return false;
                    a->trigger();
                    pumpUntil([] { return false; }, 50);
                    return true;
                }
        }
        return false;
    }

    CveltoMainFrame* main = nullptr;
};

const std::string kLines = J("The cat sees a dog.\r\nA dog’s bite hurts the cat.\r\nCats and dogs eat.\r\n");

TEST_F(WorkbenchFind, CtrlFFindsForwardAndBackWithWrapAndTheDialogStaysWhileTheUserEdits)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->MoveCaret(1, 0, 0);

    key(Qt::Key_F, Qt::ControlModifier);
    CfindTextDlg* dialog = view->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    // "cat" and "dog" on two lines, the middle one empty: whichever comes first.
    setText(dialog, FIND_IDC_TEXT, "cat\r\n\r\ndog");
    click(dialog, FIND_IDC_FIND_NEXT);
    EXPECT_EQ(selected(pane), "1:4-7/0");
    click(dialog, FIND_IDC_FIND_NEXT);
    EXPECT_EQ(selected(pane), "1:15-18/0");
    // Ctrl+P in the find text brings the last search strings back.
    setText(dialog, FIND_IDC_TEXT, "");
    QWidget* edit = dialog->GetDlgItem(FIND_IDC_TEXT)->widget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    CString pasted;
    dialog->GetDlgItem(FIND_IDC_TEXT)->GetWindowText(pasted);
    EXPECT_EQ(std::string(pasted.GetString()), "cat\r\n\r\ndog");

    // F3 goes on from the selection, and past the end it wraps to the top.
    focus(pane);
    key(Qt::Key_F3);
    EXPECT_EQ(selected(pane), "2:2-5/0");
    key(Qt::Key_F3);
    EXPECT_EQ(selected(pane), "2:24-27/0");
    key(Qt::Key_F3);  // "Cats" and "dogs": case is not matched
    EXPECT_EQ(selected(pane), "3:0-3/0");
    key(Qt::Key_F3);
    EXPECT_EQ(selected(pane), "3:9-12/0");
    key(Qt::Key_F3);
    EXPECT_EQ(selected(pane), "1:4-7/0");
    key(Qt::Key_F3, Qt::ShiftModifier);  // back past the top: from the end
    EXPECT_EQ(selected(pane), "3:9-12/0");

    // The user types in the window; the dialog stays open beside it.
    pane->ClearMarks(1);
    pane->MoveCaret(1, 0, 0);
    focus(pane);
    QTest::keyClick(main->mainWindow()->windowHandle(), 'X');
    EXPECT_EQ(std::string(pane->GetModel()->GetText(1, 0, 1)), "XThe cat sees a dog.");
    ASSERT_EQ(view->GetFindDialog(), dialog);
    EXPECT_TRUE(dialog->IsWindowVisible());

    // Case on: "Cats" is passed over.
    dialog->GetDlgItem(FIND_IDC_CASE)->SendMessage(BM_CLICK, 0, 0);
    setText(dialog, FIND_IDC_TEXT, "Cat");
    click(dialog, FIND_IDC_FIND_NEXT);
    EXPECT_EQ(selected(pane), "3:0-3/0");

    // A regular expression: the direction is down and cannot be changed.
    click(dialog, FIND_IDC_REGEXP);
    EXPECT_FALSE(dialog->GetDlgItem(FIND_IDC_UP)->IsWindowEnabled());
    setText(dialog, FIND_IDC_TEXT, "h[a-z]+s");
    pane->ClearMarks(1);
    pane->MoveCaret(1, 0, 0);
    click(dialog, FIND_IDC_FIND_NEXT);
    EXPECT_EQ(selected(pane), "2:14-19/0");

    // A broken pattern is named and searches nothing.
    CmsgApi::ClearRecorded();
    setText(dialog, FIND_IDC_TEXT, "(cat");
    click(dialog, FIND_IDC_FIND_NEXT);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_NE(std::string(CmsgApi::Recorded().back().text.GetString()).find(J("検索パターン文字列の指定に誤りがあります。")), std::string::npos);
    EXPECT_NE(std::string(CmsgApi::Recorded().back().text.GetString()).find(J("位置: 5")), std::string::npos);
    EXPECT_EQ(selected(pane), "2:14-19/0");

    // The direction's search strings and options are in the settings for the next start.
    std::vector<CString> stored;
    int mode = 0;
    app.m_pAppParam->ReadFindHistory(0, stored, &mode, nullptr);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::string(stored[0].GetString()), "(cat");
    EXPECT_EQ(mode, 0x001E);

    click(dialog, IDCANCEL);
    EXPECT_EQ(view->GetFindDialog(), nullptr);
    closeWithoutSaving(main);
}

// Each command of the find family from its menu item, as from its key: the
// same dialog or effect either way.
TEST_F(WorkbenchFind, EachCommandDoesFromItsMenuItemWhatItsKeyDoes)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    std::vector<std::string> modal;
    platform::setModalHandler([&](CDialog& d) {
        modal.emplace_back(typeid(d).name());
        d.EndDialog(IDCANCEL);
    });
    struct Case {
        UINT id;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<std::string()> effect;  // what the command did, as text
        std::string expected;
    };
    const auto reset = [&] {
        pane->ClearMarks(1);
        pane->MoveCaret(1, 0, 0);
        focus(pane);
        modal.clear();
    };
    const auto findShown = [&] {
        CfindTextDlg* d = view->GetFindDialog();
        std::string s = d && d->IsWindowVisible() ? "find dialog" : "no find dialog";
        // Placed beside the caret's side (the source here) when it fits on the desktop.
        RECT v{}, r{};
        view->GetWindowRect(&v);
        if (d)
            d->GetWindowRect(&r);
        POINT corner{};
        if (d && findDialogCorner(v, platform::desktopRect(), SIZE{r.right - r.left, r.bottom - r.top},
                                  GetSystemMetrics(SM_CYCAPTION), 0, &corner) &&
            (r.left != corner.x || r.top != corner.y))
            s += " at " + std::to_string(r.left) + "," + std::to_string(r.top) + ", not " +
                 std::to_string(corner.x) + "," + std::to_string(corner.y);
        if (d)
            click(d, IDCANCEL);
        return s;
    };
    const auto jumpShown = [&] {
        CfindJumpSentenceDlg* d = view->GetJumpDialog();
        const std::string s = d && d->IsWindowVisible() ? "jump dialog" : "no jump dialog";
        if (d)
            click(d, IDCANCEL);
        return s;
    };
    const auto modalShown = [&] { return modal.empty() ? std::string("none") : modal.front(); };
    // F3 and Shift+F3 go on with the last search: "dog".
    const auto searched = [&] {
        key(Qt::Key_F, Qt::ControlModifier);
        if (CfindTextDlg* d = view->GetFindDialog()) {
            setText(d, FIND_IDC_TEXT, "dog");
            click(d, FIND_IDC_FIND_NEXT);
            click(d, IDCANCEL);
        }
        reset();
    };
    const Case cases[] = {
        {FIND_CMD_FIND, Qt::Key_F, Qt::ControlModifier, {}, findShown, "find dialog"},
        {FIND_CMD_NEXT, Qt::Key_F3, {}, searched, [&] { return selected(pane); }, "1:15-18/0"},
        {FIND_CMD_PREV, Qt::Key_F3, Qt::ShiftModifier, searched, [&] { return selected(pane); }, "3:9-12/0"},
        {FIND_CMD_REPLACE, Qt::Key_H, Qt::ControlModifier, {}, modalShown, typeid(CfindReplaceDlg).name()},
        {FIND_CMD_JUMP_DIALOG, Qt::Key_J, Qt::ControlModifier, {}, jumpShown, "jump dialog"},
        // "sees" is a word the staged engine does not know.
        {FIND_CMD_UNKNOWN_WORD, Qt::Key_U, Qt::ControlModifier, {}, modalShown, typeid(CfindUnknownWordDlg).name()},
    };
    for (const Case& c : cases)
        for (const bool menu : {true, false}) {
            SCOPED_TRACE(std::to_string(c.id) + (menu ? " from the menu" : " from the key"));
            reset();
            if (c.before)
                c.before();
            if (menu)
                ASSERT_TRUE(choose(c.id)) << "no enabled menu item";
            else
                key(c.key, c.modifiers);
            EXPECT_EQ(c.effect(), c.expected);
        }
    closeWithoutSaving(main);
}

TEST_F(WorkbenchFind, FindsOnTheTranslationSideToo)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->SetSentenceText(2, J("犬が猫をかむ。").c_str(), 1, 0);
    pane->SetSentenceText(3, J("猫と犬が食べる。").c_str(), 1, 0);
    pane->MoveCaret(1, 0, 1);
    key(Qt::Key_F, Qt::ControlModifier);
    CfindTextDlg* dialog = view->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    setText(dialog, FIND_IDC_TEXT, J("猫"));
    click(dialog, FIND_IDC_FIND_NEXT);
    EXPECT_EQ(selected(pane), "2:4-6/1");
    click(dialog, FIND_IDC_FIND_NEXT);
    EXPECT_EQ(selected(pane), "3:0-2/1");
    closeWithoutSaving(main);
}

TEST_F(WorkbenchFind, CtrlHReplacesOneThenAllAndOneUndoTakesTheWholeRunBack)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    pane->MoveCaret(1, 0, 0);
    // A full history that already holds the coming replacement.
    app.m_pAppParam->WriteDialogInt("Replace", "rcnt", FIND_REPLACE_HISTORY);
    for (int i = 0; i < FIND_REPLACE_HISTORY; ++i) {
        CString name, item;
        name.Format("rstr%02d", i);
        item.Format("w%02d", i);
        app.m_pAppParam->WriteDialogString("Replace", name.GetString(), i == 7 ? "wolf" : item.GetString());
    }
    int replaced = -1;
    platform::setModalHandler([&](CDialog& d) {
        auto* dialog = dynamic_cast<CfindReplaceDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        setText(dialog, FIND_IDC_TEXT, "dog");
        setText(dialog, FIND_IDC_REPLACE_WITH, "wolf");
        // The case box is the dialog's own: on, "dog" in "dogs" still matches.
        click(dialog, FIND_IDC_CASE);
        click(dialog, FIND_IDC_REPLACE_ALL);
        replaced = dialog->m_nReplaced;
        click(dialog, IDCANCEL);
    });
    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(std::string(model->GetText(1, 0, 1)), "The cat sees a wolf.");
    EXPECT_EQ(std::string(model->GetText(2, 0, 1)), J("A wolf’s bite hurts the cat."));
    EXPECT_EQ(std::string(model->GetText(3, 0, 1)), "Cats and wolfs eat.");
    // The replacement history: at most 20, the newest first, no duplicates.
    int count = 0;
    std::vector<std::string> history;
    app.m_pAppParam->GetDialogInt("Replace", "rcnt", &count, 0);
    for (int i = 0; i < count; ++i) {
        CString name, item;
        name.Format("rstr%02d", i);
        app.m_pAppParam->GetDialogString("Replace", name.GetString(), &item, "");
        history.emplace_back(item.GetString());
    }
    ASSERT_EQ(count, FIND_REPLACE_HISTORY);
    EXPECT_EQ(history.front(), "wolf");
    EXPECT_EQ(std::count(history.begin(), history.end(), "wolf"), 1);
    EXPECT_EQ(history[7], "w06");
    EXPECT_EQ(history.back(), "w19");

    // Ctrl+Z once: the whole run comes back.
    focus(pane);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(std::string(model->GetText(1, 0, 1)), "The cat sees a dog.");
    EXPECT_EQ(std::string(model->GetText(2, 0, 1)), J("A dog’s bite hurts the cat."));
    EXPECT_EQ(std::string(model->GetText(3, 0, 1)), "Cats and dogs eat.");

    // One replacement: the selection that matches is replaced, the next found.
    pane->SetSelection(1, 4, 0, 1, 7, 0, 2);
    platform::setModalHandler([&](CDialog& d) {
        auto* dialog = dynamic_cast<CfindReplaceDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        setText(dialog, FIND_IDC_REPLACE_WITH, "lynx");
        click(dialog, FIND_IDC_REPLACE);
        click(dialog, IDCANCEL);
    });
    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(std::string(model->GetText(1, 0, 1)), "The lynx sees a dog.");
    EXPECT_EQ(selected(pane), "2:24-27/0");
    closeWithoutSaving(main);
}

TEST_F(WorkbenchFind, CtrlJJumpsToTheNumberClampedToTheDocument)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    key(Qt::Key_J, Qt::ControlModifier);
    CfindJumpSentenceDlg* dialog = view->GetJumpDialog();
    ASSERT_NE(dialog, nullptr);
    const struct {
        const char* typed;
        int sentence;
    } cases[] = {{"2", 2}, {"0", 1}, {"-4", 1}, {"99", 3}, {"1", 1}};
    for (const auto& c : cases) {
        setText(dialog, FIND_IDC_SENTENCE, c.typed);
        click(dialog, FIND_IDC_JUMP);
        pumpUntil([&] { return pane->GetCaretSentence() == c.sentence; }, 500);
        EXPECT_EQ(pane->GetCaretSentence(), c.sentence) << c.typed;
        CString shown;
        dialog->GetDlgItem(FIND_IDC_SENTENCE)->GetWindowText(shown);
        EXPECT_EQ(std::string(shown.GetString()), std::to_string(c.sentence)) << c.typed;
    }
    click(dialog, FIND_IDC_BOTTOM);
    pumpUntil([&] { return pane->GetCaretSentence() == 3; }, 500);
    EXPECT_EQ(pane->GetCaretSentence(), 3);
    EXPECT_TRUE(dialog->IsWindowVisible());
    closeWithoutSaving(main);
}

// The web search takes the selected text, or else the keyword box's, to the
// search engine's keyword address in a browser window (a local page here:
// nothing comes from the network).
TEST_F(WorkbenchFind, WebSearchTakesTheSelectionOrTheKeywordBoxToTheSearchPage)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    const std::string page = work + "/search.html";
    std::ofstream(page, std::ios::binary) << "<html><body><p>Results</p></body></html>";
    auto& web = app.m_pAppParam->m_webSearch;
    web.m_nEngineIndex = 0;
    web.m_engineName = {"Local"};
    web.m_engineUrl1 = {QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString().c_str()};
    web.m_engineUrl2 = {(QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString() + "?q=").c_str()};
    web.m_engineKeywordEncode = {1};
    web.m_nFixedWindow = 1;
    const auto address = [&]() -> std::string {
        auto* html = dynamic_cast<CveltoViewHtml*>(app.GetActiveView());
        return html ? std::string(html->m_strAddress.GetString()) : std::string();
    };

    pane->SetSelection(2, 9, 0, 2, 13, 0, 2);
    ASSERT_TRUE(choose(FIND_CMD_WEB_SEARCH));  // from its menu item
    EXPECT_NE(address().find("search.html?q=bite"), std::string::npos) << address();
    EXPECT_EQ(std::string(main->GetWebKeyword().GetString()), "bite");
    EXPECT_EQ(std::string(app.m_pAppParam->GetWebHistoryItem(2, 0).GetString()), "bite");

    // With the browser window in front the keyword box's text goes, in the
    // engine's code page (932 here).
    main->SetWebKeyword(J("猫").c_str());
    view->SendMessage(WM_COMMAND, FIND_CMD_WEB_SEARCH, 0);
    EXPECT_NE(address().find("search.html?q=%94%4C"), std::string::npos) << address();

    // Ctrl+F in the browser window's page opens the page's find dialog (the
    // browser window's menus have no find item; its tool button is 36004 too).
    auto* html = dynamic_cast<CveltoViewHtml*>(app.GetActiveView());
    ASSERT_NE(html, nullptr);
    html->SetFocus();
    pumpFor(50);
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(html->GetFindDialog(), nullptr);
    EXPECT_TRUE(html->GetFindDialog()->IsWindowVisible());
    EXPECT_TRUE(html->GetFindDialog()->GetDlgItem(FIND_IDC_WORD)->IsWindowVisible());
    html->GetFindDialog()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    // F3 there searches the page for the page's strings.
    CveltoViewHtml::s_astrHtmlFindStrings = {"Results"};
    html->SetFocus();
    pumpFor(50);
    key(Qt::Key_F3);
    EXPECT_EQ(std::string(html->GetPageSelectionText().GetString()), "Results");
    CveltoViewHtml::s_astrHtmlFindStrings.clear();
    closeWithoutSaving(main);
}

// Ctrl+U: the engine's first unknown word from the word at the caret is
// selected and shown; the same word again is passed over while the box is on;
// past the last one the search ends at the document's end.
TEST_F(WorkbenchFind, CtrlUShowsEachUnknownWordOnceAndEndsAtTheDocumentsEnd)
{
    CveltoView* view = openWith(J("The cat sees a zorblax.\r\nA zorblax eats the quintar.\r\n"), 2);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->ClearMarks(1);
    pane->MoveCaret(1, 17, 0);  // inside "zorblax"
    std::vector<std::string> shown;
    platform::setModalHandler([&](CDialog& d) {
        auto* dialog = dynamic_cast<CfindUnknownWordDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        // The search closes the dialog past the last word: the word shown stays.
        for (int i = 0; i < 5; ++i) {
            CString word;
            dialog->GetDlgItem(FIND_IDC_UNKNOWN_WORD)->GetWindowText(word);
            if (!shown.empty() && shown.back() == word.GetString())
                break;
            shown.emplace_back(word.GetString());
            click(dialog, FIND_IDC_NEXT);
        }
    });
    CmsgApi::ClearRecorded();
    focus(pane);
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(shown, (std::vector<std::string>{"zorblax", "quintar"}));
    bool ended = false;
    for (const auto& r : CmsgApi::Recorded())
        ended = ended || r.number == FIND_MSG_UNKNOWN_END;
    EXPECT_TRUE(ended);
    EXPECT_EQ(pane->GetCaretSentence(), 2);
    closeWithoutSaving(main);
}

// Replacing an unknown word changes the sentence; met again later, the word
// comes with the replacement chosen for it.
TEST_F(WorkbenchFind, CtrlUReplacesAWordAndOffersTheSameReplacementWhenItComesBack)
{
    CveltoView* view = openWith(J("A zorblax eats.\r\nThe zorblax eats a book.\r\n"), 2);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->ClearMarks(1);
    pane->MoveCaret(1, 0, 0);
    std::string word, offered;
    platform::setModalHandler([&](CDialog& d) {
        auto* dialog = dynamic_cast<CfindUnknownWordDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->GetDlgItem(FIND_IDC_REPLACE)->IsWindowEnabled());  // the word itself
        setText(dialog, FIND_IDC_UNKNOWN_REPLACE, "zorb");
        EXPECT_TRUE(dialog->GetDlgItem(FIND_IDC_REPLACE)->IsWindowEnabled());
        click(dialog, FIND_IDC_REPLACE);
        CString w, r;
        dialog->GetDlgItem(FIND_IDC_UNKNOWN_WORD)->GetWindowText(w);
        dialog->GetDlgItem(FIND_IDC_UNKNOWN_REPLACE)->GetWindowText(r);
        word = w.GetString();
        offered = r.GetString();
        click(dialog, IDCANCEL);
    });
    focus(pane);
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(std::string(pane->GetModel()->GetText(1, 0, 1)), "A zorb eats.");
    EXPECT_EQ(word, "zorblax");
    EXPECT_EQ(offered, "zorb");
    EXPECT_EQ(pane->GetCaretSentence(), 2);
    closeWithoutSaving(main);
}

// The unknown-word list: a word met five times is written once, in the EJ
// line form, in the order first found; the count goes only to the trace.
TEST_F(WorkbenchFind, UnknownWordListWritesEachWordOnceInTheDirectionsForm)
{
    CveltoView* view = openWith(J("A zorblax eats a zorblax.\r\nThe cat eats.\r\nZorblax, zorblax and a quintar; zorblax.\r\n"), 3);
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->ClearMarks(1);
    pane->MoveCaret(2, 3, 0);
    const std::string list = work + "/words.opt";
    platform::clearFileDialogs();
    platform::queueFileAnswer(list);
    CmsgApi::ClearRecorded();
    ASSERT_TRUE(choose(TOOL_CMD_UNKNOWN_LIST));  // from its menu item
    std::ifstream in(list, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "zorblax:\r\nZorblax:\r\nquintar:\r\n");
    ASSERT_EQ(platform::recordedFileDialogs().size(), 1u);
    EXPECT_EQ(platform::recordedFileDialogs()[0].fileName, "default.opt");
    bool counted = false;
    for (const auto& r : CmsgApi::Recorded())
        counted = counted || std::string(r.text.GetString()) ==
                                 J("最後まで未知語検索を行いました。未知語は 3 個ありました。");
    EXPECT_TRUE(counted);
    // The caret is back where it was.
    EXPECT_EQ(pane->GetCaretSentence(), 2);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchFind, UnknownWordListWithoutUnknownWordsSaysSoAndWritesNoFile)
{
    CveltoView* view = openWith(J("The cat eats.\r\nA dog eats a book.\r\n"), 2);
    ASSERT_NE(view, nullptr);
    view->GetEdit()->MoveCaret(1, 0, 0);
    platform::clearFileDialogs();
    CmsgApi::ClearRecorded();
    view->SendMessage(WM_COMMAND, TOOL_CMD_UNKNOWN_LIST, 0);
    EXPECT_TRUE(platform::recordedFileDialogs().empty());
    bool none = false, ended = false;
    for (const auto& r : CmsgApi::Recorded()) {
        none = none || std::string(r.text.GetString()) == J("未知語はありません。");
        ended = ended || r.number == FIND_MSG_UNKNOWN_END;
    }
    EXPECT_TRUE(none);
    EXPECT_TRUE(ended);
    closeWithoutSaving(main);
}

// The pointer resting on the find text (of the find and of the replace
// dialog) shows how to give several strings and Ctrl+P, under its titled
// information icon, kept to 250 pixels and gone after eight seconds.
TEST_F(WorkbenchFind, TheFindTextsTipTellsOfSeveralStringsAndCtrlP)
{
    CveltoView* view = openWith(kLines, 3);
    ASSERT_NE(view, nullptr);
    const auto check = [&](CDialog* dialog, CToolTipCtrl& tip) {
        QWidget* edit = dialog->GetDlgItem(FIND_IDC_TEXT)->widget();
        ASSERT_NE(edit, nullptr);
        auto* area = qobject_cast<QAbstractScrollArea*>(edit);
        QWidget* under = area ? area->viewport() : edit;
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), under->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(under, &rest);
        QWidget* balloon = tip.balloon();
        ASSERT_NE(balloon, nullptr);
        EXPECT_TRUE(balloon->isVisible());
        auto* title = balloon->findChild<QLabel*>("title");
        auto* text = balloon->findChild<QLabel*>("text");
        auto* icon = balloon->findChild<QLabel*>("icon");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8("検索する文字列"));
        EXPECT_EQ(text->text(), QString::fromUtf8("改行で区切ると複数語句の指定が可能になります。"
                                                  "またCTRL+Pキーを入力すると前回検索文字列がセットできます。"));
        EXPECT_TRUE(icon && !icon->pixmap().isNull());
        EXPECT_LE(text->width(), 250);
        EXPECT_EQ(tip.GetDisplayTime(), 8000);
        // For a look at the tip on a real screen (a screenshot run).
        if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS")) {
            dialog->ShowWindow(SW_SHOW);
            pumpFor(std::atoi(hold));
        }
        // Typing puts it away.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(edit, &press);
        EXPECT_EQ(tip.balloon(), nullptr);
    };
    key(Qt::Key_F, Qt::ControlModifier);
    CfindTextDlg* find = view->GetFindDialog();
    ASSERT_NE(find, nullptr);
    check(find, find->m_tip);
    bool replaceSeen = false;
    platform::setModalHandler([&](CDialog& d) {
        if (auto* replace = dynamic_cast<CfindReplaceDlg*>(&d)) {
            replaceSeen = true;
            check(replace, replace->m_tip);
        }
        d.EndDialog(IDCANCEL);
    });
    focus(view->GetEdit());
    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(replaceSeen);
    closeWithoutSaving(main);
}

}  // namespace

