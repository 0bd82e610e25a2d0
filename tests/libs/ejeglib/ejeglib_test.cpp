// The EJ engine on a small EDICT fixture (EUC-JP, written by the test) and once on
// the installed dictionary.
#include "ejeglib.h"
#include "edictIndex.h"
#include "infoFormat.h"
#include "platform/codepage.h"
#include "platform/literal.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Lines in UTF-8, stored as EUC-JP like the real file.
void writeEdict(const std::string& path)
{
    const char* lines =
        "　？？？ /EDICT fixture/\n"
        "ペン /(n) pen/(P)/\n"
        "筆 [ふで] /(n) writing brush/pen/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "犬 [いぬ] /(n) dog/(P)/\n"
        "食べる [たべる] /(v1,vt) to eat/(P)/\n"
        "走る [はしる] /(v5r,vi) to run/(P)/\n"
        "本 [ほん] /(n) book/volume/(P)/\n"
        "赤い [あかい] /(adj-i) red/(P)/\n"
        "国際連合 [こくさいれんごう] /(n) United Nations/(P)/\n";
    std::ofstream(path, std::ios::binary) << ejeg::cp932ToEuc(platform::utf8ToCp932(lines));
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string edict = dir.path().toStdString() + "/edict";
        writeEdict(edict);
        setenv("QUILLON_EDICT", edict.c_str(), 1);
        ASSERT_EQ(eg_init2(dir.path().toStdString().c_str(), nullptr), 0);
        eg_setmode("");
    }
    void TearDown() override { eg_end(); }

    std::string translate(const std::string& src, std::vector<char> phrOrg = {}, char* phrTrs = nullptr)
    {
        char out[1024];
        std::vector<char> org(EG_PHRASE_BYTES, 0);
        std::copy(phrOrg.begin(), phrOrg.end(), org.begin());
        int r = eg_translate_one(0, src.c_str(), "", sizeof out, out, org.data(), phrTrs);
        EXPECT_EQ(r, 0) << src;
        return r == 0 ? out : "";
    }
    QTemporaryDir dir;
};

std::vector<char> phrases(std::initializer_list<std::array<int16_t, 3>> list)
{
    std::vector<char> out(2 + 6 * list.size());
    int16_t n = int16_t(list.size());
    std::memcpy(out.data(), &n, 2);
    size_t i = 0;
    for (auto& p : list)
        std::memcpy(out.data() + 2 + 6 * i++, p.data(), 6);
    return out;
}

TEST_F(EngineTest, TranslatesSentencesInJapaneseOrder)
{
    struct Case { const char* en; const char* jp; } cases[] = {
        {"This is a pen.", "これはペンです。"},
        {"The cats were red.", "猫は赤いでした。"},
        {"Dogs eat books.", "犬は本を食べる。"},
        {"The United Nations", "国際連合"},
        {"I am running, dogs!", "私は走る、犬です！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::cp932ToUtf8(translate(c.en)), c.jp) << c.en;
}

TEST_F(EngineTest, KeepsDoNotTranslatePhraseAndUnknownWords)
{
    // "cat food" kept as written; "zorbles" is not in the dictionary.
    const std::string src = "The cat food is zorbles.";
    char trs[EG_PHRASE_BYTES] = {};
    std::string out = translate(src, phrases({{4, 12, EG_PHRASE_NOTRANS}}), trs);
    EXPECT_EQ(out, "cat food" + J("は") + "zorbles" + J("です。"));
    int16_t count, v[3];
    std::memcpy(&count, trs, 2);
    std::memcpy(v, trs + 2, 6);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 8);  // the kept phrase at the start of the translation

    long start = 0, len = 0;
    char word[EG_WORD_MAX];
    ASSERT_EQ(eg_search_unreg(src.c_str(), &start, &len, word), 1);
    EXPECT_EQ(std::string(word), "food");
    start += len;
    ASSERT_EQ(eg_search_unreg(src.c_str(), &start, &len, word), 1);
    EXPECT_EQ(std::string(word), "zorbles");
    start += len;
    EXPECT_EQ(eg_search_unreg(src.c_str(), &start, &len, word), 0);
}

TEST_F(EngineTest, WordCandidatesCanBeChosenAndLearned)
{
    translate("This is a pen.");
    char rec[EG_EQUIV_BYTES];
    const int wordNo = eg_getequiv(0, 10, rec);  // inside "pen"
    ASSERT_GE(wordNo, 0);
    EG_TRAN_EQUIV_T eq;
    std::memcpy(&eq, rec, sizeof eq);
    EXPECT_EQ(eq.nSrc, 1);
    EXPECT_EQ(eq.nTrs, 1);
    EXPECT_EQ(eq.range[0].start, 10);
    EXPECT_EQ(eq.range[0].length, 3);
    EXPECT_EQ(eg_getequiv(0, 4, rec), EG_ERR_NO_EQUIV);  // the blank before "is"

    char list[256];
    long len = sizeof list;
    ASSERT_EQ(eg_getword(wordNo, &len, list, 0), 2);
    EXPECT_EQ(std::string(list), J("ペン"));
    EXPECT_EQ(std::string(list + std::strlen(list) + 1), J("筆"));

    eg_setlearn(1);
    ASSERT_EQ(eg_setword(wordNo, 1), 0);
    char out[256];
    ASSERT_EQ(eg_gettrntxt(sizeof out, out), 0);
    EXPECT_EQ(std::string(out), J("これは筆です。"));
    // The learned choice comes first in the next sentence, and goes when deleted.
    EXPECT_EQ(translate("A pen."), J("筆。"));
    eg_dellearn("pen");
    EXPECT_EQ(translate("A pen."), J("ペン。"));
}

TEST_F(EngineTest, UserEntriesOverrideTheDictionary)
{
    eg_setyakumode("pen", "1", "", J("万年筆").c_str());
    EXPECT_EQ(translate("This is a pen."), J("これは万年筆です。"));
    eg_setyakumode("", "", "", "");
    EXPECT_EQ(translate("This is a pen."), J("これはペンです。"));

    const std::string dict = dir.path().toStdString() + "/user.dic";
    std::ofstream(dict) << "zorble\t" << J("ゾーブル") << "\t1\n";
    EG_DICT_T rec{};
    rec.kind = 2;
    std::memcpy(rec.code, "01", 2);
    std::strcpy(rec.name, dict.c_str());
    ASSERT_EQ(eg_setdictname(1, &rec), 0);
    EXPECT_EQ(translate("Zorbles."), J("ゾーブル。"));
}

TEST_F(EngineTest, InformationRoundTripsThroughSetInfo)
{
    translate("This is a pen.");
    eg_setword(eg_getequiv(0, 10, std::vector<char>(44).data()), 1);
    char info[4096];
    char org[EG_PHRASE_BYTES] = {}, trs[EG_PHRASE_BYTES] = {};
    const int len = eg_getinfo(info, sizeof info, org, trs);
    ASSERT_GT(len, 0);
    ejeg::InfoBuilder b;
    ASSERT_TRUE(b.parse(info, size_t(len)));
    EXPECT_EQ(b.source, "This is a pen.");
    EXPECT_EQ(b.translation, J("これは筆です。"));
    EXPECT_EQ(eg_getinfo(info, 10, org, trs), EG_ERR_SPACE);

    translate("Dogs.");
    ASSERT_EQ(eg_setinfo("This is a pen.", J("これは筆です。").c_str(), info, len, org, trs), 0);
    char out[256];
    ASSERT_EQ(eg_gettrntxt(sizeof out, out), 0);
    EXPECT_EQ(std::string(out), J("これは筆です。"));
    EXPECT_EQ(eg_setinfo("x", "y", "garbage!!!!!!", 13, org, trs), EG_ERR_ARG);
}

TEST_F(EngineTest, SentenceWithoutPhrasesWritesOnlyAZeroPhraseCount)
{
    std::vector<char> trs(EG_PHRASE_BYTES, '\x55');
    translate("This is a pen.", {}, trs.data());
    char info[4096];
    std::vector<char> org(EG_PHRASE_BYTES, '\x55');
    std::fill(trs.begin(), trs.end(), '\x55');
    ASSERT_GT(eg_getinfo(info, sizeof info, org.data(), trs.data()), 0);
    for (const auto* arr : {&org, &trs}) {
        int16_t count = -1;
        std::memcpy(&count, arr->data(), 2);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(std::all_of(arr->begin() + 2, arr->end(), [](char c) { return c == '\x55'; }));
    }
}

TEST_F(EngineTest, OutputNeverExceedsCapacity)
{
    char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(eg_translate_one(0, "This is a pen.", "", 5, out, nullptr, nullptr), EG_ERR_SPACE);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], 'x');
    long len = 3;
    char list[3];
    translate("pen");
    EXPECT_EQ(eg_getword(0, &len, list, 0), 0);  // no whole candidate fits
}

TEST_F(EngineTest, SeveralSolutionsAndSelection)
{
    char out[512];
    long len = sizeof out - 1;
    const int n = eg_translate(5, 0, "A pen.", &len, out, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::string(out), J("ペン。"));
    EXPECT_EQ(std::string(out + std::strlen(out) + 1), J("筆。"));
    ASSERT_EQ(eg_settran(1), 0);
    ASSERT_EQ(eg_gettrntxt(sizeof out, out), 0);
    EXPECT_EQ(std::string(out), J("筆。"));
    EXPECT_EQ(eg_settran(2), EG_ERR_RANGE);
}

TEST_F(EngineTest, JapaneseModeTranslatesToEnglish)
{
    eg_setmode("JE");
    EXPECT_EQ(translate(J("猫と犬。")), "cat " + J("と") + " dog.");
}

int g_answer = 0;
int answer() { return g_answer; }

TEST_F(EngineTest, CallbackStopsTheTranslation)
{
    eg_end();
    ASSERT_EQ(eg_init2("", answer), 0);
    char out[64];
    for (auto [a, code] : {std::pair{1, EG_ERR_TIMEOUT}, std::pair{2, EG_ERR_STOPPED}}) {
        g_answer = a;
        EXPECT_EQ(eg_translate_one(0, "A pen.", "", sizeof out, out, nullptr, nullptr), code);
    }
    g_answer = 0;
    EXPECT_EQ(eg_translate_one(0, "A pen.", "", sizeof out, out, nullptr, nullptr), 0);
}

// The start-up figure itself is measured by the engine benchmark; here the bound
// only catches a load that has gone badly wrong, even on a loaded machine.
TEST(EngineDictionary, InstalledEdictLoadsAndTranslates)
{
    unsetenv("QUILLON_EDICT");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(eg_init2("", nullptr), 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 5000.0);
    char out[256];
    ASSERT_EQ(eg_translate_one(0, "This is a pen.", "", sizeof out, out, nullptr, nullptr), 0);
    EXPECT_EQ(platform::cp932ToUtf8(out), "これはペンです。");
    eg_end();
}

}  // namespace
