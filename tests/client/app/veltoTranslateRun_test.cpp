// The translation run in the running workbench: an EJ window's translate-all
// command, sent to its view as the menu sends it, goes through the staged
// engine server on a private bus and fills every sentence's translation.
#include "veltoApp.h"

#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "msgApi.h"
#include "platform/msgbox.h"
#include "servers/single/testBus.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoEdit.h"
#include "veltoMainFrm.h"
#include "veltoResources.h"
#include "veltoView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

bool hasJapanese(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x81; });
}

// The workbench started offscreen on a private bus with the staged servers and
// a small dictionary.
class WorkbenchTranslateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        CmsgApi::SetInteractive(false);
        ASSERT_TRUE(m_bus.ok());
        work = m_dir.path().toStdString();
        writeEdictFixture(work + "/edict");
        setenv("QUILLON_EDICT", (work + "/edict").c_str(), 1);
    }
    // Starts the application, in multi-server mode when asked.
    CveltoMainFrame* start(BOOL multiServer)
    {
        app.m_EngineAccess.SetMultiServer(multiServer);
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonRun" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        std::replace(folder.begin(), folder.end(), '/', '\\');
        app.SetProgramFolder(folder.c_str());
        if (!app.InitInstance())
            return nullptr;
        auto* main = app.GetMainFrame();
        if (main)
            main->mainWindow()->show();
        return main;
    }

    // The lines as the window's sentences, translated all through the window's
    // view as the menu command does it; the model once the run has ended.
    CdataNBase* translateAll(CveltoChildFrame* frame, const char* name, const std::string& lines, int count)
    {
        CveltoView* view = frame->GetPairView();
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        CveltoEdit* pane = view->GetEdit();
        CdataNBase* model = pane->GetModel();
        const std::string text = work + "/" + name;
        std::ofstream(text, std::ios::binary) << lines;
        model->DeleteSentence(1, 1);
        EXPECT_EQ(model->GetIo()->ImportText(0, text.c_str(), 0, 0, 1), count);
        pane->Redraw(1, 1, -1, 6);
        view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        EXPECT_NE(view->m_runInfo.nKind, 0);
        EXPECT_TRUE(pumpUntil([&] { return view->m_runInfo.nKind == 0 && !pane->IsTranslating(); }, 60000));
        return model;
    }

    PrivateBus m_bus;
    QTemporaryDir m_dir;
    std::string work;
    CveltoApp app;
};

TEST_F(WorkbenchTranslateRun, TranslateAllInAnEJWindowGivesEverySentenceItsJapanese)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    CdataNBase* model = translateAll(frame, "three.txt",
                                     "The dog is here.\r\nA cat eats a pen.\r\nMy friend reads the book.\r\n", 3);
    ASSERT_NE(model, nullptr);
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(hasJapanese(model->GetText(s, 1, 1)));
        EXPECT_EQ(model->GetFlags(s, 1) & 0x0F01, 0x0101);
    }

    main->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// Multi-server mode: each document window gets a server process of its own,
// and two windows translate at the same time, each finishing with its own text.
TEST_F(WorkbenchTranslateRun, TwoEJWindowsInMultiServerModeTranslateAtOnceEachWithItsOwnResults)
{
    auto* main = start(TRUE);
    ASSERT_NE(main, nullptr);

    struct Window {
        CveltoChildFrame* frame;
        CveltoView* view;
        CveltoEdit* pane;
        CdataNBase* model;
    };
    const char* texts[2] = {"The dog is here.\r\nA cat eats a pen.\r\n", "My friend reads the book.\r\nThe pen is here.\r\n"};
    constexpr int kRepeats = 30;
    std::vector<Window> windows;
    for (int w = 0; w < 2; ++w) {
        ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->GetEngineAccess(), nullptr);
        CveltoView* view = frame->GetPairView();
        ASSERT_NE(view, nullptr);
        CveltoEdit* pane = view->GetEdit();
        CdataNBase* model = pane->GetModel();
        const std::string text = work + "/w" + std::to_string(w) + ".txt";
        // Runs long enough that the first still translates when the second
        // window has been brought to the front, however loaded the machine.
        {
            std::ofstream out(text, std::ios::binary);
            for (int i = 0; i < kRepeats; ++i)
                out << texts[w];
        }
        model->DeleteSentence(1, 1);
        ASSERT_EQ(model->GetIo()->ImportText(0, text.c_str(), 0, 0, 1), 2 * kRepeats);
        pane->Redraw(1, 1, -1, 6);
        windows.push_back({frame, view, pane, model});
    }
    // As the user does it: start the run in one window, bring the other to the
    // front and start its run while the first is still translating.
    for (const Window& w : windows) {
        w.frame->MDIActivate();
        ASSERT_NE(w.frame->GetEngineAccess(), nullptr);
        w.view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
    }
    EXPECT_NE(windows[0].view->m_runInfo.nKind, 0);
    EXPECT_NE(windows[1].view->m_runInfo.nKind, 0);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [](const Window& w) { return w.view->m_runInfo.nKind == 0 && !w.pane->IsTranslating(); });
        },
        60000));
    for (const Window& w : windows)
        for (int s = 1; s <= 2 * kRepeats; ++s) {
            EXPECT_TRUE(hasJapanese(w.model->GetText(s, 1, 1)));
            EXPECT_EQ(w.model->GetFlags(s, 1) & 0x0F01, 0x0101);
        }
    // Each window's translations are of its own sentences.
    EXPECT_NE(std::string(windows[0].model->GetText(1, 1, 1)), std::string(windows[1].model->GetText(1, 1, 1)));

    main->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// A reset of the engine connection leaves the window with a live connection
// of its own, through which the next run translates.
TEST_F(WorkbenchTranslateRun, AfterAnEngineConnectionResetTheWindowStillTranslates)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    doc->ResetEngineConnection();
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    EXPECT_NE(app.m_EngineAccess.GetServerProcessId(frame->GetSafeHwnd()), 0u);

    CdataNBase* model = translateAll(frame, "reset.txt", "The dog is here.\r\n", 1);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(hasJapanese(model->GetText(1, 1, 1)));

    model->ClearModified();
    doc->SetModifiedFlag(FALSE);
    main->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

// The main road as the user walks it: a text file opened as the open command
// opens it (the document template with the path and the text kind) shows its
// sentences in the window's pane, translate-all fills them, and a correction
// typed into a translation comes back with everything else from the pair file
// the document saved, once the window is closed and the file reopened.
TEST_F(WorkbenchTranslateRun, OpenedTextTranslatedCorrectedAndSavedComesBackFromItsPairFile)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    const std::string text = work + "/road.txt";
    const char* sentences[] = {"The dog is here.", "A cat eats a pen.", "My friend reads the book."};
    {
        std::ofstream out(text, std::ios::binary);
        for (const char* line : sentences)
            out << line << "\r\n";
    }
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TEXT;
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, text.c_str(), TRUE));
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(doc->GetFirstView(), view);
    CveltoEdit* pane = view->GetEdit();
    ASSERT_NE(pane, nullptr);
    CdataNBase* model = pane->GetModel();
    ASSERT_EQ(doc->GetModel(), model);
    ASSERT_EQ(model->GetSentenceCount(), 3);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(std::string(model->GetText(s, 0, 1)), sentences[s - 1]) << s;

    view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
    ASSERT_TRUE(pumpUntil([&] { return view->m_runInfo.nKind == 0 && !pane->IsTranslating(); }, 60000));
    for (int s = 1; s <= 3; ++s)
        ASSERT_TRUE(hasJapanese(model->GetText(s, 1, 1))) << s;

    // "X" typed at the start of the second translation, as the keyboard gives it.
    pane->SetCaretPos(2, 0, 0, 1, 1, 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "X");
    QCoreApplication::sendEvent(pane->widget(), &press);
    std::vector<std::string> translations;
    for (int s = 1; s <= 3; ++s)
        translations.push_back(model->GetText(s, 1, 1));
    ASSERT_EQ(translations[1].front(), 'X');
    EXPECT_TRUE(doc->IsModified());

    // Saved as a pair file: the document's save with the pair-file kind.
    const std::string pairFile = work + "/road.edh";
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    ASSERT_TRUE(doc->OnSaveDocument(pairFile.c_str()));
    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(std::ifstream(pairFile, std::ios::binary).good());

    const HWND window = frame->GetSafeHwnd();
    doc->OnFileClose();
    ASSERT_FALSE(IsWindow(window));

    auto* reopened = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, pairFile.c_str(), TRUE));
    ASSERT_NE(reopened, nullptr);
    auto* view2 = dynamic_cast<CveltoView*>(reopened->GetFirstView());
    ASSERT_NE(view2, nullptr);
    ASSERT_NE(view2->GetEdit(), nullptr);
    CdataNBase* shown = view2->GetEdit()->GetModel();
    ASSERT_EQ(reopened->GetModel(), shown);
    ASSERT_EQ(shown->GetSentenceCount(), 3);
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(std::string(shown->GetText(s, 0, 1)), sentences[s - 1]);
        EXPECT_EQ(std::string(shown->GetText(s, 1, 1)), translations[s - 1]);
    }

    main->SendMessage(WM_CLOSE);
    app.ExitInstance();
}

}  // namespace
