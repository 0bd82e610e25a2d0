// The dictionary-selection index: the choice among scored dictionaries, the
// word-boundary rule, the time limit, and refusal of files that are no index.
#include "dicSelIndex.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace {

// Literals here are UTF-8, while the index keys and the sentences are CP932 bytes, so Japanese
// text goes through this first.
std::string J(const char* utf8) { return platform::utf8ToCp932(utf8); }

TEST(DicSelChoose, GroupsOfEqualCountWithinThree)
{
    // Counts are taken from the highest down, one whole group of equal counts at a time, as long
    // as the total stays within three. For {3, 2, 1, 1} the 3 and the 2 are taken, and the two 1s
    // would make four, so the result has two. The top group is exempt from the limit.
    struct Case {
        std::vector<int> counts;
        size_t chosen;
    } cases[] = {
        {{5, 2, 2, 2, 2}, 1},  // 1 + 4 > 3
        {{5, 2, 2}, 3},
        {{2, 5, 2}, 3},
        {{4, 4, 4, 4, 1}, 4},  // a tie at the top is taken whole
        {{3, 2, 1, 1}, 2},
        {{3, 0, 0}, 1},        // a count of 0 is never chosen
        {{0, 0}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dicSelChoose(c.counts).size(), c.chosen) << ::testing::PrintToString(c.counts);
    // The result holds positions in the list, not counts: 7 is at position 1 and comes first.
    EXPECT_EQ(dicSelChoose({1, 7, 2}).front(), 1u);
}

class DicSelScore : public ::testing::Test {
protected:
    // Builds a small index on disk and opens it in slot 'E', so the tests go through the real file
    // format. Keys with four leading blanks name the dictionaries and give their numbers, and the
    // other keys are terms. "virus" is entered twice, once for each dictionary it counts for.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        std::filesystem::create_directories(folder + "/data");
        ASSERT_TRUE(CdicSelIndex::Write(folder + "/data/edsdb.idp", {
                                                                        {"    comp", 1},
                                                                        {"    med", 2},
                                                                        {"    law", 4},
                                                                        {"source code", 1},
                                                                        {"compiler", 1},
                                                                        {"fil", 1},
                                                                        {"dose", 2},
                                                                        {"virus", 1},
                                                                        {"virus", 2},
                                                                        {J("病院"), 2},
                                                                    }));
        ASSERT_TRUE(CdicSelIndex::Open(folder, 'E'));
    }
    // The slots are reached through static calls and outlive a test, so they are emptied here,
    // before the temporary folder is removed with the fixture.
    void TearDown() override { CdicSelIndex::CloseAll(); }

    QTemporaryDir dir;
    std::string folder;
};

TEST_F(DicSelScore, CountsWholeWordsAndTerms)
{
    // The list is both input and output: candidate names go in, the chosen ones come out with the
    // highest count first. "comp" is given twice but may come out once, and "none" is not in the
    // index.
    std::vector<std::string> names{"med", "comp", "law", "comp", "none"};
    // "files" holds the key "fil" ending mid-word: not counted. The compiler
    // word in curly quotes and the kana text around them change nothing.
    const int examined = CdicSelIndex::Score(
        {"The Source code is compiled by the \"compiler\".", J("ファイル files (virus) と「病院」"),
         "Another dose; another virus!"},
        'E', &names, -1);
    EXPECT_EQ(examined, 3);
    // comp: source code, compiler, virus x2 = 4; med: virus x2, dose = 3; law 0.
    EXPECT_EQ(names, (std::vector<std::string>{"comp", "med"}));
}

TEST_F(DicSelScore, LimitZeroExaminesOneSentence)
{
    // A limit of 0 still lets the first sentence through, so there is a result even when no time
    // is left. "a dose" alone speaks for med. Without the limit, the two compiler sentences put
    // comp ahead, 2 to 1.
    std::vector<std::string> names{"comp", "med"};
    EXPECT_EQ(CdicSelIndex::Score({"a dose", "the compiler", "the compiler"}, 'E', &names, 0), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"med"}));
    // Score has overwritten the list with its choice, so the candidates must be filled in again.
    names = {"comp", "med"};
    EXPECT_EQ(CdicSelIndex::Score({"a dose", "the compiler", "the compiler"}, 'E', &names, -1), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"comp", "med"}));
}

TEST_F(DicSelScore, LookupPrefixAndExact)
{
    const CdicSelIndex* index = CdicSelIndex::Slot('E');
    ASSERT_NE(index, nullptr);
    // The cursor remembers where the search stands. Repeated calls with the same word and cursor
    // give the next dictionary number, then -1 when the entries are used up. A new search needs a
    // fresh cursor.
    CdicSelIndex::Cursor exact;
    EXPECT_EQ(index->Lookup("virus", &exact, true), 1);
    EXPECT_EQ(index->Lookup("virus", &exact, true), 2);
    EXPECT_EQ(index->Lookup("virus", &exact, true), -1);
    CdicSelIndex::Cursor prefix;
    EXPECT_EQ(index->Lookup("files", &prefix, false), 1);
    // The prefix search reports how much of the word the key covers: "fil" is three letters of
    // "files". Score needs more than such a hit, as it does not count a key that ends in mid-word.
    EXPECT_EQ(prefix.keyLength, 3);
    CdicSelIndex::Cursor none;
    EXPECT_EQ(index->Lookup("files", &none, true), -1);
}

TEST(DicSelOpen, RefusesWhatIsNoIndex)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::filesystem::create_directories(folder + "/data");
    const std::string path = folder + "/data/edsdb.idp";
    // The damaged versions are made from a valid index, so each one is refused for its own damage
    // and not for a mistake in the rest.
    ASSERT_TRUE(CdicSelIndex::Write(path, {{"    comp", 1}, {"compiler", 1}}));
    std::string good;
    {
        std::ifstream f(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The stream closes when the lambda returns, so the bytes are on disk before Open reads them.
    const auto writeBytes = [&](const std::string& bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << bytes;
    };
    // This copy and the next two each differ from the good file in a single byte.
    std::string otherFormat = good;
    otherFormat[6] = 1;
    std::string notOurs = good;
    notOurs[0] = 'X';
    std::string badRoot = good;
    badRoot[10] = 0x7F;
    for (const std::string& bytes : {good.substr(0, good.size() - 3), otherFormat, notOurs, badRoot,
                                     std::string("EDICT text, not an index\n")}) {
        writeBytes(bytes);
        EXPECT_FALSE(CdicSelIndex::Open(folder, 'E'));
        std::vector<std::string> names{"comp"};
        // With no index open, Score returns -1 and leaves the names as they were, so a caller can
        // go on with its full list. That differs from 0, which would be a count.
        EXPECT_EQ(CdicSelIndex::Score({"the compiler"}, 'E', &names, -1), -1);
        EXPECT_EQ(names, std::vector<std::string>{"comp"});
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(CdicSelIndex::Open(folder, 'E'));
    EXPECT_FALSE(CdicSelIndex::Open(folder, 'X'));
}

}  // namespace
