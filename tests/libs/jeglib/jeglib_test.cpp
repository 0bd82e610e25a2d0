// The JE engine through its eg_* calls: the English of fixture sentences, the
// translation settings and the run's modes, user dictionaries, the
// information the workbench decodes, and refusals of bad input.
#include "ejeglib.h"

#include "jeFixture.h"
#include "jeInfo.h"
#include "platform/literal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class JeEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_work = m_dir.path().toStdString();
        writeJeEdictFixture(m_work + "/edict");
        setenv("QUILLON_EDICT", (m_work + "/edict").c_str(), 1);
        ASSERT_EQ(eg_init2(m_work.c_str(), nullptr), 0);
        eg_setmode("");
        eg_setyakumode("", "", "", "");
        ASSERT_EQ(eg_setdictname(0, nullptr), 0);
    }
    void TearDown() override { eg_end(); }

    std::string translate(const char* utf8, long hint = 0)
    {
        char out[2048];
        const int r = eg_translate_one(hint, J(utf8).c_str(), "", sizeof out, out, nullptr, nullptr);
        EXPECT_EQ(r, 0) << utf8;
        return r == 0 ? std::string(out) : std::string();
    }
    // The ten values the workbench sends for the JE settings.
    static std::string mode(int article, int roman, int learn, int notShort, int syugo, int siteiru, int subjectIndex,
                            const char* subjects, int objectIndex, const char* objects)
    {
        return "JE" + std::to_string(article) + '\t' + std::to_string(roman) + '\t' + std::to_string(learn) + '\t'
               + std::to_string(notShort) + '\t' + std::to_string(syugo) + '\t' + std::to_string(siteiru) + '\t'
               + std::to_string(subjectIndex) + '\t' + subjects + '\t' + std::to_string(objectIndex) + '\t' + objects;
    }

    QTemporaryDir m_dir;
    std::string m_work;
};

struct Case {
    const char* japanese;
    const char* english;
};

TEST_F(JeEngine, FixtureSentencesGetTheirEnglish)
{
    const Case cases[] = {
        {"これはペンです。", "This is a pen."},
        {"これはペンでした。", "This was a pen."},
        {"これはペンではありません。", "This is not a pen."},
        {"これはペンですか。", "Is this a pen?"},
        {"猫は魚を食べた。", "The cat ate a fish."},
        {"猫は魚を食べます。", "The cat eats a fish."},
        {"私は本を読みません。", "I do not read a book."},
        {"彼は学校に行きました。", "He went to the school."},
        {"猫は魚を食べますか。", "Does the cat eat a fish?"},
        {"この花はとても美しい。", "This flower is very beautiful."},
        {"彼女は大きくない。", "She is not big."},
        {"昨日は雨でした。", "Yesterday was a rain."},
        {"私の友達は手紙を書いた。", "My friend wrote a letter."},
        {"日本の首都は東京です。", "The capital of Japan is Tokyo."},
        {"部屋は静かです。", "The room is quiet."},
        {"犬が走っている。", "The dog runs."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate(c.japanese), c.english) << c.japanese;
}

TEST_F(JeEngine, WordsOfAUserDictionaryComeBeforeEdict)
{
    const std::string dict = m_work + "/mine.udc";
    ASSERT_EQ(eg_setdictdesc(dict.c_str(), "mine"), 0);
    EG_DICT_T records[2]{};
    records[0].kind = 0;
    std::memcpy(records[0].code, "01", 2);
    std::strcpy(records[0].name, (m_work + "/edict").c_str());
    records[1].kind = 2;
    std::memcpy(records[1].code, "02", 2);
    std::strcpy(records[1].name, dict.c_str());
    ASSERT_EQ(eg_setdictname(2, records), 0);
    EXPECT_EQ(translate("これはペンです。"), "This is a pen.");
    const std::string entry = J("ペン") + "\tfountain pen";
    ASSERT_EQ(eg_setdict(entry.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(translate("これはペンです。"), "This is a fountain pen.");
    // A word EDICT lacks is kept as written until the user gives it English.
    EXPECT_EQ(translate("これはクイロンです。"), J("This is クイロン."));
    ASSERT_EQ(eg_setdict((J("クイロン") + "\tQuillon").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(translate("これはクイロンです。"), "This is Quillon.");
}

// A phrase of the kind kept as written (list index 12) stays Japanese and
// stands as one word; the words outside it are translated.
TEST_F(JeEngine, APhraseKeptAsWrittenStaysAsItIs)
{
    const std::string source = J("これはペンです。");
    const int16_t from = int16_t(J("これは").size()), last = int16_t(J("これはペン").size() - 1);
    int16_t phrases[100] = {1, 12, from, last};
    char out[512];
    ASSERT_EQ(eg_translate_one(0, source.c_str(), "", sizeof out, out, reinterpret_cast<char*>(phrases), nullptr), 0);
    EXPECT_EQ(std::string(out), J("This is ペン."));
}

// Markup phrases (first and last byte, or a point before a byte) come back
// around the English of the words they enclosed (from the sentence's start
// when they begin it), and in source order even where the English puts the
// words in another order: a later phrase whose words went before an earlier
// one's comes back empty after it.
TEST_F(JeEngine, MarkupPhrasesComeBackAroundTheEnglishOfTheirWords)
{
    struct Placement {
        const char* source;
        std::vector<std::pair<const char*, const char*>> phrases;  // enclosed text; "" marks a point before the text
        const char* english;
        std::vector<const char*> placed;  // what each phrase encloses in the English ("@x": a point before x, "": empty)
    };
    const Placement cases[] = {
        {"猫は魚を食べた。", {{"魚", "魚"}}, "The cat ate a fish.", {"fish"}},
        {"猫は魚を食べた。", {{"猫", "猫"}, {"食べ", "食べた"}}, "The cat ate a fish.", {"The cat", "ate"}},
        {"猫は魚を食べた。", {{"魚", "魚"}, {"食べ", "食べた"}}, "The cat ate a fish.", {"fish", ""}},
        {"猫は魚を食べた。", {{"", "魚"}}, "The cat ate a fish.", {"@fish"}},
        {"猫は魚を食べた。", {{"猫は魚を食べた", "猫は魚を食べた"}, {"魚", "魚"}}, "The cat ate a fish.",
         {"The cat ate a fish", "fish"}},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = J(c.source);
        std::vector<int16_t> table{int16_t(c.phrases.size())};
        for (const auto& [from, to] : c.phrases) {
            const size_t at = source.find(J(*from ? from : to));
            ASSERT_NE(at, std::string::npos);
            const int16_t first = int16_t(at);
            table.insert(table.end(), {15, first, int16_t(*from ? at + J(to).size() - 1 : first - 1)});
        }
        table.resize(100);
        int16_t placed[100] = {};
        char out[512];
        ASSERT_EQ(eg_translate_one(0, source.c_str(), "", sizeof out, out, reinterpret_cast<char*>(table.data()),
                                   reinterpret_cast<char*>(placed)),
                  0);
        const std::string english = out;
        EXPECT_EQ(english, c.english);
        ASSERT_EQ(placed[0], int16_t(c.phrases.size()));
        for (size_t p = 0; p < c.placed.size(); ++p) {
            const int16_t first = placed[1 + 3 * p + 1], lastByte = placed[1 + 3 * p + 2];
            EXPECT_EQ(placed[1 + 3 * p], 15);
            const std::string want = c.placed[p];
            if (want.empty()) {
                EXPECT_EQ(lastByte, first - 1) << p;
            } else if (want[0] == '@') {
                EXPECT_EQ(lastByte, first - 1) << p;
                EXPECT_EQ(english.compare(size_t(first), want.size() - 1, want.substr(1)), 0) << p;
            } else {
                ASSERT_GE(lastByte, first) << p;
                EXPECT_EQ(english.substr(size_t(first), size_t(lastByte - first + 1)), want) << p;
            }
        }
    }
}

// The document's defined words: a headword of one or more words is
// translated as given in every later sentence; the translation-rule rows'
// clearing leaves them, their own clearing takes them away.
TEST_F(JeEngine, DefinedWordsAreTranslatedAsGivenUntilCleared)
{
    ASSERT_EQ(eg_setyakumode(J("猫").c_str(), "DEFINE", "", "Tama"), 0);
    ASSERT_EQ(eg_setyakumode(J("日本の首都").c_str(), "DEFINE", "", "the Capital"), 0);
    EXPECT_EQ(translate("猫は魚を食べた。"), "Tama ate a fish.");
    EXPECT_EQ(translate("猫は魚を食べますか。"), "Does Tama eat a fish?");
    EXPECT_EQ(translate("日本の首都は東京です。"), "The Capital is Tokyo.");
    EXPECT_EQ(eg_setyakumode("", "DEFINE", "", "Tama"), EG_ERR_ARG);
    eg_setyakumode("", "", "", "");
    EXPECT_EQ(translate("猫は魚を食べた。"), "Tama ate a fish.");
    eg_setyakumode("", "-DEFINE", "", "");
    EXPECT_EQ(translate("猫は魚を食べた。"), "The cat ate a fish.");
    EXPECT_EQ(translate("日本の首都は東京です。"), "The capital of Japan is Tokyo.");
}

// A sense chosen with learning on is the first one the next time, until the
// learning dictionary forgets it.
TEST_F(JeEngine, AChosenSenseIsLearntAndForgotten)
{
    EG_DICT_T records[2]{};
    records[0].kind = 0;
    std::memcpy(records[0].code, "01", 2);
    std::strcpy(records[0].name, (m_work + "/edict").c_str());
    records[1].kind = 1;
    std::memcpy(records[1].code, "02", 2);
    std::strcpy(records[1].name, (m_work + "/learn.ldc").c_str());
    ASSERT_EQ(eg_setdictname(2, records), 0);
    ASSERT_EQ(eg_learndic_ready(), 1);
    ASSERT_EQ(eg_setlearn(1), 0);
    ASSERT_EQ(translate("本を読む。"), "I read a book.");
    ASSERT_EQ(eg_setword(0, 1), 0);
    EXPECT_EQ(translate("本を読む。"), "I read a volume.");
    EXPECT_EQ(translate("これは本です。"), "This is a volume.");
    ASSERT_EQ(eg_dellearn(J("本").c_str()), 0);
    EXPECT_EQ(translate("これは本です。"), "This is a book.");
}

// The unknown-word search finds the first word no dictionary knows, from the
// position asked for on.
TEST_F(JeEngine, UnknownWordSearchFindsTheWordNoDictionaryKnows)
{
    const std::string text = J("これはクイロンとペンです。");
    long start = 0, length = 0;
    char buf[EG_WORD_MAX];
    ASSERT_EQ(eg_search_unreg(text.c_str(), &start, &length, buf), 1);
    EXPECT_EQ(start, long(J("これは").size()));
    EXPECT_EQ(std::string(buf), J("クイロン"));
    start += length;
    EXPECT_EQ(eg_search_unreg(text.c_str(), &start, &length, buf), 0);
    EXPECT_EQ(length, 0);
}

struct SwitchCase {
    const char* what;
    std::string mode;
    const char* rule;  // the number rule's value; empty: none sent
    long hint;
    const char* japanese;
    const char* english;
};

// Each switch of the translation settings and each subject mode of a run, with
// a sentence whose English it changes. Defaults: supply "I", present for
// ～ている, supply "it", long negations, unknown words as written, articles.
TEST_F(JeEngine, TranslationSettingsAndRunModesChangeTheEnglish)
{
    const char* subjects = "[S],I,you,it,he,she,we,they";
    const char* objects = ",it,you,them,us,me,him,her,that";
    const std::string defaults = mode(0, 0, 1, 0, 1, 1, 1, subjects, 1, objects);
    const SwitchCase cases[] = {
        {"defaults supply the subject I", defaults, "", 0, "本を読む。", "I read a book."},
        {"subject he", mode(0, 0, 1, 0, 1, 1, 4, subjects, 1, objects), "", 0, "本を読む。", "He reads a book."},
        {"the user's subject", mode(0, 0, 1, 0, 1, 1, 0, subjects, 1, objects), "", 0, "本を読む。",
         "[S] reads a book."},
        {"passive", mode(0, 0, 1, 0, 2, 1, 1, subjects, 1, objects), "", 0, "本を読んだ。", "The book was read."},
        {"subject omitted, Be/Take", mode(0, 0, 1, 0, 3, 1, 1, subjects, 1, objects), "", 0, "本を読む。",
         "Read a book."},
        {"subject omitted, Is/Takes", mode(0, 0, 1, 0, 6, 1, 1, subjects, 1, objects), "", 0, "本を読む。",
         "Reads a book."},
        {"short negation", mode(0, 0, 1, 1, 1, 1, 1, subjects, 1, objects), "", 0, "これはペンではありません。",
         "This isn't a pen."},
        {"short negation of a verb", mode(0, 0, 1, 1, 1, 1, 1, subjects, 1, objects), "", 0, "私は本を読みません。",
         "I don't read a book."},
        {"ている as the present", defaults, "", 0, "犬が走っている。", "The dog runs."},
        {"ている as the progressive", mode(0, 0, 1, 0, 1, 2, 1, subjects, 1, objects), "", 0, "犬が走っている。",
         "The dog is running."},
        {"ている as the perfect", mode(0, 0, 1, 0, 1, 3, 1, subjects, 1, objects), "", 0, "犬が走っている。",
         "The dog has run."},
        {"object it supplied", defaults, "", 0, "猫は食べた。", "The cat ate it."},
        {"object them supplied", mode(0, 0, 1, 0, 1, 1, 1, subjects, 3, objects), "", 0, "猫は食べた。",
         "The cat ate them."},
        {"no object supplied", mode(0, 0, 1, 0, 1, 1, 1, subjects, 0, objects), "", 0, "猫は食べた。", "The cat ate."},
        {"the user's object", mode(0, 0, 1, 0, 1, 1, 1, subjects, 0, "[O],it,you,them,us,me,him,her,that"), "", 0,
         "猫は食べた。", "The cat ate [O]."},
        {"unknown word as written", defaults, "", 0, "これはクイロンです。", "This is クイロン."},
        {"unknown word romanised", mode(0, 1, 1, 0, 1, 1, 1, subjects, 1, objects), "", 0, "これはクイロンです。",
         "This is kuiron."},
        {"no articles", mode(1, 0, 1, 0, 1, 1, 1, subjects, 1, objects), "", 0, "これはペンです。", "This is pen."},
        {"numbers as digits", defaults, "auto", 0, "これは三です。", "This is 3."},
        {"numbers spelt out", defaults, "spellout", 0, "これは三です。", "This is three."},
        {"numbers as in contracts", defaults, "legal", 0, "これは三です。", "This is three (3)."},
        {"run mode: subject they", defaults, "", 8 << 4, "本を読む。", "They read a book."},
        {"run mode: passive", defaults, "", 11 << 4, "本を読んだ。", "The book was read."},
        {"run mode: Be/Take", defaults, "", 12 << 4, "本を読む。", "Read a book."},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(eg_setmode(c.mode.c_str()), 0);
        ASSERT_EQ(eg_setyakumode("", "", "", ""), 0);
        if (*c.rule) {
            ASSERT_EQ(eg_setyakumode("NUM", "OTHER", "", c.rule), 0);
        }
        EXPECT_EQ(translate(c.japanese, c.hint), J(c.english)) << c.japanese;
    }
}

}  // namespace
