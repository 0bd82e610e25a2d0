// The running workbench in this process with one document window of each
// direction: their tabs, pair panes, bars, panes and status panes. With
// QUILLON_SHOW_SECONDS set the window stays up that long (for a screenshot
// under a real X server).
#include "veltoApp.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "privateBus.h"
#include "veltoChildFrm.h"
#include "veltoMainFrm.h"
#include "veltoResources.h"
#include "veltoView.h"
#include "dataNBase.h"
#include "dataFileKind.h"
#include "dataNIo.h"
#include "documentText.h"
#include "veltoDoc.h"

#include "client/modules/edit/veltoEdit.h"
#include "platform/gdi.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabBar>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <fstream>
#include <cstdlib>
#include <unistd.h>

namespace {

// Starts the workbench of the staged tree and shows its main window; null when
// the start failed.
CveltoMainFrame* startWorkbench(CveltoApp& app)
{
    platform::setInteractive(false);
    CmsgApi::SetInteractive(false);
    SetResourceString(IDS_INSTANCE_NAME, ("QuillonShow" + std::to_string(getpid())).c_str());
    std::string folder = QUILLON_STAGE_DIR "/bin/";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    app.SetProgramFolder(folder.c_str());
    if (!app.InitInstance())
        return nullptr;
    auto* frame = dynamic_cast<CveltoMainFrame*>(app.m_pMainWnd);
    if (!frame)
        return nullptr;
    // Without a window manager a maximised window keeps its size: take the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame->mainWindow()->setGeometry(screen->availableGeometry());
    frame->mainWindow()->show();
    // The start opened the new documents of FRAME NewType; each test makes its own.
    frame->CloseAllSheets();
    QElapsedTimer clock;
    clock.start();
    while (!frame->GetSheets().empty() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    frame->mainWindow()->activateWindow();
    QCoreApplication::processEvents();
    return frame;
}

void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(Workbench, ShowsAPairWindowOfEachDirectionInTabsWithItsBarsAndPanes)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);

    CDocument* ej = app.CreateDocument(0, nullptr, TRUE);
    CDocument* je = app.CreateDocument(1, nullptr, TRUE);
    ASSERT_NE(ej, nullptr);
    ASSERT_NE(je, nullptr);
    std::vector<int> kinds;
    for (CMDIChildWnd* sheet : frame->GetSheets())
        if (auto* child = dynamic_cast<CveltoChildFrame*>(sheet)) {
            kinds.push_back(child->GetDirection());
            auto* view = dynamic_cast<CveltoView*>(child->GetActiveView());
            ASSERT_NE(view, nullptr);
            ASSERT_NE(view->GetEdit(), nullptr);
            EXPECT_EQ(view->GetSplitState(), VIEW_SPLIT_LOWER);
        }
    EXPECT_EQ(kinds, (std::vector<int>{0, 1}));
    for (UINT id : {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_WEB})
        EXPECT_TRUE(frame->GetToolBar(id)->IsBarVisible()) << id;
    for (UINT id : {MAIN_PANE_TDIC, MAIN_PANE_EQUIV, MAIN_PANE_TRM})
        EXPECT_TRUE(frame->GetPane(id)->IsPaneVisible()) << id;
    // A first start: no window placement saved yet, so no bookmark or assignment pane.
    EXPECT_FALSE(frame->GetPane(MAIN_PANE_BOOKMARK)->IsPaneVisible());
    EXPECT_FALSE(frame->GetPane(MAIN_PANE_ASSIGN)->IsPaneVisible());

    // The status panes follow the active window: its direction and caret.
    pumpFor(600);
    EXPECT_EQ(std::string(frame->m_wndStatusBar.GetPaneText(2)), "JE");
    EXPECT_EQ(std::string(frame->m_wndStatusBar.GetPaneText(3)), J("原文     1 :    0"));

    if (const char* seconds = std::getenv("QUILLON_SHOW_SECONDS"))
        pumpFor(1000 * std::atoi(seconds));
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// FRAME NewType 3 makes a window of each direction at the start; ActiveType 1
// (the shipped setting) names the EJ one, which must stay active once the main
// window is shown and the events of the show have run.
TEST(Workbench, TheStartLeavesTheWindowOfActiveTypeActive)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    platform::setInteractive(false);
    CmsgApi::SetInteractive(false);
    SetResourceString(IDS_INSTANCE_NAME, ("QuillonStartActive" + std::to_string(getpid())).c_str());
    std::string folder = QUILLON_STAGE_DIR "/bin/";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    CveltoApp app;
    app.SetProgramFolder(folder.c_str());
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<CveltoMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(app.m_pAppParam->m_nNewType, 3);
    ASSERT_EQ(app.m_pAppParam->m_nActiveType, 1);
    pumpFor(800);
    auto* active = dynamic_cast<CveltoChildFrame*>(frame->MDIGetActive());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetDirection(), 0);
    EXPECT_EQ(std::string(frame->m_wndStatusBar.GetPaneText(2)), "EJ");
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

TEST(Workbench, DocumentWindowsHoldTheirDocumentParametersWhileTheyStand)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    ASSERT_NE(app.CreateDocument(1, nullptr, TRUE), nullptr);
    std::vector<CveltoChildFrame*> children;
    for (CMDIChildWnd* sheet : frame->GetSheets())
        if (auto* child = dynamic_cast<CveltoChildFrame*>(sheet))
            children.push_back(child);
    ASSERT_EQ(children.size(), 2u);
    for (CveltoChildFrame* child : children) {
        CdataDocParam* param = app.m_pAppParam->GetDocParam(child);
        ASSERT_NE(param, nullptr) << child->GetDirection();
        EXPECT_EQ(param->GetKind(), child->GetDirection());
        EXPECT_EQ(param->m_hOwnerWnd, child->GetSafeHwnd());
        EXPECT_EQ(param->GetFrame(), static_cast<CdataDocFrame*>(child));
    }
    EXPECT_EQ(app.m_pAppParam->CountChildFrames(-1), 2);
    CWnd* je = children[1];
    je->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pAppParam->GetDocParam(je), nullptr);
    EXPECT_EQ(app.m_pAppParam->CountChildFrames(-1), 1);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

QDockWidget* dock(CDockPane* pane) { return qobject_cast<QDockWidget*>(pane->widget()); }

TEST(Workbench, BarAndPaneLayoutSurvivesARestart)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    {
        CveltoApp app;
        CveltoMainFrame* frame = startWorkbench(app);
        ASSERT_NE(frame, nullptr);
        frame->SendMessage(WM_COMMAND, 36192);  // the dictionary pane switch: hidden
        frame->SendMessage(WM_COMMAND, 36136);  // the translation-memory bar switch: hidden
        frame->mainWindow()->addDockWidget(Qt::RightDockWidgetArea, dock(frame->GetPane(MAIN_PANE_BOOKMARK)));
        pumpFor(100);
        frame->SendMessage(WM_CLOSE);
        ASSERT_EQ(app.m_pMainWnd, nullptr) << "the close went through";
        app.ExitInstance();
    }
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(std::string(app.GetProfileString("WORKSPACE", "BarState", "")).empty());
    pumpFor(100);
    QMainWindow* window = frame->mainWindow();
    EXPECT_FALSE(frame->GetPane(MAIN_PANE_TDIC)->IsPaneVisible());
    EXPECT_TRUE(frame->GetPane(MAIN_PANE_EQUIV)->IsPaneVisible());
    EXPECT_EQ(window->dockWidgetArea(dock(frame->GetPane(MAIN_PANE_BOOKMARK))), Qt::RightDockWidgetArea);
    EXPECT_FALSE(frame->GetToolBar(MAIN_BAR_TM)->IsBarVisible());
    EXPECT_TRUE(frame->GetToolBar(MAIN_BAR_TRANSLATE)->IsBarVisible());
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// Keywords searched with the return key in the web bar's box come back in
// the box after a restart, the newest first, with the one the box showed at
// the close selected.
TEST(Workbench, KeywordHistoryIsInTheBoxAfterARestartWithTheLastKeywordSelected)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    const std::vector<std::string> typed = {"tea ceremony", "\u201cquiet\u201d garden", "\u7d05\u8449 maple"};
    {
        CveltoApp app;
        CveltoMainFrame* frame = startWorkbench(app);
        ASSERT_NE(frame, nullptr);
        auto* box = qobject_cast<QComboBox*>(frame->m_wndKeywordCombo.widget());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->lineEdit(), nullptr);
        // What the return key in the box does before it searches (the search
        // itself opens a browser window, not wanted here).
        for (const std::string& k : typed) {
            frame->m_wndKeywordCombo.SetWindowText(platform::toCp932(QString::fromStdString(k)).c_str());
            app.m_pAppParam->AddKeywordHistory(platform::toCp932(QString::fromStdString(k)).c_str());
            frame->SetWebKeyword(platform::toCp932(QString::fromStdString(k)).c_str());
        }
        frame->m_wndKeywordCombo.SetWindowText(platform::toCp932(QString::fromStdString(typed[1])).c_str());
        frame->SendMessage(WM_CLOSE);
        ASSERT_EQ(app.m_pMainWnd, nullptr) << "the close went through";
        app.ExitInstance();
    }
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < frame->m_wndKeywordCombo.GetCount(); ++i) {
        CString item;
        frame->m_wndKeywordCombo.GetLBText(i, item);
        items.push_back(platform::fromCp932(item.GetString()).toStdString());
    }
    EXPECT_EQ(items, (std::vector<std::string>{typed[2], typed[1], typed[0]}));
    EXPECT_EQ(platform::fromCp932(frame->GetWebKeyword().GetString()).toStdString(), typed[1]);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// The tool buttons: a command with a desktop icon name shows the theme's
// icon, the workbench's own commands an icon of ours; none is left blank.
TEST(Workbench, ToolButtonsShowTheThemesIconsAndOurOwnForTheWorkbenchsCommands)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    const struct {
        UINT bar, id;
        const char* themeName;  // null: one of ours
    } cases[] = {{MAIN_BAR_STANDARD, 57601, "document-open"}, {MAIN_BAR_STANDARD, 57603, "document-save"},
                 {MAIN_BAR_STANDARD, 57635, "edit-cut"},      {MAIN_BAR_STANDARD, 57607, "document-print"},
                 {MAIN_BAR_TRANSLATE, 36022, "process-stop"}, {MAIN_BAR_STANDARD, 36101, nullptr},
                 {MAIN_BAR_TRANSLATE, 36189, nullptr},        {MAIN_BAR_TM, 36090, nullptr}};
    for (const auto& c : cases) {
        auto* bar = qobject_cast<QToolBar*>(frame->GetToolBar(c.bar)->widget());
        ASSERT_NE(bar, nullptr) << c.bar;
        QAction* action = nullptr;
        for (QAction* a : bar->actions())
            if (a->data().toUInt() == c.id)
                action = a;
        ASSERT_NE(action, nullptr) << c.id;
        const QIcon icon = action->icon();
        EXPECT_FALSE(icon.pixmap(22, 22).isNull()) << c.id;
        if (c.themeName) {
            EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(c.themeName))) << c.themeName;
            EXPECT_EQ(icon.name().toStdString(), c.themeName) << c.id;
        } else {
            EXPECT_TRUE(icon.name().isEmpty()) << c.id;
            // Our own is drawn sharp at two pixels a unit too.
            EXPECT_EQ(icon.pixmap(QSize(22, 22), 2.0).width(), 44) << c.id;
        }
    }
    if (const char* seconds = std::getenv("QUILLON_SHOW_SECONDS"))
        pumpFor(1000 * std::atoi(seconds));
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

std::vector<std::string> styleBoxItems(CveltoMainFrame* frame)
{
    std::vector<std::string> items;
    for (int i = 0; i < frame->m_wndStyleCombo.GetCount(); ++i) {
        CString item;
        frame->m_wndStyleCombo.GetLBText(i, item);
        items.emplace_back(item);
    }
    return items;
}

std::string selectedStyle(CveltoMainFrame* frame)
{
    CString text;
    frame->m_wndStyleCombo.GetLBText(frame->m_wndStyleCombo.GetCurSel(), text);
    return std::string(text);
}

TEST(Workbench, StyleBoxFollowsTheActiveWindowAndTheChosenStyleBecomesItsStyle)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    app.m_pAppParam->GetStyleList().Add("Mine", 1, STYLEKIND_USER);
    app.m_pAppParam->GetStyleList().Add("Yours", 0, STYLEKIND_USER);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    ASSERT_NE(app.CreateDocument(1, nullptr, TRUE), nullptr);
    std::vector<CveltoChildFrame*> children;
    for (CMDIChildWnd* sheet : frame->GetSheets())
        children.push_back(dynamic_cast<CveltoChildFrame*>(sheet));
    ASSERT_EQ(children.size(), 2u);
    CdataDocParam* je = app.m_pAppParam->GetDocParam(children[1]);
    ASSERT_NE(je, nullptr);

    // The JE window is active: the JE styles, its own selected.
    const std::vector<std::string> jeStyles = styleBoxItems(frame);
    EXPECT_EQ(jeStyles.size(), 2u);
    EXPECT_NE(std::find(jeStyles.begin(), jeStyles.end(), "Mine"), jeStyles.end());
    EXPECT_EQ(selectedStyle(frame), std::string(je->GetStyleName()));

    // The user picks "Mine": the window and its direction take it.
    auto* box = qobject_cast<QComboBox*>(frame->m_wndStyleCombo.widget());
    ASSERT_NE(box, nullptr);
    const int mine = static_cast<int>(std::find(jeStyles.begin(), jeStyles.end(), "Mine") - jeStyles.begin());
    box->setCurrentIndex(mine);
    emit box->activated(mine);
    EXPECT_EQ(std::string(je->GetStyleName()), "Mine");
    EXPECT_EQ(std::string(app.m_pAppParam->GetStyleName(1)), "Mine");

    // The EJ window: its styles, none of the JE ones.
    children[0]->MDIActivate();
    const std::vector<std::string> ejStyles = styleBoxItems(frame);
    EXPECT_EQ(std::find(ejStyles.begin(), ejStyles.end(), "Mine"), ejStyles.end());
    EXPECT_NE(std::find(ejStyles.begin(), ejStyles.end(), "Yours"), ejStyles.end());

    // A style the settings check settled on reaches the box and the window.
    CdataDocParam::Services()->ShowStyle(0, "Yours");
    EXPECT_EQ(selectedStyle(frame), "Yours");
    EXPECT_EQ(std::string(app.m_pAppParam->GetDocParam(children[0])->GetStyleName()), "Yours");
    EXPECT_EQ(std::string(app.m_pAppParam->GetStyleName(0)), "Yours");
    EXPECT_EQ(std::string(app.m_pAppParam->GetStyleName(1)), "Mine");

    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// The pane the user works in: the active pane of the active window's view.
CveltoEdit* activePane(CveltoMainFrame* frame)
{
    auto* child = dynamic_cast<CveltoChildFrame*>(frame->MDIGetActive());
    auto* view = child ? dynamic_cast<CveltoView*>(child->GetActiveView()) : nullptr;
    return view ? view->GetEdit() : nullptr;
}

// What the user sees of a pane is what a full repaint draws, and the caret
// stands where the display puts the caret's position.
void expectPaintedTrue(CveltoEdit* pane, const std::string& what)
{
    platform::Surface* surface = pane->GetSurface();
    const QImage shown = surface->image().copy();
    CeditNDispPair* display = pane->GetDisplay();
    int sentence = 0, position = 0;
    short sub = 0, side = 0;
    display->GetCaret(&sentence, &position, &sub, &side);
    int x = 0, y = 0;
    display->PositionToPoint(sentence, position, sub, side, &x, &y);
    const platform::CaretState caret = platform::caretState();
    EXPECT_EQ(caret.owner, pane->GetSafeHwnd()) << what;
    EXPECT_EQ(caret.hideCount, 0) << what;
    EXPECT_EQ(caret.pos.x, x) << what;
    EXPECT_EQ(caret.pos.y, y) << what;
    pane->Redraw(1, 1, -1, 6);
    EXPECT_TRUE(shown == surface->image()) << what << ": the pane shows something a full repaint does not";
}

struct TypedState {
    int sentences;
    const char* source1;
    const char* translation1;
    const char* source2;
    int sentence, position, side;
};

TypedState typedState(CveltoEdit* pane)
{
    CdataNBase* model = pane->GetModel();
    TypedState t{};
    t.sentences = model->GetSentenceCount();
    t.source1 = model->GetText(1, 0, 1);
    t.translation1 = model->GetText(1, 1, 1);
    t.source2 = t.sentences >= 2 ? model->GetText(2, 0, 1) : "";
    short sub = 0, side = 0;
    pane->GetDisplay()->GetCaret(&t.sentence, &t.position, &sub, &side);
    t.position += sub;
    t.side = side;
    return t;
}

// Real key events on the main window, as the window system delivers them:
// each letter lands at the caret, the caret moves on, and the pane shows at
// once what it holds; the editing keys and arrows work on both sides.
TEST(Workbench, TypingInTheWindowAdvancesTheCaretAndPaintsEachKeyAtOnce)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    pumpFor(100);
    CveltoEdit* pane = activePane(frame);
    ASSERT_NE(pane, nullptr);
    QWindow* window = frame->mainWindow()->windowHandle();
    ASSERT_NE(window, nullptr);
    platform::Surface* surface = pane->GetSurface();
    CeditNDispPair* display = pane->GetDisplay();
    const QPoint inSource(display->GetSourceLeft() + 4, pane->GetCanvas()->GetLineHeight() / 2 + 4);
    QTest::mouseClick(window, Qt::LeftButton, {}, surface->mapTo(frame->mainWindow(), inSource));
    pumpFor(50);
    ASSERT_EQ(QApplication::focusWidget(), surface);

    // Each letter: the text grows at the caret and the caret follows it.
    std::string typed;
    for (char c : std::string("Hello")) {
        const QImage before = surface->image().copy();
        QTest::keyClick(window, c);
        typed += c;
        const TypedState t = typedState(pane);
        EXPECT_EQ(std::string(t.source1), typed);
        EXPECT_EQ(t.position, int(typed.size()));
        EXPECT_FALSE(before == surface->image()) << "nothing painted for " << c;
        expectPaintedTrue(pane, "after " + typed);
    }

    struct KeyStep {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TypedState expected;
    };
    const KeyStep steps[] = {
        {"Left", Qt::Key_Left, {}, {1, "Hello", "", "", 1, 4, 0}},
        {"Left", Qt::Key_Left, {}, {1, "Hello", "", "", 1, 3, 0}},
        {"Backspace", Qt::Key_Backspace, {}, {1, "Helo", "", "", 1, 2, 0}},
        {"Delete", Qt::Key_Delete, {}, {1, "Heo", "", "", 1, 2, 0}},
        {"Right", Qt::Key_Right, {}, {1, "Heo", "", "", 1, 3, 0}},
        {"Home", Qt::Key_Home, {}, {1, "Heo", "", "", 1, 0, 0}},
        {"End", Qt::Key_End, {}, {1, "Heo", "", "", 1, 3, 0}},
        {"Tab", Qt::Key_Tab, {}, {1, "Heo", "", "", 1, 0, 1}},
        {"A", Qt::Key_A, {}, {1, "Heo", "A", "", 1, 1, 1}},
        {"B", Qt::Key_B, {}, {1, "Heo", "AB", "", 1, 2, 1}},
        {"Backspace", Qt::Key_Backspace, {}, {1, "Heo", "A", "", 1, 1, 1}},
        {"Tab", Qt::Key_Tab, {}, {1, "Heo", "A", "", 1, 0, 0}},
        {"Right", Qt::Key_Right, {}, {1, "Heo", "A", "", 1, 1, 0}},
        // Enter splits the sentence at the caret and the caret starts the new one.
        {"Return", Qt::Key_Return, {}, {2, "H", "A", "eo", 2, 0, 0}},
        {"Up", Qt::Key_Up, {}, {2, "H", "A", "eo", 1, 0, 0}},
        {"Down", Qt::Key_Down, {}, {2, "H", "A", "eo", 2, 0, 0}},
        // Backspace at the start of a sentence joins it to the one before:
        // English sentences with a blank between, the caret at the join.
        {"Backspace", Qt::Key_Backspace, {}, {1, "H eo", "A", "", 1, 2, 0}},
    };
    for (const KeyStep& step : steps) {
        // A letter as the keyboard gives it, with its text; other keys by code.
        if (step.label[1] == 0)
            QTest::keyClick(window, step.label[0], step.modifiers);
        else
            QTest::keyClick(window, step.key, step.modifiers);
        const TypedState t = typedState(pane);
        const std::string what = step.label;
        EXPECT_EQ(t.sentences, step.expected.sentences) << what;
        EXPECT_STREQ(t.source1, step.expected.source1) << what;
        EXPECT_STREQ(t.translation1, step.expected.translation1) << what;
        EXPECT_STREQ(t.source2, step.expected.source2) << what;
        EXPECT_EQ(t.sentence, step.expected.sentence) << what;
        EXPECT_EQ(t.position, step.expected.position) << what;
        EXPECT_EQ(t.side, step.expected.side) << what;
        expectPaintedTrue(pane, what + " to " + t.source1 + "/" + t.translation1);
    }

    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// Clicks in the real window place the caret by the pane's rules: a point in
// the lower half of a sentence's blank line stands for the line above it, and
// a point past the middle of a glyph puts the caret after it (a wide one here).
TEST(Workbench, AClickPlacesTheCaretByTheHalfLineAndTheHalfGlyph)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    CDocument* doc = app.CreateDocument(0, nullptr, TRUE);
    ASSERT_NE(doc, nullptr);
    pumpFor(100);
    CveltoEdit* pane = activePane(frame);
    ASSERT_NE(pane, nullptr);
    CdataNBase* model = pane->GetModel();
    const std::string source = J("A “quill” pen."), translation = J("羽根ペンです。");
    model->SetText(1, 0, source.c_str(), 1, 0);
    model->SetText(1, 1, translation.c_str(), 1, 0);
    ASSERT_GT(model->InsertSentence(model->GetRowCount(), "A desk.", J("机です。").c_str(), 1, 0, 0, "A desk.", 1, 0, 0), 0);
    pane->Redraw(1, 1, -1, 6);
    pumpFor(50);
    QWindow* window = frame->mainWindow()->windowHandle();
    ASSERT_NE(window, nullptr);
    platform::Surface* surface = pane->GetSurface();
    CeditNDispPair* display = pane->GetDisplay();
    const int lh = pane->GetCanvas()->GetLineHeight();
    // Where the display draws the caret before a position (pane coordinates).
    auto edge = [&](int position, int side) {
        int x = 0, y = 0;
        EXPECT_LE(display->PositionToPoint(1, position, 0, side, &x, &y), 0) << position;
        return QPoint(x, y);
    };
    struct Case {
        const char* what;
        QPoint at;
        int sentence, position, side;
    };
    // "p" of "pen" is byte 12 of the source (the quotes take two bytes each);
    // "根" bytes 2 and 3 of the translation.
    const QPoint p = edge(12, 0), e = edge(13, 0), ne = edge(2, 1), pe = edge(4, 1);
    const int overP = (p.x() + e.x()) / 2 - 1, middle = (ne.x() + pe.x()) / 2;
    ASSERT_GT(pe.x() - ne.x(), 8) << "a double-byte glyph is wide";
    const int sourceEnd = int(source.size());
    const Case cases[] = {
        {"left of the middle of 根", {middle - 2, ne.y() + lh / 2}, 1, 2, 1},
        {"right of the middle of 根", {middle + 2, ne.y() + lh / 2}, 1, 4, 1},
        {"upper half of the blank line", {overP, p.y() + lh + lh / 4}, 1, sourceEnd, 0},
        {"lower half of the blank line", {overP, p.y() + lh + lh * 3 / 4}, 1, 12, 0},
        {"first line of the next sentence", {overP, p.y() + 2 * lh + lh / 4}, 2, 7, 0},
    };
    for (const Case& c : cases) {
        // Clicks apart in time, so that no two make a double click.
        pumpFor(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseClick(window, Qt::LeftButton, {}, surface->mapTo(frame->mainWindow(), c.at));
        pumpFor(20);
        int s = 0, pos = 0;
        short sub = 0, side = 0;
        display->GetCaret(&s, &pos, &sub, &side);
        EXPECT_EQ(s, c.sentence) << c.what;
        EXPECT_EQ(pos + sub, c.position) << c.what;
        EXPECT_EQ(side, c.side) << c.what;
    }
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// The memory's pane holds the memory library's own window, and the window
// takes exactly the pane's inside, also below the 200 x 80 the other panes keep.
TEST(Workbench, TheMemoryPaneHoldsTheMemorysWindowAtTheSizeOfItsInside)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    pumpFor(100);
    QWidget* inside = frame->m_wndTrmBar.GetContents();
    ASSERT_NE(inside, nullptr);
    auto* matches = inside->findChild<QListWidget*>("matches");
    ASSERT_NE(matches, nullptr) << "the memory's window is not in its pane";
    QWidget* memory = matches->parentWidget();
    ASSERT_NE(memory->findChild<QPlainTextEdit*>("source"), nullptr);
    auto fills = [&] {
        return memory->size() == inside->size() && memory->mapTo(inside, QPoint(0, 0)) == QPoint(0, 0);
    };
    EXPECT_TRUE(fills()) << memory->width() << "x" << memory->height() << " in " << inside->width() << "x"
                         << inside->height();
    // The pane taken out and made small: the window follows it exactly.
    auto* dock = qobject_cast<QDockWidget*>(frame->m_wndTrmBar.widget());
    ASSERT_NE(dock, nullptr);
    dock->setFloating(true);
    dock->resize(150, 100);
    pumpFor(200);
    EXPECT_TRUE(inside->width() < 200 || inside->height() < 80) << inside->width() << "x" << inside->height();
    EXPECT_TRUE(fills()) << memory->width() << "x" << memory->height() << " in " << inside->width() << "x"
                         << inside->height();
    dock->resize(420, 260);
    pumpFor(200);
    EXPECT_GT(inside->width(), 300);
    EXPECT_TRUE(fills()) << memory->width() << "x" << memory->height() << " in " << inside->width() << "x"
                         << inside->height();
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// The memory's tool bar, sharing its row of the bottom dock bar with another
// bar, takes whole spans of its widest button, at most two; one when the row
// leaves less; alone, or in another dock bar, all it wants.
TEST(Workbench, TheMemoryBarSharingTheBottomRowTakesAtMostTwoSpansOfItsWidestButton)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    QMainWindow* w = frame->mainWindow();
    CexpToolBar* memoryBar = frame->GetToolBar(MAIN_BAR_TM);
    ASSERT_NE(memoryBar, nullptr);
    auto* memory = qobject_cast<QToolBar*>(memoryBar->widget());
    auto* standard = qobject_cast<QToolBar*>(frame->GetToolBar(MAIN_BAR_STANDARD)->widget());
    ASSERT_TRUE(memory && standard);
    pumpFor(200);
    // The layout the next start reads is left as it was found.
    const QByteArray layout = w->saveState();
    const int widest = memoryBar->GetWidestButton();
    ASSERT_GT(widest, 0);
    const int wanted = memory->sizeHint().width();
    ASSERT_GT(wanted, 2 * widest);
    ASSERT_EQ(w->toolBarArea(memory), Qt::BottomToolBarArea);
    EXPECT_GE(memory->width(), wanted) << "alone in its row";

    // The standard bar dragged down beside it.
    w->addToolBar(Qt::BottomToolBarArea, standard);
    pumpFor(200);
    ASSERT_EQ(standard->y(), memory->y());
    EXPECT_EQ(memory->width(), 2 * widest);
    if (const char* seconds = std::getenv("QUILLON_SHOW_SECONDS"))
        pumpFor(1000 * std::atoi(seconds));

    // A window so narrow that the row leaves one span and a half.
    const QRect wide = w->geometry();
    w->resize(standard->sizeHint().width() + widest * 3 / 2, wide.height());
    pumpFor(200);
    ASSERT_EQ(w->width(), standard->sizeHint().width() + widest * 3 / 2) << "the window keeps its width";
    EXPECT_EQ(memory->width(), widest);
    w->setGeometry(wide);
    pumpFor(200);
    EXPECT_EQ(memory->width(), 2 * widest);

    // Alone again, and in the top dock bar beside the others: no limit.
    w->addToolBar(Qt::TopToolBarArea, standard);
    pumpFor(200);
    EXPECT_GE(memory->width(), wanted);
    w->addToolBar(Qt::TopToolBarArea, memory);
    pumpFor(200);
    EXPECT_EQ(memory->maximumWidth(), QWIDGETSIZE_MAX);
    w->restoreState(layout);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// Each shown pane of the view shows what a full repaint of it draws, in an
// image of the screen's pixels.
void expectPanesPaintedTrue(CveltoView* view, const std::string& what)
{
    std::vector<std::pair<CveltoEdit*, QImage>> shown;
    for (CveltoEdit* pane : {view->m_pUpperEdit, view->m_pLowerEdit}) {
        platform::Surface* surface = pane->GetSurface();
        if (pane->IsHidden() || surface->height() < 2)
            continue;
        shown.emplace_back(pane, surface->image().copy());
        EXPECT_EQ(shown.back().second.size(), surface->size() * surface->devicePixelRatioF()) << what;
    }
    // The leading pane repaints itself and its partner whole.
    CveltoEdit* leading = view->m_pUpperEdit->m_nLeading == 1 ? view->m_pUpperEdit : view->m_pLowerEdit;
    leading->Redraw(1, 1, -1, 6);
    for (const auto& [pane, image] : shown)
        EXPECT_TRUE(image == pane->GetSurface()->image())
            << what << ": the " << (pane == view->m_pUpperEdit ? "upper" : "lower") << " pane shows an old picture";
}

// The two panes show the same document at two places; whatever changes their
// sizes (the window, the splitter, a collapse and a new split, with either
// pane leading), each shows what it holds.
TEST(Workbench, BothPanesRepaintAfterAResizeASplitterMoveAndANewSplit)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    pumpFor(100);
    auto* child = dynamic_cast<CveltoChildFrame*>(frame->MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CveltoView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->m_pUpperEdit->GetModel();
    for (int i = 1; i <= 40; ++i) {
        std::string source = "Sentence " + std::to_string(i) + " of the document";
        for (int k = 0; k < i % 3; ++k)
            source += ", which goes on for a while and wraps onto more lines of the pane";
        model->InsertSentence(model->GetRowCount(), (source + ".").c_str(), J("文の訳です。").c_str(), 1, 0, 0, "", 1,
                              0, 0);
    }
    model->DeleteSentence(1, 1);
    QWindow* window = frame->mainWindow()->windowHandle();
    QWidget* top = frame->mainWindow();
    auto barTop = [&] {
        return view->m_pUpperEdit->GetSurface()->height();
    };
    auto clickIn = [&](CveltoEdit* pane) {
        platform::Surface* s = pane->GetSurface();
        QTest::mouseClick(window, Qt::LeftButton, {}, s->mapTo(top, QPoint(s->width() / 2, 10)));
        pumpFor(20);
    };
    auto barPoint = [&](int y) { return view->widget()->mapTo(top, QPoint(view->widget()->width() / 2, y)); };
    auto doubleClickBar = [&] {
        const QPoint at = barPoint(barTop() + 2);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        pumpFor(50);
    };

    // Split at half height; the lower pane leads and scrolls away from the top.
    doubleClickBar();
    ASSERT_EQ(view->GetSplitState(), VIEW_SPLIT_BOTH);
    view->m_pLowerEdit->GetDisplay()->ScrollToSentence(20);
    pumpFor(20);
    expectPanesPaintedTrue(view, "split");

    const QSize size = top->size();
    top->resize(size.width() - 150, size.height() - 120);
    pumpFor(100);
    expectPanesPaintedTrue(view, "smaller window");
    top->resize(size);
    pumpFor(100);
    expectPanesPaintedTrue(view, "larger window");

    // The splitter dragged down and up, with each pane leading.
    for (CveltoEdit* leading : {view->m_pLowerEdit, view->m_pUpperEdit}) {
        clickIn(leading);
        for (int by : {60, -90}) {
            const int from = barTop() + 2;
            QTest::mousePress(window, Qt::LeftButton, {}, barPoint(from));
            QTest::mouseMove(window, barPoint(from + by / 2));
            QTest::mouseMove(window, barPoint(from + by));
            QTest::mouseRelease(window, Qt::LeftButton, {}, barPoint(from + by));
            pumpFor(50);
            ASSERT_EQ(view->GetSplitState(), VIEW_SPLIT_BOTH);
            EXPECT_NEAR(barTop(), from - 2 + by, 2);
            expectPanesPaintedTrue(view, std::string("splitter moved by ") + std::to_string(by) +
                                             (leading == view->m_pUpperEdit ? ", upper leading" : ", lower leading"));
        }
        // Collapsed to one pane and split again.
        doubleClickBar();
        ASSERT_NE(view->GetSplitState(), VIEW_SPLIT_BOTH);
        expectPanesPaintedTrue(view, "collapsed");
        doubleClickBar();
        ASSERT_EQ(view->GetSplitState(), VIEW_SPLIT_BOTH);
        expectPanesPaintedTrue(view, "split again");
    }

    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// The busy icon is drawn on the window's tab; its last step gives way to the
// saved icon 100 ms after the run ends, while the window handles its events.
TEST(Workbench, BusyIconShowsOnTheTabAndGivesWayWithoutBlockingTheWindow)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    pumpFor(50);
    auto* child = dynamic_cast<CveltoChildFrame*>(frame->MDIGetActive());
    ASSERT_NE(child, nullptr);
    QTabBar* tabs = frame->mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_TRUE(tabs->tabIcon(0).isNull());

    child->AnimateIcon(TRUE);
    QElapsedTimer clock;
    clock.start();
    // What the user sees: the tab itself, not the frame's record of it.
    while (tabs->tabIcon(0).isNull() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(tabs->tabIcon(0).isNull()) << "the busy icon is on the tab";
    // The animation shows the busy icon and the saved one (none) in turn; stop on the busy step.
    while (frame->GetSheetIcon(child) != 705 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(frame->GetSheetIcon(child), 705);
    ASSERT_FALSE(tabs->tabIcon(0).isNull());

    // Ended on the busy step: it stays up while events go on being handled.
    bool handled = false;
    QTimer::singleShot(10, [&] { handled = true; });
    clock.restart();
    child->AnimateIcon(FALSE);
    EXPECT_LT(clock.elapsed(), 50) << "the run's end waits on the user-interface thread";
    EXPECT_FALSE(tabs->tabIcon(0).isNull()) << "the busy icon stays on the tab";
    while (!tabs->tabIcon(0).isNull() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(handled);
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_TRUE(tabs->tabIcon(0).isNull()) << "the saved icon is back on the tab";
    EXPECT_EQ(frame->GetSheetIcon(child), 0);

    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

}  // namespace

namespace {

// Counts the paint events of the widgets of one window, calling back on each.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window, std::function<void()> each = {}) : m_window(window), m_each(std::move(each))
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == m_window) {
                ++m_count;
                if (m_each)
                    m_each();
            }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_each;
    int m_count = 0;
};

// A 10 MB text opened as a new document: while it is read and cut into
// sentences the window paints at least ten of its progress texts in a status
// bar, and the document then holds every sentence.
TEST(Workbench, ReadingALargeTextKeepsTheWindowLiveWithItsProgressInTheStatusBar)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QString::fromUtf8("large \u201cnovel\u201d.txt")).toStdString();
    int lines = 0;
    {
        std::ofstream out(path, std::ios::binary);
        size_t written = 0;
        while (written < 10u * 1024 * 1024) {
            const std::string line = platform::toCp932(QString::fromUtf8(
                "The \u201cquiet\u201d garden waits for rain number " + std::to_string(lines) + ", and the \u7d05\u8449 fall.\n"));
            out << line;
            written += line.size();
            ++lines;
        }
    }
    // The status texts the window painted while the import ran.
    // The document window's own status bar carries the import's texts.
    std::vector<std::string> seen;
    PaintCounter paints(frame->mainWindow(), [&] {
        auto* child = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        for (CStatusBar* bar : {static_cast<CStatusBar*>(&frame->m_wndStatusBar),
                                child ? static_cast<CStatusBar*>(&child->m_wndStatusBar) : nullptr})
            if (bar) {
                const std::string text = std::string(bar->GetPaneText(0));
                if (!text.empty() && std::find(seen.begin(), seen.end(), text) == seen.end())
                    seen.push_back(text);
            }
    });
    QElapsedTimer clock;
    clock.start();
    // The open command's own steps once the file is known as Shift-JIS text.
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TEXT;
    app.m_pAppParam->m_nEightBitConv = 0;
    const BOOL opened = doc->OnOpenDocument(platform::fromOsPath(path).c_str());
    const qint64 took = clock.elapsed();
    const int painted = paints.count();
    ASSERT_TRUE(opened);

    const auto progress = [](const std::string& text, const char* head) { return text.rfind(J(head), 0) == 0; };
    const long shown = std::count_if(seen.begin(), seen.end(), [&](const std::string& t) {
        return progress(t, "文字コードを変換しています") || progress(t, "ファイルを読み込んでいます") ||
               progress(t, "文を取り込んでいます");
    });
    EXPECT_GT(painted, 0);
    EXPECT_GE(shown, 10) << "progress texts painted while the text was read";
    auto* child = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetPairView()->GetEdit()->GetModel()->GetSentenceCount(), lines);
    std::printf("10 MB text opened in %lld ms, %ld progress texts seen, %d paints\n", static_cast<long long>(took),
                shown, painted);
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// A long insert stopped where the import offers it (the question about text
// that is not Shift-JIS, answered No) leaves the document as it was: its
// sentences, their texts and the name of its source.
TEST(Workbench, StoppingALongInsertAtItsQuestionLeavesTheDocumentAsItWas)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(1, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    auto* child = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(child, nullptr);
    CdataNBase* model = child->GetPairView()->GetEdit()->GetModel();
    QTemporaryDir dir;
    const std::string few = dir.filePath("few.txt").toStdString();
    ASSERT_EQ(importLines(model, few, platform::toCp932(QString::fromUtf8("春の庭。\n“静かな”池に雨が降る。\n"))), 2);
    const auto texts = [&] {
        std::vector<std::string> out;
        for (int n = 1; n <= model->GetSentenceCount(); ++n)
            out.emplace_back(model->GetText(n, 0, 1) ? model->GetText(n, 0, 1) : "");
        return out;
    };
    const std::vector<std::string> before = texts();
    const std::string ext = model->GetIo()->GetOriginalExt();

    // Six megabytes of Japanese with a broken double-byte character half-way.
    const std::string path = dir.filePath(QString::fromUtf8("長い “物語”.text")).toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        const std::string line = platform::toCp932(QString::fromUtf8("古い池に蛙が飛び込む水の音がする。\n"));
        for (size_t written = 0; written < 6u * 1024 * 1024; written += line.size()) {
            if (written >= 3u * 1024 * 1024 && written < 3u * 1024 * 1024 + line.size())
                out << "\x81\x20";
            out << line;
        }
    }
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(MSGRESULT_NO);
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TEXT;
    doc->InsertDocument(platform::fromOsPath(path).c_str());
    bool asked = false;
    for (const DmsgRecord& r : CmsgApi::Recorded())
        asked = asked || r.number == 40086;
    EXPECT_TRUE(asked);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(std::string(model->GetIo()->GetOriginalExt()), ext);
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

TEST(Workbench, ClosingTheMainWindowAsksForEachModifiedDocumentAndCancelKeepsEverythingOpen)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    CDocument* ej = app.CreateDocument(0, nullptr, TRUE);
    CDocument* je = app.CreateDocument(1, nullptr, TRUE);
    ASSERT_NE(ej, nullptr);
    ASSERT_NE(je, nullptr);
    ej->SetModifiedFlag(TRUE);
    je->SetModifiedFlag(TRUE);
    platform::clearRecordedBoxes();

    // Cancel on the first question: nothing closes, no second question.
    platform::queueAnswer(IDCANCEL);
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(IsWindow(frame->GetSafeHwnd()));
    EXPECT_EQ(frame->GetSheets().size(), 2u);
    EXPECT_TRUE(ej->IsModified());
    EXPECT_EQ(platform::recordedBoxes().size(), 1u);

    // No to both: each document is asked once, then everything closes.
    platform::clearRecordedBoxes();
    platform::queueAnswer(IDNO);
    platform::queueAnswer(IDNO);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(platform::recordedBoxes().size(), 2u);
    app.ExitInstance();
}

// A signal while a dialog waits for its answer: the dialog ends as cancelled,
// then the close, from the outer loop, asks for the modified document as the
// close command does; Cancel keeps it open.
TEST(Workbench, ASignalWithADialogOpenEndsTheDialogThenAsksToSaveEachModifiedDocument)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    CveltoApp app;
    CveltoMainFrame* frame = startWorkbench(app);
    ASSERT_NE(frame, nullptr);
    CDocument* ej = app.CreateDocument(0, nullptr, TRUE);
    ASSERT_NE(ej, nullptr);
    ej->SetModifiedFlag(TRUE);
    platform::clearRecordedBoxes();
    platform::queueAnswer(IDCANCEL);
    int shown = 0;
    // The signal arrives while the about box runs its own loop.
    platform::setModalHandler([&](CDialog&) {
        ++shown;
        ::raise(SIGTERM);
    });
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    platform::setModalHandler({});
    EXPECT_EQ(shown, 1);
    QElapsedTimer clock;
    clock.start();
    while (platform::recordedBoxes().empty() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_NE(platform::recordedBoxes()[0].type & MB_YESNOCANCEL, 0u);
    ASSERT_TRUE(IsWindow(frame->GetSafeHwnd()));
    EXPECT_EQ(frame->GetSheets().size(), 1u);
    EXPECT_TRUE(ej->IsModified());

    ej->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

}  // namespace
