// One sentence of a run: the cut points of a sentence too long for the engine,
// the 1024-byte limit, the response timer, the retry after a length error and
// the bounded answer buffers.
#include "cmdTestWindow.h"

#include "libs/mrmsg/msgApi.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

struct SplitCase {
    const char* name;
    bool english;
    std::string text;
    bool found;
    int firstStart, firstLast, secondStart, secondLast;
};

std::vector<SplitCase> splitCases()
{
    return {
        // The comma followed by a blank wins over the earlier one followed by a letter.
        {"CommaBeforeBlankWins", true, "aaaaaaaaaa,bbbbbbbbb, ccccccccccccccccccc.", true, 0, 19, 22, 40},
        // Only a comma followed by a letter: it is still the cut.
        {"CommaBeforeLetterWhenAlone", true, "aaaaaaaaaa,bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", true, 0, 9, 11, 40},
        // A comma before the first quarter is not searched; the blank in the window is.
        {"BlankWhenNoCommaInTheWindow", true, "aa,aaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.", true, 0, 9, 11, 40},
        {"LeadingBlanksStartTheFirstPart", true, "  aaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbb", true, 2, 13, 15, 42},
        {"NoBlankNoComma", true, "abcdefghijklmnop", false, 0, 0, 0, 0},
        {"OnlyPunctuation", true, " ..?! ", false, 0, 0, 0, 0},
        // "。" cuts; the "」" after it belongs to neither part.
        {"CloseQuoteAfterFullStopIsPassedOver", false,
         J("あいうえおかきくけこ。」さしすせそたちつてと"), true, 0, 19, 24, 43},
        // No punctuation: the last hiragana before a kanji ends the first part.
        {"HiraganaBeforeKanji", false, J("あいうえおかきくけこ漢字さしすせそたちつて"), true, 0, 19, 20, 41},
        {"TrailingFullStopsAreTrimmed", false, J("あいうえおかきくけこ、さしすせそたちつてと。。"), true, 0, 19, 22, 41},
        {"KatakanaOnlyHasNoCut", false, J("アイウエオカキクケコサシスセソ"), false, 0, 0, 0, 0},
    };
}

TEST(FindSplitPoint, CutsWhereTheTableSays)
{
    for (const SplitCase& c : splitCases()) {
        SCOPED_TRACE(c.name);
        DcmdTrsSplit split;
        ASSERT_EQ(CcmdTrsStateConduct::findSplitPoint(c.text.c_str(), c.english, &split), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(split.firstStart, c.firstStart);
        EXPECT_EQ(split.firstLast, c.firstLast);
        EXPECT_EQ(split.secondStart, c.secondStart);
        EXPECT_EQ(split.secondLast, c.secondLast);
    }
}

class TranslateOneTest : public TrsWindowTest {
protected:
    // "word word ... " of exactly `length` bytes.
    static std::string words(size_t length)
    {
        std::string s;
        while (s.size() < length)
            s += "word ";
        s.resize(length);
        if (s.back() == ' ')
            s.back() = 'x';
        return s;
    }
};

TEST_F(TranslateOneTest, SentenceOf1024BytesIsSentWhole)
{
    add({{words(1024), ""}});
    run(TRS_CMD_RUN_ALL);
    completeAll();
    ASSERT_EQ(engine.sent.size(), 1u);
    EXPECT_EQ(engine.sent[0].size(), 1024u);
    EXPECT_EQ(model->GetSentenceCount(), 1);
}

TEST_F(TranslateOneTest, SentenceOf1025BytesIsSplitAndTheRunCoversBothHalves)
{
    add({{words(1025), ""}});
    pane->SetCaretPos(1, 0, 0, 0, 1, 0);
    run(TRS_CMD_RUN);
    EXPECT_EQ(frame.runInfo.nLast, 2);
    completeAll();
    EXPECT_EQ(model->GetSentenceCount(), 2);
    ASSERT_EQ(engine.sent.size(), 2u);
    EXPECT_LE(engine.sent[0].size(), 1024u);
    EXPECT_FALSE(text(1, 1).empty());
    EXPECT_FALSE(text(2, 1).empty());
}

TEST_F(TranslateOneTest, ResponseTimerIsTheTimeOutAndAHalf)
{
    CdataAppParam app;
    app.m_nTimeOut = 1001;
    host.appParam = &app;
    add({{"A short sentence.", ""}});
    run(TRS_CMD_RUN_ALL);
    ASSERT_EQ(frame.timers.count(36023), 1u);
    EXPECT_EQ(frame.timers[36023], 1501u);
    EXPECT_EQ(engine.lastCmd, 36023u);
    completeAll();
    EXPECT_TRUE(frame.timers.empty());  // killed when the answer is fetched
    host.appParam = nullptr;
}

TEST_F(TranslateOneTest, LengthErrorIsRetriedOnceAsTwoKind5Phrases)
{
    add({{"The first half of it, and then the second half of the same sentence.", ""}});
    engine.failResult = {ENGINE_RC_TOO_LONG};
    run(TRS_CMD_RUN_ALL);
    completeAll();
    ASSERT_EQ(engine.sent.size(), 2u);
    // The second request carries two phrases (count, then kind, start, end).
    const std::string& phrases = engine.phrasesSent[1];
    ASSERT_GE(phrases.size(), 14u);
    EXPECT_EQ(reinterpret_cast<const short*>(phrases.data())[0], 2);
    EXPECT_EQ(model->GetPhraseKind(1, 0, 1) != 0, true);
    EXPECT_FALSE(text(1, 1).empty());
    EXPECT_EQ(frame.runInfo.nSplitRetry, 0);
}

TEST_F(TranslateOneTest, SecondLengthErrorOnTheSameSentenceRemovesItsPhrases)
{
    add({{"The first half of it, and then the second half of the same sentence.", ""},
         {"Another sentence.", ""}});
    engine.failResult = {ENGINE_RC_TOO_LONG, ENGINE_RC_TOO_LONG};
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent.size(), 3u);  // twice the first, once the second
    EXPECT_EQ(model->GetPhraseKind(1, 0, 1), 0);
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_FALSE(text(2, 1).empty());
}

TEST_F(TranslateOneTest, BlankSourceGetsEmptyTranslationAndStatusZeroUnsent)
{
    add({{"   ", J("古い")}, {"Real text.", ""}});
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent, std::vector<std::string>{"Real text."});
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_EQ(model->GetFlags(1, 1) & 0xFF, 0);
}

TEST_F(TranslateOneTest, RefusedRequestBelowLevel3GoesOnWithTheNextSentence)
{
    sentences(3);
    engine.refuseTranslate = {ENGINE_RC_NO_RESULT};
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent.size(), 3u);
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_FALSE(text(3, 1).empty());
    EXPECT_EQ(engine.unlocks, 1);  // the lock stays to the end of the run
}

// The resend of a cut sentence is refused below level 3: the run goes on with
// the next sentence and sends each of the others once.
TEST_F(TranslateOneTest, RefusedResendOfACutSentenceGoesOnWithTheNextOnce)
{
    add({{"The first half of it, and then the second half of the same sentence.", ""},
         {J("The second sentence stays “whole”."), ""},
         {"The third one.", ""}});
    engine.failResult = {ENGINE_RC_TOO_LONG};
    engine.onTranslate = [&](UINT) {
        if (engine.sent.size() == 1)
            engine.refuseTranslate.push_back(ENGINE_RC_NO_RESULT);
    };
    run(TRS_CMD_RUN_ALL);
    completeAll();
    ASSERT_EQ(engine.sent.size(), 4u);
    EXPECT_EQ(engine.sent[1], engine.sent[0]);
    EXPECT_EQ(engine.sent[2], text(2, 0));
    EXPECT_EQ(engine.sent[3], text(3, 0));
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_FALSE(text(2, 1).empty());
    EXPECT_FALSE(text(3, 1).empty());
    EXPECT_EQ(frame.runInfo.nKind, 0);
}

TEST_F(TranslateOneTest, AnswerLargerThanTheInformationBufferIsRefused)
{
    sentences(1);
    engine.info.assign(64001, 'x');
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_TRUE(shown(MSGID_ENGINE_OUT_OF_MEMORY));
    engine.info.assign(64000, 'x');
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_FALSE(text(1, 1).empty());
}

TEST_F(TranslateOneTest, JeWindowSendsTheModeShiftedByFour)
{
    frame.kind = 1;
    add({{"A sentence.", ""}});
    run(36152);  // "Is .../Takes ...": mode 15
    EXPECT_EQ(frame.runInfo.nKind, 2);
    EXPECT_EQ(frame.runInfo.nMode, 15);
    ASSERT_EQ(engine.hints.size(), 1u);
    EXPECT_EQ(engine.hints[0], 15 << 4);
    completeAll();
}

TEST_F(TranslateOneTest, EngineRequestOfTheMemoryUnlocksOnlyWhatItLocked)
{
    CengineAccessParam param;
    param.SetTranslateOriginalText(0, "Memory asks.");
    DcmdTrsEngineArgs args;
    args.word[2] = reinterpret_cast<UINT_PTR>(&param);
    real.Execute(TRS_CMD_ENGINE_REQUEST, &args);
    EXPECT_EQ(engine.locks, 1);
    EXPECT_EQ(engine.unlocks, 1);

    engine.lockRefusal = ENGINE_RC_BUSY;  // another client holds the engine
    real.Execute(TRS_CMD_ENGINE_REQUEST, &args);
    EXPECT_EQ(engine.unlocks, 1);
    engine.lockRefusal = 0;

    sentences(2);
    run(TRS_CMD_RUN_ALL);  // the run holds the lock
    const int unlocks = engine.unlocks;
    real.Execute(TRS_CMD_ENGINE_REQUEST, &args);
    EXPECT_EQ(engine.unlocks, unlocks);
    completeAll();
    EXPECT_EQ(engine.unlocks, unlocks + 1);
}

TEST_F(TranslateOneTest, EveryCompletionsTraceLineIsWrittenInOrderByTheEndOfTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string log = dir.filePath("trace.log").toStdString();
    CtraceApi::SetLogFile(log.c_str());
    CtraceApi::SetLevelMask(1 | 2 | 4);
    sentences(3);
    engine.onTranslate = [this](UINT) {
        if (engine.sent.size() == 2)
            engine.failResult.push_back(ENGINE_RC_NO_RESULT);  // the second answer fails: its own line follows
    };
    run(TRS_CMD_RUN_ALL);
    completeAll();
    CtraceApi::SetLogFile(nullptr);
    CtraceApi::SetLevelMask(-1);
    std::vector<std::string> found;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        for (const char* what : {"DoDone() nCurrent=1,", "DoDone() nCurrent=2,", "DoDone() nCurrent=3,",
                                 "eRequestTypeTranslateResult nId"})
            if (line.find(what) != std::string::npos)
                found.push_back(what);
    EXPECT_EQ(found, (std::vector<std::string>{"DoDone() nCurrent=1,", "DoDone() nCurrent=2,",
                                               "eRequestTypeTranslateResult nId", "DoDone() nCurrent=3,"}));
}

TEST_F(TranslateOneTest, MultiServerStopInSkipGoesToTheRunningWindow)
{
    host.multi = TRUE;
    real.Execute(TRS_CMD_CLEAR_STATE, nullptr);
    CcmdTrs init;
    init.m_pFrame = &frame;
    init.Execute(TRS_CMD_INIT_STATE, nullptr);
    ASSERT_EQ(frame.m_nCompletionCmdId, TRS_CMD_DONE_MULTI);
    CommandSink runningView, activeView;
    frame.completionWnd = &runningView;
    sentences(3);
    model->SetFlags(2, 0x0002, 1, 0);
    CcmdTrs cmd;
    cmd.m_pFrame = &frame;
    pane->m_nLastTrsCmd = TRS_CMD_RUN_ALL;
    cmd.Execute(TRS_CMD_RUN_ALL, nullptr);
    cmd.Execute(TRS_CMD_DONE_MULTI, nullptr);  // 1 stored, 2 locked: Skip
    ASSERT_NE(dynamic_cast<CcmdTrsStateSkip*>(frame.GetTrsState()), nullptr);
    TestFrame otherWindow;
    host.active = &otherWindow;  // the user went to another window
    pumpFor(5);
    runningView.received.clear();
    cmd.Execute(TRS_CMD_STOP, nullptr);
    pumpUntil([&] { return !runningView.received.empty(); }, 500);
    EXPECT_EQ(runningView.received, std::vector<UINT>{TRS_CMD_STOP});
    EXPECT_TRUE(host.posted.empty());
    frame.ClearTrsState();
    host.multi = FALSE;
    host.active = &frame;
}

}  // namespace
