// The checker over the staged rule database and hunspell's English
// dictionary: which errors each sentence must and must not bring.
#include "gcDll.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Runs the checker over sample sentences and compares the rule, the marked span and the
// replacement of each error it reports. GcGinit is called once for the suite with the staged rule
// and profile files, and all tests then work on the same user block, reading errors, words or
// sentence state from it after their own calls. Tests that change lasting settings, such as the
// personal dictionary path or a switched-off rule, set them back at their end so that the others
// do not depend on the order of running.
struct Found {
    int type, rule;
    std::string span;
    std::string replacement;
};

class Checker : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // s_init takes pointers into these strings, not copies; being static, they stay valid
        // after set-up returns.
        static std::string rules = QUILLON_STAGE_DIR "/common/sys/gen3mjpa.dat";
        static std::string profile = QUILLON_STAGE_DIR "/common/sys/genpfjpa.dat";
        s_init.ruleFiles[0] = rules.data();
        s_init.profilePath = profile.data();
        s_init.level = 2;
        ASSERT_EQ(GcGinit(1, &s_init, &s_user), 0);
    }
    static void TearDownTestSuite()
    {
        int result = 0;
        GcClose(1, nullptr, &result, &s_user);
    }

    // The errors of one sentence, with what each marks in it.
    static std::vector<Found> check(const std::string& sentence, int flags = GC_CHECK_GRAMMAR | GC_CHECK_FIRST,
                                    int* code = nullptr)
    {
        int32_t consumed = 0;
        // The length passed in counts the terminating null, hence the + 1.
        const int r = GcGCS(sentence.c_str(), static_cast<int>(sentence.size()) + 1, flags, 0, &consumed, &s_user);
        if (code)
            *code = r;
        std::vector<Found> out;
        // The error pointers end at the first null, or at GC_MAX_ERRORS when the array is full.
        for (int i = 0; i < GC_MAX_ERRORS && s_user.errors[i]; ++i) {
            const GcErrorRecord& e = *s_user.errors[i];
            // An error that proposes a deletion is judged by the range to delete. For "the the"
            // that is " the" with its leading blank, so that taking it out leaves single spacing.
            const int start = e.proposeDelete ? e.deleteStart : e.start;
            const int length = e.proposeDelete ? e.deleteLength : e.length;
            out.push_back({e.ruleType, e.rule, sentence.substr(static_cast<size_t>(start), static_cast<size_t>(length)),
                           e.replacementCount > 0 ? e.replacements : ""});
        }
        return out;
    }

    // Static because the suite's set-up and tear-down run without a Checker object.
    static GcInitBlock s_init;
    static GcUserBlock s_user;
};

GcInitBlock Checker::s_init;
GcUserBlock Checker::s_user;

// Type and rule number packed into one int, type * 256 + rule, the same sum the comparison below
// builds from each error found.
constexpr int kSpell = GC_TYPE_SPELLING * 256 + 1, kArticle = GC_TYPE_USAGE * 256 + 1,
              kDoubled = GC_TYPE_USAGE * 256 + 2, kAgreement = GC_TYPE_USAGE * 256 + 3,
              kCapital = GC_TYPE_STYLE * 256 + 1, kBlank = GC_TYPE_STYLE * 256 + 2;

TEST_F(Checker, FixtureSentencesBringTheirErrorsAndNoOthers)
{
    struct Case {
        const char* sentence;
        std::vector<std::pair<int, std::string>> expected;  // rule, marked span (a replacement after '>')
    };
    // The sentences without errors guard against false alarms: "an hour" and "a university" go by
    // sound rather than letter, "had had" is a proper repetition, and "news" is no plural that
    // clashes with "is".
    const Case cases[] = {
        {"This is a good sentence.", {}},
        {"She ate an apple and a banana.", {}},
        {"He waited an hour at a university.", {}},
        {"It's the company's \"best\" offer, isn't it?", {}},
        {"These books are new; this book is old.", {}},
        {"This is an test.", {{kArticle, "an>a"}}},
        {"She ate a apple.", {{kArticle, "a>an"}}},
        {"An cat sat.", {{kArticle, "An>A"}}},
        {"He said the the word.", {{kDoubled, " the"}}},
        {"It is is fine.", {{kDoubled, " is"}}},
        {"We had had enough.", {}},
        {"the report is ready.", {{kCapital, "the>The"}}},
        {"Is it ready ?", {{kBlank, " "}}},
        {"Yes , it is.", {{kBlank, " "}}},
        {"I read this books.", {{kAgreement, "this>these"}}},
        {"I like these book.", {{kAgreement, "these>this"}}},
        {"I recieved teh letter.", {{kSpell, "recieved"}, {kSpell, "teh"}}},
        {"The news is good and these new ideas work.", {}},
        {"Call 555 1234 at 9.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const std::vector<Found> found = check(c.sentence);
        // Stops this test on a different count, since the loop indexes the expected list by the
        // errors found.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            const std::string& want = c.expected[i].second;
            // "an>a" means span "an" and replacement "a". Without an arrow find returns npos,
            // substr then takes the whole text, and the replacement is not compared.
            const size_t arrow = want.find('>');
            EXPECT_EQ(found[i].type * 256 + found[i].rule, c.expected[i].first);
            EXPECT_EQ(found[i].span, want.substr(0, arrow));
            if (arrow != std::string::npos) {
                EXPECT_EQ(found[i].replacement, want.substr(arrow + 1));
            }
        }
    }
}

TEST_F(Checker, SpellingOnlyBringsNoGrammarAndAnswersThree)
{
    int code = 0;
    // With grammar checking this sentence would also break the doubled-word and capital rules;
    // here only the misspelling may come back.
    const std::vector<Found> found = check("the the recieved.", GC_CHECK_SPELLING | GC_CHECK_FIRST, &code);
    EXPECT_EQ(code, 3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].span, "recieved");
}

TEST_F(Checker, SentenceEndsAtItsMarkAndTakesTheBlanksAfter)
{
    // The first sentence is 12 characters and two blanks, the second 12 characters and a CR LF, so
    // each consumes 14 and the third starts at 28.
    const std::string text = "One is here.  Two follows.\r\nThree";
    int32_t consumed = 0;
    ASSERT_EQ(GcGCS(text.c_str(), static_cast<int>(text.size()) + 1, GC_CHECK_GRAMMAR, 0, &consumed, &s_user), 0);
    EXPECT_EQ(consumed, 14);
    EXPECT_EQ(s_user.sentenceOpen, 0);
    // The text pointer stays the same while the offset moves on; the length is what remains from
    // that offset, including the null.
    ASSERT_EQ(GcGCS(text.c_str(), static_cast<int>(text.size()) + 1 - 14, GC_CHECK_GRAMMAR, 14, &consumed, &s_user), 0);
    EXPECT_EQ(consumed, 14);
    // "Three" has no end mark: its 5 characters are consumed and the sentence is reported as still
    // open.
    ASSERT_EQ(GcGCS(text.c_str(), 6, GC_CHECK_GRAMMAR, 28, &consumed, &s_user), 0);
    EXPECT_EQ(consumed, 5);
    EXPECT_EQ(s_user.sentenceOpen, 1);
}

TEST_F(Checker, WordsCarryTheirPartsOfSpeech)
{
    // The full stop is a word of its own at index 4, and an empty text follows the last word.
    check("The cat is sleeping.");
    EXPECT_STREQ(s_user.words[0].text, "The");
    EXPECT_EQ(s_user.words[0].pos[0], 2);  // art
    EXPECT_EQ(s_user.words[2].pos[0], 28);  // be,3sg-pres
    EXPECT_EQ(s_user.words[4].pos[0], 1);  // punct
    EXPECT_STREQ(s_user.words[5].text, "");
}

TEST_F(Checker, BadInputIsSkippedOrCheckedWithoutHarm)
{
    int code = 0;
    // Control bytes and an input of over 100 KB are both answered with -50 instead of a check.
    check(std::string("Bad \x01\x02 bytes \xFF here."), GC_CHECK_GRAMMAR, &code);
    EXPECT_EQ(code, -50);
    check(std::string(100 * 1024, 'a') + ".", GC_CHECK_GRAMMAR, &code);
    EXPECT_EQ(code, -50);
    // A word far longer than any in the dictionary is a spelling error that
    // cannot go to the personal dictionary, and has no alternatives.
    const std::string longWord(10000, 'x');
    const std::vector<Found> found = check("A " + longWord + " here.", GC_CHECK_GRAMMAR, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].span.size(), longWord.size());
    EXPECT_EQ(s_user.errors[0]->flags & GC_ERR_ADDABLE, 0);
    const char* text = nullptr;
    const int16_t* offsets = nullptr;
    int16_t count = 0;
    EXPECT_EQ(GcSpellAlternatives(longWord.substr(0, 32).c_str(), &text, &offsets, &count, 0, 0, &s_user), 0);
}

TEST_F(Checker, AlternativesAndPersonalWords)
{
    const char* text = nullptr;
    const int16_t* offsets = nullptr;
    int16_t count = 0;
    // Each offset is the start of a null-terminated alternative within text, and GC_ALT_END closes
    // the offsets.
    ASSERT_EQ(GcSpellAlternatives("recieved", &text, &offsets, &count, 0, 0, &s_user), GC_ALT_FOUND);
    bool received = false;
    for (int i = 0; offsets[i] != GC_ALT_END; ++i)
        received |= std::string(text + offsets[i]) == "received";
    EXPECT_TRUE(received);

    QTemporaryDir dir;
    // The words directory does not exist yet in the fresh temporary directory, so the calls below
    // must succeed without it.
    const std::string path = dir.path().toStdString() + "/words/personal.dic";
    GcSetPersonalDictPath(path.c_str());
    GcPersonalDictBlock block;
    char word[46] = "Zorblatt";
    block.word = word;
    // Call 1 leaves the word unknown, as the lookup after it shows; only call 2 makes it known.
    ASSERT_EQ(GcPersonalDict(1, &block, &s_user), 0);
    EXPECT_EQ(GcSpellAlternatives("Zorblatt", nullptr, nullptr, nullptr, 1, 0, &s_user), 0);
    ASSERT_EQ(GcPersonalDict(2, &block, &s_user), 0);
    EXPECT_EQ(GcSpellAlternatives("Zorblatt", nullptr, nullptr, nullptr, 1, 0, &s_user), GC_ALT_KNOWN);
    EXPECT_TRUE(check("Zorblatt is here.").empty());
    // Done before dir goes out of scope and removes the folder, as the checker lives on for the
    // other tests.
    GcSetPersonalDictPath(nullptr);
}

TEST_F(Checker, RuleSwitchedOffIsNotReported)
{
    // A stored 1 means the rule is off and 0 that it is on. In the calls below 16 writes the value
    // and 1 reads it back.
    BYTE off = 1, on = 0, state = 0;
    ASSERT_EQ(GcGprofile(GC_TYPE_USAGE, 2, 16, &off, 0, &s_user), 0);
    ASSERT_EQ(GcGprofile(GC_TYPE_USAGE, 2, 1, &state, 0, &s_user), 0);
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(check("He said the the word.").empty());
    // The user block is shared, so a rule left off would hide doubled words from other tests; the
    // last check proves it is on again.
    GcGprofile(GC_TYPE_USAGE, 2, 16, &on, 0, &s_user);
    EXPECT_EQ(check("He said the the word.").size(), 1u);
}

}  // namespace
