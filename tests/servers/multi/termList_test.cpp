// Term lists through the real servers on a private bus: the sentence search
// (request 34) and the guess of all equivalents (request 33) of the
// engine-access library against qlnej2A and against a window's own qlnej2M,
// alone and sent at once with the sentence handed back (12).
#include "ejeglib.h"
#include "engineAccess.h"
#include "engineTermStep.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "../single/testBus.h"
#include "dictCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// The one made-up window handle used for the connections here; it only has to be the same number
// wherever it is needed.
HWND window() { return reinterpret_cast<HWND>(uintptr_t(0x2100)); }

struct ServerKind {
    const char* name;
    const char* progId;
    const char* path;
    // Passed to SetMultiServer, so the same tests run once in each mode.
    bool multi;
};

const ServerKind kServers[] = {
    {"qlnej2A", "TrnSrvEJ.DocumentA.qln2", "ej\\bin\\qlnej2A.srv", false},
    {"qlnej2M", "TrnSrvEJ.DocumentM.qln2", "ej\\bin\\qlnej2M.exe", true},
};

// One 52-byte entry as the library hands it out.
struct Entry {
    // The entry's two code bytes, unconverted, for comparison with the encoded dictionary id.
    std::string code;
    // Starts and lengths count bytes of the CP932 text, not characters. A zero nTrs means the
    // entry has no range in the translation.
    int nSrc = 0, nTrs = 0, srcStart = 0, srcLength = 0, trsStart = 0, trsLength = 0;
};

// Reads the library's packed array into plain structures. Entries follow each other every 52
// bytes, so the third starts at byte 104. The count comes from the library, and zero gives an
// empty list.
std::vector<Entry> entries(const CengineAccessParam& p)
{
    int count = 0;
    const BYTE* a = p.GetEquivArray(&count);
    std::vector<Entry> out;
    for (int i = 0; i < count; ++i) {
        const BYTE* e = a + 52 * i;
        uint16_t v[25];
        // Copied out because a byte pointer need not be aligned for 16-bit reads. The 25 numbers
        // cover 50 of the 52 bytes; v[2] is the code taken as characters from byte 4, and v[3], at
        // byte 6, is nSrc.
        std::memcpy(v, e, sizeof(uint16_t) * 25);
        out.push_back({std::string(reinterpret_cast<const char*>(e + 4), 2), v[3], v[4], v[5], v[6], v[7], v[8]});
    }
    return out;
}

// Splits the dictionary text, which is a run of zero-terminated strings in the order of the
// entries. "pen\t名詞\t筆" takes 11 bytes in CP932, so the next string starts at 12. The walk ends at
// count or at the end of the text, so the result can be shorter than count, and callers check its
// size.
std::vector<std::string> dictTexts(const CengineAccessParam& p, int count)
{
    std::vector<std::string> out;
    const char* t = p.GetDictionaryText();
    for (int i = 0, at = 0; i < count && at < p.GetDictionaryTextSize(); ++i) {
        out.push_back(platform::cp932ToUtf8(t + at));
        at += int(std::strlen(t + at)) + 1;
    }
    return out;
}

// gtest finds this by its name and prints the server's name in failure messages in place of the
// raw bytes of the parameter.
void PrintTo(const ServerKind& s, std::ostream* os) { *os << s.name; }

// Runs each test against both servers. SetUp builds the dictionary files, connects one window and
// hands the engine a list of three dictionaries, so a test body starts with a ready engine and
// with ids naming the term list alone.
class TermListServerTest : public ::testing::TestWithParam<ServerKind> {
protected:
    static PrivateBus& bus() { return PrivateBus::process(); }
    void SetUp() override
    {
        ASSERT_TRUE(bus().ok());
        const std::string root = dir.path().toStdString();
        writeEdictFixture(root + "/edict");
        setenv("QUILLON_EDICT", (root + "/edict").c_str(), 1);
        // A term list with a two-word headword, and an ordinary user
        // dictionary whose entry must never be reported as a term.
        std::ofstream(root + "/terms.udc", std::ios::binary)
            << platform::utf8ToCp932("QUILLON-USERDICT 1\t用語\nhard disk\t1\tハードディスク\npen\t1\t筆\n");
        std::ofstream(root + "/user.udc", std::ios::binary)
            << platform::utf8ToCp932("QUILLON-USERDICT 1\nnot\t4\tない\n");
        // No test here looks at completions, so posts are dropped.
        CengineAccessManage::SetPoster([](HWND, UINT, WPARAM, LPARAM) {});
        table[0] = {0, const_cast<char*>(GetParam().progId), const_cast<char*>(GetParam().path)};
        stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
        // The mode has to be set before Init and Connect.
        manage.SetMultiServer(GetParam().multi);
        ASSERT_TRUE(manage.Init(stage.c_str(), 10000, FALSE, 1, table));
        engine = manage.Connect(0, window(), 10000, FALSE);
        ASSERT_TRUE(engine) << manage.GetResultCode();

        CengineAccessDataDict basic;
        basic.SetKind(1);
        basic.SetID(1);
        list.Add(basic);
        CengineAccessDataDict terms;
        terms.SetKind(3);
        // The path goes without the .udc that the file on disk has.
        terms.SetPathName((root + "/terms").c_str());
        terms.SetID(120);
        // This mark is what makes the dictionary a term list. The user dictionary below has the
        // same kind but no mark, so it takes part in translation without being searched for terms.
        terms.SetYougo(TRUE);
        list.Add(terms);
        CengineAccessDataDict user;
        user.SetKind(3);
        user.SetPathName((root + "/user").c_str());
        user.SetID(121);
        list.Add(user);
        CengineAccessParam set;
        set.SetDictList(&list);
        ASSERT_TRUE(engine->Request(eRequestTypeSetDictList, &set)) << engine->GetResultCode();
        // Collects the codes of the marked dictionaries. With 120 marked and 121 not, the result
        // must be the one two-byte code for 120, which the check below confirms before any test
        // relies on it.
        ids = list.CreateYougoDicIDs();
        char code[2];
        // Writes two bytes without a terminator, hence the explicit length when the string is
        // built.
        enginewire::encodeDictCode(120, code);
        ASSERT_EQ(ids, CString(std::string(code, 2)));
    }
    void TearDown() override
    {
        manage.Term();
        CengineAccessManage::SetPoster(nullptr);
    }
    std::string code120() const { return ids.GetString(); }

    QTemporaryDir dir;
    CengineAccessManage manage;
    DengineSet table[1];
    std::string stage;
    // Obtained from manage and not deleted here; it must not be used after Term.
    CengineAccessBase* engine = nullptr;
    CengineAccessDataDictList list;
    CString ids;
};

TEST_P(TermListServerTest, SentenceSearchFindsTheTermListEntriesOnly)
{
    // Curly quotes are two bytes each: the ranges count bytes.
    const std::string source = platform::utf8ToCp932("“The pen” is on the Hard  disk, not the pen.");
    CengineAccessParam p;
    p.SetSentenceSearchDictionary(source.c_str(), ids.GetString(), 0);
    ASSERT_TRUE(engine->Request(eRequestTypeSentenceSearchDict, &p)) << engine->GetResultCode();
    const std::vector<Entry> e = entries(p);
    // "pen" twice and the disk once. The sentence also holds "not", an entry of the user
    // dictionary, which would make a fourth hit if that dictionary were searched.
    ASSERT_EQ(e.size(), 3u);
    // The headword is "hard disk", in small letters with one space, so this place tests that case
    // and the number of spaces do not matter. The range covers the source as written: 4 + 2 + 4 =
    // 10 bytes.
    const size_t hard = source.find("Hard");
    const struct {
        size_t start;
        size_t length;
        const char* text;
    } want[] = {
        {source.find("pen"), 3, "pen\t名詞\t筆"},
        {hard, std::strlen("Hard  disk"), "hard disk\t名詞\tハードディスク"},
        {source.rfind("pen"), 3, "pen\t名詞\t筆"},
    };
    const std::vector<std::string> texts = dictTexts(p, 3);
    ASSERT_EQ(texts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i].code, code120()) << i;
        // A sentence search knows only the source, so each hit has a source range and none in a
        // translation.
        EXPECT_EQ(e[i].nSrc, 1) << i;
        EXPECT_EQ(e[i].nTrs, 0) << i;
        EXPECT_EQ(size_t(e[i].srcStart), want[i].start) << i;
        EXPECT_EQ(size_t(e[i].srcLength), want[i].length) << i;
        EXPECT_EQ(texts[i], want[i].text) << i;
    }

    // No term list named: nothing found, and no failure.
    CengineAccessParam none;
    none.SetSentenceSearchDictionary(source.c_str(), "", 0);
    ASSERT_TRUE(engine->Request(eRequestTypeSentenceSearchDict, &none)) << engine->GetResultCode();
    EXPECT_TRUE(entries(none).empty());
}

TEST_P(TermListServerTest, GuessTakesTheEnginesEquivalentOrTheTermsTranslation)
{
    const std::string source = "The pen is on the hard disk.";
    CengineAccessParam t;
    // No command id is set, so the request waits and the translation can be read right after it.
    t.SetTranslateOriginalText(0, source.c_str());
    t.SetTranslateBufferSize(2048);
    ASSERT_TRUE(engine->Request(eRequestTypeTranslate, &t)) << engine->GetResultCode();
    const std::string translation = t.GetTranslateText();
    int infoLength = 0;
    const BYTE* info = t.GetTranslateInfo(&infoLength);
    ASSERT_GT(infoLength, 0);
    // Copied with its length because the information is binary and cannot be treated as a
    // terminated string.
    const std::string infoBytes(reinterpret_cast<const char*>(info), size_t(infoLength));

    // With the information the ranges are the engine's own (it used the term
    // list: "pen" is 筆, "hard disk" ハードディスク). Without it, or with a
    // translation the user has since edited (the information's ranges are not
    // its), the place where each term's translation stands; none, no range.
    const std::string edited = platform::utf8ToCp932("そのＨＤＤの上に筆があります。");
    // In the edited sentence 筆 follows eight two-byte characters, so its range starts at byte 16
    // and is 2 long. ハードディスク was replaced there, so the disk entry must have no range. The last
    // case passes information that no longer fits the text and must come out like the one without
    // any.
    const struct {
        const char* label;
        bool withInfo;
        std::string translation;
        const char* pen;
        const char* disk;
    } cases[] = {
        {"engine's", true, translation, "筆", "ハードディスク"},
        {"no information", false, edited, "筆", ""},
        {"edited since", true, edited, "筆", ""},
    };
    for (const auto& c : cases) {
        CengineAccessParam g;
        g.SetGuessAllEquiv(source.c_str(), c.translation.c_str(), c.withInfo ? infoBytes.data() : nullptr,
                           c.withInfo ? infoLength : 0, ids.GetString(), 0);
        ASSERT_TRUE(engine->Request(eRequestTypeGuessAllEquiv, &g)) << engine->GetResultCode();
        const std::vector<Entry> e = entries(g);
        // Both terms are reported in source order, at bytes 4 and 18, even when one has no
        // counterpart in the translation.
        ASSERT_EQ(e.size(), 2u) << c.label;
        EXPECT_EQ(size_t(e[0].srcStart), source.find("pen")) << c.label;
        EXPECT_EQ(size_t(e[1].srcStart), source.find("hard")) << c.label;
        const char* want[] = {c.pen, c.disk};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(e[i].code, code120()) << c.label;
            // The range counts bytes of the CP932 translation, so the piece is cut out first and
            // converted afterwards. Without a range the text is empty, which is what the disk
            // expects in the edited cases.
            const std::string body = e[i].nTrs ? c.translation.substr(size_t(e[i].trsStart), size_t(e[i].trsLength))
                                               : std::string();
            EXPECT_EQ(platform::cp932ToUtf8(body), want[i]) << c.label << " " << i;
        }
    }
}

// More hits than the library's first buffers hold: asked again with the
// sizes the server needs, nothing lost.
TEST_P(TermListServerTest, ALongAnswerIsAskedForAgainWhole)
{
    // Each "pen, " is 5 bytes, so the last of the 150 hits starts at 149 * 5 = 745. At 52 bytes an
    // entry the array alone needs 7800 bytes.
    std::string source;
    for (int i = 0; i < 150; ++i)
        source += "pen, ";
    CengineAccessParam p;
    p.SetSentenceSearchDictionary(source.c_str(), ids.GetString(), 0);
    ASSERT_TRUE(engine->Request(eRequestTypeSentenceSearchDict, &p)) << engine->GetResultCode();
    const std::vector<Entry> e = entries(p);
    ASSERT_EQ(e.size(), 150u);
    EXPECT_EQ(e.back().srcStart, 149 * 5);
    EXPECT_EQ(dictTexts(p, 150).size(), 150u);
}

// A Japanese source through the JE server: headwords match whole characters
// only. "y" is the second byte of "ペ" in CP932 and must not be found there.
// The three requests of a sentence sent at once answer as they do one by
// one; answers too long for the first buffers are asked again whole, and the
// sentence handed back is still the engine's afterwards.
TEST_P(TermListServerTest, SearchGuessAndHandBackGoTogether)
{
    const std::string source = "The pen is on the hard disk.";
    CengineAccessParam t;
    t.SetTranslateOriginalText(0, source.c_str());
    t.SetTranslateBufferSize(2048);
    ASSERT_TRUE(engine->Request(eRequestTypeTranslate, &t)) << engine->GetResultCode();
    const std::string translation = t.GetTranslateText();
    int infoLength = 0;
    const BYTE* info = t.GetTranslateInfo(&infoLength);
    const std::string infoBytes(reinterpret_cast<const char*>(info), size_t(infoLength));
    // Gives the engine back the short sentence with its translation and information. Both rounds
    // below use it, also the one that searches the long text, so the state expected afterwards is
    // the same.
    const auto handBack = [&](CengineAccessParam* r) {
        r->SetEquivText(source.c_str(), translation.c_str());
        r->SetEquivTranslateInfo(infoBytes.data(), infoLength);
    };
    // Asks the engine which translation information it holds now. A failed request gives an empty
    // string, which the caller rules out before using it as the yardstick. The max keeps a
    // negative length from turning into a huge size.
    const auto heldInfo = [&] {
        CengineAccessParam now;
        if (!engine->Request(eRequestTypeTranslateInfo, &now))
            return std::string();
        int n = 0;
        const BYTE* bytes = now.GetTranslateInfo(&n);
        return std::string(reinterpret_cast<const char*>(bytes), size_t(std::max(n, 0)));
    };
    // Two answers agree when they have equally many entries and these match pairwise in code,
    // source start and translation range.
    const auto same = [](const std::vector<Entry>& a, const std::vector<Entry>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].code != b[i].code || a[i].srcStart != b[i].srcStart || a[i].nTrs != b[i].nTrs ||
                a[i].trsStart != b[i].trsStart || a[i].trsLength != b[i].trsLength)
                return false;
        return true;
    };
    std::string longOne;
    for (int i = 0; i < 150; ++i)
        longOne += "pen, ";
    const std::string& many = longOne;
    // The loop goes over addresses so that the body can tell the two sentences apart by comparing
    // pointers. The short one comes with its translation and information, the long one with
    // neither.
    for (const std::string* sentence : {&source, &many}) {
        SCOPED_TRACE(sentence->size());
        const std::string& trs = sentence == &source ? translation : std::string();
        const BYTE* withInfo = sentence == &source ? info : nullptr;
        const int withLength = sentence == &source ? infoLength : 0;
        // First the three requests one after another. Their answers, and the information the
        // engine holds after the hand-back, are what the combined step is measured against.
        CengineAccessParam search1, guess1, restore1;
        search1.SetSentenceSearchDictionary(sentence->c_str(), ids.GetString(), 0);
        guess1.SetGuessAllEquiv(sentence->c_str(), trs.c_str(), withInfo, withLength, ids.GetString(), 0);
        handBack(&restore1);
        ASSERT_TRUE(engine->Request(eRequestTypeSentenceSearchDict, &search1));
        ASSERT_TRUE(engine->Request(eRequestTypeGuessAllEquiv, &guess1));
        ASSERT_TRUE(engine->Request(eRequestTypeSetEquivInfo, &restore1));
        const std::string heldBefore = heldInfo();
        ASSERT_FALSE(heldBefore.empty());

        // New parameter objects, so that nothing left by the single requests can pass for an
        // answer of the combined step.
        CengineAccessParam search2, guess2, restore2;
        search2.SetSentenceSearchDictionary(sentence->c_str(), ids.GetString(), 0);
        guess2.SetGuessAllEquiv(sentence->c_str(), trs.c_str(), withInfo, withLength, ids.GetString(), 0);
        handBack(&restore2);
        // Starts at -1 so that the zeros checked below must have been written by the step.
        int codes[3] = {-1, -1, -1};
        // 7 is 1 + 2 + 4, one bit for each of the three requests.
        EXPECT_EQ(EngineTermStep(engine, &search2, &guess2, &restore2, codes), 7);
        EXPECT_EQ(codes[0], 0);
        EXPECT_EQ(codes[1], 0);
        EXPECT_EQ(codes[2], 0);
        EXPECT_TRUE(same(entries(search1), entries(search2)));
        EXPECT_TRUE(same(entries(guess1), entries(guess2)));
        EXPECT_EQ(entries(search2).size(), sentence == &source ? 2u : 150u);
        // 150 is only an upper limit here: for the short sentence the walk ends with the text.
        EXPECT_EQ(dictTexts(search1, 150), dictTexts(search2, 150));
        // The engine holds the sentence handed back, as after the requests one by one.
        EXPECT_EQ(heldInfo(), heldBefore);
    }
}

// Uses another server and language than the fixture, so it does the setup and the closing steps
// itself.
TEST(TermListJapanese, HeadwordsMatchAtCharacterBoundaries)
{
    ASSERT_TRUE(PrivateBus::process().ok());
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    writeEdictFixture(root + "/edict");
    setenv("QUILLON_EDICT", (root + "/edict").c_str(), 1);
    // The list holds "y" beside ペン. A search that compared single bytes would also report "y"
    // inside each ペ, and the count of two below would fail.
    std::ofstream(root + "/terms.jdc", std::ios::binary)
        << platform::utf8ToCp932("QUILLON-USERDICT 1\t用語\nペン\t1\tpen\ny\t1\twhy\n");
    CengineAccessManage::SetPoster([](HWND, UINT, WPARAM, LPARAM) {});
    // The Japanese engine is number 1, both in this table and in the Connect call.
    DengineSet table[1] = {{1, const_cast<char*>("TrnSrvJE.DocumentA.qln2"), const_cast<char*>("je\\bin\\qlnje2A.srv")}};
    CengineAccessManage manage;
    const std::string stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
    ASSERT_TRUE(manage.Init(stage.c_str(), 10000, FALSE, 1, table));
    CengineAccessBase* engine = manage.Connect(1, window(), 10000, FALSE);
    ASSERT_TRUE(engine) << manage.GetResultCode();
    CengineAccessDataDictList list;
    CengineAccessDataDict terms;
    terms.SetKind(3);
    terms.SetPathName((root + "/terms").c_str());
    terms.SetID(130);
    terms.SetYougo(TRUE);
    list.Add(terms);
    CengineAccessParam set;
    set.SetDictList(&list);
    ASSERT_TRUE(engine->Request(eRequestTypeSetDictList, &set)) << engine->GetResultCode();
    const std::string source = platform::utf8ToCp932("このペンは赤いペンです。");
    CengineAccessParam p;
    p.SetSentenceSearchDictionary(source.c_str(), list.CreateYougoDicIDs().GetString(), 0);
    ASSERT_TRUE(engine->Request(eRequestTypeSentenceSearchDict, &p)) << engine->GetResultCode();
    const std::vector<Entry> e = entries(p);
    const std::string pen = platform::utf8ToCp932("ペン");
    ASSERT_EQ(e.size(), 2u);
    // At two bytes a character the first ペン starts at byte 4, after この, and the second at byte 14;
    // each is 4 bytes long.
    EXPECT_EQ(size_t(e[0].srcStart), source.find(pen));
    EXPECT_EQ(size_t(e[1].srcStart), source.rfind(pen));
    EXPECT_EQ(size_t(e[1].srcLength), pen.size());
    EXPECT_EQ(dictTexts(p, 2), (std::vector<std::string>{"ペン\t名詞\tpen", "ペン\t名詞\tpen"}));
    manage.Term();
    CengineAccessManage::SetPoster(nullptr);
}

// Creates the tests once per server and ends their names with the server's name, as in
// SentenceSearchFindsTheTermListEntriesOnly/qlnej2M. gtest allows only letters, digits and
// underscores in such a name, which an added row of kServers has to respect.
INSTANTIATE_TEST_SUITE_P(Servers, TermListServerTest, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
