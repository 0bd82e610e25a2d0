// The EJ engine on a small EDICT fixture (EUC-JP, written by the test) and once on
// the installed dictionary.
#include "ejeglib.h"
#include "edictIndex.h"
#include "infoFormat.h"
#include "platform/codepage.h"
#include "platform/literal.h"

#include <gtest/gtest.h>

#include <QFile>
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
        "国際連合 [こくさいれんごう] /(n) United Nations/UN/(P)/\n"
        "ケース /(n) case/(P)/\n"
        "コンピューター /(n) computer/(P)/\n";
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
    std::string out = translate(src, phrases({{EG_PHRASE_NOTRANS, 4, 11}}), trs);
    EXPECT_EQ(out, "cat food" + J("は") + "zorbles" + J("です。"));
    int16_t count, v[3];
    std::memcpy(&count, trs, 2);
    std::memcpy(v, trs + 2, 6);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(v[0], EG_PHRASE_NOTRANS);
    EXPECT_EQ(v[1], 0);  // the kept phrase at the start of the translation
    EXPECT_EQ(v[2], 7);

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

// Phrases (class, first byte, last byte; a last byte before the first is a
// point) come back at the translation of the words they held, in the source's
// order and nesting, whatever the word order did; a phrase of words that have
// no translation becomes empty where they stood.
TEST_F(EngineTest, PhrasesComeBackAtTheirWordsInSourceOrder)
{
    struct Case {
        const char* en;
        std::vector<std::array<int16_t, 3>> org;
        const char* marked;  // the translation with "[" and "]" at each phrase's edges, "|" at a point
    } cases[] = {
        // "Dogs eat books.": books moves before the verb; the phrase on "books" goes with it.
        {"Dogs eat books.", {{5, 9, 13}}, "犬は[本]を食べる。"},
        // A phrase on the verb stays on the verb at the end.
        {"Dogs eat books.", {{5, 5, 7}}, "犬は本を[食べる]。"},
        // Nested phrases: the inner one inside the outer one.
        {"Dogs eat red books.", {{5, 9, 17}, {5, 13, 17}}, "犬は[赤い[本]]を食べる。"},
        // A point before a word goes before its translation; one at the end after the full stop.
        {"A pen.", {{4, 2, 1}, {4, 6, 5}}, "|ペン。|"},
        // Only "the" inside: nothing of it is translated, so the phrase is empty where it stood.
        {"The pen is red.", {{5, 0, 2}}, "[]ペンは赤いです。"},
        // Two siblings that the word order would cross: the second is moved up to
        // the first's end, so neither crosses the other.
        {"Dogs eat books.", {{5, 5, 7}, {5, 9, 13}}, "犬は本を[食べる][]。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        std::vector<char> org(2 + 6 * c.org.size());
        const int16_t n = int16_t(c.org.size());
        std::memcpy(org.data(), &n, 2);
        for (size_t i = 0; i < c.org.size(); ++i)
            std::memcpy(org.data() + 2 + 6 * i, c.org[i].data(), 6);
        char trs[EG_PHRASE_BYTES] = {};
        const std::string out = translate(c.en, org, trs);
        int16_t count = 0;
        std::memcpy(&count, trs, 2);
        ASSERT_EQ(count, int16_t(c.org.size()));
        // Edge marks by translation byte: opens and points before, closes after.
        std::vector<std::string> before(out.size() + 1), after(out.size() + 1);
        for (int p = 0; p < count; ++p) {
            int16_t v[3];
            std::memcpy(v, trs + 2 + 6 * p, 6);
            EXPECT_EQ(v[0], c.org[size_t(p)][0]);
            ASSERT_GE(v[1], 0);
            ASSERT_LE(v[1], int(out.size()));
            if (c.org[size_t(p)][2] < c.org[size_t(p)][1]) {
                EXPECT_EQ(v[2], v[1] - 1);
                before[size_t(v[1])] += "|";
            } else if (v[2] == v[1] - 1) {
                before[size_t(v[1])] += "[]";
            } else {
                ASSERT_GE(v[2], v[1]);
                before[size_t(v[1])] += "[";
                after[size_t(v[2] + 1)] = "]" + after[size_t(v[2] + 1)];
            }
        }
        std::string marked;
        for (size_t i = 0; i <= out.size(); ++i) {
            marked += after[i] + before[i];
            if (i < out.size())
                marked += out[i];
        }
        EXPECT_EQ(platform::cp932ToUtf8(marked), c.marked);
    }
}

// Character and entity references of a page are kept whole, never translated
// or cut at their semicolon.
TEST_F(EngineTest, ReferencesOfAPageStayAsWritten)
{
    EXPECT_EQ(translate("Dogs &amp; cats eat books&#8230;"), J("犬&amp;猫は本&#8230;を食べる"));
    // The second byte of "’" is a letter's code; the word after it is not set apart.
    EXPECT_EQ(platform::cp932ToUtf8(translate(J("My pen’s red."))), "私のペン’s赤い。");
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
    std::ofstream(dict) << "QUILLON-USERDICT 1\tmine\nzorble\t1\t" << J("ゾーブル") << "\n";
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

// The information links each phrase to the smallest other phrase holding
// it, and each word to the smallest phrase holding it; of two phrases over
// the same words the later lies under the earlier.
TEST_F(EngineTest, InformationNestsEachPhraseUnderTheSmallestPhraseHoldingIt)
{
    struct Case {
        const char* en;
        std::vector<std::array<int16_t, 3>> org;
        std::vector<int> parents;   // of each phrase: a phrase index, or -1
        std::vector<int> children;  // of each phrase: words and phrases directly under it
    } cases[] = {
        {"Dogs eat red books.", {{5, 0, 3}}, {-1}, {1}},
        // "eat red books" holds "red books", which holds "books" (two words
        // directly under the outer: "eat" and the middle phrase).
        {"Dogs eat red books.", {{5, 5, 17}, {5, 9, 17}, {5, 13, 17}}, {-1, 0, 1}, {2, 2, 1}},
        // Listed inner first: the links do not depend on the order.
        {"Dogs eat red books.", {{5, 13, 17}, {5, 5, 17}}, {1, -1}, {1, 3}},
        // Two siblings under one phrase.
        {"Dogs eat red books.", {{5, 0, 17}, {5, 0, 3}, {5, 9, 17}}, {-1, 0, 0}, {3, 1, 2}},
        // The same words twice: the second under the first, the words under the second.
        {"Dogs eat books.", {{5, 9, 13}, {5, 9, 13}}, {-1, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.en << " / " << c.org.size() << " phrases, first at " << c.org[0][1]);
        std::vector<char> org(2 + 6 * c.org.size());
        const int16_t n = int16_t(c.org.size());
        std::memcpy(org.data(), &n, 2);
        for (size_t i = 0; i < c.org.size(); ++i)
            std::memcpy(org.data() + 2 + 6 * i, c.org[i].data(), 6);
        translate(c.en, org);
        char info[4096];
        char orgOut[EG_PHRASE_BYTES] = {}, trs[EG_PHRASE_BYTES] = {};
        const int len = eg_getinfo(info, sizeof info, orgOut, trs);
        ASSERT_GT(len, 0);
        ejeg::InfoBuilder b;
        ASSERT_TRUE(b.parse(info, size_t(len)));
        ASSERT_GE(b.elements.size(), c.org.size());
        const size_t words = b.elements.size() - c.org.size();
        std::vector<int> parents, children, wordsUnder(c.org.size(), 0);
        for (size_t w = 0; w < words; ++w)
            if (b.elements[w].parent >= 0)
                ++wordsUnder[size_t(b.elements[w].parent) - words];
        for (size_t p = words; p < b.elements.size(); ++p) {
            const int16_t up = b.elements[p].parent;
            parents.push_back(up < 0 ? -1 : int(up) - int(words));
            children.push_back(b.elements[p].children);
        }
        EXPECT_EQ(parents, c.parents);
        EXPECT_EQ(children, c.children);
        // The children counted agree with the links that point at each phrase.
        for (size_t p = 0; p < c.org.size(); ++p)
            EXPECT_EQ(wordsUnder[p] + int(std::count(parents.begin(), parents.end(), int(p))), children[p]) << p;
    }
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

// Records of eg_setdictname and user-dictionary files for them.
EG_DICT_T record(int kind, const char* code, const std::string& name)
{
    EG_DICT_T r{};
    r.kind = int16_t(kind);
    std::memcpy(r.code, code, 2);
    std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
    return r;
}

enum { REC_BASIC, REC_LEARN, REC_USER, REC_USER_READONLY };

class EngineDictTest : public EngineTest {
protected:
    std::string file(const char* name) const { return dir.path().toStdString() + "/" + name; }
    std::string writeDict(const char* name, const std::string& entries)
    {
        std::ofstream(file(name), std::ios::binary | std::ios::trunc) << "QUILLON-USERDICT 1\t" << name << "\n"
                                                                      << entries;
        return file(name);
    }
    std::string readAll(const char* name) const
    {
        std::ifstream f(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    int setList(std::vector<EG_DICT_T> list)
    {
        list.push_back(record(REC_BASIC, "01", ""));
        return eg_setdictname(int(list.size()), list.data());
    }
    std::vector<std::string> candidates(const std::string& src, long at)
    {
        translate(src);
        char rec[EG_EQUIV_BYTES], buf[512];
        long len = sizeof buf;
        std::vector<std::string> out;
        const int n = eg_getword(eg_getequiv(0, at, rec), &len, buf, 0);
        for (const char* p = buf; n > 0 && int(out.size()) < n; p += std::strlen(p) + 1)
            out.push_back(platform::cp932ToUtf8(p));
        return out;
    }
};

TEST_F(EngineDictTest, UserDictionariesAnswerInListOrderBeforeEdict)
{
    const std::string a = writeDict("a.udc", "pen\t1\t" + J("万年筆") + "\n");
    const std::string b = writeDict("b.udc", "Pen\t1\t" + J("ボールペン") + "\nzorble\t1\t" + J("ゾーブル") + "\n");
    ASSERT_EQ(setList({record(REC_USER, "01", a), record(REC_USER_READONLY, "02", b)}), 0);
    EXPECT_EQ(candidates("A pen.", 3), (std::vector<std::string>{"万年筆", "ボールペン", "ペン", "筆"}));
    EXPECT_EQ(platform::cp932ToUtf8(translate("Zorbles and pens.")), "ゾーブルと万年筆。");
    ASSERT_EQ(setList({record(REC_USER_READONLY, "02", b), record(REC_USER, "01", a)}), 0);
    EXPECT_EQ(platform::cp932ToUtf8(translate("A pen.")), "ボールペン。");
    long sys = 0, user = 0;
    ASSERT_EQ(eg_getdicinfo(&sys, &user), 0);
    EXPECT_EQ(user, 3);

    // Japanese headwords serve the JE mode the same way.
    const std::string je = writeDict("je.jdc", J("猫") + "\t1\tkitty\n");
    ASSERT_EQ(setList({record(REC_USER_READONLY, "03", je)}), 0);
    eg_setmode("JE");
    EXPECT_EQ(translate(J("猫と犬。")), "kitty " + J("と") + " dog.");
}

TEST_F(EngineDictTest, RegistrationWritesOnlyTheUserDictionaryOpenedForWriting)
{
    const std::string a = writeDict("a.udc", "");
    const std::string b = writeDict("b.udc", "");
    ASSERT_EQ(setList({record(REC_USER_READONLY, "02", b), record(REC_USER, "01", a)}), 0);
    ASSERT_EQ(eg_setdict(("zorble\t" + J("ゾーブル") + "\t1").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(readAll("a.udc"), "QUILLON-USERDICT 1\ta.udc\nzorble\t1\t" + J("ゾーブル") + "\n");
    EXPECT_EQ(readAll("b.udc"), "QUILLON-USERDICT 1\tb.udc\n");
    EXPECT_EQ(translate("Zorble."), J("ゾーブル。"));
    EXPECT_EQ(eg_setdict("blank\t\t1", nullptr, nullptr), EG_ERR_ARG);

    ASSERT_EQ(setList({record(REC_USER_READONLY, "01", a)}), 0);
    EXPECT_EQ(translate("Zorble."), J("ゾーブル。"));
    EXPECT_EQ(eg_setdict(("pen\t" + J("万年筆")).c_str(), nullptr, nullptr), EG_ERR_NO_WRITABLE_DICT);
    EXPECT_EQ(eg_deldict("zorble"), EG_ERR_NO_WRITABLE_DICT);
    ASSERT_EQ(setList({record(REC_USER, "01", a)}), 0);
    ASSERT_EQ(eg_deldict("Zorble"), 0);
    EXPECT_EQ(readAll("a.udc"), "QUILLON-USERDICT 1\ta.udc\n");
}

TEST_F(EngineDictTest, AListThatCannotBeOpenedAsAskedNamesItsRecordAndChangesNothing)
{
    const std::string good = writeDict("good.udc", "zorble\t1\t" + J("ゾーブル") + "\n");
    const std::string locked = writeDict("locked.udc", "");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(locked), QFile::ReadOwner));
    const std::string damaged = writeDict("damaged.udc", "pen\n");
    struct Case {
        const char* what;
        std::vector<EG_DICT_T> list;
        int code;
    };
    const Case cases[] = {
        {"writable but marked read-only", {record(REC_USER_READONLY, "01", good), record(REC_USER, "02", locked)}, -4021},
        {"missing", {record(REC_USER_READONLY, "01", file("none.udc"))}, -4020},
        {"writable and missing", {record(REC_USER, "01", file("none.udc"))}, -4020},
        {"damaged", {record(REC_USER_READONLY, "01", good), record(REC_USER_READONLY, "01", good),
                     record(REC_USER_READONLY, "03", damaged)}, -4022},
        {"learning dictionary in a missing folder", {record(REC_LEARN, "02", file("no/learn.ldc"))}, -4020},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setList({record(REC_USER, "01", good)}), 0);
        EXPECT_EQ(setList(c.list), c.code) << c.what;
        EXPECT_EQ(translate("Zorble."), J("ゾーブル。")) << c.what;
        EXPECT_EQ(eg_setdict(("pen\t" + J("万年筆")).c_str(), nullptr, nullptr), 0) << c.what;
    }
    // Read-only, the marked file opens.
    EXPECT_EQ(setList({record(REC_USER_READONLY, "02", locked)}), 0);
}

TEST_F(EngineDictTest, ReleasingOneWordKeepsWhatWasLearntForTheOthers)
{
    const std::string user = writeDict("user.udc", "dog\t1\t" + J("狗") + "\n");
    const std::string learn = file("learn.ldc");
    ASSERT_EQ(setList({record(REC_USER, "03", user), record(REC_LEARN, "02", learn)}), 0);
    eg_setlearn(1);
    char rec[EG_EQUIV_BYTES];
    translate("A pen.");
    ASSERT_EQ(eg_setword(eg_getequiv(0, 3, rec), 1), 0);  // pen: 筆
    translate("A dog.");
    ASSERT_EQ(eg_setword(eg_getequiv(0, 3, rec), 1), 0);  // dog: 犬 rather than the user's 狗
    const std::string learnt = readAll("learn.ldc");

    // An empty word names no word: nothing is released.
    EXPECT_EQ(eg_dellearn(""), EG_ERR_ARG);
    EXPECT_EQ(readAll("learn.ldc"), learnt);
    // The word as written in the sentence releases its base form only.
    EXPECT_EQ(eg_dellearn("Pens"), 0);
    EXPECT_EQ(readAll("learn.ldc"), "QUILLON-USERDICT 1\ndog\t1\t" + J("犬") + "\n");
    EXPECT_EQ(platform::cp932ToUtf8(translate("A pen.")), "ペン。");
    EXPECT_EQ(platform::cp932ToUtf8(translate("A dog.")), "犬。");
}

TEST_F(EngineDictTest, CandidateListsNameTheDictionaryOfEachCandidate)
{
    const std::string user = writeDict("user.udc", "pen\t1\t" + J("万年筆") + "\n");
    const std::string learn = file("learn.ldc");
    ASSERT_EQ(setList({record(REC_USER, "07", user), record(REC_LEARN, "02", learn)}), 0);
    // The ids follow the texts' closing empty text: two digits a candidate.
    auto ids = [&](int (*list)(long, long*, char*)) {
        translate("A pen.");
        char rec[EG_EQUIV_BYTES], buf[512];
        long len = sizeof buf;
        const int n = list(eg_getequiv(0, 3, rec), &len, buf);
        const char* p = buf;
        for (int i = 0; i <= n; ++i)
            p += std::strlen(p) + 1;
        EXPECT_EQ(len, long(p - buf) + long(std::strlen(p)) + 1);
        return std::string(p);
    };
    auto words = [](long w, long* len, char* buf) { return eg_getword(w, len, buf, 0); };
    EXPECT_EQ(ids(words), "070101");  // 万年筆 from the user dictionary, ペン and 筆 from the basic one
    EXPECT_EQ(ids(eg_gethinshi), "07");  // one part of speech, first met in the user dictionary
    eg_setlearn(1);
    char rec[EG_EQUIV_BYTES];
    ASSERT_EQ(eg_setword(eg_getequiv(0, 3, rec), 2), 0);
    EXPECT_EQ(ids(words), "020701");  // the learnt 筆 comes first, from the learning dictionary
    // A list that leaves no room for the ids still gives its texts.
    translate("A pen.");
    char small[12];
    long len = sizeof small;
    EXPECT_EQ(eg_getword(eg_getequiv(0, 3, rec), &len, small, 0), 2);
    EXPECT_EQ(len, long(std::strlen(small) + std::strlen(small + std::strlen(small) + 1) + 3));
}

TEST_F(EngineDictTest, TheListsLearningDictionaryKeepsChoicesUnlessOpenedReadOnly)
{
    const std::string learn = file("learn.ldc");
    ASSERT_EQ(setList({record(REC_LEARN, "02", learn)}), 0);  // made when missing
    EXPECT_EQ(eg_learndic_ready(), 1);
    eg_setlearn(1);
    translate("A pen.");
    char rec[EG_EQUIV_BYTES];
    ASSERT_EQ(eg_setword(eg_getequiv(0, 3, rec), 1), 0);
    EXPECT_EQ(readAll("learn.ldc"), "QUILLON-USERDICT 1\npen\t1\t" + J("筆") + "\n");

    // A new engine reads the choice; opened read-only it learns nothing more.
    eg_end();
    ASSERT_EQ(eg_init2(dir.path().toStdString().c_str(), nullptr), 0);
    ASSERT_EQ(setList({record(REC_LEARN, "09", learn)}), 0);
    EXPECT_EQ(eg_learndic_ready(), 0);
    EXPECT_EQ(translate("A pen."), J("筆。"));
    eg_setlearn(1);
    ASSERT_EQ(eg_setword(eg_getequiv(0, 3, rec), 1), 0);  // back to ペン here, not learnt
    EXPECT_EQ(readAll("learn.ldc"), "QUILLON-USERDICT 1\npen\t1\t" + J("筆") + "\n");
    EXPECT_EQ(eg_dellearn("pen"), EG_ERR_NO_WRITABLE_DICT);
    // Without a learning dictionary in the list nothing learnt applies.
    ASSERT_EQ(setList({}), 0);
    EXPECT_EQ(translate("A pen."), J("ペン。"));
}

TEST_F(EngineDictTest, KindsAndDescriptionsOfDictionaryFiles)
{
    const std::string made = file("made.udc");
    EXPECT_EQ(eg_get_dic_kind(made.c_str()), 5);  // to be made: no description yet
    char desc[64];
    EXPECT_EQ(eg_getdictdesc(made.c_str(), sizeof desc, desc), EG_ERR_DICT);
    ASSERT_EQ(eg_setdictdesc(made.c_str(), J("ユーザー辞書").c_str()), 0);
    EXPECT_EQ(eg_get_dic_kind(made.c_str()), 2);
    ASSERT_EQ(eg_getdictdesc(made.c_str(), sizeof desc, desc), 0);
    EXPECT_EQ(std::string(desc), J("ユーザー辞書"));
    EXPECT_EQ(eg_setdictdesc(made.c_str(), "two\nlines"), EG_ERR_ARG);
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(made), QFile::ReadOwner));
    EXPECT_EQ(eg_get_dic_kind(made.c_str()), 3);
    EXPECT_EQ(eg_setdictdesc(made.c_str(), "other"), EG_ERR_DICT_READONLY);

    EXPECT_EQ(eg_get_dic_kind(file("edict").c_str()), 1);
    writeDict("damaged.udc", "pen\n");
    EXPECT_EQ(eg_get_dic_kind(file("damaged.udc").c_str()), 0);
    EXPECT_EQ(eg_getdictdesc(file("damaged.udc").c_str(), sizeof desc, desc), EG_ERR_DICT_DAMAGED);
    EXPECT_EQ(eg_setdictdesc(file("damaged.udc").c_str(), "x"), EG_ERR_DICT_DAMAGED);
    EXPECT_EQ(eg_get_dic_kind(file("no/such.udc").c_str()), EG_ERR_DICT);
}

TEST_F(EngineDictTest, ModeSwitchesTheEngineHonours)
{
    struct Case {
        const char* mode;
        const char* en;
        const char* jp;
    };
    // Capitals, long sentences, imperatives, です/ます, nakaguro, proper nouns,
    // compounds, 's, learning dictionary twice.
    const Case cases[] = {
        {"1\t0\t0\t1\t1\t0\t1\t0\t1\t1", "This is a pen.", "これはペンです。"},
        {"1\t0\t0\t0\t1\t0\t1\t0\t1\t1", "This is a pen.", "これはペンだ。"},
        {"1\t0\t0\t0\t1\t0\t1\t0\t1\t1", "The cats were red.", "猫は赤いだった。"},
        {"1\t0\t0\t1\t1\t0\t1\t0\t1\t1", "PEN.", "ペン。"},
        {"0\t0\t0\t1\t1\t0\t1\t0\t1\t1", "PEN.", "PEN。"},
        {"1\t0\t0\t1\t1\t1\t1\t0\t1\t1", "This is Pen.", "これはPenです。"},
        {"1\t0\t0\t1\t1\t1\t1\t0\t1\t1", "Pen.", "ペン。"},  // the first word may be capitalised anyway
        {"1\t0\t0\t1\t1\t0\t1\t0\t1\t1", "This is Pen.", "これはペンです。"},
    };
    for (const Case& c : cases) {
        eg_setmode(c.mode);
        EXPECT_EQ(platform::cp932ToUtf8(translate(c.en)), c.jp) << c.mode << " " << c.en;
    }

    const std::string learn = file("learn.ldc");
    std::ofstream(learn, std::ios::binary) << "QUILLON-USERDICT 1\npen\t1\t" << J("筆") << "\n";
    ASSERT_EQ(setList({record(REC_LEARN, "02", learn)}), 0);
    eg_setmode("1\t0\t0\t1\t1\t0\t1\t0\t1\t1");
    EXPECT_EQ(translate("A pen."), J("筆。"));
    eg_setmode("1\t0\t0\t1\t1\t0\t1\t0\t0\t0");
    EXPECT_EQ(translate("A pen."), J("ペン。"));
}

// Every switch of the mode request and every rule row of katakana, numbers,
// letters, abbreviations and symbols, each with a sentence it changes. The
// mode holds the ten values in their order (capitals, long sentences,
// imperatives, です/ます, nakaguro, proper nouns, compounds, 's, learning twice);
// a row is its headword and value.
TEST_F(EngineTest, EverySwitchAndRuleRowChangesItsSentence)
{
    const std::string plain = "1\t0\t0\t0\t1\t0\t1\t0\t1\t1";
    auto with = [&](size_t i, char value) {
        std::string m = plain;
        m[2 * i] = value;
        return m;
    };
    struct Case {
        const char* what;
        std::string mode;
        const char* row;    // headword of the rule row, or empty
        const char* value;  // its value
        const char* en;
        const char* jp;
    };
    const char* longSentence = "The red cat eats the books, the dog eats the pens in a case.";
    const Case cases[] = {
        {"a long sentence as one", plain, "", "", longSentence, "赤い猫は本、犬食べるペンでケースを食べる。"},
        {"a long sentence cut at its comma", with(1, '1'), "", "", longSentence, "赤い猫は本を食べる、犬はペンでケースを食べる。"},
        {"a short sentence is never cut", with(1, '1'), "", "", "Cats run, dogs run.", "猫は、犬走るを走る。"},
        {"an imperative as an instruction", plain, "", "", "Eat the books.", "本を食べること。"},
        {"an imperative as a statement", with(2, '1'), "", "", "Eat the books.", "本を食べる。"},
        {"katakana nouns joined by the nakaguro", plain, "", "", "This is a pen case.", "これはペン・ケースだ。"},
        {"katakana nouns without the nakaguro", with(4, '0'), "", "", "This is a pen case.", "これはペンケースだ。"},
        {"the connector a blank", plain, "連結文字", "半角スペース", "This is a pen case.", "これはペン ケースだ。"},
        {"no connector", plain, "連結文字", "なし", "This is a pen case.", "これはペンケースだ。"},
        {"a compound by its parts", plain, "", "", "This is a dog-cat.", "これは犬猫だ。"},
        {"a compound kept whole", with(6, '0'), "", "", "This is a dog-cat.", "これはdog-catだ。"},
        {"'s before a noun is the possessive", plain, "", "", "The cat's book is red.", "猫の本は赤いだ。"},
        {"'s before an adjective is \"is\"", plain, "", "", "The cat's red.", "猫は赤いだ。"},
        {"'s always the possessive", with(7, '1'), "", "", "The cat's red.", "猫の赤い。"},
        {"the long vowel as in the dictionary", plain, "", "", "This is a computer.", "これはコンピューターだ。"},
        {"the last long vowel dropped", plain, "長音", "カタカナ語の最後の長音をとる", "This is a computer.", "これはコンピュータだ。"},
        {"numbers as written", plain, "数字", "<< 自動変換 >>", "This is 12345.", "これは12345だ。"},
        {"numbers in full-width digits", plain, "数字", "１２３４５", "This is 12345.", "これは１２３４５だ。"},
        {"numbers in kanji digits", plain, "数字", "一二三四五", "This is 12305.", "これは一二三〇五だ。"},
        {"numbers in kanji numerals", plain, "数字", "一万二千三百四十五", "This is 12345.", "これは一万二千三百四十五だ。"},
        {"kanji numerals of ones and zeros", plain, "数字", "一万二千三百四十五", "This is 100001111.", "これは一億千百十一だ。"},
        {"numbers with units", plain, "数字", "1万2345", "This is 12345.", "これは1万2345だ。"},
        {"numbers with units, zeros left out", plain, "数字", "1万2345", "This is 3000000.", "これは300万だ。"},
        {"numbers with full-width units", plain, "数字", "１万２３４５", "This is 12345.", "これは１万２３４５だ。"},
        {"letters as written", plain, "", "", "This is Quillon.", "これはQuillonだ。"},
        {"letters to full width", plain, "英文字", "半角文字を全角に変換する", "This is Quillon.", "これはＱｕｉｌｌｏｎだ。"},
        {"letters to half width", plain, "英文字", "全角文字を半角に変換する", "This is Ｑｕｉｌｌｏｎ.", "これはQuillonだ。"},
        {"an abbreviation as the dictionary has it", plain, "", "", "This is UN.", "これは国際連合だ。"},
        {"an abbreviation as written", plain, "略語", "略語", "This is UN.", "これはUNだ。"},
        {"an abbreviation in Japanese", plain, "略語", "和訳", "This is UN.", "これは国際連合だ。"},
        {"an abbreviation spelt out", plain, "略語", "フルスペル", "This is UN.", "これはUnited Nationsだ。"},
        {"an abbreviation with its Japanese", plain, "略語", "略語＋和訳", "This is UN.", "これはUN（国際連合）だ。"},
        {"an abbreviation with its full spelling", plain, "略語", "略語＋フルスペル", "This is UN.",
         "これはUN（United Nations）だ。"},
        {"symbols as written", plain, "", "", "This is 50 %.", "これは50 %だ。"},
        {"symbols to full width", plain, "記号", "半角文字を全角に変換する", "This is 50 %.", "これは50％だ。"},
        {"symbols to half width", plain, "記号", "全角文字を半角に変換する", "This is 50 ％.", "これは50 %だ。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(eg_setmode(c.mode.c_str()), 0);
        ASSERT_EQ(eg_setyakumode("", "", "", ""), 0);
        if (*c.row) {
            ASSERT_EQ(eg_setyakumode(J(c.row).c_str(), "", "", J(c.value).c_str()), 0);
        }
        EXPECT_EQ(platform::cp932ToUtf8(translate(J(c.en))), c.jp) << c.en;
    }
    eg_setyakumode("", "", "", "");
}

TEST_F(EngineDictTest, SpecificationRowsChangeWordsAndPunctuation)
{
    eg_setyakumode("the", "A", "", J("その").c_str());
    eg_setyakumode("you", "N", "", J("貴方").c_str());
    eg_setyakumode("and", "C", J("文接続\t動詞・形容詞接続\t名詞接続\t副詞・前置詞接続").c_str(),
                   J("<< 辞書の訳 >>\t～て\tおよび\t、及び、").c_str());
    eg_setyakumode(J("句点").c_str(), "", "", J("． (全角ピリオド)").c_str());
    EXPECT_EQ(platform::cp932ToUtf8(translate("The pen.")), "そのペン．");
    EXPECT_EQ(platform::cp932ToUtf8(translate("You eat books.")), "貴方は本を食べる．");
    EXPECT_EQ(platform::cp932ToUtf8(translate("Cats and dogs.")), "猫および犬．");

    eg_setyakumode("you", "N", "", J("（訳さない）").c_str());
    eg_setyakumode("the", "A", "", J("<< 辞書の訳 >>").c_str());
    EXPECT_EQ(platform::cp932ToUtf8(translate("The pen.")), "ペン．");
    EXPECT_EQ(platform::cp932ToUtf8(translate("You eat books.")), "は本を食べる．");
    eg_setyakumode("", "", "", "");
    EXPECT_EQ(platform::cp932ToUtf8(translate("Cats and dogs.")), "猫と犬。");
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
