// The word counts of the frequency list: English words without regard to
// case, Japanese runs up to punctuation, most frequent first.
#include "freqList.h"

#include "platform/literal.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

using List = std::vector<std::pair<std::string, int>>;

TEST(FreqListCount, WordsAreCountedAsUsersReadThem)
{
    struct Case {
        const char* text;  // UTF-8
        List expected;     // UTF-8 words
    } cases[] = {
        {"The cat saw the “Cat”.\n", {{"cat", 2}, {"the", 2}, {"saw", 1}}},
        {"don't stop\u00a0well-known stop", {{"stop", 2}, {"don't", 1}, {"well-known", 1}}},
        {"東京へ行く。東京へ行く、大阪", {{"東京へ行く", 2}, {"大阪", 1}}},
        {"ＯＳ2版 and 3", {{"3", 1}, {"and", 1}, {"ＯＳ", 1}, {"2", 1}, {"版", 1}}},
        {"", {}},
        {"  。、\n", {}},
    };
    for (const Case& c : cases) {
        List expected;
        for (const auto& [w, n] : c.expected)
            expected.emplace_back(J(w.c_str()), n);
        List got = CfreqList::Count(J(c.text));
        // Equal counts come in byte order; compare as sets within a count.
        std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        EXPECT_EQ(got, expected) << c.text;
    }
}

TEST(FreqListWrite, MissingSourceWritesNothing)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/out_freq.txt";
    EXPECT_FALSE(CfreqList::Write((dir.path().toStdString() + "/none.frq").c_str(), out.c_str()));
    EXPECT_FALSE(std::ifstream(out).good());
    std::ofstream(dir.path().toStdString() + "/in.frq") << "b a b\n";
    ASSERT_TRUE(CfreqList::Write((dir.path().toStdString() + "/in.frq").c_str(), out.c_str()));
    std::stringstream s;
    s << std::ifstream(out, std::ios::binary).rdbuf();
    EXPECT_EQ(s.str(), "b\t2\r\na\t1\r\n");
}

}  // namespace
