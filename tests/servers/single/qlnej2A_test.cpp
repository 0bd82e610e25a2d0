// qlnej2A started on demand through the engine-access library, on a private bus.
#include "ejeglib.h"
#include "engineAccess.h"
#include "platform/window.h"
#include "platform/automation.h"
#include "platform/literal.h"
#include "testBus.h"
#include "zavido.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <csignal>
#include <fstream>
#include <cstring>
#include <vector>

namespace {

using platform::Variant;

// Completions arrive as this message with the translation's command id in wp, so a test can tell
// one translation's completion from another's.
constexpr UINT WM_COMMAND_ = 0x0111;
constexpr UINT WM_CLOSE_ = 0x0010;
const char* const kProgId = "TrnSrvEJ.DocumentA.qln2";

// One message the library handed to the poster. The tests look through these records, because the
// made-up handles below have no window that could receive anything.
struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

HWND window(int n) { return reinterpret_cast<HWND>(uintptr_t(0x1000 + n)); }

// Runs the client library in the test process against a server in a process of its own. connect()
// starts or joins the server, requests go through the returned connection, and completions come
// back through the poster into posted. The server's process id is kept so that tests can stop or
// kill it and TearDown can end it.
class ServerTest : public ::testing::Test {
protected:
    // One private bus for the process; each test ends with its server gone.
    static PrivateBus& bus() { return PrivateBus::process(); }
    // Prepares the environment before any connection is made, since the server process is started
    // later by connect() and can only see what is set by then.
    void SetUp() override
    {
        ASSERT_TRUE(bus().ok());
        writeEdictFixture(dir.path().toStdString() + "/edict");
        setenv("QUILLON_EDICT", (dir.path().toStdString() + "/edict").c_str(), 1);
        // Some tests set this delay, and an environment variable lasts for the whole process.
        // Without the reset a later test would run with the slow engine of an earlier one.
        unsetenv("QUILLON_EJEG_TOKEN_DELAY_MS");
        // The lambda keeps a pointer to this fixture, so it must be taken out again before the
        // fixture is destroyed; TearDown does that as its last step.
        CengineAccessManage::SetPoster([this](HWND h, UINT m, WPARAM w, LPARAM l) { posted.push_back({h, m, w, l}); });
        // The table has a single row for engine 0, the number the tests pass to Connect, IsUse and
        // IsAction. The struct takes non-const strings, hence the casts.
        table[0] = {0, const_cast<char*>(kProgId), const_cast<char*>("ej\\bin\\qlnej2A.srv")};
        stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
    }
    // The order matters: the manager lets go of its connections while the server can still answer,
    // then the server is killed, and the poster goes last because pumping the event loop can still
    // deliver messages.
    void TearDown() override
    {
        manage.Term();
        // Zero means that no server was started or that the test has already killed it. kill()
        // with process id 0 would signal the test's own process group.
        if (pid)
            kill(pid_t(pid), SIGKILL);
        // Waits up to three seconds for the bus name to disappear. Otherwise the next test could
        // find the name of the dying server and attach to it instead of starting a fresh one.
        pumpUntil([] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(platform::busNameOf(kProgId)).value();
        }, 3000);
        CengineAccessManage::SetPoster(nullptr);
    }
    // Connects window n and returns null when the manager refuses. Init is put off until the first
    // call, so a test can first change the environment or the table, or call Init itself with
    // other values and set initialised.
    CengineAccessBase* connect(int n, int timeOut = 10000)
    {
        if (!initialised) {
            // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
            // void.
            EXPECT_TRUE(manage.Init(stage.c_str(), 5000, FALSE, 1, table));
            initialised = true;
        }
        CengineAccessBase* c = manage.Connect(0, window(n), timeOut, FALSE);
        // The process id is taken once, from the first connection that succeeds. A test that kills
        // the server sets pid back to 0, and the next connection then records the new process.
        if (c && !pid)
            pid = manage.GetServerProcessId(window(n));
        return c;
    }
    // Pumps events until the message has been recorded, or gives false after ms. It searches
    // everything recorded so far, so a completion that came before the call counts too. A second
    // translation therefore needs a command id of its own, or posted cleared first, or an old
    // completion would satisfy the wait.
    bool waitFor(HWND h, UINT msg, WPARAM wp, int ms = 5000)
    {
        return pumpUntil([&] {
            for (const Posted& p : posted)
                if (p.hwnd == h && p.msg == msg && p.wp == wp)
                    return true;
            return false;
        }, ms);
    }
    // Sends a translation with a command id, which makes it asynchronous. TRUE means accepted, not
    // translated: the end is announced by a posted WM_COMMAND with cmd, and the text is then
    // fetched with eRequestTypeTranslateResult.
    BOOL translateAsync(CengineAccessBase* c, const char* text, UINT cmd)
    {
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, text);
        p.SetTranslateCmdID(cmd);
        return c->Request(eRequestTypeTranslate, &p);
    }

    QTemporaryDir dir;
    CengineAccessManage manage;
    DengineSet table[1];
    std::string stage;
    // Set by connect() and also by tests that call Init with their own values, so that connect()
    // does not run Init a second time over them.
    bool initialised = false;
    // The server to kill at the end, or 0 for none. It must be zeroed once that process is dead.
    uint32_t pid = 0;
    // Every message since the test began or since the last clear, in order of arrival.
    std::vector<Posted> posted;
};

// Follows the engine through two clients: the first translates, the second is refused until the
// first has collected, then the second gets its turn. The first part also checks phrase mapping
// and the coded information that come with the text.
TEST_F(ServerTest, TwoWindowsShareTheEngineAndGetTheirOwnCompletions)
{
    CengineAccessBase* a = connect(1);
    CengineAccessBase* b = connect(2);
    ASSERT_TRUE(a && b) << manage.GetResultCode();
    EXPECT_NE(pid, 0u);
    // Asked of the second connection, so the type must be known to a client that joined a running
    // server and did not start it.
    EXPECT_EQ(b->GetEngineType(), ENGINE_TYPE_SINGLE);

    // One source phrase (class 5, an automatic phrase) over "a pen" (bytes 8 to 12).
    const int16_t phrases[4] = {1, 5, 8, 12};
    CengineAccessParam t;
    t.SetTranslateOriginalText(0, "This is a pen.");
    // The size is given in bytes: four 16-bit numbers make 8. The end position is inclusive, as "a
    // pen" covers bytes 8 to 12 and the full stop is byte 13.
    t.SetTranslatePhraseOrg(phrases, sizeof phrases);
    t.SetTranslateCmdID(36023);
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &t));
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 36023));
    // Until the first window collects its result the engine is taken.
    EXPECT_FALSE(translateAsync(b, "Dogs eat books.", 36024));
    // -104 is the answer while another client holds the engine. Completion alone does not free it;
    // the collection below does.
    EXPECT_EQ(b->GetResultCode(), -104);

    CengineAccessParam r;
    r.SetTranslateBufferSize(2048);
    ASSERT_TRUE(a->Request(eRequestTypeTranslateResult, &r)) << a->GetResultCode();
    EXPECT_EQ(platform::cp932ToUtf8(r.GetTranslateText()), "これはペンです。");
    int infoLen = 0, phrLen = 0;
    const BYTE* info = r.GetTranslateInfo(&infoLen);
    // This call is made for the length alone. The pointer is fetched again below, once the length
    // is known to be right.
    r.GetTranslatePhraseTrs(&phrLen);
    ASSERT_GT(infoLen, 0);
    ASSERT_EQ(phrLen, 8);
    int16_t trs[4];
    // Copied out and not cast, because a byte buffer need not be aligned for 16-bit numbers.
    std::memcpy(trs, r.GetTranslatePhraseTrs(nullptr), sizeof trs);
    EXPECT_EQ(trs[0], 1);
    EXPECT_EQ(trs[1], 5);
    // Positions count cp932 bytes, two for each of these characters: "これは" takes 0 to 5 and "ペン"
    // takes 6 to 9, again with the end included.
    EXPECT_EQ(trs[2], 6);   // "ペン" in the translation, after "これは"
    EXPECT_EQ(trs[3], 9);

    // The decoder reads the information back.
    ASSERT_EQ(td_init_ej(""), 0);
    // One byte more than the size passed to the decoder. The vector starts zeroed, so the strings
    // read from it below end even if the decoder uses all 26640 bytes.
    std::vector<char> decoded(26641);
    ASSERT_GT(td_get_data_ej(reinterpret_cast<const char*>(info), infoLen, decoded.data(), 26640), 0);
    // The decoded block holds 16-bit offsets at bytes 10 and 12, counted from its own start, that
    // lead to the source and the translated text.
    uint16_t srcOff, trnOff;
    std::memcpy(&srcOff, decoded.data() + 10, 2);
    std::memcpy(&trnOff, decoded.data() + 12, 2);
    EXPECT_STREQ(decoded.data() + srcOff, "This is a pen.");
    EXPECT_EQ(std::string(decoded.data() + trnOff), J("これはペンです。"));
    td_end_ej();

    // The same request that was refused above is now accepted, since the first window has
    // collected its result.
    ASSERT_TRUE(translateAsync(b, "Dogs eat books.", 36024));
    ASSERT_TRUE(waitFor(window(2), WM_COMMAND_, 36024));
    ASSERT_TRUE(b->Request(eRequestTypeTranslateResult, &r));
    EXPECT_EQ(platform::cp932ToUtf8(r.GetTranslateText()), "犬は本を食べる。");
    // Each window must have had its own command id and no other, which would fail if completions
    // were sent to every client.
    for (const Posted& p : posted)
        EXPECT_TRUE((p.hwnd == window(1) && p.wp == 36023) || (p.hwnd == window(2) && p.wp == 36024));
    EXPECT_FALSE(manage.GetEngineVersion(0, window(1)).IsEmpty());
}

// The work set with SetWhileSent runs during the sending of an asynchronous request, even one that
// is refused. For a synchronous request it is left for the caller's RunWhileSent. Either way it
// must run exactly once.
TEST_F(ServerTest, WorkGivenToATranslateRequestRunsOnceWhileAnAsynchronousOneIsSent)
{
    CengineAccessBase* a = connect(1);
    CengineAccessBase* b = connect(2);
    ASSERT_TRUE(a && b);
    struct Case {
        const char* name;
        CengineAccessBase* c;
        UINT cmd;          // 0: synchronous
        BOOL accepted;
        bool ranBySending;  // the request ran the work before it returned
    };
    // b is refused while a's answer waits to be collected.
    const Case cases[] = {
        {"Asynchronous", a, 36023, TRUE, true},
        {"RefusedAsynchronous", b, 36024, FALSE, true},
        {"Synchronous", b, 0, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case's completion could still be in the list and would make completedBefore
        // true for a later case.
        posted.clear();
        int runs = 0;
        bool completedBefore = false;
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, "This is a pen.");
        p.SetTranslateCmdID(c.cmd);
        p.SetWhileSent([&] {
            ++runs;
            // Notes whether a completion was already recorded when the work ran. It must not be,
            // since the work is meant to fill the time before the answer.
            completedBefore = !posted.empty();
        });
        EXPECT_EQ(c.c->Request(eRequestTypeTranslate, &p), c.accepted);
        EXPECT_EQ(runs, c.ranBySending ? 1 : 0);
        // For the first two cases this must do nothing, as runs is already 1. For the synchronous
        // case it is the call that takes runs from 0 to 1.
        p.RunWhileSent();
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(completedBefore);
    }
    // The accepted translation of the first case still completes, although two requests of the
    // other window were refused in between.
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 36023));
}

// Both windows share one engine, so the server has to put a window's settings in place whenever
// the window in use changes.
TEST_F(ServerTest, EachWindowKeepsItsOwnSettingsAcrossSwitches)
{
    CengineAccessBase* a = connect(1);
    CengineAccessBase* b = connect(2);
    ASSERT_TRUE(a && b);
    CengineAccessParam tranSpec;
    // Gives "pen" the translation 万年筆 for the first window. The second window sends nothing and
    // must keep the dictionary's ペン.
    tranSpec.SetAttributeModeTranSpec("pen", "1", "", J("万年筆").c_str());
    ASSERT_TRUE(a->Request(eRequestTypeSetTranSpec, &tranSpec));
    // The first round could pass if settings were merely lost at a switch. The second round
    // returns to the first window after the second has translated, so its setting must have been
    // kept and applied again.
    for (int round = 0; round < 2; ++round)
        for (auto [c, expect] : {std::pair{a, "これは万年筆です。"}, std::pair{b, "これはペンです。"}}) {
            CengineAccessParam p;
            p.SetTranslateOriginalText(0, "This is a pen.");  // no command id: synchronous
            ASSERT_TRUE(c->Request(eRequestTypeTranslate, &p)) << c->GetResultCode();
            EXPECT_EQ(platform::cp932ToUtf8(p.GetTranslateText()), expect) << round;
        }
    // Translations without a command id answer in the request itself and must not post a
    // completion as well.
    EXPECT_TRUE(posted.empty());
}

// What a window's settings send (request 7 with the ten switches, request 8
// with the rule rows) changes what the server's engine writes, switch by
// switch: capitals, long sentences, imperatives, です/ます, nakaguro, proper
// nouns, compounds, 's (the learning dictionary has its own test below); the
// katakana, number, letter, abbreviation and symbol rows.
TEST_F(ServerTest, EverySwitchAndRowAWindowSendsReachesTheEngine)
{
    CengineAccessBase* c = connect(1);
    ASSERT_TRUE(c);
    struct Case {
        const char* what;
        std::array<int, 10> mode;
        const char* row;    // headword of a rule row, or empty
        const char* value;  // its value
        const char* en;
        const char* jp;
    };
    // The starting point of the cases: switches 0 (capitals read as lower case), 4 (nakaguro) and
    // 6 (compounds split) are on and the others off.
    const std::array<int, 10> plain{1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    // Changes one switch in a copy of plain, so a different translation can only come from that
    // switch. For example with(4, 0) gives 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, and "ペン・ケース" becomes
    // "ペンケース".
    auto with = [&](size_t i, int v) {
        std::array<int, 10> m = plain;
        m[i] = v;
        return m;
    };
    const char* longSentence = "The red cat eats the books, the dog eats the pens in a case.";
    // Each switch is tried on one sentence twice, first as plain and then changed, so the pair
    // shows that the switch makes the difference. The row cases leave the switches plain, except
    // the full-width letters: with switch 0 on, "PEN." would be translated and no letters would be
    // left to widen.
    const Case cases[] = {
        {"capitals read as lower case", plain, "", "", "PEN.", "ペン。"},
        {"capitals kept", with(0, 0), "", "", "PEN.", "PEN。"},
        {"a long sentence as one", plain, "", "", longSentence, "赤い猫は本、犬食べるペンでケースを食べる。"},
        {"a long sentence by its clauses", with(1, 1), "", "", longSentence, "赤い猫は本を食べる、犬はペンでケースを食べる。"},
        {"an imperative", plain, "", "", "Eat the books.", "本を食べること。"},
        {"an imperative as a statement", with(2, 1), "", "", "Eat the books.", "本を食べる。"},
        {"plain style", plain, "", "", "This is a pen.", "これはペンだ。"},
        {"です/ます", with(3, 1), "", "", "This is a pen.", "これはペンです。"},
        {"nakaguro", plain, "", "", "This is a pen case.", "これはペン・ケースだ。"},
        {"no nakaguro", with(4, 0), "", "", "This is a pen case.", "これはペンケースだ。"},
        {"proper nouns translated", plain, "", "", "This is Pen.", "これはペンだ。"},
        {"proper nouns kept", with(5, 1), "", "", "This is Pen.", "これはPenだ。"},
        {"compounds split", plain, "", "", "This is a dog-cat.", "これは犬猫だ。"},
        {"compounds kept", with(6, 0), "", "", "This is a dog-cat.", "これはdog-catだ。"},
        {"'s read as is", plain, "", "", "The cat's red.", "猫は赤いだ。"},
        {"'s always possessive", with(7, 1), "", "", "The cat's red.", "猫の赤い。"},
        {"the long vowel dropped", plain, "長音", "カタカナ語の最後の長音をとる", "This is a computer.", "これはコンピュータだ。"},
        {"the connector a blank", plain, "連結文字", "半角スペース", "This is a pen case.", "これはペン ケースだ。"},
        {"numbers in kanji", plain, "数字", "一万二千三百四十五", "This is 12345.", "これは一万二千三百四十五だ。"},
        {"letters to full width", with(0, 0), "英文字", "半角文字を全角に変換する", "PEN.", "ＰＥＮ。"},
        {"an abbreviation with its full spelling", plain, "略語", "略語＋フルスペル", "This is UN.", "これはUN（United Nations）だ。"},
        {"symbols to full width", plain, "記号", "半角文字を全角に変換する", "This is 50 %.", "これは50％だ。"},
    };
    // All cases use one connection, so each must first undo what the one before it sent. The ten
    // switches are sent as a whole, and the rule rows are cleared by a request of their own.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CengineAccessParam mode;
        mode.SetAttributeMode(k.mode.data());
        ASSERT_TRUE(c->Request(eRequestTypeSetAttributeMode, &mode)) << c->GetResultCode();
        CengineAccessParam clear;
        // Rows stay in force until cleared. Without this request the blank connector or the kanji
        // numbers would still apply in the cases after theirs.
        clear.SetAttributeModeTranSpec("", "", "", "");
        ASSERT_TRUE(c->Request(eRequestTypeSetTranSpec, &clear));
        if (*k.row) {
            CengineAccessParam row;
            // The table is written in UTF-8 and the engine takes cp932, so headword and value are
            // converted on the way out and the translation on the way back.
            row.SetAttributeModeTranSpec(J(k.row).c_str(), "", "", J(k.value).c_str());
            ASSERT_TRUE(c->Request(eRequestTypeSetTranSpec, &row));
        }
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, J(k.en).c_str());
        ASSERT_TRUE(c->Request(eRequestTypeTranslate, &p)) << c->GetResultCode();
        EXPECT_EQ(platform::cp932ToUtf8(p.GetTranslateText()), k.jp) << k.en;
    }
}

// Works down from a place in the sentence to a changed translation: the byte position gives the
// engine's number of the word, the number gives the list of equivalents, and an index in that list
// replaces the word. Every step relies on the sentence translated first.
TEST_F(ServerTest, WordLevelRequestsWorkOnTheLastTranslation)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "This is a pen.");
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &p));
    CengineAccessParam e;
    // Byte 10 of "This is a pen." is the "p" of "pen".
    e.SetEquivWhichStart(0, 10);
    ASSERT_TRUE(a->Request(eRequestTypeGetEquiv, &e)) << a->GetResultCode();
    char block[44];
    int word = -1;
    ASSERT_TRUE(e.GetEquiv(block, &word));
    // The number returned for the position is the key for the word requests that follow; it is not
    // a position itself.
    e.SetWord(word, 0);
    ASSERT_TRUE(a->Request(eRequestTypeGetWordList, &e));
    ASSERT_EQ(e.GetWordList().GetCount(), 2);
    EXPECT_EQ(e.GetWordList().GetAt(1)->GetWord(), CString(J("筆")));
    // Takes the entry at index 1 of the list, 筆, and the engine writes the sentence again with it
    // in place of ペン.
    e.SetEquivChangeData(word, 1);
    ASSERT_TRUE(a->Request(eRequestTypeSetWord, &e));
    EXPECT_EQ(platform::cp932ToUtf8(e.GetEquivTranslateText()), "これは筆です。");
    CengineAccessParam none;
    // Byte 4 is the blank after "This", where no word stands, so the request fails with a code of
    // its own.
    none.SetEquivWhichStart(0, 4);
    EXPECT_FALSE(a->Request(eRequestTypeGetEquiv, &none));
    EXPECT_EQ(a->GetResultCode(), ENGINE_ERR_NO_EQUIV);
    CengineAccessParam u;
    u.SetFindUnknownWord("A pen and zorbles.", 0);
    ASSERT_TRUE(a->Request(eRequestTypeFindUnknownWord, &u));
    // "A pen and " takes bytes 0 to 9, so the unknown word starts at 10, and "zorbles" is 7 bytes
    // long.
    EXPECT_EQ(u.GetFindUnknownWordStartPos(), 10);
    EXPECT_EQ(u.GetFindUnknownWordLength(), 7);
}

// The alternative readings' choice: a number outside the solutions is
// refused, by the library when it knows the count and by the engine when a
// caller claims more solutions than there are; the readings stay as they were.
TEST_F(ServerTest, ASolutionNumberOutsideTheReadingsIsRefused)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "This is a pen.");
    // Ten is an upper limit. This sentence has two readings, one with each equivalent of "pen".
    p.SetTranslateMaxSol(10);
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &p)) << a->GetResultCode();
    const int n = p.GetTranslateNSol();
    ASSERT_EQ(n, 2);
    // With n = 2 claimed, -1 and 2 fall outside 0 to 1 and the library refuses them. With 10
    // claimed, 5 passes the library's check and the engine refuses it, hence the other code. The
    // two valid choices come last, to show that the refusals left the readings intact.
    const struct {
        int claimed, chosen;
        int code;  // 0: taken
        const char* text;
    } cases[] = {
        {n, -1, ENGINE_ERR_BAD_REQUEST, nullptr},
        {n, n, ENGINE_ERR_BAD_REQUEST, nullptr},
        {10, 5, EG_ERR_RANGE, nullptr},
        {n, 1, 0, "これは筆です。"},
        {n, 0, 0, "これはペンです。"},
    };
    for (const auto& c : cases) {
        // A new parameter object for every case, so no text or count from an earlier answer can be
        // mistaken for this one's.
        CengineAccessParam r;
        r.SetTranslateNSol(c.claimed);
        r.SetTranslateSolNo(c.chosen);
        const BOOL ok = a->Request(eRequestTypeTranslateResult, &r);
        EXPECT_EQ(ok != FALSE, c.code == 0) << c.chosen;
        if (c.code)
            EXPECT_EQ(a->GetResultCode(), c.code) << c.chosen;
        else
            EXPECT_EQ(platform::cp932ToUtf8(r.GetTranslateText()), c.text) << c.chosen;
    }
}

// Release of learning as the equivalents pane asks for it: the word by the
// engine's number of it, which an equivalent request named.
TEST_F(ServerTest, ReleasingLearningForAWordKeepsTheOtherWordsLearnt)
{
    const std::string learn = dir.path().toStdString() + "/learn.ldc";
    // One line per learnt word under the header, with tabs between the word, a number and the
    // translation. Two words are needed to see that releasing one leaves the other.
    const std::string learnt = "QUILLON-USERDICT 1\npen\t1\t" + J("筆") + "\ndog\t1\t" + J("犬") + "\n";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server is told of it.
    std::ofstream(learn, std::ios::binary) << learnt;
    // Opens the file anew each time, because the server changes it from its own process.
    auto readLearn = [&] {
        std::ifstream f(learn, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    CengineAccessDataDictList list;
    CengineAccessDataDict basic, learning;
    basic.SetKind(1);
    basic.SetID(1);
    learning.SetKind(8);
    learning.SetID(2);
    learning.SetPathName(platform::utf8ToCp932(learn).c_str());
    list.Add(basic);
    list.Add(learning);
    CengineAccessParam d;
    d.SetDictList(&list);
    ASSERT_TRUE(a->Request(eRequestTypeSetDictList, &d)) << a->GetResultCode();

    CengineAccessParam t;
    // The text has a capital and a plural while the learnt entry is "pen", so the release has to
    // go from the word as written to its headword.
    t.SetTranslateOriginalText(0, "These are Pens.");
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &t)) << a->GetResultCode();
    CengineAccessParam e;
    e.SetEquivWhichStart(0, 11);  // inside "Pens"
    ASSERT_TRUE(a->Request(eRequestTypeGetEquiv, &e)) << a->GetResultCode();
    int word = -1;
    // The number is all that is wanted here, so no block is passed.
    ASSERT_TRUE(e.GetEquiv(nullptr, &word));

    // A word no equivalent request named cannot be released: nothing is sent.
    CengineAccessParam unnamed;
    unnamed.SetLearnWord(2, "");
    unnamed.SetWord(word + 7, -1);
    EXPECT_FALSE(a->Request(eRequestTypeLearn, &unnamed));
    EXPECT_EQ(a->GetResultCode(), ENGINE_ERR_BAD_REQUEST);
    EXPECT_EQ(readLearn(), learnt);

    CengineAccessParam release;
    release.SetLearnWord(2, "");
    release.SetWord(word, -1);
    ASSERT_TRUE(a->Request(eRequestTypeLearn, &release)) << a->GetResultCode();
    // The line of "pen" is gone, and the header and the line of "dog" are unchanged.
    EXPECT_EQ(readLearn(), "QUILLON-USERDICT 1\ndog\t1\t" + J("犬") + "\n");
}

// Request 11 reads the information of the sentence the engine holds, and the
// sentence stays for the word requests that follow.
TEST_F(ServerTest, TranslateInfoReadsTheCurrentSentenceAndKeepsIt)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    CengineAccessParam t;
    t.SetTranslateOriginalText(0, "This is a pen.");
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &t)) << a->GetResultCode();

    CengineAccessParam i;
    ASSERT_TRUE(a->Request(eRequestTypeTranslateInfo, &i)) << a->GetResultCode();
    int infoLen = 0, translatedLen = 0;
    const BYTE* info = i.GetTranslateInfo(&infoLen);
    const BYTE* translated = t.GetTranslateInfo(&translatedLen);
    ASSERT_GT(translatedLen, 0);
    // Compared by length as strings of bytes, because the information is binary and may contain
    // zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info), size_t(infoLen)),
              std::string(reinterpret_cast<const char*>(translated), size_t(translatedLen)));

    CengineAccessParam e;
    e.SetEquivWhichStart(0, 10);
    EXPECT_TRUE(a->Request(eRequestTypeGetEquiv, &e)) << a->GetResultCode();
}

// A stop is reported like any other end of a translation: the completion is posted, and collecting
// the result then fails with -3001. This holds both with an idle engine and in the middle of a
// sentence.
TEST_F(ServerTest, StopGivesTheStoppedCode)
{
    // Must be set before connect(), which starts the server. It slows the engine so that the
    // second stop arrives while the sentence is still being translated.
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "200", 1);
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    CengineAccessParam r;
    // Stopping with nothing running still completes, with -3001.
    ASSERT_TRUE(a->Request(eRequestTypeBreakTranslate, nullptr));
    // No translation was running, so the completion carries command id 0.
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 0));
    EXPECT_FALSE(a->Request(eRequestTypeTranslateResult, &r));
    EXPECT_EQ(a->GetResultCode(), -3001);

    ASSERT_TRUE(translateAsync(a, "This is a pen and a pen and a pen.", 36025));
    ASSERT_TRUE(a->Request(eRequestTypeBreakTranslate, nullptr));
    // The stopped translation completes under its own command id, so the waiting window can tell
    // which one has ended.
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 36025, 3000));
    EXPECT_FALSE(a->Request(eRequestTypeTranslateResult, &r));
    EXPECT_EQ(a->GetResultCode(), -3001);
}

// The time-out given at connection limits each translation. The request is accepted as usual, and
// the abort shows at collection with -3002, which tells it apart from a stop at -3001.
TEST_F(ServerTest, TranslationBeyondTheTimeOutIsAborted)
{
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "100", 1);
    // 250 ms is too short for this sentence with the engine slowed as above.
    CengineAccessBase* a = connect(1, 250);
    ASSERT_TRUE(a);
    ASSERT_TRUE(translateAsync(a, "This is a pen and a pen and a pen.", 36026));
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 36026, 3000));
    CengineAccessParam r;
    EXPECT_FALSE(a->Request(eRequestTypeTranslateResult, &r));
    EXPECT_EQ(a->GetResultCode(), -3002);
}

// The server has room for 128 clients. The refusal must concern the newcomer alone, and a place
// given up by any client, here the fifth, can be taken again.
TEST_F(ServerTest, The129thWindowIsRefused)
{
    for (int i = 1; i <= 128; ++i)
        ASSERT_TRUE(connect(i)) << i << " " << manage.GetResultCode();
    EXPECT_FALSE(connect(129));
    EXPECT_EQ(manage.GetResultCode(), ENGINE_ERR_SERVER_FULL);
    manage.DisConnect(window(5));
    EXPECT_TRUE(connect(129));
}

// A client waiting for a completion would wait forever if the server died silently, so the library
// has to post the completion itself when the server is gone.
TEST_F(ServerTest, AKilledServerFailsTheRequestAndTheClientGoesOn)
{
    // Keeps the translation running long enough for the kill to come before its result.
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "500", 1);
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    ASSERT_TRUE(translateAsync(a, "This is a pen and a pen.", 36027));
    ASSERT_EQ(kill(pid_t(pid), SIGKILL), 0);
    // The process is dead. A zero keeps TearDown from signalling an id the system may have given
    // to another process, and lets connect() record the next server.
    pid = 0;
    // The waiting window gets its completion, and the result is an error.
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 36027, 5000));
    CengineAccessParam r;
    EXPECT_FALSE(a->Request(eRequestTypeTranslateResult, &r));
    EXPECT_EQ(a->GetResultCode(), ENGINE_ERR_NO_SERVER);
    EXPECT_TRUE(manage.IsError(0, window(1)));
    // A new connection starts a new server.
    manage.DisConnect(window(1));
    // The window had to be disconnected first, because Connect for a window that is already
    // connected returns the connection it has, here the broken one.
    ASSERT_TRUE(connect(1));
    pid = manage.GetServerProcessId(window(1));
}

// The engine must not be taken down under the worker that is using it. The next client finds the
// same server with a working engine.
TEST_F(ServerTest, EndingTheLastClientMidTranslationWaitsForTheEngine)
{
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "100", 1);
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    ASSERT_TRUE(translateAsync(a, "This is a pen and a pen and a pen.", 36029));
    manage.DisConnect(window(1));  // the engine ends while the worker translates
    a = connect(2);
    ASSERT_TRUE(a) << manage.GetResultCode();
    // An equal process id shows that the server did not crash and get started again, which a
    // successful connection alone would hide.
    EXPECT_EQ(manage.GetServerProcessId(window(2)), pid);  // the same server lived on
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "A pen.");
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &p)) << a->GetResultCode();
    // The text must be this client's own and not what was left of the abandoned sentence.
    EXPECT_EQ(platform::cp932ToUtf8(p.GetTranslateText()), "ペン。");
}

// A stopped process keeps its bus name, so nothing tells the client that it is in trouble. The
// response time given to Init is all that ends the wait.
TEST_F(ServerTest, AServerThatStopsAnsweringTimesOutInsteadOfHanging)
{
    // Called here for the short response time. The flag below keeps connect() from calling Init
    // with 5000 ms.
    ASSERT_TRUE(manage.Init(stage.c_str(), 500, FALSE, 1, table));  // response time 0.5 s
    initialised = true;
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    ASSERT_EQ(kill(pid_t(pid), SIGSTOP), 0);
    QElapsedTimer t;
    t.start();
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "A pen.");
    EXPECT_FALSE(a->Request(eRequestTypeTranslate, &p));
    EXPECT_EQ(a->GetResultCode(), ENGINE_ERR_TIMEOUT);
    // Well above the 500 ms limit to allow for a slow machine, yet below the 5000 ms the other
    // tests use.
    EXPECT_LT(t.elapsed(), 3000);
    // Lets the server run again so that TearDown's Term does not have to wait for answers that
    // cannot come.
    kill(pid_t(pid), SIGCONT);
}

// Another process's connection: a client of its own and attempts on ours.
TEST_F(ServerTest, AClientActsOnlyOnItsOwnId)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    platform::AutomationProxy other;
    // A connection under another name has its own address on the bus, so the server sees these
    // calls as coming from a different client than the manager's.
    other.useConnection(QStringLiteral("other"));
    ASSERT_TRUE(other.attach(QString::fromLatin1(kProgId)));
    // The third argument works both ways: it goes in as the window and comes back as the id of the
    // new client.
    std::vector<Variant> init{Variant::fromText(""), Variant::fromInt(10000), Variant::fromInt(77)};
    Variant r;
    ASSERT_EQ(other.invoke(63, init, &r, 5000), platform::CallStatus::Ok);
    ASSERT_EQ(r.toInt(), 0);
    const int foreign = 1;  // the first client: our window
    ASSERT_NE(init[2].toInt(), foreign);
    // The refusals come back as the method's result while the call itself succeeds. The two ending
    // calls answer 0 even so, and it takes the translation further down to show that the first
    // client is still alive.
    struct Attempt { int dispid; std::vector<Variant> args; int expect; } attempts[] = {
        {72, {Variant::fromInt(foreign), Variant::fromInt(99)}, -1001},   // SetClientWnd
        {66, {Variant::fromInt(foreign)}, -1001},                         // TranStop
        {67, {Variant::fromInt(foreign), Variant::fromInt(10), Variant::fromBytes(std::string(10, '\0'))}, -1001},
        {1, {Variant::fromInt(foreign)}, -1001},                          // Lock
        {3, {Variant::fromInt(foreign)}, 0},                              // End: changes nothing
        {83, {Variant::fromInt(foreign)}, 0},                             // EndAll: only its own windows
    };
    for (Attempt& t : attempts) {
        ASSERT_EQ(other.invoke(t.dispid, t.args, &r, 5000), platform::CallStatus::Ok);
        EXPECT_EQ(r.toInt(), t.expect) << t.dispid;
    }
    // A window message from anyone but our server is dropped.
    QDBusMessage forged = QDBusMessage::createMethodCall(platform::ownBusName(), "/quillon/client",
                                                         "org.quillon.Client", "Message");
    forged << 1 << uint(WM_COMMAND_) << qlonglong(36023) << qlonglong(0);
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other").send(forged);
    // The condition is never true, so this pumps for the full 200 ms and gives the forged message
    // time to arrive.
    pumpUntil([] { return false; }, 200);
    ASSERT_TRUE(translateAsync(a, "A pen.", 36028));
    ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, 36028));
    // The forged message carried 36023, a command id no translation of this test uses, so finding
    // it here would mean that it got through.
    for (const Posted& p : posted)
        EXPECT_TRUE(p.msg == WM_COMMAND_ && p.wp == 36028) << p.wp;
}

// Calls of another connection that has no client yet, with ids that are not its
// own: each is refused, and the server lives on for the client it serves (it once
// read slot -1 for TranStop(0) and died).
TEST_F(ServerTest, IdsThatAreNotTheCallersOwnAreRefusedAndTheServerLivesOn)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    platform::AutomationProxy other;
    other.useConnection(QStringLiteral("stranger"));
    ASSERT_TRUE(other.attach(QString::fromLatin1(kProgId)));
    auto L = [](long v) { return Variant::fromInt(int32_t(v)); };
    // The values around the limits of the 128 places: 0 and -1 lie before the first, 2 and 128 are
    // free, 129 and INT_MAX lie beyond the last, and 1 is in use by the other connection.
    for (long id : {0L, -1L, 2L, 128L, 129L, long(INT_MAX), 1L}) {
        // Built anew for every id, since invoke can write into the arguments it is given.
        struct Call { int dispid; std::vector<Variant> args; } calls[] = {
            {66, {L(id)}},                                              // TranStop
            {67, {L(id), L(10), Variant::fromBytes(std::string(10, '\0'))}},  // GetTranData
            {55, {L(id), Variant::fromText("1")}},                      // SetMode
            {10, {L(id), L(10), Variant::fromBytes(std::string(10, '\0')), Variant::fromBytes(std::string(200, '\0')),
                  Variant::fromBytes(std::string(200, '\0'))}},         // GetInfo
        };
        for (Call& c : calls) {
            Variant r;
            ASSERT_EQ(other.invoke(c.dispid, c.args, &r, 5000), platform::CallStatus::Ok) << id << " " << c.dispid;
            EXPECT_EQ(r.toInt(), -1001) << id << " " << c.dispid;
        }
    }
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "A pen.");
    p.SetTranslateMaxSol(1);
    ASSERT_TRUE(a->Request(eRequestTypeTranslate, &p)) << a->GetResultCode();
    EXPECT_EQ(platform::cp932ToUtf8(p.GetTranslateText()), "ペン。");
}

// A real window that keeps the command ids it receives, for checking delivery through the window
// system in place of the poster.
class CompletionWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(UINT(wParam));
        // The base class still handles every message, so creation and destruction work as for any
        // window.
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
};

// The one test that leaves the poster out and lets the library deliver the completion to a real
// window.
TEST_F(ServerTest, CompletionReachesTheClientWindowAsACommand)
{
    CengineAccessManage::SetPoster(nullptr);
    CompletionWnd wnd;
    ASSERT_TRUE(wnd.Create("", "frame", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    ASSERT_TRUE(manage.Init(stage.c_str(), 5000, FALSE, 1, table));
    initialised = true;
    // connect() would use a made-up handle, so the manager is called directly. That is also why
    // Init, the flag and pid have to be set by hand here.
    CengineAccessBase* a = manage.Connect(0, wnd.GetSafeHwnd(), 10000, FALSE);
    ASSERT_TRUE(a) << manage.GetResultCode();
    pid = manage.GetServerProcessId(wnd.GetSafeHwnd());
    ASSERT_TRUE(translateAsync(a, "A pen.", 36031));
    ASSERT_TRUE(pumpUntil([&] { return !wnd.commands.empty(); }, 5000));
    EXPECT_EQ(wnd.commands, std::vector<UINT>{36031});
    // Done while the window still exists. It is destroyed at the end of this test, before TearDown
    // ends the manager.
    manage.DisConnect(wnd.GetSafeHwnd());
}

// Use is counted per engine, while action and activation belong to one window on one engine, so
// asking about another window or another engine must give FALSE.
TEST_F(ServerTest, ManagerKeepsUseActionAndActivationPerWindow)
{
    ASSERT_TRUE(manage.Init(stage.c_str(), 5000, FALSE, 1, table));
    initialised = true;
    int count = -1;
    // TRUE says that the engine is in the table, even with no client yet; the count tells how many
    // windows are connected.
    EXPECT_TRUE(manage.IsUse(0, &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(manage.IsUse(1, &count));  // no JE server in the table
    ASSERT_TRUE(connect(1));
    EXPECT_TRUE(manage.IsUse(0, &count));
    EXPECT_EQ(count, 1);
    manage.SetAction(0, window(1), TRUE);
    manage.SetActivate(0, window(1), TRUE);
    EXPECT_TRUE(manage.IsAction(0, window(1)));
    EXPECT_TRUE(manage.IsActivate(0, window(1)));
    EXPECT_FALSE(manage.IsAction(1, window(1)));
    EXPECT_FALSE(manage.IsAction(0, window(2)));
    EXPECT_FALSE(manage.IsError(0, window(1)));
    // The same window connects once.
    EXPECT_EQ(manage.Connect(0, window(1), 10000, FALSE), manage.Connect(0, window(1), 10000, FALSE));
    manage.DisConnect(window(1));
    // Disconnecting drops the window's flags, so a later connection of the same window does not
    // inherit them.
    EXPECT_FALSE(manage.IsAction(0, window(1)));
}

// With a path that leads nowhere, the server can only be started through its registration. The
// first attempt shows that the path really fails, the second that registering is enough without
// another Init.
TEST_F(ServerTest, ActivationFindsTheServerThroughItsRegistration)
{
    table[0].pszPath = const_cast<char*>("nowhere\\qlnej2A.srv");
    EXPECT_FALSE(connect(1));
    EXPECT_EQ(manage.GetResultCode(), ENGINE_ERR_NO_SERVER);
    ASSERT_TRUE(platform::registerServer(QString::fromLatin1(kProgId), QStringLiteral("{E9DF83C0-2860-42E5-9916-9D41DC73BC9E}"),
                                         QStringLiteral(QUILLON_STAGE_DIR "/ej/bin/qlnej2A")));
    ASSERT_TRUE(connect(1)) << manage.GetResultCode();
    // The registration would outlast this test and could hide a wrong path in a later one.
    platform::unregisterServer(QString::fromLatin1(kProgId));
}

// How the program was started decides registration, the bus name and the window.
TEST_F(ServerTest, StartSwitchesRegisterServeOrBoth)
{
    const QString program = QStringLiteral(QUILLON_STAGE_DIR "/ej/bin/qlnej2A");
    const QString progId = QString::fromLatin1(kProgId);
    // record says whether the start leaves a registration behind, serves whether the program takes
    // its bus name and stays.
    struct Case { QStringList args; bool record; bool serves; } cases[] = {
        {{QStringLiteral("/Regserver")}, true, false},
        {{QStringLiteral("/Automation")}, false, true},
        {{}, true, true},  // by hand: registration and the debug window
    };
    auto* bus = QDBusConnection::sessionBus().interface();
    for (const Case& c : cases) {
        // Starts every case unregistered, so a record found afterwards comes from this start and
        // not from the case before.
        platform::unregisterServer(progId);
        QProcess p;
        p.start(program, c.args);
        ASSERT_TRUE(p.waitForStarted(5000));
        if (c.serves) {
            EXPECT_TRUE(pumpUntil([&] { return bus->isServiceRegistered(platform::busNameOf(progId)).value(); }, 5000))
                << c.args.join(' ').toStdString();
            p.kill();
            p.waitForFinished(5000);
            // The name must be free again, or the next serving case would see the old one and pass
            // at once.
            pumpUntil([&] { return !bus->isServiceRegistered(platform::busNameOf(progId)).value(); }, 3000);
        } else {
            // A start that only registers must end by itself, with code 0.
            ASSERT_TRUE(p.waitForFinished(5000));
            EXPECT_EQ(p.exitCode(), 0);
        }
        EXPECT_EQ(platform::registeredServer(progId) == program, c.record) << c.args.join(' ').toStdString();
    }
    // The last case was started by hand and left a record, so there is something here to remove.
    QProcess un;
    un.start(program, {QStringLiteral("/Unregserver")});
    ASSERT_TRUE(un.waitForFinished(5000));
    EXPECT_TRUE(platform::registeredServer(progId).isEmpty());
}

// A result string too short for the translation leaves the result waiting.
TEST_F(ServerTest, ShortResultStringKeepsTheResultForALargerOne)
{
    ASSERT_TRUE(connect(1));
    platform::AutomationProxy other;
    other.useConnection(QStringLiteral("other"));
    ASSERT_TRUE(other.attach(QString::fromLatin1(kProgId)));
    std::vector<Variant> init{Variant::fromText(""), Variant::fromInt(10000), Variant::fromInt(5)};
    Variant r;
    ASSERT_EQ(other.invoke(63, init, &r, 5000), platform::CallStatus::Ok);
    const int id = init[2].toInt();
    auto bytes = [](size_t n) { return Variant::fromBytes(std::string(n, '\0')); };
    // The command id at the end makes this translation asynchronous, so its result stays in the
    // server until method 67 fetches it.
    std::vector<Variant> tr{Variant::fromInt(id), Variant::fromInt(0), Variant::fromText("This is a pen."),
                            Variant::fromText(""), Variant::fromInt(256), bytes(256), bytes(200), bytes(200),
                            Variant::fromInt(36040)};
    ASSERT_EQ(other.invoke(6, tr, &r, 5000), platform::CallStatus::Ok);
    ASSERT_EQ(r.toInt(), 0);
    std::vector<Variant> none;
    std::vector<Variant> get{Variant::fromInt(id), Variant::fromInt(256), bytes(4)};
    // Asks until the answer is no longer -104, the code for a translation not yet finished. The
    // arguments are built again each time because invoke writes the returned values into them.
    ASSERT_TRUE(pumpUntil([&] {
        get = {Variant::fromInt(id), Variant::fromInt(256), bytes(4)};
        return other.invoke(67, get, &r, 5000) == platform::CallStatus::Ok && r.toInt() != -104;
    }, 5000));
    // The short string is no error to the caller: the answer is 0 and only the untouched bytes
    // show that nothing was copied. The text needs 17 bytes, eight characters of two bytes and the
    // final zero, and 4 were offered.
    EXPECT_EQ(r.toInt(), 0);
    EXPECT_EQ(get[2].s, std::string(4, '\0'));  // nothing copied into the short string
    ASSERT_EQ(other.invoke(68, none, &r, 5000), platform::CallStatus::Ok);
    EXPECT_EQ(r.toInt(), 1);  // still busy
    get = {Variant::fromInt(id), Variant::fromInt(256), bytes(256)};
    ASSERT_EQ(other.invoke(67, get, &r, 5000), platform::CallStatus::Ok);
    EXPECT_EQ(r.toInt(), 0);
    EXPECT_EQ(platform::cp932ToUtf8(get[2].s.c_str()), "これはペンです。");
    ASSERT_EQ(other.invoke(68, none, &r, 5000), platform::CallStatus::Ok);
    // Collecting the text has released the engine.
    EXPECT_EQ(r.toInt(), 0);
}

// Scripts call methods by name; bad calls raise dispatch exceptions.
TEST_F(ServerTest, MethodsAnswerByNameAndRefuseBadArguments)
{
    ASSERT_TRUE(connect(1));
    platform::AutomationProxy p;
    ASSERT_TRUE(p.attach(QString::fromLatin1(kProgId)));
    std::vector<Variant> none;
    Variant r;
    std::vector<Variant> init{Variant::fromText(""), Variant::fromInt(10000), Variant::fromInt(0)};
    ASSERT_EQ(p.invoke(QStringLiteral("Init"), init, &r, 5000), platform::CallStatus::Ok);
    const int id = init[2].toInt();
    // The same method is found although the case differs from the name it is registered under.
    ASSERT_EQ(p.invoke(QStringLiteral("isbusy"), none, &r, 5000), platform::CallStatus::Ok);
    EXPECT_EQ(r.toInt(), 0);
    std::vector<Variant> version{Variant::fromInt(0), Variant::fromBytes(std::string(64, '\0'))};
    ASSERT_EQ(p.invoke(QStringLiteral("Version"), version, &r, 5000), platform::CallStatus::Ok);
    // The first argument comes back as the length of the version text with its final zero counted,
    // hence the + 1.
    EXPECT_EQ(version[0].toInt(), int(std::strlen(version[1].s.c_str())) + 1);
    std::vector<Variant> part{Variant::fromInt(id), Variant::fromText("x")};
    ASSERT_EQ(p.invoke(26, part, &r, 5000), platform::CallStatus::Ok);  // StartPart
    EXPECT_EQ(r.toInt(), -4041);
    std::vector<Variant> wrong{Variant::fromText("not a long")};
    std::string error;
    // A known method with an argument of the wrong type gives Exception, whereas the unknown
    // method number below gives Failed. Callers can tell the two apart.
    EXPECT_EQ(p.invoke(QStringLiteral("End"), wrong, &r, 5000, &error), platform::CallStatus::Exception);
    EXPECT_EQ(p.invoke(999, none, &r, 5000), platform::CallStatus::Failed);
}

// A client that leaves the bus without ending (a crashed workbench) loses its
// slots and its lock, so the others can go on.
TEST_F(ServerTest, ClientsOfAVanishedConnectionAreEnded)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    {
        platform::AutomationProxy gone;
        gone.useConnection(QStringLiteral("gone"));
        ASSERT_TRUE(gone.attach(QString::fromLatin1(kProgId)));
        std::vector<Variant> init{Variant::fromText(""), Variant::fromInt(10000), Variant::fromInt(0)};
        Variant r;
        ASSERT_EQ(gone.invoke(63, init, &r, 5000), platform::CallStatus::Ok);
        // The new client takes the lock and is never ended, as if its program had crashed while
        // holding the engine.
        std::vector<Variant> lock{init[2]};
        ASSERT_EQ(gone.invoke(1, lock, &r, 5000), platform::CallStatus::Ok);
        ASSERT_EQ(r.toInt(), 0);
    }
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "A pen.");
    // The proxy is gone, but its named connection is still open on the bus, so the lock still
    // holds.
    EXPECT_FALSE(a->Request(eRequestTypeTranslate, &p));
    EXPECT_EQ(a->GetResultCode(), -104);
    // This is the moment the client really leaves the bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("gone"));
    // The server hears of the departure some time later, so the request is repeated until it is
    // accepted.
    EXPECT_TRUE(pumpUntil([&] { return a->Request(eRequestTypeTranslate, &p) != FALSE; }, 5000));
}

// Claimed lengths larger than the strings sent must not reach past them.
TEST_F(ServerTest, ClaimedLengthsNeverExceedTheBuffers)
{
    platform::AutomationProxy other;
    other.useConnection(QStringLiteral("other"));
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    ASSERT_TRUE(other.attach(QString::fromLatin1(kProgId)));
    std::vector<Variant> init{Variant::fromText(""), Variant::fromInt(10000), Variant::fromInt(0)};
    Variant r;
    ASSERT_EQ(other.invoke(63, init, &r, 5000), platform::CallStatus::Ok);
    const int id = init[2].toInt();
    // Filled with "x" and so without a final zero, which means the server cannot rely on finding
    // an end inside the string.
    auto bytes = [](size_t n) { return Variant::fromBytes(std::string(n, 'x')); };
    // bufArg is the index of the string that comes back and size the length it was sent with. Most
    // cases claim 60000 bytes for a few, and the string must return at its own length.
    struct Case { const char* what; int dispid; std::vector<Variant> args; size_t bufArg; size_t size; } cases[] = {
        {"TranslateSimple", 6, {Variant::fromInt(id), Variant::fromInt(0), Variant::fromText("This is a pen."),
                                Variant::fromText(""), Variant::fromInt(60000), bytes(4), bytes(2), bytes(2),
                                Variant::fromInt(0)}, 5, 4},
        {"GetTrnTxt", 18, {Variant::fromInt(id), Variant::fromInt(60000), bytes(3)}, 2, 3},
        {"TranBlock", 42, {Variant::fromInt(id), Variant::fromInt(0), Variant::fromInt(60000), bytes(4)}, 3, 4},
        {"SetInfo", 9, {Variant::fromInt(id), Variant::fromText("a"), Variant::fromText("b"), Variant::fromInt(60000),
                        bytes(12), bytes(2), bytes(2)}, 4, 12},
        {"GetInfo", 10, {Variant::fromInt(id), Variant::fromInt(60000), bytes(8), bytes(2), bytes(2)}, 2, 8},
        {"GetWord", 12, {Variant::fromInt(id), Variant::fromInt(0), Variant::fromInt(0), Variant::fromInt(60000),
                         bytes(3), Variant::fromInt(0)}, 4, 3},
        {"Version", 56, {Variant::fromInt(0), bytes(4)}, 1, 4},
    };
    for (Case& c : cases) {
        ASSERT_EQ(other.invoke(c.dispid, c.args, &r, 5000), platform::CallStatus::Ok) << c.what;
        EXPECT_EQ(c.args[c.bufArg].s.size(), c.size) << c.what;
    }
    // The server is still there and serves our window.
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, "A pen.");
    EXPECT_TRUE(a->Request(eRequestTypeTranslate, &p)) << a->GetResultCode();
}


// The result of an asynchronous translation travels with its completion: the
// window collects it with the server unable to answer, and gets what the server
// gives when asked. A caller by name still sees the engine busy until then.
TEST_F(ServerTest, TheResultComesWithTheCompletionAsTheServerWouldGiveIt)
{
    CengineAccessBase* a = connect(1);
    ASSERT_TRUE(a);
    platform::AutomationProxy observer;
    observer.useConnection(QStringLiteral("observer"));
    ASSERT_TRUE(observer.attach(QString::fromLatin1(kProgId)));
    std::vector<Variant> none;
    // Asks over a connection of its own, so that looking at the engine does not count as a request
    // of the window under test.
    auto busy = [&] {
        Variant r;
        EXPECT_EQ(observer.invoke(68, none, &r, 5000), platform::CallStatus::Ok);
        return r.toInt();
    };
    const int16_t phrases[4] = {1, 8, 13, 0};
    // Returns once the completion has arrived, with the result not yet collected. The ASSERTs
    // leave just this lambda, which therefore returns nothing.
    auto translate = [&](UINT cmd) {
        CengineAccessParam t;
        t.SetTranslateOriginalText(0, "This is a pen.");
        t.SetTranslatePhraseOrg(phrases, sizeof phrases);
        t.SetTranslateCmdID(cmd);
        ASSERT_TRUE(a->Request(eRequestTypeTranslate, &t)) << a->GetResultCode();
        ASSERT_TRUE(waitFor(window(1), WM_COMMAND_, cmd));
    };
    struct Result {
        std::string text, info, phrases;
    };
    // The result goes out through a parameter because the ASSERT needs a function without a return
    // value. n serves for both lengths, so each part is copied before the next one is fetched.
    auto collect = [&](Result& out) {
        CengineAccessParam r;
        r.SetTranslateBufferSize(2048);
        ASSERT_TRUE(a->Request(eRequestTypeTranslateResult, &r)) << a->GetResultCode();
        int n = 0;
        const BYTE* info = r.GetTranslateInfo(&n);
        out.info.assign(reinterpret_cast<const char*>(info), size_t(n));
        const BYTE* trs = r.GetTranslatePhraseTrs(&n);
        out.phrases.assign(reinterpret_cast<const char*>(trs), size_t(n));
        out.text = r.GetTranslateText();
    };

    translate(36023);
    EXPECT_EQ(busy(), 1);
    Result delivered;
    // With the server stopped it cannot answer, so a collection that succeeds must have used what
    // came with the completion.
    ASSERT_EQ(kill(pid_t(pid), SIGSTOP), 0);
    collect(delivered);
    ASSERT_EQ(kill(pid_t(pid), SIGCONT), 0);
    EXPECT_EQ(platform::cp932ToUtf8(delivered.text), "これはペンです。");
    // Polled, since the server learns of a collection made on the client's side only after it has
    // happened.
    EXPECT_TRUE(pumpUntil([&] { return busy() == 0; }, 5000));

    // A request between the completion and the collection sends the collection to
    // the server.
    translate(36024);
    CengineAccessParam between;
    // Whether this request succeeds does not matter; what counts is that it comes between
    // completion and collection.
    a->Request(eRequestTypeGuessAllEquiv, &between);
    EXPECT_EQ(busy(), 1);
    Result asked;
    collect(asked);
    // Checked at once and not polled as above: this collection was itself a request to the server,
    // so the engine is free when it returns.
    EXPECT_EQ(busy(), 0);
    // Both ways must give the same bytes in all three parts, and the check for empty information
    // keeps two empty results from passing as equal.
    EXPECT_EQ(asked.text, delivered.text);
    EXPECT_EQ(asked.info, delivered.info);
    EXPECT_EQ(asked.phrases, delivered.phrases);
    EXPECT_FALSE(asked.info.empty());
}

}  // namespace
