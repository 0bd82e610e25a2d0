// The translation-memory commands on a model and the real memory library:
// hand over, confirm, register one pair, bulk registration and its failures.
#include "cmdTrm.h"

#include "client/modules/data/dataNModelFixture.h"
#include "dataNSent.h"
#include "trmAccessManage.h"
#include "trmSharedFiles.h"

#include "platform/files.h"
#include "platform/literal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

// Plays the host's part for the command under test: it answers the command's questions from fields
// that a test sets beforehand, and keeps what the command did, such as the scopes offered, the
// progress steps and the dirty sentences, for checking after the run. The model, pane and memory
// are borrowed from the fixture, whose SetUp must fill the pointers before a command runs.
class Host : public CcmdTrmHost {
public:
    CdataNBase* model = nullptr;
    FakePane* pane = nullptr;
    CtrmAccessManage* tm = nullptr;
    CmsgApi msg;
    int caret = 1;
    int selType = 0, selFirst = 0, selLast = 0;
    bool barVisible = false;
    // Stays at -1 until the dialog runs, which lets a test tell "dialog not shown" from a set of
    // offered scopes.
    int offeredScopes = -1;
    int dialogResult = 1;
    DtrmCollectChoice choice;
    // A negative value means the user does not cancel; otherwise the number of progress steps
    // after which cancelling is reported.
    int cancelAfter = -1;
    int progressed = 0;
    std::vector<int> dirty;

    CdataNBase* GetModel() override { return model; }
    CdataNPane* GetPane() override { return pane; }
    int GetAddressMode() override { return 1; }
    int GetCaretSentence() override { return caret; }
    int GetSelectedSentences(int* first, int* last) override
    {
        *first = selFirst;
        *last = selLast;
        return selType;
    }
    int GetLastSentence() override { return model->GetSentenceCount(); }
    int GetCharCount(int sentence, int side) override
    {
        // Counts bytes up to the terminator, so a character of two bytes counts as two.
        return static_cast<int>(std::strlen(model->GetText(sentence, side, 1)));
    }
    void SetDirtySentence(int sentence) override { dirty.push_back(sentence); }
    CString GetDocTitle() override { return "doc1"; }
    BOOL HasMainFrame() override { return TRUE; }
    BOOL IsTmBarVisible() override { return barVisible; }
    void ShowTmBar() override { barVisible = true; }
    void InitTrm() override { tm->Init(); }
    // Yields null until the memory is ready, so a command has to cope with a memory that has not
    // started.
    CtrmAccessManage* GetTrmAccessManage(BOOL) override { return tm->IsReady() ? tm : nullptr; }
    CmsgApi* GetMsgApi() override { return &msg; }
    // Stands in for the user: notes which scopes were offered, hands back the prepared choice and
    // returns the prepared button result.
    int RunCollectDialog(const DtrmCollectStat&, int scopes, DtrmCollectChoice& out) override
    {
        offeredScopes = scopes;
        out = choice;
        return dialogResult;
    }
    void BeginModalState() override {}
    void EndModalState() override {}
    void BeginProgress(const char*, int) override {}
    void SetProgress(const char*, int) override { ++progressed; }
    // With cancelAfter at 1 this turns true after the first SetProgress call and stays true,
    // because progressed is not reset between runs.
    BOOL IsProgressCancelled() override { return cancelAfter >= 0 && progressed >= cancelAfter; }
    void EndProgress() override {}
    void DispatchPendingMessages() override {}
};

// Runs the commands on a real memory library whose files live in a temporary folder of the test's
// own, so registrations from one test do not show up in another.
class CmdTrm : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CmsgApi::SetInteractive(false);
        ASSERT_TRUE(m_dir.isValid());
        std::string user = m_dir.path().toStdString() + "/";
        ASSERT_EQ(m_tm.Load("Maravel", "QuillonV2", user.c_str(), user.c_str(), QUILLON_STAGE_DIR "/bin/rira400.dll"), 0);
        m_tm.SetStartMode(2);
        host.model = model.get();
        host.pane = &pane;
        host.tm = &m_tm;
        // By default a bulk run takes the whole document and includes unlocked sentences; tests
        // change the choice where they need other ones.
        host.choice.nScope = TRM_SCOPE_ALL;
        host.choice.bUnlocked = TRUE;
        ASSERT_TRUE(m_window.Open(QUILLON_STAGE_DIR "/bin/rira400.dll"));
        // The cast has to match the signature of the exported function, since nothing checks a
        // symbol looked up by name.
        reinterpret_cast<int (*)(void*, void*)>(m_window.Resolve("TMCreate"))(nullptr, nullptr);
        // Comes last so that the tests which count messages see only those shown by their own
        // command.
        CmsgApi::ClearRecorded();
    }
    // The managers that tests install are locals of the test body and are gone by now, so the
    // global pointer must be dropped before anything else uses it.
    void TearDown() override { CsharedFileMgr::SetInstance(nullptr); }

    // Uses a fresh command for each call and copies its counts out, because the command is
    // destroyed on return.
    void run(UINT id)
    {
        CcmdTrm command(&host);
        command.Execute(id, nullptr);
        stat = command.m_stat;
    }
    // The memory's translation of a source; empty: no exact hit.
    std::string inMemory(const std::string& source)
    {
        char buffer[4096];
        if (m_tm.TMSrch2(nullptr, source.c_str(), buffer, sizeof buffer, 1, nullptr, nullptr) != 0 ||
            m_tm.TMGetTranType() != 1)
            return {};
        return buffer;
    }
    std::string shownSource()
    {
        char buffer[4096];
        m_tm.TMGetSrcText(buffer, sizeof buffer);
        return buffer;
    }
    // Adds the bits to those already set, so the sentence keeps its other flags.
    void lock(int sentence, WORD bits) { model->SetFlags(sentence, model->GetFlags(sentence, 1) | bits, 1, 0); }

    QTemporaryDir m_dir;
    CtrmAccessManage m_tm;
    CtrmDlSymbolTable m_window;
    Host host;
    DtrmCollectStat stat = {};
};

// Goes through the factory rather than run(), which also covers the way from the command id to the
// command; stat is not filled here.
TEST_F(CmdTrm, SelectCurrentHandsTheCaretPairToTheWindowAndShowsTheBar)
{
    add({{"First.", J("一").c_str()}, {"Second.", J("二").c_str()}});
    host.caret = 2;
    CcmdTrmFactory(&host).Execute(ID_CMD_TRM_SELECT_CURRENT, nullptr);
    EXPECT_EQ(shownSource(), "Second.");
    EXPECT_TRUE(host.barVisible);
}

// The pair set beforehand is a marker: had the empty sentence been handed over, it would have
// replaced "Before."
TEST_F(CmdTrm, SelectCurrentOnAnEmptySentenceChangesNothing)
{
    add({{"", ""}});
    m_tm.Init();
    m_tm.TMSetSentencePair("Before.", "B", 0);
    run(ID_CMD_TRM_SELECT_CURRENT);
    EXPECT_EQ(shownSource(), "Before.");
    EXPECT_FALSE(host.barVisible);
}

TEST_F(CmdTrm, ConfirmKeepsTheSourceWritesTheTranslationAndLocks)
{
    add({{"Mine.", ""}});
    m_tm.Init();
    m_tm.TMSetSentencePair("Theirs.", J("訳文").c_str(), 0);
    run(ID_CMD_TRM_CONFIRM_PAIR);
    EXPECT_EQ(text(1, 0), "Mine.");
    EXPECT_EQ(text(1, 1), J("訳文"));
    // The mask looks at bit 0x0002 and the field 0x0F00 only: the bit must be set and the field
    // must hold 1, whatever the other flags are.
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0F02, 0x0102);
    ASSERT_NE(pane.last("SetCaretPos"), nullptr);
    // The 4 equals the length of 訳文 in code page 932, two bytes for each of its two characters.
    EXPECT_EQ(pane.last("SetCaretPos")->args, (std::vector<int>{1, 4, 0, 1, 1, 0}));
    EXPECT_EQ(host.dirty, std::vector<int>{1});
}

TEST_F(CmdTrm, RegisterCurrentRegistersTheCaretPair)
{
    add({{"Register me.", J("登録して").c_str()}});
    run(ID_CMD_TRM_REGISTER_CURRENT);
    EXPECT_EQ(inMemory("Register me."), J("登録して"));
    EXPECT_FALSE(host.barVisible);
}

// The memory still holds a pair from earlier. Registering without a new pair handed over would
// store that one, so the command must stop when the caret sentence is empty.
TEST_F(CmdTrm, RegisterCurrentOnAnEmptySentenceDoesNotRegisterTheStalePair)
{
    add({{"", ""}});
    m_tm.Init();
    m_tm.TMSetSentencePair("Stale pair.", "S", 0);
    run(ID_CMD_TRM_REGISTER_CURRENT);
    EXPECT_EQ(inMemory("Stale pair."), "");
}

// The choice takes sentences 1, 3, 4 and 5 and leaves out 2, which has only the translation lock.
// Of these four, 1 and 5 are registered, 4 is skipped as a repeat of 1, and 3 is empty: 2 + 1 + 1
// = 4. The totals by lock state count full sentences only, so Gamma is missing from the unlocked
// ones (1 and 4), while 2 and 5 make up the translation-locked ones.
TEST_F(CmdTrm, BulkRegistrationCountsWhatMatchedRegisteredSkippedAndEmpty)
{
    add({{"Alpha.", "A"}, {"Beta.", "B"}, {"Gamma.", ""}, {"Alpha.", "A"}, {"Delta.", "D"}});
    lock(2, DATAN_ST_TRLOCK);
    lock(5, DATAN_ST_TRLOCK | DATAN_ST_USERLOCK);
    host.choice.bUserLocked = TRUE;  // sentence 5 has both locks and matches
    run(ID_CMD_TRM_REGISTER_BATCH);
    // Caret on a full sentence, no selection across lines.
    EXPECT_EQ(host.offeredScopes, TRM_SCOPE_CARET | TRM_SCOPE_ALL);
    EXPECT_EQ(stat.nAllUnlocked, 2);
    EXPECT_EQ(stat.nAllTransLocked, 2);
    EXPECT_EQ(stat.nMatched, 4);
    EXPECT_EQ(stat.nRegistered, 2);
    EXPECT_EQ(stat.nSkipped, 1);
    EXPECT_EQ(stat.nEmpty, 1);
    EXPECT_EQ(stat.nFailed, 0);
    EXPECT_EQ(inMemory("Alpha."), "A");
    EXPECT_EQ(inMemory("Beta."), "");
    EXPECT_EQ(inMemory("Delta."), "D");
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, 512);
    EXPECT_NE(std::string(CmsgApi::Recorded().back().text.GetString()).find(J("マッチした文数 ： 4 文")), std::string::npos);
}

// The range 2 to 3 is the same in both runs, so the selection type alone decides whether the
// selection is offered. The caret stays on the empty sentence 1, which keeps the caret scope out
// both times.
TEST_F(CmdTrm, BulkRegistrationOffersTheSelectionOnlyAcrossLines)
{
    add({{"", ""}, {"Two.", "2"}, {"Three.", "3"}});
    host.selFirst = 2;
    host.selLast = 3;
    host.selType = 4;
    run(ID_CMD_TRM_REGISTER_BATCH);
    EXPECT_EQ(host.offeredScopes, TRM_SCOPE_ALL);
    host.selType = 0x11;
    run(ID_CMD_TRM_REGISTER_BATCH);
    EXPECT_EQ(host.offeredScopes, TRM_SCOPE_SELECTION | TRM_SCOPE_ALL);
}

// One progress step is enough to cancel: "One." is already registered, and the two sentences left
// are counted as cancelled instead of being dropped. The closing message still appears.
TEST_F(CmdTrm, CancelCountsEveryRemainingSentenceAndRegistersNoMore)
{
    add({{"One.", "1"}, {"Two.", "2"}, {"Three.", "3"}});
    host.cancelAfter = 1;
    run(ID_CMD_TRM_REGISTER_BATCH);
    EXPECT_EQ(stat.nRegistered, 1);
    EXPECT_EQ(stat.nCancelled, 2);
    EXPECT_EQ(inMemory("Two."), "");
    EXPECT_EQ(CmsgApi::Recorded().back().style, 512);
}

// Each sentence lacks one side, so there is nothing to register; offeredScopes still at -1 proves
// that the dialog was not reached.
TEST_F(CmdTrm, NoFullSentenceWarnsWithoutTheDialog)
{
    add({{"Only source.", ""}, {"", "only translation"}});
    run(ID_CMD_TRM_REGISTER_BATCH);
    EXPECT_EQ(host.offeredScopes, -1);
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_EQ(CmsgApi::Recorded()[0].style, 514);
}

// Replaces the registration database by a folder while it is closed, so
// that reopening it fails.
class BreakingManager : public CsharedFileMgr {
public:
    // Puts a folder where the database file was, which cannot be opened as a file. Returning TRUE
    // reports the wait as successful, so the failure arises at the reopening and not here.
    BOOL WaitForAccess(int, const char* path, int, int) override
    {
        std::string os = platform::toOsPath(path);
        QFile::remove(QString::fromStdString(os));
        QDir().mkpath(QString::fromStdString(os));
        return TRUE;
    }
    void WriteErrorLog(const char*, int entry, long, const char*, int) override { entries.push_back(entry); }
    std::vector<int> entries;
};

TEST_F(CmdTrm, FailedReopenIsShownAndEndsTheRegistration)
{
    add({{"One.", "1"}});
    BreakingManager broken;
    CsharedFileMgr::SetInstance(&broken);
    run(ID_CMD_TRM_REGISTER_BATCH);
    EXPECT_EQ(broken.entries, std::vector<int>{314});
    EXPECT_EQ(stat.nRegistered, 0);
    // Exactly one message means that no summary of counts follows the error.
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_EQ(CmsgApi::Recorded()[0].style, 513);
}

// A shared memory whose upload after the registration fails.
class FailingUploadManager : public CsharedFileMgr {
public:
    // Every step before the upload reports no trouble, leaving UpSync as the one that fails. What
    // happens afterwards is written into the manager, so the test can check it without having hold
    // of the element.
    class Element : public CsharedFileElement {
    public:
        explicit Element(FailingUploadManager& mgr) : m_mgr(mgr) {}
        CString GetName() const override { return J("共有メモリ").c_str(); }
        CString GetNetPath() const override { return "//server/tm/shared.qtm"; }
        BOOL IsExistNetFile() override { return TRUE; }
        void RemoveFromDB() override {}
        void ClearModTime() override {}
        BOOL IsChangedModTimeWithDB() override { return FALSE; }
        long CheckWritePermission() override { return 0; }
        long DownSync(int) override { return 0; }
        // The same code must arrive in RescueUpSync, which is how the test knows that the failure
        // was passed on unchanged.
        long UpSync() override { return -7900; }
        void UpdateModTime() override { m_mgr.updated = true; }
        void RescueUpSync(long code) override { m_mgr.rescued = code; }

    private:
        FailingUploadManager& m_mgr;
    };
    BOOL IsEnabled() const override { return TRUE; }
    CsharedFileElement* CreateElmObjFromDownloadPath(int, const char*) override { return new Element(*this); }
    CString GetErrorMessage(long, int) override { return J("ネットワークに接続できません。").c_str(); }
    void WriteErrorLog(const char*, int entry, long, const char*, int) override { entries.push_back(entry); }
    std::vector<int> entries;
    bool updated = false;
    long rescued = 0;
};

// Both pairs count as registered although the upload fails, since the counts concern the local
// memory. The modification time must not be updated, and the error has to come before the closing
// counts.
TEST_F(CmdTrm, FailedUploadOfASharedMemoryIsShownBeforeTheCounts)
{
    add({{"One.", "1"}, {"Two.", "2"}});
    FailingUploadManager shared;
    CsharedFileMgr::SetInstance(&shared);
    run(ID_CMD_TRM_REGISTER_BATCH);
    EXPECT_EQ(stat.nRegistered, 2);
    EXPECT_EQ(shared.rescued, -7900);
    EXPECT_FALSE(shared.updated);
    EXPECT_EQ(shared.entries, std::vector<int>{537});
    const auto& shown = CmsgApi::Recorded();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].style, 513);
    // The error must name the shared file by its network path and carry the manager's own text for
    // the code.
    const std::string error = shown[0].text.GetString();
    EXPECT_NE(error.find("//server/tm/shared.qtm"), std::string::npos);
    EXPECT_NE(error.find(J("ネットワークに接続できません。")), std::string::npos);
    EXPECT_EQ(shown[2].style, 512);
}

}  // namespace
