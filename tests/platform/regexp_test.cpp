// The regular-expression object: matches on CP932 text with character and
// byte offsets, case folding, global matches, groups and rejected patterns.
#include "platform/codepage.h"
#include "platform/regexp.h"

#include <gtest/gtest.h>

namespace {

// The literals here are UTF-8, while the object takes and returns CP932 bytes.
std::string sjis(const char* utf8) { return platform::utf8ToCp932(utf8); }

}  // namespace

TEST(RegExp, MatchOffsetsAreCharactersAndCp932Bytes)
{
    platform::RegExp re;
    re.SetPattern(sjis("犬+").c_str());
    // The letter takes one byte and の two, so the match starts at character 2 but byte 3. Its two
    // kanji are 2 characters and 4 bytes.
    const std::string text = sjis("aの犬犬b");
    std::vector<platform::RegExpMatch> m;
    ASSERT_EQ(re.Execute(text.c_str(), &m), 1);
    EXPECT_EQ(m[0].FirstIndex, 2);
    EXPECT_EQ(m[0].Length, 2);
    EXPECT_EQ(m[0].ByteIndex, 3);
    EXPECT_EQ(m[0].ByteLength, 4);
    EXPECT_EQ(std::string(m[0].Value.GetString()), sjis("犬犬"));
}

TEST(RegExp, CaseFoldingGlobalAndGroups)
{
    platform::RegExp re;
    re.SetPattern("(a)(x)?B");
    // Test answers 0 for no match, 1 for a match and -1 for a rejected pattern.
    EXPECT_EQ(re.Test("zab"), 0);
    re.SetIgnoreCase(true);
    EXPECT_EQ(re.Test("zab"), 1);
    std::vector<platform::RegExpMatch> m;
    // Without the global flag the search stops at the first of the two matches.
    EXPECT_EQ(re.Execute("ab AB", &m), 1);
    re.SetGlobal(true);
    ASSERT_EQ(re.Execute("ab AB", &m), 2);
    EXPECT_EQ(m[1].ByteIndex, 3);
    // The group (x)? took no part in the match, yet it keeps its place as an empty string, so the
    // group numbers do not shift.
    ASSERT_EQ(m[1].SubMatches.size(), 2u);
    EXPECT_EQ(m[1].SubMatches[0], "A");
    EXPECT_EQ(m[1].SubMatches[1], "");
}

TEST(RegExp, MultilineAnchorsAtEveryLine)
{
    platform::RegExp re;
    re.SetPattern("^b");
    EXPECT_EQ(re.Test("a\nb"), 0);
    re.SetMultiline(true);
    EXPECT_EQ(re.Test("a\nb"), 1);
}

TEST(RegExp, ARejectedPatternIsAnError)
{
    platform::RegExp re;
    re.SetPattern("a(");
    std::vector<platform::RegExpMatch> m;
    // The error must differ from the 0 of a valid pattern that finds nothing.
    EXPECT_EQ(re.Test("a("), -1);
    EXPECT_EQ(re.Execute("a(", &m), -1);
    EXPECT_TRUE(m.empty());
}
