// The translation run in the running workbench: an EJ window's translate-all
// command, sent to its view as the menu sends it, goes through the staged
// engine server on a private bus and fills every sentence's translation, or
// takes it from the workbench's translation memory.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataDocParamEJ.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "engineAccess.h"
#include "msgApi.h"
#include "optAccelDataMgr.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "servers/single/testBus.h"
#include "trmAccessManage.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoEdit.h"
#include "veltoMainFrm.h"
#include "veltoMultiDocTemplate.h"
#include "veltoResources.h"
#include "veltoView.h"
#include "client/modules/util/utilRegMessages.h"
#include "client/modules/cmd/trmCollectEntryDlg.h"
#include "platform/controls.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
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

class WorkbenchTranslateRun : public WorkbenchRun {
protected:
    WorkbenchTranslateRun() : WorkbenchRun(writeEdictFixture, "QuillonRun") {}
    // Starts the application, in multi-server mode when asked.
    CveltoMainFrame* start(BOOL multiServer) { return startIn(QUILLON_STAGE_DIR "/bin/", multiServer); }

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
        EXPECT_EQ(importLines(model, text, lines), count);
        pane->Redraw(1, 1, -1, 6);
        view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        EXPECT_NE(view->m_runInfo.nKind, 0);
        EXPECT_TRUE(runEnds(view, 60000));
        return model;
    }

    // A new EJ window holding the lines, its exact and near memory search on;
    // null when it cannot be made.
    CveltoView* openWithMemory(const std::string& lines, int count)
    {
        if (!app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = frame ? frame->GetPairView() : nullptr;
        if (!view)
            return nullptr;
        // The window's document parameters, entered as its client creation
        // enters them where it does not yet.
        CdataDocParam* doc = app.m_pAppParam->GetDocParam(frame);
        if (!doc) {
            doc = new CdataDocParam(app.m_pAppParam, nullptr, 0);
            app.m_pAppParam->SetDocParam(frame, doc);
        }
        doc->m_nTMSrchExact = 1;
        doc->m_nTMSrchNear = 1;
        doc->m_nOptTranUseTM = 1;
        CveltoEdit* pane = view->GetEdit();
        CdataNBase* model = pane->GetModel();
        const std::string text = work + "/memory.txt";
        if (importLines(model, text, lines) != count)
            return nullptr;
        pane->Redraw(1, 1, -1, 6);
        return view;
    }
    // The view's translate-all run to its end; its model, null when it does not end.
    CdataNBase* runAll(CveltoView* view)
    {
        if (!runToEnd(view, 60000))
            return nullptr;
        return view->GetEdit()->GetModel();
    }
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
    // The window kept its connection through the run: a second run in it
    // translates again (it once reached a connection the first run had given back).
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    ASSERT_TRUE(runToEnd(frame->GetPairView(), 60000));
    EXPECT_TRUE(hasJapanese(model->GetText(2, 1, 1)));

    closeWithoutSaving(main);
}

// The document's backup timer ticks on its view: while the window translates
// the ticks write nothing, after the run the next tick writes the backup. The
// timer is the document's own, only made to tick every 10 ms.
TEST_F(WorkbenchTranslateRun, BackupTicksWriteNothingWhileTheWindowTranslates)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    auto* doc = dynamic_cast<CveltoDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "The dog is here.\r\nA cat eats a pen.\r\nMy friend reads the book.\r\n";
    CveltoEdit* pane = view->GetEdit();
    ASSERT_EQ(importLines(pane->GetModel(), work + "/many.txt", lines), 120);
    pane->Redraw(1, 1, -1, 6);

    app.m_pAppParam->OverrideBackupIntervalForRun(1);
    ASSERT_TRUE(doc->ResetBackupTimer(platform::fromOsPath(work + "/story “draft”.edh").c_str()));
    const std::string backup = platform::toOsPath(doc->GetBackupPath().GetString());
    ASSERT_FALSE(backup.empty());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(backup))) << backup;  // the first one is written at once
    QFile::remove(QString::fromStdString(backup));
    view->SetTimer(reinterpret_cast<UINT_PTR>(view->GetSafeHwnd()), 10, nullptr);

    view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
    ASSERT_TRUE(pane->IsTranslating());
    QElapsedTimer clock;
    clock.start();
    bool writtenDuringRun = false;
    while (pane->IsTranslating() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        writtenDuringRun = writtenDuringRun || (pane->IsTranslating() && QFile::exists(QString::fromStdString(backup)));
    }
    const qint64 runMs = clock.elapsed();
    EXPECT_FALSE(pane->IsTranslating());
    EXPECT_GT(runMs, 50) << "the run was too short for the ticks to meet it";
    EXPECT_FALSE(writtenDuringRun);
    EXPECT_TRUE(pumpUntil([&] { return QFile::exists(QString::fromStdString(backup)); }, 5000));
    app.m_pAppParam->OverrideBackupIntervalForRun(-1);
    closeWithoutSaving(main);
}

// Single-server mode: closing another document while the active window
// translates leaves the active window's run alone; it ends with every
// sentence translated.
TEST_F(WorkbenchTranslateRun, ClosingAnotherDocumentDuringARunKeepsTheRunningWindowsState)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* other = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* running = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(other, running);
    CveltoView* view = running->GetPairView();
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "The dog is here.\r\nA cat eats a pen.\r\nMy friend reads the book.\r\n";
    ASSERT_EQ(importLines(model, work + "/many.txt", lines), 60);
    pane->Redraw(1, 1, -1, 6);

    view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
    ASSERT_TRUE(pane->IsTranslating());
    other->GetActiveDocument()->SetModifiedFlag(FALSE);
    other->SendMessage(WM_CLOSE);
    EXPECT_NE(view->m_runInfo.nKind, 0) << "the closing document cleared the running window's state";
    ASSERT_TRUE(runEnds(view, 60000));
    for (int s = 1; s <= model->GetSentenceCount(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(model->GetFlags(s, 1) & 0x0F01, 0x0101);
    }
    closeWithoutSaving(main);
}

// With the memory on in the document's parameters, a registered sentence and a
// near one are filled from the memory; only the third reaches the engine.
TEST_F(WorkbenchTranslateRun, MemoryAnswersRegisteredAndNearSentencesAndTheEngineTheRest)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    CtrmAccessManage* trm = main->GetTrmAccessManage(FALSE);
    ASSERT_NE(trm, nullptr);
    EXPECT_EQ(main->GetTrmAccessManage(TRUE), trm);
    const std::string stored = J("大きな犬は私の友達とここにいる。");
    ASSERT_EQ(trm->TMAddSentencePairDirect("The big dog is here with my friend.", stored.c_str(), 0), 0);
    CveltoView* view = openWithMemory(
        "The big dog is here with my friend.\r\nThe big cat is here with my friend.\r\nA cat eats a pen.\r\n", 3);
    ASSERT_NE(view, nullptr);
    CdataNBase* model = runAll(view);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetText(1, 1, 1), stored);
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0FFF, 0x0201);
    EXPECT_EQ(model->GetText(2, 1, 1), stored);
    EXPECT_EQ(model->GetFlags(2, 1) & 0x0FFF, 0x0401);
    EXPECT_TRUE(hasJapanese(model->GetText(3, 1, 1)));
    EXPECT_NE(model->GetText(3, 1, 1), stored);
    EXPECT_EQ(model->GetFlags(3, 1) & 0x0F01, 0x0101);

    closeWithoutSaving(main);
}

// A memory the start-up leaves for later (TMIniSw 2) is there but not ready
// until the run's first sentence starts it.
TEST_F(WorkbenchTranslateRun, MemoryLeftForLaterStartsAtTheRunsFirstSentence)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maravel\\QuillonV2\\SYSTEM", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD later = 2;
    ASSERT_EQ(RegSetValueExA(key, "TMIniSw", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&later), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->GetTrmAccessManage(TRUE), nullptr);
    EXPECT_EQ(main->GetTrmAccessManage(FALSE), nullptr);
    CveltoView* view = openWithMemory("The dog is here.\r\n", 1);
    ASSERT_NE(view, nullptr);
    CdataNBase* model = runAll(view);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0F01, 0x0101);  // an empty memory: the engine translates
    EXPECT_NE(main->GetTrmAccessManage(FALSE), nullptr);

    closeWithoutSaving(main);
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
    // Long enough that the first window's run cannot end while the second
    // window is brought to the front and starts its own.
    const int sentences = 40;
    std::string texts[2];
    for (int s = 0; s < sentences / 2; ++s) {
        texts[0] += "The dog is here.\r\nA cat eats a pen.\r\n";
        texts[1] += "My friend reads the book.\r\nThe pen is here.\r\n";
    }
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
        ASSERT_EQ(importLines(model, text, texts[w]), sentences);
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
        for (int s = 1; s <= sentences; ++s) {
            EXPECT_TRUE(hasJapanese(w.model->GetText(s, 1, 1)));
            EXPECT_EQ(w.model->GetFlags(s, 1) & 0x0F01, 0x0101);
        }
    // Each window's translations are of its own sentences.
    EXPECT_NE(std::string(windows[0].model->GetText(1, 1, 1)), std::string(windows[1].model->GetText(1, 1, 1)));

    closeWithoutSaving(main);
}

// Two EJ windows with their own settings share the one qlnej2A: the first has a
// user dictionary that renders "pen" its own way and writes plainly, the second
// has no such dictionary and writes です/ます. Each window, brought to the front
// in turn, translates as its own settings say, also after ten switches.
TEST_F(WorkbenchTranslateRun, TwoWindowsEachTranslateWithTheirOwnDictionariesAndSwitches)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    const std::string dictionary = work + "/pens";
    std::ofstream(dictionary + ".udc", std::ios::binary) << "QUILLON-USERDICT 1\npen\t1\t" << J("万年筆") << "\n";
    struct Window {
        CveltoChildFrame* frame;
        CdataDocParamEJ* param;
    };
    std::vector<Window> windows;
    for (int w = 0; w < 2; ++w) {
        ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        auto* param = dynamic_cast<CdataDocParamEJ*>(app.m_pAppParam->GetDocParam(frame));
        ASSERT_NE(param, nullptr);
        // As the translation-settings sheet leaves them for the window.
        param->m_mode.m_nDesumasu = w;
        if (w == 0) {
            CengineAccessDataDict d;
            d.SetPathName(dictionary.c_str());
            d.SetDictName(J("万年筆の辞書").c_str());
            d.SetKind(3);
            d.SetID(11);
            d.SetUsed(TRUE);
            param->m_dictInfo.m_dictList.Insert(0, d);
        }
        windows.push_back({frame, param});
    }
    auto translatedIn = [&](const Window& w, const char* name, const char* sentence) {
        w.frame->MDIActivate();
        EXPECT_EQ(app.GetActiveChildFrame(), w.frame);
        CdataNBase* model = translateAll(w.frame, name, std::string(sentence) + "\r\n", 1);
        return model ? platform::cp932ToUtf8(model->GetText(1, 1, 1)) : std::string();
    };
    struct Expect { const char* has; const char* hasNot; } own[2] = {{"万年筆", "です"}, {"ペン", "万年筆"}};
    const char* sentences[] = {"This is a pen.", "A pen.", "The pen is here."};
    for (int round = 0; round < 2; ++round)
        for (int w = 0; w < 2; ++w) {
            const std::string t = translatedIn(windows[size_t(w)], "s.txt", sentences[round]);
            EXPECT_NE(t.find(own[w].has), std::string::npos) << w << ": " << t;
            EXPECT_EQ(t.find(own[w].hasNot), std::string::npos) << w << ": " << t;
        }
    EXPECT_EQ(translatedIn(windows[0], "p.txt", "This is a pen."), "これは万年筆だ。");
    EXPECT_EQ(translatedIn(windows[1], "p.txt", "This is a pen."), "これはペンです。");
    for (int i = 0; i < 10; ++i)
        windows[size_t(i % 2)].frame->MDIActivate();
    for (int w : {1, 0}) {
        const std::string t = translatedIn(windows[size_t(w)], "t.txt", sentences[2]);
        EXPECT_NE(t.find(own[w].has), std::string::npos) << w << ": " << t;
        EXPECT_EQ(t.find(own[w].hasNot), std::string::npos) << w << ": " << t;
    }
    closeWithoutSaving(main);
}

// Keys typed in the pane of a pair window become the menus' commands through
// the user's key table of the window's menu: Ctrl+T translates the caret's
// sentence; once the user gives the command another key, only that key does.
TEST_F(WorkbenchTranslateRun, CtrlTTypedInThePaneTranslatesTheCaretSentenceThroughTheUserKeys)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(app.HasUserAccelerators());
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    const std::string text = work + "/keys.txt";
    ASSERT_EQ(importLines(model, text, "The dog is here.\r\nA cat eats a pen.\r\n"), 2);
    pane->Redraw(1, 1, -1, 6);

    auto type = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(pane->widget(), &press);
    };
    auto runEnds = [&] { return WorkbenchRun::runEnds(view, 60000); };
    // The keys are typed into the pane while it holds the focus, as a user
    // types them: the translate command waits for that focus, and the
    // window's activation, which may move it, comes through the event loop.
    auto focusPane = [&] {
        pane->SetFocus();
        return pumpUntil([&] { return CWnd::GetFocus() == pane; }, 10000);
    };

    pane->SetCaretPos(2, 0, 0, 0, 1, 0);
    ASSERT_TRUE(focusPane());
    type(Qt::Key_T, Qt::ControlModifier);
    EXPECT_NE(view->m_runInfo.nKind, 0);
    ASSERT_TRUE(runEnds());
    EXPECT_TRUE(std::string(model->GetText(1, 1, 1)).empty());
    EXPECT_TRUE(hasJapanese(model->GetText(2, 1, 1)));

    // The translate command moves to Ctrl+Shift+T.
    CoptAccelDataMgr* keys = app.GetAccelDataMgr();
    ASSERT_NE(keys, nullptr);
    CoptAccelData moved;
    const CoptAccelData& current = keys->GetUserData();
    for (int i = 0; i < current.GetCount(); ++i) {
        const CoptAccelParam* entry = current.GetAt(i);
        CoptAccelParam* copy = moved.AddCmd(entry->GetCmd());
        if (entry->GetCmd() == TRS_CMD_RUN)
            copy->Add(OptPackKey(FVIRTKEY | FCONTROL | FSHIFT, 'T'));
        else
            for (int k = 0; k < entry->GetCount(); ++k)
                copy->Add(entry->GetAt(k));
    }
    keys->SetUserAccelData(&moved);
    ASSERT_TRUE(keys->CreateAccelTables());

    pane->SetCaretPos(1, 0, 0, 0, 1, 0);
    ASSERT_TRUE(focusPane());
    type(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view->m_runInfo.nKind, 0);
    EXPECT_TRUE(std::string(model->GetText(1, 1, 1)).empty());
    type(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(view->m_runInfo.nKind, 0);
    ASSERT_TRUE(runEnds());
    EXPECT_TRUE(hasJapanese(model->GetText(1, 1, 1)));

    closeWithoutSaving(main);
}

// A release in the number column translates the sentences dragged over, but
// not while the main frame runs a translation-memory search: the engine is
// busy with it.
TEST_F(WorkbenchTranslateRun, NumberColumnReleaseWaitsForTheMemorySearchToEnd)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    ASSERT_EQ(importLines(model, work + "/number.txt", "The dog is here.\r\nA cat eats a pen.\r\n"), 2);
    pane->Redraw(1, 1, -1, 6);
    CeditNDispPair* display = pane->GetDisplay();
    QWidget* surface = pane->GetSurface();
    const QPointF at((display->GetNumberLeft() + display->GetSourceLeft()) / 2,
                     pane->m_nMargin + pane->GetCanvas()->GetLineHeight() / 2);
    auto clickNumber = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &press);
        QCoreApplication::sendEvent(surface, &release);
    };

    main->m_bTmSearching = TRUE;
    clickNumber();
    EXPECT_EQ(view->m_runInfo.nKind, 0) << "no translation while the memory is searched";
    EXPECT_EQ(pane->m_nLastTrsCmd, -1);
    main->m_bTmSearching = FALSE;
    clickNumber();
    EXPECT_NE(view->m_runInfo.nKind, 0);
    EXPECT_EQ(pane->m_nLastTrsCmd, 36021);
    ASSERT_TRUE(WorkbenchRun::runEnds(view, 60000));
    EXPECT_TRUE(hasJapanese(model->GetText(1, 1, 1)));
    EXPECT_TRUE(std::string(model->GetText(2, 1, 1)).empty());
    closeWithoutSaving(main);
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
    closeWithoutSaving(main);
}

// The main road as the user walks it: a text file opened as File > Open opens
// it shows its sentences in the window's pane, translate-all fills them, and a
// correction typed into a translation comes back with everything else from the
// pair file the document saved, once the window is closed and the file is
// opened again the same way.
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
    // As File > Open and a file named on the command line open it; the
    // options asked before a text opens are taken as offered (EJ).
    platform::setModalHandler([](CDialog& dlg) { dlg.EndDialog(IDOK); });
    auto* doc = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(text.c_str()));
    platform::setModalHandler({});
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

    ASSERT_TRUE(runToEnd(view, 60000));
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

    auto* reopened = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(pairFile.c_str()));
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

    closeWithoutSaving(main);
}

}  // namespace

namespace {

// The state the frame's command routing gives a menu item.
bool commandEnabled(CveltoMainFrame* main, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(main, TRUE);
    return ui.enabled();
}

}  // namespace

// The memory as a user meets it: twenty pairs of one document registered with
// the pane's command (36130, Ctrl+R), a second document with a registered and
// a near sentence translated all, and the memory's window in its pane showing
// the near sentence's match with its score and its differing word marked.
TEST_F(WorkbenchTranslateRun, PairsRegisteredFromOneDocumentTranslateTheNextAndThePaneShowsTheNearMatch)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    QWidget* inside = main->m_wndTrmBar.GetContents();
    ASSERT_NE(inside, nullptr);
    auto* matches = inside->findChild<QListWidget*>("matches");
    ASSERT_NE(matches, nullptr) << "the memory's window is not in its pane";

    std::vector<std::pair<std::string, std::string>> pairs = {
        {"Open the settings window.", "設定ウィンドウを開きます。"},
        {"Close the settings window.", "設定ウィンドウを閉じます。"},
        {"The report is saved in the shared folder.", "報告書は共有フォルダーに保存されます。"},
        {"Print the report before the meeting.", "会議の前に報告書を印刷します。"},
        {"The printer prints the report on Monday.", "プリンターは月曜日に報告書を印刷します。"},
    };
    for (int i = 6; i <= 20; ++i)
        pairs.push_back({"Check cable number " + std::to_string(i) + " of the device.",
                         "装置の " + std::to_string(i) + " 番のケーブルを確認します。"});
    std::string lines;
    for (const auto& p : pairs)
        lines += p.first + "\r\n";
    CveltoView* first = openWithMemory(lines, 20);
    ASSERT_NE(first, nullptr);
    CveltoEdit* pane = first->GetEdit();
    CdataNBase* model = pane->GetModel();
    for (int s = 1; s <= 20; ++s) {
        model->SetText(s, 1, J(pairs[s - 1].second.c_str()).c_str(), 1, 0);
        pane->SetCaretPos(s, 0, 0, 0, 1, 0);
        main->SendMessage(WM_COMMAND, 36130, 0);
    }
    CtrmAccessManage* trm = main->GetTrmAccessManage(FALSE);
    ASSERT_NE(trm, nullptr);
    char found[4096];
    for (const auto& p : pairs) {
        ASSERT_EQ(trm->TMSrch2(nullptr, p.first.c_str(), found, sizeof found, 1, nullptr, nullptr), 0) << p.first;
        EXPECT_EQ(found, J(p.second.c_str()));
    }

    CveltoView* second = openWithMemory(
        "The report is saved in the shared folder.\r\nThe printer prints the report on Friday.\r\nA cat eats a pen.\r\n", 3);
    ASSERT_NE(second, nullptr);
    CdataNBase* translated = runAll(second);
    ASSERT_NE(translated, nullptr);
    EXPECT_EQ(translated->GetText(1, 1, 1), J(pairs[2].second.c_str()));
    EXPECT_EQ(translated->GetFlags(1, 1) & 0x0FFF, 0x0201);
    EXPECT_EQ(translated->GetText(2, 1, 1), J(pairs[4].second.c_str()));
    EXPECT_EQ(translated->GetFlags(2, 1) & 0x0FFF, 0x0401);
    EXPECT_TRUE(hasJapanese(translated->GetText(3, 1, 1)));
    EXPECT_EQ(translated->GetFlags(3, 1) & 0x0F01, 0x0101);

    // The caret's sentence to the window (36033), then its fuzzy search (36018).
    second->GetEdit()->SetCaretPos(2, 0, 0, 0, 1, 0);
    main->SendMessage(WM_COMMAND, 36033, 0);
    EXPECT_TRUE(commandEnabled(main, 36018));
    main->SendMessage(WM_COMMAND, 36018, 0);
    ASSERT_TRUE(pumpUntil([&] { return matches->count() > 0 && !main->m_bTmSearching; }, 10000));
    auto* label = qobject_cast<QLabel*>(matches->itemWidget(matches->item(0)));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains("88%")) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains("<b>Monday</b>")) << label->text().toStdString();

    // While the window searches, the memory's commands wait and only the stop is offered.
    const LPARAM window = reinterpret_cast<LPARAM>(platform::handleOf(matches));
    main->SendMessage(WM_TMEM_SEARCH_NOTIFY, 1, window);
    EXPECT_TRUE(main->m_bTmSearching);
    EXPECT_FALSE(commandEnabled(main, 36018));
    EXPECT_FALSE(commandEnabled(main, 36088));
    EXPECT_TRUE(commandEnabled(main, 36115));
    main->SendMessage(WM_TMEM_SEARCH_NOTIFY, 2, window);
    EXPECT_FALSE(main->m_bTmSearching);
    EXPECT_FALSE(commandEnabled(main, 36115));
    EXPECT_TRUE(commandEnabled(main, 36018));
    EXPECT_TRUE(commandEnabled(main, 36088));

    closeWithoutSaving(main);
}

// The memory asks the workbench to translate a sentence (notice 3) with a
// block that carries no engine connection: the active window's engine does
// it through the translation commands, and the client hears back (code 4).
TEST_F(WorkbenchTranslateRun, MemorysEngineRequestWithoutAConnectionIsTranslatedByTheActiveWindow)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    CveltoView* view = openWithMemory("A cat eats a pen.\r\n", 1);
    ASSERT_NE(view, nullptr);
    CengineAccessParam param;
    param.SetClientWnd(view->GetSafeHwnd());
    param.SetTranslateOriginalText(0, "A cat eats a pen.");
    MSG heard{};
    while (PeekMessageA(&heard, view->GetSafeHwnd(), WM_TMEM_SEARCH_NOTIFY, WM_TMEM_SEARCH_NOTIFY, PM_REMOVE)) {
    }
    const LPARAM id = main->RegisterTmRequest(&param);
    main->SendMessage(WM_TMEM_SEARCH_NOTIFY, 3, id);
    main->UnregisterTmRequest(id);
    EXPECT_TRUE(hasJapanese(param.GetTranslateText())) << param.GetTranslateText();
    ASSERT_TRUE(PeekMessageA(&heard, view->GetSafeHwnd(), WM_TMEM_SEARCH_NOTIFY, WM_TMEM_SEARCH_NOTIFY, PM_REMOVE));
    EXPECT_EQ(heard.wParam, 4u);

    closeWithoutSaving(main);
}

// Bulk registration from the menu (36172): the dialog offers the whole
// document, refuses an OK without a condition, registers what matches and
// shows the counts.
TEST_F(WorkbenchTranslateRun, BulkRegistrationFromTheMenuRegistersTheChosenSentencesAndShowsTheCounts)
{
    auto* main = start(FALSE);
    ASSERT_NE(main, nullptr);
    CveltoView* view = openWithMemory("Open the file.\r\nSave the file.\r\nClose the file.\r\nPrint the file.\r\n", 4);
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    const char* const translations[] = {"ファイルを開く。", "ファイルを保存する。", "", "ファイルを印刷する。"};
    for (int s = 1; s <= 4; ++s)
        model->SetText(s, 1, J(translations[s - 1]).c_str(), 1, 0);
    model->SetFlags(4, model->GetFlags(4, 1) | 0x0002, 1, 0);  // translation-locked
    CmsgApi::ClearRecorded();
    int shown = 0;
    bool refused = false;
    platform::setModalHandler([&](CDialog& dlg) {
        ++shown;
        auto* unlocked = static_cast<CButton*>(dlg.GetDlgItem(TRM_IDC_UNLOCKED));
        auto* locked = static_cast<CButton*>(dlg.GetDlgItem(TRM_IDC_TRANS_LOCKED));
        ASSERT_NE(unlocked, nullptr);
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(unlocked->GetCheck(), BST_CHECKED);
        EXPECT_EQ(locked->GetCheck(), BST_CHECKED);
        EXPECT_FALSE(dlg.GetDlgItem(TRM_IDC_USER_LOCKED)->IsWindowEnabled());
        // Nothing wanted: OK is refused and the dialog stays.
        unlocked->SetCheck(BST_UNCHECKED);
        locked->SetCheck(BST_UNCHECKED);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        refused = dlg.GetSafeHwnd() && !CmsgApi::Recorded().empty() && CmsgApi::Recorded().back().style == 513;
        unlocked->SetCheck(BST_CHECKED);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    main->SendMessage(WM_COMMAND, 36172, 0);
    platform::setModalHandler({});
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(refused);
    CtrmAccessManage* trm = main->GetTrmAccessManage(FALSE);
    ASSERT_NE(trm, nullptr);
    char found[4096];
    EXPECT_EQ(trm->TMSrch2(nullptr, "Open the file.", found, sizeof found, 1, nullptr, nullptr), 0);
    EXPECT_EQ(trm->TMSrch2(nullptr, "Save the file.", found, sizeof found, 1, nullptr, nullptr), 0);
    EXPECT_NE(trm->TMSrch2(nullptr, "Print the file.", found, sizeof found, 1, nullptr, nullptr), 0);  // locked, not wanted
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    const std::string counts = CmsgApi::Recorded().back().text.GetString();
    EXPECT_NE(counts.find(J("登録に成功した ： 2 文")), std::string::npos) << counts;

    closeWithoutSaving(main);
}
