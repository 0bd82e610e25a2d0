// The translation run's states and run record: window slots and their
// completion ids, the transition table, range and stop messages.
#include "cmdTestWindow.h"

namespace {

class TrsStateTest : public TrsWindowTest {};

// Completion ids come from a fixed range per direction. The fixture's window takes 36023 and the
// four windows below take 36024 to 36027, so direction 0 has none left and FindFreeCommandId(0)
// answers 0, while direction 1 still starts at 36028.
TEST_F(TrsStateTest, SixthEjWindowGetsNoCompletionIdWhileJeStillHasFive)
{
    // The fixture's window holds 36023.
    EXPECT_EQ(frame.m_nCompletionCmdId, 36023u);
    // Held by pointer because each command keeps the address of its frame, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<TestFrame>> others;
    // The command object dies at the end of each pass but the id stays taken: it belongs to the
    // window, not to the command that asked for it.
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<TestFrame>());
        CcmdTrs cmd;
        cmd.m_pFrame = others.back().get();
        cmd.Execute(TRS_CMD_INIT_STATE, nullptr);
        EXPECT_EQ(others.back()->m_nCompletionCmdId, 36024u + i);
    }
    EXPECT_EQ(CcmdTrsState::FindFreeCommandId(0), 0u);
    EXPECT_EQ(CcmdTrsState::FindFreeCommandId(1), 36028u);
    TestFrame sixth;
    CcmdTrs cmd;
    cmd.m_pFrame = &sixth;
    cmd.Execute(TRS_CMD_INIT_STATE, nullptr);
    EXPECT_EQ(sixth.m_nCompletionCmdId, 0u);
    // Without a completion id the window has no slot, so there is no state to return and a caller
    // of GetState must expect null.
    EXPECT_EQ(cmd.GetState(0), nullptr);
    // Closing one document frees its id for the next window.
    CcmdTrs close;
    // others[1] was given 36024 + 1 = 36025, so that is the id that must come free, though 36026
    // and 36027 above it are still in use.
    close.m_pFrame = others[1].get();
    close.Execute(TRS_CMD_CLEAR_STATE, nullptr);
    EXPECT_EQ(CcmdTrsState::FindFreeCommandId(0), 36025u);
    // Slots are reached through static functions and shared by all windows, so the ids are given
    // back here. others[1] is cleared a second time, which has to be harmless.
    for (auto& f : others) {
        CcmdTrs c;
        c.m_pFrame = f.get();
        c.Execute(TRS_CMD_CLEAR_STATE, nullptr);
    }
}

// Asking for Done while Done is current returns the same pointer, whereas asking for Conduct while
// Conduct is current must yield a usable Conduct that SetState puts in the window's slot.
TEST_F(TrsStateTest, DoneAskedForAsDoneKeepsTheObjectConductIsReplaced)
{
    CcmdTrs cmd;
    CcmdTrsState* done = cmd.GetState(0);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(CcmdTrsState::CreateState(&cmd, "CcmdTrsStateDone"), done);

    CcmdTrsState* conduct = CcmdTrsState::CreateState(&cmd, "CcmdTrsStateConduct");
    cmd.SetState(conduct);
    // Conduct reports the name of its base class, so the name can't tell it from other running
    // states; the checks use dynamic_cast for that.
    EXPECT_STREQ(conduct->GetRuntimeClassName(), "CcmdTrsState");
    CcmdTrsState* again = CcmdTrsState::CreateState(&cmd, "CcmdTrsStateConduct");
    cmd.SetState(again);
    EXPECT_NE(dynamic_cast<CcmdTrsStateConduct*>(again), nullptr);
    // The slot found by completion id and the command's own lookup must lead to the same object,
    // since a completion arrives with nothing but its id.
    EXPECT_EQ(*CcmdTrsState::SlotOf(36023), again);
    EXPECT_EQ(cmd.GetState(0), again);
    EXPECT_EQ(cmd.Query(0), 1);  // not Done: the window is busy
    cmd.SetState(CcmdTrsState::CreateState(&cmd, "CcmdTrsStateDone"));
    EXPECT_EQ(cmd.Query(0), 0);
}

// GetState given a completion id looks for the window holding that id and makes it the command's
// target, so an answer isn't delivered to whichever window is active.
TEST_F(TrsStateTest, CompletionIdOfAnInactiveWindowReachesThatWindow)
{
    TestFrame other;
    CcmdTrs init;
    init.m_pFrame = &other;
    init.Execute(TRS_CMD_INIT_STATE, nullptr);
    ASSERT_EQ(other.m_nCompletionCmdId, 36024u);
    CcmdTrs cmd;  // no target: the active window is the fixture's
    EXPECT_NE(cmd.GetState(36024), nullptr);
    EXPECT_EQ(cmd.m_pFrame, &other);
    CcmdTrs none;
    EXPECT_EQ(none.GetState(36031), nullptr);  // nobody holds it
    CcmdTrs close;
    close.m_pFrame = &other;
    close.Execute(TRS_CMD_CLEAR_STATE, nullptr);
}

TEST_F(TrsStateTest, RunAllTranslatesEverySentenceAndReportsTheRange)
{
    sentences(3);
    run(TRS_CMD_RUN_ALL);
    EXPECT_EQ(engine.locks, 1);
    completeAll();
    ASSERT_EQ(engine.sent.size(), 3u);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(text(s, 1), J("訳:") + "Sentence " + std::to_string(s) + " is here.");
        // The mask keeps the origin bits 0x0F00 and bit 0. A sentence translated by the engine
        // reads 0x0101: origin 0x0100 plus the translated bit.
        EXPECT_EQ(model->GetFlags(s, 1) & 0x0F01, 0x0101);
    }
    EXPECT_TRUE(shown(TRS_MSG_DONE_RANGE));
    // One lock and one unlock for three sentences: the engine is held for the whole run, not per
    // request.
    EXPECT_EQ(engine.unlocks, 1);
    EXPECT_EQ(frame.runInfo.nKind, 0);
    EXPECT_STREQ(state(), "CcmdTrsStateDone");
    EXPECT_EQ(frame.progress.back(), "1/1 " + J("翻訳終了"));
}

TEST_F(TrsStateTest, LockedSentencesAreSkippedAndCountedIn40272)
{
    sentences(4);
    // The lock bits are kept in the flags of side 1, the translation, where the run looks before
    // it sends a sentence.
    model->SetFlags(2, 0x0002, 1, 0);  // translation lock
    model->SetFlags(3, 0x0010, 1, 0);  // user lock
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent.size(), 2u);
    EXPECT_TRUE(text(2, 1).empty());
    EXPECT_TRUE(text(3, 1).empty());
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    // The skip message must be the last one recorded, and its text must contain the count: of four
    // sentences two are locked, so 2.
    const DmsgRecord& last = CmsgApi::Recorded().back();
    EXPECT_EQ(last.number, TRS_MSG_LOCKED_SKIPS);
    EXPECT_NE(std::string(last.text.GetString()).find("2"), std::string::npos);
}

// When the only sentence of the run is locked, the lock notice takes the place of the end message,
// and nNotice is left at 1.
TEST_F(TrsStateTest, LockedOneSentenceRunShows40209AndNoEndMessage)
{
    sentences(2);
    model->SetFlags(1, 0x0002, 1, 0);
    pane->SetCaretPos(1, 0, 0, 0, 1, 0);
    run(TRS_CMD_RUN);
    completeAll();
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_TRUE(shown(TRS_MSG_LOCKED));
    EXPECT_FALSE(shown(TRS_MSG_DONE_ONE));
    EXPECT_EQ(frame.runInfo.nNotice, 1);
}

TEST_F(TrsStateTest, RunWithoutSelectionTranslatesOnlyTheCaretSentence)
{
    sentences(3);
    pane->SetCaretPos(2, 0, 0, 0, 1, 0);
    run(TRS_CMD_RUN);
    completeAll();
    ASSERT_EQ(engine.sent.size(), 1u);
    EXPECT_EQ(engine.sent[0], "Sentence 2 is here.");
    EXPECT_TRUE(shown(TRS_MSG_DONE_ONE));
    EXPECT_TRUE(text(1, 1).empty());
}

// The run shows its range selected as whole sentences, whatever selection it
// was taken from; a range chosen by its numbers stays as it is.
TEST_F(TrsStateTest, RunSelectsItsRangeAsWholeSentences)
{
    sentences(4);
    enum Start { Caret, Characters, AcrossSentences, ByNumbers };
    const struct {
        const char* what;
        Start start;
        UINT id;
        int first, last;
    } cases[] = {
        {"caret alone", Caret, TRS_CMD_RUN, 3, 3},
        {"characters of one sentence", Characters, TRS_CMD_RUN, 2, 2},
        {"over two sentences", AcrossSentences, TRS_CMD_RUN, 2, 3},
        {"sentence numbers", ByNumbers, TRS_CMD_RUN, 1, 2},
        {"translate all from a selection", AcrossSentences, TRS_CMD_RUN_ALL, 1, 4},
    };
    // All cases share one model, so a sentence translated by an earlier case is sent again:
    // sentence 3 goes out in the first, third and last case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous run left its range selected; without this the caret case would translate
        // that range instead of sentence 3.
        pane->ClearSelection(0);
        pane->SetCaretPos(3, 0, 0, 0, 1, 0);
        if (c.start == Characters)
            pane->SetSelection(2, 1, 0, 2, 5, 0, 0);
        else if (c.start == AcrossSentences)
            pane->SetSelection(2, 3, 0, 3, 2, 0, 0);
        else if (c.start == ByNumbers)
            pane->SelectSentences(1, 2, 0);
        // The engine's list grows over runs, and the comparison below is for this case alone.
        engine.sent.clear();
        run(c.id);
        int s1, p1, side1, s2, p2, side2;
        // Checked before completeAll, while the first request is still out: the selection is made
        // at the start of the run. Type 4 is a selection of whole sentences, so 2:3 to 3:2 has
        // become sentences 2 to 3.
        EXPECT_EQ(pane->GetSelectionType(), 4);
        ASSERT_TRUE(pane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2));
        EXPECT_EQ(s1, c.first);
        EXPECT_EQ(s2, c.last);
        completeAll();
        std::vector<std::string> expected;
        for (int s = c.first; s <= c.last; ++s)
            expected.push_back("Sentence " + std::to_string(s) + " is here.");
        EXPECT_EQ(engine.sent, expected);
    }
}

TEST_F(TrsStateTest, MultiServerRunBeyondMultiTranMaxShows42004AndStartsNothing)
{
    CdataAppParam app;
    app.m_nMultiTranMax = 1;
    host.appParam = &app;
    host.multi = TRUE;
    // The state is set up again because the completion id depends on the server mode, which has
    // just changed.
    real.Execute(TRS_CMD_INIT_STATE, nullptr);
    sentences(2);
    struct Case {
        int busy;
        bool refused;
    } cases[] = {{1, true}, {0, false}};
    // The refused case has to come first: engine.locks isn't reset between cases, so 0 and then 1
    // holds only in this order. With a limit of 1, one busy document refuses the run and none lets
    // it start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy);
        CmsgApi::ClearRecorded();
        host.busyDocuments = c.busy;
        run(TRS_CMD_RUN_ALL);
        EXPECT_EQ(engine.locks, c.refused ? 0 : 1);
        ASSERT_EQ(shown(TRS_MSG_TRANSLATION_LIMIT), c.refused);
        if (c.refused) {
            EXPECT_NE(CmsgApi::Recorded().back().text.str().find("1"), std::string::npos);
        }
        completeAll();
    }
    // The parameters are a local of this test, so the host must drop its pointer before they go.
    host.appParam = nullptr;
}

TEST_F(TrsStateTest, RunFromCaretTranslatesToTheLastSentence)
{
    sentences(4);
    pane->SetCaretPos(3, 0, 0, 0, 1, 0);
    run(TRS_CMD_RUN_FROM_CARET);
    completeAll();
    EXPECT_EQ(engine.sent, (std::vector<std::string>{"Sentence 3 is here.", "Sentence 4 is here."}));
}

// The lock is asked for before any sentence is taken, so a refusal leaves the run record
// untouched: no kind and no current sentence.
TEST_F(TrsStateTest, RefusedLockShowsItsCodeAndStartsNothing)
{
    sentences(2);
    engine.lockRefusal = ENGINE_RC_BUSY;
    run(TRS_CMD_RUN_ALL);
    EXPECT_TRUE(shown(MSGID_ENGINE_BUSY));
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_EQ(frame.runInfo.nKind, 0);
    EXPECT_EQ(frame.runInfo.nCurrent, 0);
}

TEST_F(TrsStateTest, StopBetweenSentencesShows40208AtOnceAndPosts36022)
{
    sentences(4);
    // Sentence 2 is locked: after 1 is stored the run is in Skip, its
    // completion posted and not yet delivered.
    model->SetFlags(2, 0x0002, 1, 0);
    run(TRS_CMD_RUN_ALL);
    host.mainWnd = nullptr;  // hold the posted commands
    // Delivers sentence 1's completion by hand: its answer is stored, the run moves on to locked
    // sentence 2 and posts a completion that stays in host.posted.
    real.Execute(frame.m_nCompletionCmdId, nullptr);
    ASSERT_STREQ(state(), "CcmdTrsState");
    ASSERT_NE(dynamic_cast<CcmdTrsStateSkip*>(*CcmdTrsState::SlotOf(36023)), nullptr);
    host.posted.clear();
    // No request is with the engine, so the stop can be reported at once; the engine itself is
    // released only when the posted stop arrives.
    real.Execute(TRS_CMD_STOP, nullptr);
    EXPECT_EQ(host.posted, std::vector<UINT>{TRS_CMD_STOP});
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, TRS_MSG_STOPPED);
    EXPECT_EQ(frame.runInfo.nCurrent, 0);
    // The posted stop breaks the translation and releases the engine.
    real.Execute(TRS_CMD_STOP, nullptr);
    EXPECT_EQ(engine.breaks, 1);
    EXPECT_EQ(engine.unlocks, 1);
    EXPECT_STREQ(state(), "CcmdTrsStateDone");
    EXPECT_TRUE(text(3, 1).empty());
    EXPECT_TRUE(text(4, 1).empty());
}

TEST_F(TrsStateTest, StopWhileTheEngineWorksShows40208OnlyWhenReleased)
{
    sentences(3);
    run(TRS_CMD_RUN_ALL);
    host.mainWnd = nullptr;
    host.posted.clear();
    real.Execute(TRS_CMD_STOP, nullptr);  // Conduct: a request is with the engine
    EXPECT_EQ(host.posted, std::vector<UINT>{TRS_CMD_STOP});
    EXPECT_FALSE(shown(TRS_MSG_STOPPED));
    // Stands for the delivery of the posted stop. Only now is the request broken off, so the
    // message, the unlock and the end of the response timer all belong to this second call.
    real.Execute(TRS_CMD_STOP, nullptr);
    EXPECT_TRUE(shown(TRS_MSG_STOPPED));
    EXPECT_EQ(engine.unlocks, 1);
    EXPECT_EQ(frame.timers.count(36023), 0u);
    // The engine's late completion finds the run over and changes nothing.
    real.Execute(36023, nullptr);
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_EQ(engine.sent.size(), 1u);
}

TEST_F(TrsStateTest, EachRunKeepsItsOwnSavedCaret)
{
    // A second window starts its run while the first one runs; the first
    // still puts its own caret back at its end.
    sentences(2);
    pane->SetCaretPos(2, 3, 0, 0, 1, 0);
    run(TRS_CMD_RUN);

    auto otherView = std::make_unique<CView>();
    auto* w = new QWidget;
    w->resize(300, 200);
    ASSERT_TRUE(otherView->CWnd::Create(w));
    otherView->m_pDocument = &doc;
    TestPane otherPane(0, otherView.get());
    const std::string work = QDir::tempPath().toStdString() + "/";
    ASSERT_EQ(otherPane.Create(otherView.get(), 0x0500, nullptr, 4, "/sys/", work.c_str(), ++s_number), 0);
    otherPane.GetModel()->InsertSentence(1, "Other text here.", "", 0, 0, 0, "Other text here.", 1, 0, 0);
    otherPane.SetCaretPos(1, 0, 0, 0, 1, 0);
    ScriptedEngine otherEngine;
    TestFrame second;
    // The second window has its own engine and pane, so neither its requests nor its caret mix
    // with those of the first.
    second.engine = &otherEngine;
    second.edit = &otherPane;
    CcmdTrs cmd;
    cmd.m_pFrame = &second;
    cmd.Execute(TRS_CMD_INIT_STATE, nullptr);
    otherPane.m_nLastTrsCmd = TRS_CMD_RUN;
    cmd.Execute(TRS_CMD_RUN, nullptr);
    ASSERT_EQ(otherEngine.sent.size(), 1u);

    // Moves the caret away from 2:3 after the run has begun. Finding it there again proves that it
    // came from the first run's record; the second run saved 1:0.
    pane->SetCaretPos(1, 0, 0, 0, 1, 0);
    completeAll();
    EXPECT_EQ(caret().nSentence, 2);
    EXPECT_EQ(caret().nPos, 3);
    // completeAll drove only the fixture's window, so the second run is still open and must give
    // up its state and id before its frame goes out of scope.
    cmd.Execute(TRS_CMD_CLEAR_STATE, nullptr);
}

}  // namespace
