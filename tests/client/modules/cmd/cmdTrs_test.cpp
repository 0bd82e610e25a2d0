// Translation commands: locks over the caret sentence and a selection, the
// translation-memory answers of a run, through the memory's interface and
// through the wrapper over the staged library, and the settings sheet of 36170.
#include "cmdTestWindow.h"

#include "dataDocParam.h"
#include "platform/msgbox.h"
#include "trmAccessManage.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

namespace {

class TrsCommandTest : public TrsWindowTest {
protected:
    void lock(UINT id) { real.Execute(id, nullptr); }
    int status(int s) { return model->GetFlags(s, 1); }
};

TEST_F(TrsCommandTest, LocksOfTheCaretSentenceSetAndClearTheirBits)
{
    struct Case {
        UINT id;
        int before, after;
        const char* text;
    };
    const Case cases[] = {
        {TRS_CMD_LOCK, 0x0001, 0x0003, "翻訳ロック"},
        {TRS_CMD_USER_LOCK, 0x0003, 0x0011, "ユーザーロック"},  // a user lock drops the translation lock
        {TRS_CMD_UNLOCK, 0x0013, 0x0001, "翻訳ロックを解除"},   // release clears both
    };
    sentences(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        model->SetFlags(2, WORD(c.before), 1, 0);
        pane->SetCaretPos(2, 0, 0, 0, 1, 0);
        CmsgApi::ClearRecorded();
        lock(c.id);
        EXPECT_EQ(status(2) & 0xFF, c.after);
        ASSERT_FALSE(CmsgApi::Recorded().empty());
        EXPECT_EQ(CmsgApi::Recorded().back().number, 40270);
        EXPECT_NE(std::string(CmsgApi::Recorded().back().text.GetString()).find(J(c.text)), std::string::npos);
    }
}

TEST_F(TrsCommandTest, LockOverASelectionOfSentencesReportsTheRange)
{
    sentences(4);
    pane->SetSelection(2, 0, 0, 3, 3, 0, 0);
    ASSERT_NE(pane->GetSelectionType(), 0);
    lock(TRS_CMD_LOCK);
    EXPECT_EQ(CmsgApi::Recorded().back().number, 40271);
    EXPECT_TRUE(status(2) & 0x0002);
    EXPECT_TRUE(status(3) & 0x0002);
    EXPECT_FALSE(status(4) & 0x0002);
}

TEST_F(TrsCommandTest, IdsTheTranslationCommandDoesNotServeDoNothing)
{
    sentences(2);
    for (UINT id : {36001u, 36033u, 36060u, 36200u, 0u}) {
        real.Execute(id, nullptr);
        EXPECT_TRUE(engine.requests.empty()) << id;
    }
    EXPECT_EQ(frame.runInfo.nKind, 0);
}

TEST_F(TrsCommandTest, PrintPreviewLeavesNoPaneSoTheRunDoesNothing)
{
    sentences(2);
    frame.preview = true;
    run(TRS_CMD_RUN_ALL);
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_EQ(frame.runInfo.nKind, 0);
    frame.preview = false;
}

// A run's later steps reach the window that runs, with one server as with
// several, even after another window became active.
TEST_F(TrsCommandTest, PaneFactoryKeepsAddressingItsOwnWindow)
{
    for (BOOL multi : {FALSE, TRUE}) {
        SCOPED_TRACE(multi ? "several servers" : "one server");
        host.multi = multi;
        pane->m_pFrame = &frame;
        CcmdTrsFactory paneFactory(pane.get());
        paneFactory.Execute(TRS_CMD_INIT_STATE, nullptr);
        sentences(2);
        pane->m_nLastTrsCmd = TRS_CMD_RUN_ALL;
        paneFactory.Execute(TRS_CMD_RUN_ALL, nullptr);
        TestFrame other;
        host.active = &other;  // another window became active
        EXPECT_EQ(paneFactory.Query(0), 1);
        CcmdTrsFactory activeFactory;  // no pane: the active window
        EXPECT_EQ(activeFactory.Query(0), 0);
        frame.ClearTrsState();
        pane->m_pFrame = nullptr;
        host.multi = FALSE;
        host.active = &frame;
    }
}

// A memory that answers every sentence with one kind of hit.
class HitMemory : public CcmdTrsMemory {
public:
    BOOL IsReady() override { return TRUE; }
    int TMSrch2(CengineAccessBase*, const char* source, char* translation, int size, int bits, const void*,
                void*) override
    {
        searched.push_back(source);
        lastBits = bits;
        if (!hit)
            return CcmdTrsMemory::TMSrch2(nullptr, source, translation, size, bits, nullptr, nullptr);
        std::snprintf(translation, size_t(size), "%s", J("メモリ訳").c_str());
        return 0;
    }
    int TMGetTranType() override { return kind; }
    std::vector<std::string> searched;
    int kind = 1, lastBits = 0;
    bool hit = true;
};

class MemoryRunTest : public TrsCommandTest {
protected:
    void SetUp() override
    {
        TrsCommandTest::SetUp();
        doc = new CdataDocParam(&app, nullptr, 0);  // the application parameters own it
        app.SetDocParam(&frame, doc);
        app.SetCurrentChildFrame(&frame);
        host.appParam = &app;
    }
    void TearDown() override
    {
        host.appParam = nullptr;
        host.memory = nullptr;
        TrsCommandTest::TearDown();
    }
    // The wrapper over the staged library, started on a user folder of its own.
    void startStagedMemory()
    {
        ASSERT_TRUE(stagedDir.isValid());
        const std::string user = stagedDir.path().toStdString() + "/";
        ASSERT_EQ(staged.Load("Maravel", "QuillonV2", user.c_str(), user.c_str(), QUILLON_STAGE_DIR "/bin/rira400.dll"),
                  0);
        staged.SetStartMode(1);
        ASSERT_EQ(staged.Init(), 0);
    }
    CdataAppParam app;
    CdataDocParam* doc = nullptr;
    QTemporaryDir stagedDir;
    CtrmAccessManage staged;
};

TEST_F(MemoryRunTest, HitsStoreTheirOriginAndAreNotSentToTheEngine)
{
    const std::pair<int, int> kinds[] = {{1, 0x0201}, {2, 0x0401}, {4, 0x0301}, {0, 0x0001}};
    HitMemory memory;
    host.memory = &memory;
    sentences(1);
    for (const auto& [kind, status] : kinds) {
        SCOPED_TRACE(kind);
        memory.kind = kind;
        model->SetFlags(1, 0, 1, 0);
        run(TRS_CMD_RUN_ALL);
        completeAll();
        EXPECT_EQ(text(1, 1), J("メモリ訳"));
        EXPECT_EQ(model->GetFlags(1, 1) & 0x0FFF, status);
    }
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_EQ(memory.lastBits, 1);  // exact search
}

TEST_F(MemoryRunTest, WrapperWithoutItsLibraryMissesAndTheEngineTranslates)
{
    CtrmAccessManage trm;  // nothing loaded
    CcmdTrsMemoryOfTrm memory(&trm);
    host.memory = &memory;
    sentences(2);
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent.size(), 2u);
    EXPECT_EQ(model->GetFlags(2, 1) & 0x0F00, 0x0100);
}

TEST_F(MemoryRunTest, RegisteredSentenceComesFromTheMemoryAndANearOneAsNearWithoutTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(startStagedMemory());
    CtrmAccessManage& trm = staged;
    ASSERT_EQ(trm.TMAddSentencePairDirect("The red cat sleeps on the warm mat.", J("赤い猫は暖かいマットで眠る。").c_str(), 0),
              0);
    CcmdTrsMemoryOfTrm memory(&trm);
    host.memory = &memory;
    doc->m_nTMSrchNear = 1;
    add({{"The red cat sleeps on the warm mat.", ""},
         {"The red dog sleeps on the warm mat.", ""},
         {"Nothing like it was ever registered.", ""}});
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(text(1, 1), J("赤い猫は暖かいマットで眠る。"));
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0FFF, 0x0201);
    EXPECT_EQ(text(2, 1), J("赤い猫は暖かいマットで眠る。"));
    EXPECT_EQ(model->GetFlags(2, 1) & 0x0FFF, 0x0401);
    // Only the sentence the memory does not know reaches the engine.
    EXPECT_EQ(engine.sent, std::vector<std::string>{"Nothing like it was ever registered."});
    EXPECT_EQ(model->GetFlags(3, 1) & 0x0F00, 0x0100);
}

TEST_F(MemoryRunTest, MissWithoutALibraryGoesToTheEngineAndTmOnlyEmptiesIt)
{
    CcmdTrsMemory none;  // no library: every search misses
    host.memory = &none;
    sentences(1);
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent.size(), 1u);
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0F00, 0x0100);

    doc->m_nTMSrchKelmo = 0;  // the memory only
    model->SetText(1, 1, "old", 1, 0);
    run(TRS_CMD_RUN_ALL);
    completeAll();
    EXPECT_EQ(engine.sent.size(), 1u);
    EXPECT_TRUE(text(1, 1).empty());
    EXPECT_TRUE(shown(TRS_MSG_TM_ONE));
}

// A memory that knows some sources only, hits of the second kind, and counts
// the changes made to it.
class CountedMemory : public HitMemory {
public:
    CountedMemory() { kind = 2; }
    int TMSrch2(CengineAccessBase* engine, const char* source, char* translation, int size, int bits,
                const void* sourcePhrases, void* translationPhrases) override
    {
        hit = known.count(source) > 0;
        return HitMemory::TMSrch2(engine, source, translation, size, bits, sourcePhrases, translationPhrases);
    }
    unsigned GetChangeCount() override { return changes; }
    void write(const std::string& source) { known.insert(source), ++changes; }
    std::set<std::string> known;
    unsigned changes = 0;
};

TEST_F(MemoryRunTest, NextSentenceIsLookedUpWhileTheEngineWorksAndTheAnswerServesOnlyUnchangedInputs)
{
    const std::string s1 = "Sentence 1 is here.", s2 = "Sentence 2 is here.", edited = "Sentence 2 was edited.";
    struct Case {
        const char* name;
        bool knownBefore;  // the memory knows sentence 2 when the run starts
        // What happens between sentence 1's request and its completion.
        std::function<void(CountedMemory&, CdataNBase*, CdataDocParam*)> meanwhile;
        std::vector<std::string> searchedAfter;  // looked up after sentence 1's completion
        bool secondFromMemory;
        int bits;
    };
    const Case cases[] = {
        {"NothingChanged", false, [](CountedMemory&, CdataNBase*, CdataDocParam*) {}, {}, false, 1},
        {"HitKeptAhead", true, [](CountedMemory&, CdataNBase*, CdataDocParam*) {}, {}, true, 1},
        {"SentenceEdited", false,
         [&](CountedMemory&, CdataNBase* m, CdataDocParam*) { m->SetText(2, 0, edited.c_str(), 1, 0); }, {edited},
         false, 1},
        {"MemoryWritten", false, [&](CountedMemory& tm, CdataNBase*, CdataDocParam*) { tm.write(s2); }, {s2}, true,
         1},
        {"SearchBitsChanged", false, [](CountedMemory&, CdataNBase*, CdataDocParam* d) { d->m_nTMSrchNear = 1; },
         {s2}, false, 3},
    };
    sentences(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedMemory memory;
        host.memory = &memory;
        doc->m_nTMSrchNear = 0;
        if (c.knownBefore)
            memory.write(s2);
        for (int n : {1, 2}) {
            model->SetText(n, 0, (n == 1 ? s1 : s2).c_str(), 1, 0);
            model->SetText(n, 1, "", 1, 0);
            model->SetFlags(n, 0, 1, 0);
        }
        engine.sent.clear();
        run(TRS_CMD_RUN_ALL);
        // Sentence 1 is with the engine and sentence 2 was looked up already.
        ASSERT_EQ(memory.searched, (std::vector<std::string>{s1, s2}));
        c.meanwhile(memory, model, doc);
        completeAll();
        EXPECT_EQ(std::vector<std::string>(memory.searched.begin() + 2, memory.searched.end()), c.searchedAfter);
        EXPECT_EQ(memory.lastBits, c.bits);
        EXPECT_EQ(text(2, 1), c.secondFromMemory ? J("メモリ訳") : J("訳:") + text(2, 0));
        EXPECT_EQ(model->GetFlags(2, 1) & 0x0F00, c.secondFromMemory ? 0x0400 : 0x0100);
        EXPECT_EQ(engine.sent.size(), c.secondFromMemory ? 1u : 2u);
    }
}

TEST_F(MemoryRunTest, AnswerLookedUpAheadDoesNotOutliveItsRun)
{
    CountedMemory memory;
    host.memory = &memory;
    sentences(2);
    run(TRS_CMD_RUN_ALL);
    ASSERT_EQ(memory.searched.size(), 2u);  // sentence 2 looked up ahead: a miss
    real.Execute(TRS_CMD_STOP, nullptr);
    completeAll();
    EXPECT_TRUE(text(2, 1).empty());
    // Another process registers sentence 2: nothing of ours moves the count.
    memory.known.insert("Sentence 2 is here.");
    pane->SetCaretPos(2, 0, 0, 0, 1, 0);
    run(TRS_CMD_RUN);
    completeAll();
    EXPECT_EQ(memory.searched.size(), 3u);
    EXPECT_EQ(text(2, 1), J("メモリ訳"));
}

// A memory that starts on its first use shows its messages then: the caret is
// on the run's first sentence by that time, wherever it stood before.
TEST_F(MemoryRunTest, MemoryStartedAtTheFirstTurnFindsTheCaretOnThatSentence)
{
    struct Case {
        UINT command;
        int caretBefore, first;
    };
    for (const Case& c : {Case{TRS_CMD_RUN_ALL, 3, 1}, Case{TRS_CMD_RUN, 2, 2}}) {
        SCOPED_TRACE(c.command);
        CountedMemory memory;
        host.memory = &memory;
        sentences(4);
        pane->SetCaretPos(c.caretBefore, 0, 0, 0, 1, 0);
        std::vector<std::pair<int, int>> started;  // the turn's sentence, the caret's
        host.onInitTrm = [&] {
            if (started.empty())
                started.emplace_back(frame.runInfo.nCurrent, pane->GetCaretSentence());
        };
        run(c.command);
        completeAll();
        host.onInitTrm = nullptr;
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], std::make_pair(c.first, c.first));
        EXPECT_FALSE(text(4, 1).empty());
    }
}

// Whenever a request is out, the caret is on its sentence and the pane shows
// the lines it would show had the caret gone to each sentence of the run in
// turn before anything else of that turn: a second pane on the same model
// takes those steps for every sentence the run has reached, skipped, empty and
// answered by the memory ones among them.
TEST_F(MemoryRunTest, CaretAndLinesFollowEverySentenceWhileItsRequestIsOut)
{
    CountedMemory memory;
    host.memory = &memory;
    sentences(30);
    model->SetFlags(6, 0x0002, 1, 0);   // locked
    model->SetFlags(7, 0x0010, 1, 0);   // locked by the user
    model->SetText(11, 0, "  ", 1, 0);  // nothing to translate
    for (const char* known : {"Sentence 15 is here.", "Sentence 16 is here.", "Sentence 24 is here."})
        memory.write(known);
    ASSERT_NO_FATAL_FAILURE(makeFresh());
    // A turn that needs no engine posts its completion: a skipped sentence
    // (now one behind) and a memory answer have the caret too by then.
    std::vector<int> posted;
    sink.route = [&](UINT id) {
        const DcmdTrsRunInfo& ri = frame.runInfo;
        if (ri.nKind != 0 && !(ri.nFlags & TRSRUN_FLAG_FINISHED)) {
            CcmdTrsState** slot = CcmdTrsState::SlotOf(id);
            const bool skipped = slot && dynamic_cast<CcmdTrsStateSkip*>(*slot) != nullptr;
            const int m = skipped ? ri.nCurrent - 1 : ri.nCurrent;
            posted.push_back(m);
            EXPECT_EQ(pane->GetCaretSentence(), m) << "posted after sentence " << m;
        }
        real.Execute(id, nullptr);
    };
    run(TRS_CMD_RUN_ALL);
    int followed = 0, top = 0;
    std::vector<int> requested;
    for (int i = 0; i < 500 && frame.runInfo.nKind != 0; ++i) {
        if (!frame.timers.empty()) {
            const int m = frame.runInfo.nCurrent;
            SCOPED_TRACE(m);
            while (followed < m) {
                fresh->Redraw(1, 1, -1, 6);  // its lines as the model stands now
                fresh->SetCaretPos(++followed, 0, 0, 0, 1, 0);
                fresh->EnsureCaretVisible();
            }
            requested.push_back(m);
            const DeditNLine shown = display->GetLines()[1], expected = fresh->GetDisplay()->GetLines()[1];
            EXPECT_EQ(pane->GetCaretSentence(), m);
            EXPECT_EQ(shown.nSentence, expected.nSentence);
            EXPECT_EQ(shown.nLine, expected.nLine);
            top = std::max(top, shown.nSentence);
            real.Execute(frame.m_nCompletionCmdId, nullptr);
        }
        pumpFor(1);
    }
    ASSERT_EQ(frame.runInfo.nKind, 0);
    EXPECT_EQ(requested.size(), 30u - 6u);
    EXPECT_EQ(posted, (std::vector<int>{6, 7, 11, 15, 16, 24, 30}));
    sink.route = [this](UINT id) { real.Execute(id, nullptr); };
    EXPECT_GT(top, 20);  // the lines moved on with the run
    EXPECT_EQ(text(15, 1), J("メモリ訳"));
    EXPECT_EQ(text(30, 1), J("訳:") + text(30, 0));
}

TEST_F(MemoryRunTest, PairRegisteredThroughTheWrapperMeanwhileIsFoundAtTheSentencesTurn)
{
    ASSERT_NO_FATAL_FAILURE(startStagedMemory());
    CtrmAccessManage& trm = staged;
    CcmdTrsMemoryOfTrm memory(&trm);
    host.memory = &memory;
    sentences(2);
    run(TRS_CMD_RUN_ALL);
    ASSERT_EQ(trm.TMAddSentencePairDirect("Sentence 2 is here.", J("二番目の文。").c_str(), 0), 0);
    completeAll();
    EXPECT_EQ(text(2, 1), J("二番目の文。"));
    EXPECT_EQ(engine.sent, std::vector<std::string>{"Sentence 1 is here."});
}

// The settings command with a sheet that answers as the user would, and the
// style box recorded by the host.
class TrsSettingTest : public TrsCommandTest {
protected:
    struct Sheet : CdataSettingsSheet {
        TrsSettingTest* t;
        explicit Sheet(TrsSettingTest* owner) : t(owner) {}
        BOOL SetupPages() override { return t->pagesFit; }
        INT_PTR DoModal() override
        {
            t->sheetRan = true;
            return t->answer;
        }
        CString GetStyleName() override { return t->chosenName.c_str(); }
        void Save(const char* file) override { t->savedInto.push_back(file ? file : ""); }
    };
    struct Services : CdataDocParamServices {
        TrsSettingTest* t;
        explicit Services(TrsSettingTest* owner) : t(owner) {}
        CmsgApi* GetMsgApi() override { return &t->host.msg; }
        std::unique_ptr<CdataSettingsSheet> CreateSettingsSheet(CdataDocParam*, int, int, int styleMissing,
                                                                const char* name) override
        {
            t->sheetStyleMissing = styleMissing;
            t->sheetStyle = name ? name : "";
            return std::make_unique<Sheet>(t);
        }
    };
    // Parameters whose style change is recorded, not read from a style file.
    struct Doc : CdataDocParam {
        Doc(CdataAppParam* app, std::vector<std::string>* log) : CdataDocParam(app, nullptr, 0), selected(log) {}
        void SelectStyle(const char* name, BOOL save) override
        {
            SetStyleName(name);
            selected->push_back(std::string(name) + (save ? " saved" : ""));
        }
        std::vector<std::string>* selected;
    };
    struct StyleHost : TestHost {
        void FillStyleCombo(const char* name, int direction) override
        {
            box.push_back("fill " + std::to_string(direction) + " " + name);
        }
        void SelectStyle(const char* name, BOOL apply) override
        {
            box.push_back(std::string("select ") + name + (apply ? " engine" : ""));
        }
        std::vector<std::string> box;
    };

    void SetUp() override
    {
        TrsCommandTest::SetUp();
        CcmdHost::Set(&styleHost);
        styleHost.active = &frame;
        CdataDocParam::SetServices(&services);
        doc = new Doc(&app, &docSelected);  // the application parameters own it
        app.SetDocParam(&frame, doc);
        app.SetCurrentChildFrame(&frame);
        app.GetStyleList().Add("Own", 0, STYLEKIND_USER);
        app.GetStyleList().Add("Shipped", 0, STYLEKIND_SYSTEM);
        doc->SetStyleName("Own");
        styleHost.appParam = &app;
    }
    void TearDown() override
    {
        CdataDocParam::SetServices(nullptr);
        CcmdHost::Set(&host);
        TrsCommandTest::TearDown();
    }
    void settings(int direction = 0)
    {
        DeditNCmdArgs args;
        args.word[2] = DWORD(direction);
        real.Execute(TRS_CMD_SETTING, &args);
    }
    std::string pathOf(const char* style)
    {
        return app.GetStyleList().GetStylePath(style, 0, STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER).str();
    }

    StyleHost styleHost;
    Services services{this};
    CdataAppParam app;
    Doc* doc = nullptr;
    std::vector<std::string> docSelected, savedInto;
    std::string chosenName = "Own", sheetStyle;
    int sheetStyleMissing = -1;
    INT_PTR answer = IDOK;
    BOOL pagesFit = TRUE;
    bool sheetRan = false;
};

TEST_F(TrsSettingTest, OkSavesTheStyleReloadsTheDocumentAndSelectsItWithoutTheEngine)
{
    settings();
    EXPECT_EQ(sheetStyle, "Own");
    EXPECT_EQ(sheetStyleMissing, 0);  // a user's style may be renamed
    EXPECT_EQ(savedInto, std::vector<std::string>{pathOf("Own")});
    EXPECT_EQ(docSelected, std::vector<std::string>{"Own saved"});
    EXPECT_EQ(styleHost.box, (std::vector<std::string>{"fill 0 Own", "select Own"}));
}

TEST_F(TrsSettingTest, OkWithANewNameRenamesTheStyleAndSavesUnderIt)
{
    chosenName = "Renamed";
    settings();
    EXPECT_TRUE(app.GetStyleList().Find("Renamed", 0, STYLEKIND_USER));
    EXPECT_FALSE(app.GetStyleList().Find("Own", 0, STYLEKIND_USER | STYLEKIND_SYSTEM | STYLEKIND_NONE));
    EXPECT_EQ(savedInto, std::vector<std::string>{pathOf("Renamed")});
    EXPECT_EQ(doc->GetStyleName(), "Renamed");
    EXPECT_EQ(styleHost.box, (std::vector<std::string>{"fill 0 Renamed", "select Renamed"}));
}

TEST_F(TrsSettingTest, NameThatWouldLeaveTheStyleFolderKeepsTheOldStyle)
{
    chosenName = "../outside";
    settings();
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_NE(std::string(CmsgApi::Recorded().back().text.GetString()).find(J("ファイル名に使えません")),
              std::string::npos);
    EXPECT_TRUE(app.GetStyleList().Find("Own", 0, STYLEKIND_USER));
    EXPECT_EQ(savedInto, std::vector<std::string>{pathOf("Own")});
    EXPECT_EQ(doc->GetStyleName(), "Own");
}

TEST_F(TrsSettingTest, CancelStillSavesTheSheetButLeavesTheDocumentAndTheBoxList)
{
    answer = IDCANCEL;
    chosenName = "Ignored";
    settings();
    EXPECT_EQ(savedInto, std::vector<std::string>{pathOf("Own")});
    EXPECT_TRUE(docSelected.empty());
    EXPECT_EQ(styleHost.box, std::vector<std::string>{"select Own"});
    EXPECT_FALSE(app.GetStyleList().Find("Ignored", 0, STYLEKIND_USER));
}

TEST_F(TrsSettingTest, ShippedStyleIsOfferedWithoutRenameAndNoPagesRunsNothing)
{
    doc->SetStyleName("Shipped");
    pagesFit = FALSE;
    settings();
    EXPECT_EQ(sheetStyleMissing, 1);
    EXPECT_FALSE(sheetRan);
    EXPECT_TRUE(savedInto.empty());
    EXPECT_TRUE(styleHost.box.empty());
}

}  // namespace
