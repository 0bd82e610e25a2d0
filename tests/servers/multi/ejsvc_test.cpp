// CEjsvc in-process: the guard of every engine method, the wire's limits, the
// settings applied at Init and the threads at release.
#include "ejsvc.h"

#include "../single/testBus.h"
#include "ejeglib.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>

namespace {

// Gives each test a temporary directory with an edict fixture and a program path inside it.
// Nothing is created at that path; it serves to place the settings file, exe + ".ini". The
// property setter is shared by all CEjsvc objects, so it is saved when the fixture is built and
// put back in TearDown, or a replaced one would reach later tests.
class EjsvcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeEdictFixture(dir.path().toStdString() + "/edict");
        setenv("QUILLON_EDICT", (dir.path().toStdString() + "/edict").c_str(), 1);
        // The environment outlives a test, so a delay left by one that failed early is cleared
        // here.
        unsetenv("QUILLON_EJEG_TOKEN_DELAY_MS");
        exe = dir.path().toStdString() + "/qlnej2M";
    }
    void TearDown() override { CEjsvc::propertySetter() = defaultSetter; }
    // Call before constructing CEjsvc: the log it names is already open when the constructor
    // returns.
    void writeIni(const std::string& text) { std::ofstream(exe + ".ini") << "[Debug]\n" << text; }
    // Builds a count and that many zeroed phrases of three 16-bit numbers: phrases(2) is 2 + 12 =
    // 14 bytes.
    static std::string phrases(int count)
    {
        std::string s(size_t(2 + 6 * count), '\0');
        const int16_t c = int16_t(count);
        std::memcpy(s.data(), &c, 2);
        return s;
    }
    // dictList(2) gives "\tS00dict0\tS00dict1": a tab, a kind letter, a two-character code and a
    // name for each dictionary.
    static std::string dictList(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "\tS00dict" + std::to_string(i);
        return s;
    }

    QTemporaryDir dir;
    std::string exe;
    std::function<int(const std::string&, const std::string&)> defaultSetter = CEjsvc::propertySetter();
};

// The guarded calls must all give SRV_ERR_NOT_INIT on an object that never saw Init. TranStop and
// IsBusy stand outside that guard and answer 0.
TEST_F(EjsvcTest, EveryEngineMethodAnswersNotInitialisedBeforeInitAndTranStopStillAnswers)
{
    CEjsvc o(exe);
    std::string b = "x", b2, b3;
    long n = 10, m = 10, k = 0;
    const std::string text = "pen";
    const struct {
        const char* name;
        std::function<long()> call;
    } calls[] = {
        {"TranslateSimple", [&] { return o.TranslateSimple(0, &text, nullptr, &n, b, b2, b3, 0); }},
        {"Translate", [&] { return o.Translate(1, 0, &text, &k, &n, b, b2); }},
        {"SetTran", [&] { return o.SetTran(0); }},
        {"GetInfo", [&] { return o.GetInfo(&n, b, b2, b3); }},
        {"GetEquiv", [&] { return o.GetEquiv(0, 0, &k, &m, b); }},
        {"GetWord", [&] { return o.GetWord(0, &k, &n, b, 0); }},
        {"SetWord", [&] { return o.SetWord(0, 0); }},
        {"GetTrnTxt", [&] { return o.GetTrnTxt(&n, b); }},
        {"CanLearn", [&] { return o.CanLearn(&k); }},
        {"SetDictName", [&] { return o.SetDictName(&text); }},
        {"SetMode", [&] { return o.SetMode(&text); }},
        {"Version", [&] { return o.Version(b); }},
        {"GetTranData", [&] { return o.GetTranData(b); }},
        {"SetProperty", [&] { return o.SetProperty("a", "1"); }},
    };
    for (const auto& c : calls)
        EXPECT_EQ(c.call(), SRV_ERR_NOT_INIT) << c.name;
    EXPECT_EQ(o.TranStop(), 0);
    EXPECT_EQ(o.IsBusy(), 0);
}

TEST_F(EjsvcTest, PhraseArraysAndDictionaryListsBeyondTheLimitsAreRefused)
{
    CEjsvc o(exe);
    ASSERT_EQ(o.Init(nullptr, 10000, 0, 0), 0);
    const std::string text = "This is a pen.";
    // The expected answer follows SRV_M_PHRASE_MAX; the arrays themselves are well formed, so only
    // their count can decide.
    for (int count : {31, 32}) {
        std::string tran(64, '\0'), phTran;
        long len = 64;
        EXPECT_EQ(o.TranslateSimple(0, &text, nullptr, &len, tran, phrases(count), phTran, 0),
                  count <= SRV_M_PHRASE_MAX ? 0 : SRV_ERR_ARG)
            << count;
    }
    // A count that claims more than the string holds.
    std::string shortArray = phrases(2).substr(0, 8), tran(64, '\0'), phTran;
    long len = 64;
    // The first 8 of 14 bytes hold the count 2 and a single phrase, so the second phrase would be
    // read past the end of the string.
    EXPECT_EQ(o.TranslateSimple(0, &text, nullptr, &len, tran, shortArray, phTran, 0), SRV_ERR_ARG);

    for (int n : {1, 100, 101}) {
        const std::string list = dictList(n);
        EXPECT_EQ(o.SetDictName(&list), n <= SRV_M_DICT_MAX ? 0 : SRV_ERR_ARG) << n;
    }
    // Malformed fields are refused too: "\tS0" ends inside the code, X is no known kind letter,
    // and two tabs in a row leave an empty field.
    for (const char* bad : {"", "\tS0", "\tX00dict", "\tS00a\t\tS00b"}) {
        const std::string list = bad;
        EXPECT_EQ(o.SetDictName(&list), SRV_ERR_ARG) << bad;
    }
}

// U gives kind 2 and S gives kind 0. The second parse reuses r and finds its own entry at r[0], so
// a parse replaces earlier contents; it also shows that the leading tab may be left out.
TEST_F(EjsvcTest, DictionaryFieldGivesKindCodeAndName)
{
    std::vector<EG_DICT_T> r;
    ASSERT_EQ(parseDictListM("\tU01mine", r), 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 2);
    EXPECT_EQ(std::string(r[0].code, 2), "01");
    EXPECT_STREQ(r[0].name, "mine");
    ASSERT_EQ(parseDictListM("S00dict", r), 0);
    EXPECT_EQ(r[0].kind, 0);
    EXPECT_STREQ(r[0].name, "dict");
}

TEST_F(EjsvcTest, StatedBufferLengthsOutsideTheWireAreRefusedNotAllocated)
{
    CEjsvc o(exe);
    ASSERT_EQ(o.Init(nullptr, 10000, 0, 0), 0);
    const std::string text = "This is a pen.";
    std::string b, b2, b3;
    long k = 0;
    // Covers a negative length, zero, the first length above SRV_BUFFER_BYTES and a very large
    // one. The output strings start empty, so a length is judged by its value alone.
    for (long len : {-1L, 0L, long(SRV_BUFFER_BYTES) + 1, 0x7fffffffL}) {
        long n = len;
        EXPECT_EQ(o.TranslateSimple(0, &text, nullptr, &n, b, b2, b3, 0), SRV_ERR_ARG) << len;
        // n is passed by pointer, so it is set again before each call in case the last one changed
        // it.
        n = len;
        if (len != 0) {
            EXPECT_EQ(o.GetWord(0, &k, &n, b, 0), SRV_ERR_ARG) << len;
        }
        n = len;
        EXPECT_EQ(o.GetDictDesc(&text, len, b), SRV_ERR_ARG) << len;
    }
}

TEST_F(EjsvcTest, GetWordWithoutCandidatesAnswersZeroWithNoCandidates)
{
    CEjsvc o(exe);
    ASSERT_EQ(o.Init(nullptr, 10000, 0, 0), 0);
    const std::string text = "Zyxq.";
    std::string tran(256, '\0'), ph;
    long len = 256;
    ASSERT_EQ(o.TranslateSimple(0, &text, nullptr, &len, tran, std::string(), ph, 0), 0);
    std::string list;
    // ncand starts at -1, so the 0 expected below must have been written by the call. Word 1 is
    // the full stop, word 0 is "Zyxq".
    long ncand = -1, size = 256;
    // The full stop has no candidates (an unknown word is offered as written).
    EXPECT_EQ(o.GetWord(1, &ncand, &size, list, 0), 0);
    EXPECT_EQ(ncand, 0);
}

TEST_F(EjsvcTest, TranslateGivesTheEnginesPhrasesBackAndReadsNoneFromTheCaller)
{
    CEjsvc o(exe);
    ASSERT_EQ(o.Init(nullptr, 10000, 0, 0), 0);
    const std::string text = "This is a pen.";
    // Garbage where the translation's phrases are to come back.
    std::string tran(512, '\0'), phTran = phrases(500);
    long nsol = 0, len = 512;
    ASSERT_EQ(o.Translate(2, 0, &text, &nsol, &len, tran, phTran), 0);
    EXPECT_GE(nsol, 1);
    EXPECT_EQ(platform::cp932ToUtf8(tran.c_str()), "これはペンです。");
    int16_t count;
    std::memcpy(&count, phTran.data(), 2);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, EG_PHRASE_MAX);
}

// The setter is replaced before Init, because Init is what passes the properties on. It records
// the pairs in order, and "b", having no '=', never reaches it.
TEST_F(EjsvcTest, SynchronousInitAppliesPropertiesAndTheAlternativeHomeAndLogsThem)
{
    const std::string log = dir.path().toStdString() + "/m.log";
    writeIni("logfile=" + log + "\nhomedir=" + dir.path().toStdString() + "\nproperty=a=1\tb\tc=x=y\n");
    std::vector<std::pair<std::string, std::string>> passed;
    CEjsvc::propertySetter() = [&](const std::string& k, const std::string& v) {
        passed.emplace_back(k, v);
        return 0;
    };
    {
        CEjsvc o(exe);
        EXPECT_TRUE(o.log().enabled());
        // The homedir setting takes the place of this path, as the TestGetAltHomeDir line in the
        // log shows.
        const std::string home = "/nowhere";
        EXPECT_EQ(o.Init(&home, 10000, 0, 0), 0);
    }
    // The object is gone by now, which the log check needs: "Delete CEjsvc" and "Log End" are
    // looked for in the file.
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0], std::make_pair(std::string("a"), std::string("1")));
    EXPECT_EQ(passed[1], std::make_pair(std::string("c"), std::string("x=y")));
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& expected :
         {std::string("Log Start"), "TestGetAltHomeDir: homedir=\"" + dir.path().toStdString() + "\"",
          std::string("TestSetProparties: \"c\"=\"x=y\""), std::string("Init(out): 0 sync"),
          std::string("Delete CEjsvc: @"), std::string("Log End")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(EjsvcTest, InitAndEndRefuseWhileTheTranslationThreadHasTheEngineAndReleaseJoinsIt)
{
    // The delay keeps the translation running long enough for the calls below to find the engine
    // busy.
    setenv("QUILLON_EJEG_TOKEN_DELAY_MS", "300", 1);
    auto o = std::make_unique<CEjsvc>(exe);
    ASSERT_EQ(o->Init(nullptr, 60000, 0, 0), 0);
    int32_t w = 7;
    o->SetClientWnd(&w);
    const std::string text = "This is a pen.";
    std::string b, b2, b3;
    long len = 256;
    // The 0 here means that the work was started, not finished: IsBusy answers 1 straight after.
    // Until it ends, calls that need the engine get SRV_ERR_BUSY rather than waiting.
    ASSERT_EQ(o->TranslateSimple(0, &text, nullptr, &len, b, b2, b3, 36042), 0);
    EXPECT_EQ(o->IsBusy(), 1);
    EXPECT_EQ(o->End(), SRV_ERR_BUSY);
    EXPECT_EQ(o->Init(nullptr, 60000, 7, 0), SRV_ERR_BUSY);
    EXPECT_EQ(o->GetTranData(b), SRV_ERR_BUSY);
    // Released mid-translation: the thread is stopped and joined, not abandoned.
    o.reset();
    unsetenv("QUILLON_EJEG_TOKEN_DELAY_MS");
}

// Operations the engine lacks answer so, once initialised, instead of a success
// with nothing found; the caller's sizes and buffers stay as they were.
TEST_F(EjsvcTest, OperationsTheEngineLacksAnswerUnsupported)
{
    CEjsvc o(exe);
    const std::string home = dir.path().toStdString();
    ASSERT_EQ(o.Init(&home, 10000, 0, 0), 0);
    // Before Init the same call answers SRV_ERR_NOT_INIT, so the guard comes before the check for
    // support.
    EXPECT_EQ(o.SetProperty("key", "value"), SRV_ERR_UNSUPPORTED);
    EXPECT_EQ(o.End(), 0);
}

// GetAllEquiv: one 52-byte entry a translated word of the last translation
// (its number, its dictionary's code, its source and translation ranges); too
// small a count gives the count needed and no entries.
TEST_F(EjsvcTest, GetAllEquivGivesAnEntryForEachTranslatedWord)
{
    CEjsvc o(exe);
    const std::string home = dir.path().toStdString();
    ASSERT_EQ(o.Init(&home, 10000, 0, 0), 0);
    long size = 4;
    // "keep" marks the buffer: it must survive both refusals, first with no translation made yet,
    // then with too small a count.
    std::string equiv = "keep";
    EXPECT_EQ(o.GetAllEquiv(&size, equiv), EG_ERR_NO_SENTENCE);
    EXPECT_EQ(equiv, "keep");
    const std::string text = "A cat eats a pen.";
    std::string trs, b2, b3;
    long len = 256;
    ASSERT_EQ(o.TranslateSimple(0, &text, nullptr, &len, trs, b2, b3, 0), 0);
    // size goes in as the number of entries there is room for and comes back as the number there
    // are: 1 becomes 3 with EG_ERR_SPACE, and 16 becomes 3 with success.
    size = 1;
    EXPECT_EQ(o.GetAllEquiv(&size, equiv), EG_ERR_SPACE);
    EXPECT_EQ(size, 3);  // cat, eats, pen: no article, no full stop
    EXPECT_EQ(equiv, "keep");
    size = 16;
    ASSERT_EQ(o.GetAllEquiv(&size, equiv), 0);
    ASSERT_EQ(size, 3);
    ASSERT_EQ(equiv.size(), size_t(3 * SRV_ALL_EQUIV_BYTES));
    std::vector<std::string> words;
    for (long i = 0; i < size; ++i) {
        // In an entry the code is at byte 4, the 44-byte record at byte 6 and two zero bytes at 50
        // and 51. The record starts at an offset that may not suit int16_t access, so it is copied
        // out.
        const char* entry = equiv.data() + i * SRV_ALL_EQUIV_BYTES;
        int16_t rec[22];
        std::memcpy(rec, entry + 6, sizeof rec);
        ASSERT_EQ(rec[0], 1);
        ASSERT_EQ(rec[1], 1);
        // Ranges are a start and a length: "cat" is at 2, length 3. Those of the translation count
        // CP932 bytes, so the piece is cut before it is converted to UTF-8; cutting afterwards
        // would split characters.
        words.push_back(text.substr(size_t(rec[2]), size_t(rec[3])) + "="
                        + platform::cp932ToUtf8(trs.substr(size_t(rec[4]), size_t(rec[5]))) + "@"
                        + std::string(entry + 4, 2));
        EXPECT_EQ(entry[50], 0);
        EXPECT_EQ(entry[51], 0);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"cat=猫@01", "eats=食べる@01", "pen=ペン@01"}));
    EXPECT_EQ(o.End(), 0);
}

// No Init is called here: the stubs answer 0 even on an object where the engine methods would
// refuse.
TEST_F(EjsvcTest, StubsWriteResultZero)
{
    CEjsvc o(exe);
    for (const char* name : {"DelDict", "GetDict", "GetConjList", "SetDict", "CheckSrc", "DispSrc"})
        EXPECT_EQ(o.Stub(name), 0) << name;
}

}  // namespace
