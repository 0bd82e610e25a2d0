// Words of like meaning through the basic dictionary: two words of one
// language share a meaning when the dictionary renders both by the same
// word of the other language.
#include "libs/thesdlg/thes.h"

#include "edictIndex.h"
#include "platform/codepage.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Meanings = std::vector<std::pair<std::string, std::vector<std::string>>>;

Meanings utf8(const std::vector<DthesMeaning>& found)
{
    Meanings out;
    for (const DthesMeaning& m : found) {
        std::vector<std::string> words;
        for (const std::string& w : m.words)
            words.push_back(platform::cp932ToUtf8(w));
        out.push_back({platform::cp932ToUtf8(m.strMeaning), words});
    }
    return out;
}

TEST(ThesLookup, WordsSharingARenderingAreOfLikeMeaning)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/edict";
    std::ofstream(path, std::ios::binary) << ejeg::cp932ToEuc(platform::utf8ToCp932(
        "　？？？ /EDICT fixture/\n"
        "ペン /(n) pen/(P)/\n"
        "筆 [ふで] /(n) writing brush/pen/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "赤い [あかい] /(adj-i) red/(P)/\n"));
    ejeg::EdictIndex dict;
    ASSERT_TRUE(dict.load(path));
    const struct {
        const char* word;
        Meanings expected;
    } cases[] = {
        // ペン and 筆 both render "pen".
        {"ペン", {{"pen", {"筆"}}}},
        {"筆", {{"pen", {"ペン"}}}},
        // "pen" is ペン or 筆; only 筆 has another English sense.
        {"pen", {{"筆", {"writing brush"}}}},
        {" Pen\t", {{"筆", {"writing brush"}}}},
        {"writing brush", {{"筆", {"pen"}}}},
        // A word with a rendering of its own has no word of like meaning.
        {"猫", {}},
        {"cat", {}},
        {"ありません", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(ThesLookup(dict, platform::utf8ToCp932(c.word))), c.expected) << c.word;
}

}  // namespace
