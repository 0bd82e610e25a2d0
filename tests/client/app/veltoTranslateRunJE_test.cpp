// The Japanese-to-English road in the running workbench: a JE window's
// translate-all goes through the staged JE servers on a private bus, every
// sentence gets English and its status, and the pair file saved from it comes
// back the same. A direction whose servers are not installed says which.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "dataDocParamJE.h"
#include "dataFileKind.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "libs/jeglib/jeFixture.h"
#include "msgApi.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/resstring.h"
#include "servers/single/testBus.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoEdit.h"
#include "veltoMainFrm.h"
#include "veltoMultiDocTemplate.h"
#include "veltoResources.h"
#include "veltoView.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// Thirty sentences of everyday Japanese: statements, past tenses, negations,
// questions, adjectives and a few the engine can only gloss.
const char* const kSentences[] = {
    "これはペンです。",         "これはペンでした。",       "これはペンではありません。", "これはペンですか。",
    "猫は魚を食べた。",         "猫は魚を食べます。",       "私は本を読みません。",       "彼は学校に行きました。",
    "猫は魚を食べますか。",     "この花はとても美しい。",   "彼女は大きくない。",         "昨日は雨でした。",
    "私の友達は手紙を書いた。", "日本の首都は東京です。",   "部屋は静かです。",           "犬が走っている。",
    "母は料理を作ります。",     "空は青い。",               "鳥が飛ぶ。",                 "子供は公園で遊ぶ。",
    "私は水を飲みました。",     "あなたは先生ですか。",     "これは新しい車です。",       "電車は駅に来ました。",
    "彼女は歌を歌う。",         "リンゴは赤い。",           "はい、これは本です。",       "私たちは東京に行く。",
    "犬は猫を見た。",           "彼らは手紙を書かない。",
};

// True for text of plain ASCII bytes with at least one letter, so "123." and an empty string both
// fail. Japanese left in the model's encoding has bytes from 0x81 up and fails too. The casts
// matter: a negative char would pass the comparison, and isalpha is undefined for it.
bool english(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })
           && std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The fixture hands the base a writer for the JE dictionary. Starting the application stays a
// separate call, so a test can still change resource strings before it, as the last test does.
class WorkbenchTranslateRunJE : public WorkbenchRun {
protected:
    WorkbenchTranslateRunJE() : WorkbenchRun(writeJeEdictFixture, "QuillonRunJE") {}
    CveltoMainFrame* start(const std::string& programFolder, BOOL multiServer = FALSE)
    {
        return startIn(programFolder, multiServer);
    }
};

TEST_F(WorkbenchTranslateRunJE, ThirtySentencesGetEnglishAndComeBackFromTheirPairFile)
{
    auto* main = start(QUILLON_STAGE_DIR "/bin/");
    ASSERT_NE(main, nullptr);
    // The first argument is the direction: 1 makes a JE window, 0 an EJ one.
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(1, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetDirection(), 1);
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    const std::string text = work + "/thirty.txt";
    {
        // The inner scope closes the stream, so the whole file is on disk before ImportText reads
        // it. Binary mode keeps each "\r\n" as written.
        std::ofstream out(text, std::ios::binary);
        for (const char* s : kSentences)
            out << J(s) << "\r\n";
    }
    const int count = int(std::size(kSentences));
    // The new document's own first sentence goes before the import, so sentence s of the model is
    // kSentences[s - 1] in the loops below.
    model->DeleteSentence(1, 1);
    ASSERT_EQ(model->GetIo()->ImportText(0, text.c_str(), 0, 0, 1), count);
    pane->Redraw(1, 1, -1, 6);

    view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
    // Asked before runEnds waits: a kind other than 0 means a run is under way, so a command that
    // was ignored is noticed here and not taken for a run that ended at once.
    EXPECT_NE(view->m_runInfo.nKind, 0);
    ASSERT_TRUE(runEnds(view, 120000));
    std::vector<std::string> translations;
    for (int s = 1; s <= count; ++s) {
        SCOPED_TRACE(kSentences[s - 1]);
        // Copied into strings, because the comparison with the reopened file comes after this
        // model's document has been closed.
        translations.push_back(model->GetText(s, 1, 1));
        EXPECT_TRUE(english(translations.back())) << translations.back();
        // The mask keeps bit 0 and bits 8 to 11 and ignores the rest. Flags of 0x0103 give 0x0101
        // and pass, while 0x0201, which the EJ tests expect for an exact answer from the memory,
        // stays 0x0201 and fails.
        EXPECT_EQ(model->GetFlags(s, 1) & 0x0F01, 0x0101);
    }
    EXPECT_EQ(translations[0], "This is a pen.");

    const std::string pairFile = work + "/thirty.jdh";
    // The save is called directly, with no dialog to choose a format, so the pair-file kind has to
    // be set first.
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    ASSERT_TRUE(doc->OnSaveDocument(pairFile.c_str()));
    doc->SetModifiedFlag(FALSE);
    // The whole flag words are kept, without the mask used above, so the reopened file must give
    // back every bit and not just the translated status.
    std::vector<int> flags;
    for (int s = 1; s <= count; ++s)
        flags.push_back(model->GetFlags(s, 1));
    // The handle is taken while the frame still exists. After the close, frame, view, pane and
    // model must not be used, but IsWindow can still be asked about a saved handle.
    const HWND window = frame->GetSafeHwnd();
    doc->OnFileClose();
    ASSERT_FALSE(IsWindow(window));

    // Only the path is passed, so the JE direction checked below does not come from the caller.
    auto* reopened = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(pairFile.c_str()));
    ASSERT_NE(reopened, nullptr);
    auto* frame2 = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame2, nullptr);
    EXPECT_EQ(frame2->GetDirection(), 1);
    CdataNBase* shown = reopened->GetModel();
    // A wrong count ends the test here, before the loop asks for sentences that may not exist.
    ASSERT_EQ(shown->GetSentenceCount(), count);
    for (int s = 1; s <= count; ++s) {
        SCOPED_TRACE(s);
        // The second argument of GetText picks the side: 0 is the source sentence, 1 its
        // translation.
        EXPECT_EQ(std::string(shown->GetText(s, 0, 1)), J(kSentences[s - 1]));
        EXPECT_EQ(std::string(shown->GetText(s, 1, 1)), translations[size_t(s - 1)]);
        EXPECT_EQ(shown->GetFlags(s, 1), flags[size_t(s - 1)]);
    }
    closeWithoutSaving(main);
}

// The JE switches of the window's translation settings reach the JE server:
// short negations and ～ている as the progressive change the English.
TEST_F(WorkbenchTranslateRunJE, TheWindowsJESettingsChangeTheEnglish)
{
    auto* main = start(QUILLON_STAGE_DIR "/bin/");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(1, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    const std::string text = work + "/two.txt";
    // Each line answers to one switch: the first holds a negation, the second a ～ている form. The
    // first run shows their English before either switch is changed.
    ASSERT_EQ(importLines(model, text, J("これはペンではありません。\r\n犬が走っている。\r\n")), 2);
    pane->Redraw(1, 1, -1, 6);
    auto runAll = [&] { return runToEnd(view, 60000); };
    ASSERT_TRUE(runAll());
    EXPECT_EQ(std::string(model->GetText(1, 1, 1)), "This is not a pen.");
    EXPECT_EQ(std::string(model->GetText(2, 1, 1)), "The dog runs.");

    auto* param = dynamic_cast<CdataDocParamJE*>(app.m_pAppParam->GetDocParam(frame));
    // The cast gives null when the frame has no parameters and also when they are of another type.
    // In both cases a new JE block is entered for the frame.
    if (!param) {
        param = new CdataDocParamJE(app.m_pAppParam, nullptr);
        app.m_pAppParam->SetDocParam(frame, param);
    }
    // The value 1 turns "is not" into "isn't", and the 2 on the next line turns "runs" into "is
    // running".
    param->m_mode.m_nNotShort = 1;
    param->m_mode.m_nSiteiru = 2;
    // Setting the fields is not enough: ApplyMode passes them on through this window's engine
    // connection, so it has to come before the run.
    ASSERT_TRUE(param->ApplyMode(frame->GetEngineAccess()));
    // Both sentences already have English from the first run. This run must replace it, or the old
    // wording would fail the two checks below.
    ASSERT_TRUE(runAll());
    EXPECT_EQ(std::string(model->GetText(1, 1, 1)), "This isn't a pen.");
    EXPECT_EQ(std::string(model->GetText(2, 1, 1)), "The dog is running.");
    closeWithoutSaving(main);
}

// In multi-server mode the JE window gets a qlnje2M process of its own.
TEST_F(WorkbenchTranslateRunJE, AJEWindowTranslatesThroughItsOwnMultiServer)
{
    auto* main = start(QUILLON_STAGE_DIR "/bin/", TRUE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(1, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetEngineAccess(), nullptr);
    // The server process is looked up by the frame's window handle, and an id of 0 counts as
    // having none.
    EXPECT_NE(app.m_EngineAccess.GetServerProcessId(frame->GetSafeHwnd()), 0u);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    const std::string text = work + "/multi.txt";
    ASSERT_EQ(importLines(model, text, J("これはペンです。\r\n猫は魚を食べますか。\r\n")), 2);
    pane->Redraw(1, 1, -1, 6);
    ASSERT_TRUE(runToEnd(view, 60000));
    EXPECT_EQ(std::string(model->GetText(1, 1, 1)), "This is a pen.");
    // A question is used as the second sentence, so the result shows changed word order and an
    // added "Does", not just words looked up one by one.
    EXPECT_EQ(std::string(model->GetText(2, 1, 1)), "Does the cat eat a fish?");
    EXPECT_EQ(model->GetFlags(2, 1) & 0x0F01, 0x0101);
    closeWithoutSaving(main);
}

// An installation without the JE servers: a JE window says on the status line
// that the JE servers are not installed and names them; an EJ window of the
// same workbench translates.
TEST_F(WorkbenchTranslateRunJE, WithoutJEServersAJEWindowNamesThemAndEJStillTranslates)
{
    // The JE server of the list where nothing is installed.
    const std::string staged = FindResourceString(IDS_ENGINE_SINGLE + 3);
    // Done before start, so the application finds the changed entry whenever it reads the list.
    // The last two of its three lines are the server's name and its path. The message expected
    // below is made of the same parts: "qlnje2A" from the file name, then the server's name in
    // brackets.
    SetResourceString(IDS_ENGINE_SINGLE + 3, "1\nTrnSrvJE.DocumentA.qln2\nje\\missing\\qlnje2A.srv");
    // The destructor puts the staged entry back even when a failed ASSERT leaves the test early.
    // Otherwise later tests in the same process would find no JE server.
    struct Restore {
        std::string text;
        ~Restore() { SetResourceString(IDS_ENGINE_SINGLE + 3, text.c_str()); }
    } restore{staged};
    auto* main = start(QUILLON_STAGE_DIR "/bin/");
    ASSERT_NE(main, nullptr);
    // Drops what the start-up recorded, so the messages examined below come from creating the JE
    // window.
    CmsgApi::ClearRecorded();
    ASSERT_NE(app.CreateDocument(1, nullptr, TRUE), nullptr);
    auto* je = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(je, nullptr);
    // The window is still created without its server; it just has no engine connection.
    EXPECT_EQ(je->GetEngineAccess(), nullptr);
    EXPECT_FALSE(app.IsEngineUsable());
    const auto& shown = CmsgApi::Recorded();
    // The server's name and the "not installed" wording must stand in the same message; finding
    // them in two different ones is not enough.
    const bool named = std::any_of(shown.begin(), shown.end(), [](const DmsgRecord& r) {
        const std::string t = r.text.GetString();
        return t.find("qlnje2A (TrnSrvJE.DocumentA.qln2)") != std::string::npos
               && t.find(J("インストールされていない")) != std::string::npos;
    });
    EXPECT_TRUE(named);
    // A missing server must not be reported as a busy one, which would suggest that waiting helps.
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const DmsgRecord& r) {
        return std::string(r.text.GetString()).find(J("ビジー")) != std::string::npos;
    }));

    // The JE pane's engine commands do nothing: a release in the number
    // column selects the sentence and translates nothing.
    {
        CveltoView* jeView = je->GetPairView();
        ASSERT_NE(jeView, nullptr);
        CveltoEdit* jePane = jeView->GetEdit();
        ASSERT_EQ(importLines(jePane->GetModel(), work + "/je.txt", J("犬が走っている。\r\n")), 1);
        jePane->Redraw(1, 1, -1, 6);
        CeditNDispPair* display = jePane->GetDisplay();
        QWidget* surface = jePane->GetSurface();
        // Half a line below the top margin is the middle of the first line, where the redraw has
        // put sentence 1.
        const int y = jePane->m_nMargin + jePane->GetCanvas()->GetLineHeight() / 2;
        // The buttons argument is what is still held after the event, so a release passes none.
        // sendEvent returns once the event is handled, and the results can be checked straight
        // away.
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, surface->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &e);
        };
        // Halfway between the left edges of the number and source columns: with edges at 0 and 40,
        // x is 20, inside the number column.
        const QPointF number((display->GetNumberLeft() + display->GetSourceLeft()) / 2, y);
        send(QEvent::MouseButtonPress, number, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, number, Qt::NoButton);
        // The selection proves that the click reached the number column, so the two checks after
        // it cannot pass merely because the click missed.
        EXPECT_EQ(jePane->GetSelectionType(), EDITN_SEL_RANGE);
        // -1 stands for no command yet. In the EJ test the same click leaves 36021 here.
        EXPECT_EQ(jePane->m_nLastTrsCmd, -1) << "no translation without the engine";
        EXPECT_EQ(jeView->m_runInfo.nKind, 0);
    }

    // The JE window stays open while the EJ window is made, so the missing server is shown not to
    // hinder its neighbour.
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* ej = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(ej, nullptr);
    ASSERT_NE(ej->GetEngineAccess(), nullptr);
    CveltoView* view = ej->GetPairView();
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    const std::string text = work + "/ej.txt";
    ASSERT_EQ(importLines(model, text, "The dog eats a fish.\r\n"), 1);
    pane->Redraw(1, 1, -1, 6);
    ASSERT_TRUE(runToEnd(view, 60000));
    const std::string japanese = model->GetText(1, 1, 1);
    // Looks for the word for "dog" alone, so the test does not depend on the wording of the rest
    // of the sentence.
    EXPECT_NE(japanese.find(J("犬")), std::string::npos) << japanese;
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0F01, 0x0101);
    closeWithoutSaving(main);
}

}  // namespace
