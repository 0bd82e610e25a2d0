// The bilingual assignment in the running workbench: 36189 from an EJ window
// through the staged engine server, and through a scripted engine for the
// engine's failures; the pane's page on the real web engine, offscreen.
#include "workbenchRun.h"

#include "assignTranMgr.h"
#include "dataAppParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "engineAccess.h"
#include "infoFormat.h"
#include "veltoChildFrm.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/web/htmlview.h"

#include <QWebEngineView>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// An engine that answers as the Part's requests expect, from a script: the
// lock's answers in turn, the sentence's information, and whether the
// completion is posted.
class ScriptedEngine : public CengineAccessBase {
public:
    // The window that gets the completion command; scripted() sets it to the child frame.
    HWND client = nullptr;
    std::vector<int> lockAnswers;  // 0 success, else the result code; then success
    std::string info;
    bool complete = true;
    std::vector<int> requests;

    BOOL Request(int type, CengineAccessParam* param) override
    {
        // Noted before the answer is chosen, so refused requests are in the list as well.
        requests.push_back(type);
        switch (type) {
        case eRequestTypeLock:
            if (!lockAnswers.empty()) {
                const int rc = lockAnswers.front();
                lockAnswers.erase(lockAnswers.begin());
                if (rc)
                    return fail(rc);
            }
            return TRUE;
        case eRequestTypeTranslate:
            // Posted, not sent: the completion arrives through the message loop after Request has
            // returned. With complete set to false the request succeeds but the caller goes on
            // waiting.
            if (complete)
                ::PostMessageA(client, WM_COMMAND, param->GetTranslateCmdID(), 0);
            return TRUE;
        case eRequestTypeTranslateResult: param->SetTranslateResult("", info, ""); return TRUE;
        // No word ever has an equivalent here. This refusal does not end an assignment, which goes
        // on to the next position.
        case eRequestTypeGetEquiv: return fail(ENGINE_ERR_NO_EQUIV);
        default: return TRUE;
        }
    }
    int GetEngineType() const override { return ENGINE_TYPE_SINGLE; }

private:
    // Stores the code and returns FALSE, so that a request can be refused in one statement.
    BOOL fail(int rc)
    {
        m_resultCode = rc;
        return FALSE;
    }
};

// The engine's information of one sentence: each word of `words` with its
// translation, as (source start, length, translation start, length).
std::string infoOf(const std::string& source, const std::string& translation,
                   std::initializer_list<std::array<int, 4>> words)
{
    ejeg::InfoBuilder b;
    b.source = source;
    b.translation = translation;
    for (auto w : words) {
        ejeg::InfoElement e;
        // Positions and lengths count bytes, and nothing checks them against the texts, so a test
        // can describe a range that does not exist. In "The dog is here." the word "dog" is {4,
        // 3}; its translation 犬 takes 2 bytes.
        e.src = {{uint16_t(w[0]), uint16_t(w[1])}};
        e.trs = {{uint16_t(w[2]), uint16_t(w[3])}};
        e.attr = ejeg::ATTR_WORD;
        b.elements.push_back(e);
    }
    return b.build();
}

// Gives each test a running workbench with an open document. A test loads sentences, may put the
// scripted engine in place of the real one, sets the sentence limit and calls assign, which keeps
// the message loop going until the manager has finished. What happened is then read from the
// manager's results, the recorded message boxes, the engine's request list and the page.
class WorkbenchAssign : public WorkbenchRun {
protected:
    WorkbenchAssign() : WorkbenchRun(writeEdictFixture, "QuillonAssign") {}

    // A failed ASSERT here skips the test body but not TearDown, which is why TearDown checks its
    // pointers.
    void SetUp() override
    {
        WorkbenchRun::SetUp();
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        view = frame->GetPairView();
        ASSERT_NE(view, nullptr);
        pane = view->GetEdit();
        mgr = main->m_pAssignTranMgr.get();
        ASSERT_NE(mgr, nullptr);
        // Drops boxes recorded during the start, so a test counts only its own.
        platform::clearRecordedBoxes();
    }
    void TearDown() override
    {
        // The fake is a member of this fixture, so the frame must have its own engine back before
        // the workbench closes. realEngine stays null in tests that never called scripted().
        if (frame && realEngine)
            frame->m_pEngine = realEngine;
        if (main)
            closeWithoutSaving(main);
    }

    // The lines (UTF-8) as the window's sentences.
    void load(const std::string& lines, int count)
    {
        const std::string text = work + "/assign.txt";
        // Binary mode keeps the line ends as given. The stream is a temporary that closes at the
        // end of this statement, so the file is complete before the import reads it.
        std::ofstream(text, std::ios::binary) << platform::utf8ToCp932(lines);
        CdataNBase* model = pane->GetModel();
        // Removes the new document's sentence 1, so that the loaded lines are numbered from 1.
        model->DeleteSentence(1, 1);
        // A failure here leaves only load(), not the test that called it.
        ASSERT_EQ(model->GetIo()->ImportText(0, text.c_str(), 0, 0, 1), count);
        pane->Redraw(1, 1, -1, 6);
    }
    // 36189 as the menu sends it; whether the assignment ended within ms.
    bool assign(int first, int last, int ms = 60000)
    {
        pane->SelectSentences(first, last, TRUE);
        view->SendMessage(WM_COMMAND, ID_ASSIGN_TRAN, 0);
        // True says only that no assignment is running any more. A refused or failed one gives
        // true as well, so tests must look at the results or the boxes.
        return pumpUntil([&] { return !mgr->IsRunning(); }, ms);
    }
    // Call it once per test: a second call would save the fake as the real engine.
    ScriptedEngine* scripted()
    {
        realEngine = frame->m_pEngine;
        fake.client = frame->GetSafeHwnd();
        frame->m_pEngine = &fake;
        return &fake;
    }
    // The text as the browser shows it, in UTF-8; empty when there is no page. pageFile gives the
    // markup instead, where escapes can still be seen.
    std::string pageText()
    {
        CassignTranHtmlDlg* page = main->m_wndAssignBar.GetHtmlDlg();
        return page ? platform::cp932ToUtf8(platform::pageText(page->GetBrowser())) : std::string();
    }
    std::string pageFile()
    {
        CassignTranHtmlDlg* page = main->m_wndAssignBar.GetHtmlDlg();
        std::ifstream in(platform::toOsPath(page ? page->m_strPagePath.GetString() : ""), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return platform::cp932ToUtf8(s.str());
    }
    // A reference into the application's own parameters, so tests set the limit by assigning to
    // the call.
    int& maxSentNum() { return app.m_pAppParam->m_rubi.m_nMaxSentNum; }

    CveltoMainFrame* main = nullptr;
    CveltoChildFrame* frame = nullptr;
    CveltoView* view = nullptr;
    CveltoEdit* pane = nullptr;
    CassignTranMgr* mgr = nullptr;
    CengineAccessBase* realEngine = nullptr;
    ScriptedEngine fake;
};

// The only test here that leaves the real engine in place. Two of the three sentences are
// selected, so two entries are expected, with a rule between them on the page.
TEST_F(WorkbenchAssign, SelectedSentencesGetTheirTranslationsAsRubyThroughTheEngineServer)
{
    load("The dog is here.\r\nA cat eats a pen.\r\nMy friend reads the book.\r\n", 3);
    maxSentNum() = 5;
    ASSERT_TRUE(assign(1, 2));
    // Results are recorded for failures only, so an empty list means success.
    EXPECT_TRUE(mgr->m_results.empty());
    ASSERT_EQ(mgr->m_equivInfos.size(), 2u);
    EXPECT_TRUE(main->m_wndAssignBar.IsPaneVisible());
    EXPECT_EQ(mgr->m_bResultShown, 1);
    const std::string html = pageFile();
    EXPECT_NE(html.find("<RUBY class=\"MRHTML_RUBY\"><RB>dog<RT>犬"), std::string::npos) << html;
    EXPECT_NE(html.find("<RB>pen<RT>ペン"), std::string::npos) << html;
    EXPECT_NE(html.find("<hr>"), std::string::npos);
    // The page shows both sentences, the ruby with its base.
    const std::string shown = pageText();
    EXPECT_NE(shown.find("dog"), std::string::npos) << shown;
    EXPECT_NE(shown.find("犬"), std::string::npos) << shown;
    // The sentences themselves are not changed, and the window is free again.
    EXPECT_STREQ(pane->GetModel()->GetText(1, 1, 1), "");
    EXPECT_EQ(view->m_runInfo.nKind, 0);
    EXPECT_FALSE(pane->IsTranslating());
}

TEST_F(WorkbenchAssign, MaxSentNumDecidesHowManySentencesMayBeAssigned)
{
    load("One.\r\nTwo.\r\nThree.\r\nFour.\r\nFive.\r\nSix.\r\nSeven.\r\n", 7);
    ScriptedEngine* engine = scripted();
    // The engine gives this same answer for every sentence, whatever its text. That is enough,
    // since only boxes and requests are counted.
    engine->info = infoOf("One.", J("一。"), {{0, 3, 0, 2}});
    const std::string tooMany = J("選択している文が多すぎます。訳振り可能な文は%d文までです。");
    struct Case {
        int max, first, last;
        bool refused;
        std::string text;
    };
    auto limitText = [&](int n) {
        CString s;
        s.Format(tooMany.c_str(), n);
        return std::string(s.GetString());
    };
    // With a limit of 5, five sentences pass and six are refused with the number in the text. A
    // limit of 1 refuses two sentences with a text of its own, and a limit of 0 gives that same
    // text even for a single sentence. The limit of 250 lets all seven through.
    const Case cases[] = {
        {5, 1, 5, false, ""},       {5, 1, 6, true, limitText(5)},
        {0, 3, 3, true, J("複数の文は訳振りできません。")}, {1, 2, 3, true, J("複数の文は訳振りできません。")},
        {250, 1, 7, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        maxSentNum() = c.max;
        platform::clearRecordedBoxes();
        engine->requests.clear();
        ASSERT_TRUE(assign(c.first, c.last));
        const auto boxes = platform::recordedBoxes();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_EQ(boxes[0].type & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
            // The refusal comes before the engine is even locked.
            EXPECT_TRUE(engine->requests.empty());
        } else {
            EXPECT_TRUE(boxes.empty());
            // One translation per selected sentence: for sentences 1 to 5 that is 5 - 1 + 1 = 5.
            EXPECT_EQ(std::count(engine->requests.begin(), engine->requests.end(), int(eRequestTypeTranslate)),
                      c.last - c.first + 1);
        }
    }
}

TEST_F(WorkbenchAssign, TheSevenStepsRunInOrderAndEveryTextIsEscaped)
{
    load("Tom & Jerry <script>alert(1)</script> here.\r\n", 1);
    ScriptedEngine* engine = scripted();
    const std::string source = "Tom & Jerry <script>alert(1)</script> here.";
    const std::string translation = J("トム＆ジェリー<b>ここ</b>");
    // "Tom" is 3 bytes at 0 and goes with トム, 4 bytes at 0. "here" starts at byte 38, behind the
    // closing script tag, and goes with ここ at byte 17: トム＆ジェリー takes 14 bytes and the tag 3.
    engine->info = infoOf(source, translation, {{0, 3, 0, 4}, {38, 4, 17, 4}});
    maxSentNum() = 5;
    ASSERT_TRUE(assign(1, 1));
    // lock, translate, (completion) result, equivalents asked byte by byte, unlock.
    ASSERT_GE(engine->requests.size(), 4u);
    EXPECT_EQ(engine->requests[0], eRequestTypeLock);
    EXPECT_EQ(engine->requests[1], eRequestTypeTranslate);
    EXPECT_EQ(engine->requests[2], eRequestTypeTranslateResult);
    EXPECT_EQ(engine->requests.back(), eRequestTypeUnLock);
    // The source has 43 bytes, so 43 requests are expected although each of them is refused.
    EXPECT_EQ(std::count(engine->requests.begin(), engine->requests.end(), int(eRequestTypeGetEquiv)),
              long(source.size()));
    ASSERT_TRUE(mgr->m_results.empty());
    const std::string html = pageFile();
    // The search covers the whole file, so the page's own markup must not use these tags either.
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    // The expected piece starts after "Tom" and stops before "here", because those two words stand
    // in ruby markup of their own.
    EXPECT_NE(html.find(" &amp; Jerry &lt;script&gt;alert(1)&lt;/script&gt; "), std::string::npos) << html;
    // The page shows the text as written.
    EXPECT_NE(pageText().find("Jerry <script>alert(1)</script>"), std::string::npos) << pageText();
}

TEST_F(WorkbenchAssign, EngineFailuresEndWithTheirTextOnAnEmptyPage)
{
    load("The dog is here.\r\n", 1);
    ScriptedEngine* engine = scripted();
    maxSentNum() = 5;
    const std::string good = infoOf("The dog is here.", J("犬がここにいる。"), {{4, 3, 0, 2}});
    struct Case {
        const char* name;
        std::function<void()> script;
        int code;
        const char* text;
    };
    // A busy lock (-104) is tried again up to 20 times: 21 busy answers use up every attempt,
    // while after 20 the last attempt succeeds. The answer -1001 is not tried again; if it were,
    // the next lock would succeed and the case would end with 0. In the last case the range claims
    // 40 bytes of a translation that has 2.
    const Case cases[] = {
        {"busy 21 times", [&] { engine->lockAnswers.assign(21, -104); engine->info = good; }, -12,
         "翻訳エンジンが使用中です。"},
        {"busy 20 times then free", [&] { engine->lockAnswers.assign(20, -104); engine->info = good; }, 0, ""},
        {"lock refused", [&] { engine->lockAnswers = {-1001}; engine->info = good; }, -13,
         "翻訳エンジンエラーが発生しました。"},
        {"information cut short", [&] { engine->info = good.substr(0, good.size() / 2); }, -6,
         "対訳情報の生成に失敗しました。"},
        {"information that is not the engine's", [&] { engine->info = std::string(64, '\x01'); }, -6,
         "対訳情報の生成に失敗しました。"},
        {"ranges past the text", [&] { engine->info = infoOf("The dog is here.", J("犬"), {{4, 3, 0, 40}}); }, -6,
         "対訳情報の生成に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not every script sets the lock's answers, so those left over from one case would change
        // the next.
        engine->lockAnswers.clear();
        c.script();
        ASSERT_TRUE(assign(1, 1));
        if (c.code == 0) {
            EXPECT_TRUE(mgr->m_results.empty());
            EXPECT_EQ(mgr->m_equivInfos.size(), 1u);
            // Success leaves no error text on the page to compare.
            continue;
        }
        ASSERT_FALSE(mgr->m_results.empty());
        EXPECT_EQ(mgr->m_results.front(), c.code);
        EXPECT_TRUE(mgr->m_equivInfos.empty());
        EXPECT_EQ(pageText(), c.text);
        // The window must be free again after a failure too, or the next case could not start.
        EXPECT_EQ(view->m_runInfo.nKind, 0);
    }
}

TEST_F(WorkbenchAssign, AWaitWithoutAnswerIsStoppedOrEndsAfterTheResponseTime)
{
    load("The dog is here.\r\n", 1);
    ScriptedEngine* engine = scripted();
    engine->info = infoOf("The dog is here.", J("犬"), {{4, 3, 0, 2}});
    // The translation is accepted but its completion never comes, which holds the manager in its
    // waiting step.
    engine->complete = false;
    maxSentNum() = 5;
    // Stopped by the stop command while waiting: the translation is broken off.
    pane->SelectSentences(1, 1, TRUE);
    view->SendMessage(WM_COMMAND, ID_ASSIGN_TRAN, 0);
    // The stop has to arrive during the wait, so the test pumps until that step is reached.
    ASSERT_TRUE(pumpUntil([&] { return mgr->m_nStep == ASSIGN_STEP_WAIT; }, 10000));
    EXPECT_TRUE(pane->IsTranslating());
    view->SendMessage(WM_COMMAND, TRS_CMD_STOP, 0);
    ASSERT_TRUE(pumpUntil([&] { return !mgr->IsRunning(); }, 10000));
    EXPECT_NE(std::find(engine->requests.begin(), engine->requests.end(), int(eRequestTypeBreakTranslate)),
              engine->requests.end());
    EXPECT_EQ(mgr->m_results.front(), ASSIGN_ERR_STOPPED);
    EXPECT_EQ(pageText(), "訳振り処理を中止しました。");

    // Left alone, the wait ends after the run's response time and says so.
    app.m_pAppParam->m_nTimeOut = 200;
    // Removes the stopped run's requests, so the last one checked below belongs to the second run.
    engine->requests.clear();
    // The pump waits much longer than the response time, so true means that the manager gave up by
    // itself.
    ASSERT_TRUE(assign(1, 1, 10000));
    EXPECT_EQ(mgr->m_results.front(), ASSIGN_ERR_TRANSLATE);
    EXPECT_EQ(pageText(), "翻訳処理に失敗しました。");
    // The lock is released even though the translation never ended.
    EXPECT_EQ(engine->requests.back(), eRequestTypeUnLock);
}

TEST_F(WorkbenchAssign, ThePaneShowsItsHintWhenTheUserShowsIt)
{
    // The command switches the pane between shown and hidden, so the test starts from a known
    // state.
    main->m_wndAssignBar.ShowPane(FALSE);
    main->SendMessage(WM_COMMAND, 36186, 0);
    EXPECT_TRUE(main->m_wndAssignBar.IsPaneVisible());
    EXPECT_EQ(pageText(), "訳振りする文にカーソルを置き、訳振りボタンを押してください。");
    main->SendMessage(WM_COMMAND, 36186, 0);
    EXPECT_FALSE(main->m_wndAssignBar.IsPaneVisible());
    // Hiding the pane clears its page, hint included.
    EXPECT_EQ(pageText(), "");
}

TEST_F(WorkbenchAssign, TheSavePromptStopsARunningAssignmentAndKeepsTheDocument)
{
    load("The dog is here.\r\n", 1);
    ScriptedEngine* engine = scripted();
    engine->info = infoOf("The dog is here.", J("犬"), {{4, 3, 0, 2}});
    engine->complete = false;
    maxSentNum() = 5;
    pane->SelectSentences(1, 1, TRUE);
    view->SendMessage(WM_COMMAND, ID_ASSIGN_TRAN, 0);
    ASSERT_TRUE(pumpUntil([&] { return mgr->m_nStep == ASSIGN_STEP_WAIT; }, 10000));
    // Queued beforehand, because the prompt comes up inside SaveModified and needs its answer
    // there.
    CmsgApi::QueueAnswer(IDYES);
    // FALSE tells the caller not to go on closing: the yes stops the assignment, and the document
    // stays open.
    EXPECT_FALSE(view->GetDocument()->SaveModified());
    // The run ends only later, through the message loop, so its result cannot be read directly
    // after SaveModified.
    ASSERT_TRUE(pumpUntil([&] { return !mgr->IsRunning(); }, 10000));
    EXPECT_EQ(mgr->m_results.front(), ASSIGN_ERR_STOPPED);
    EXPECT_NE(std::find(engine->requests.begin(), engine->requests.end(), int(eRequestTypeBreakTranslate)),
              engine->requests.end());
}

}  // namespace
