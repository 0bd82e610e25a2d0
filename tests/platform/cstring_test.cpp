// CString: MBCS-aware operations on CP932 bytes.
#include "platform/cstring.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(CStringTest, FindSkipsTrailBytes)
{
    // 0x83 0x5C is katakana "so": its trail byte is a backslash.
    CString s("\x83\x5C" "a\\b");
    EXPECT_EQ(s.Find('\\'), 3);
    EXPECT_EQ(s.ReverseFind('\\'), 3);
    EXPECT_EQ(s.Find("a\\"), 2);
}

TEST(CStringTest, CaseChangesLeaveDoubleByteCharactersAlone)
{
    // 0x82 0x61 is full-width "A"; 0x83 0x61 has the trail byte 'a'.
    CString s("ab\x83" "aCD");
    s.MakeUpper();
    EXPECT_EQ(s, CString("AB\x83" "aCD"));
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("abd"), 0);
}

TEST(CStringTest, TrimRightKeepsDoubleByteCharacterWhoseTrailLooksLikeBlank)
{
    CString s("x\x81\x40 ");  // full-width blank, then a blank
    s.TrimRight();
    EXPECT_EQ(s, CString("x\x81\x40"));
}

TEST(CStringTest, FormatAndBuffers)
{
    CString s;
    s.Format("%d-%s", 42, "x");
    EXPECT_EQ(s, "42-x");
    char* p = s.GetBuffer(10);
    p[0] = 'Z';
    p[1] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, "Z");
}

TEST(CStringTest, ReplaceRemoveInsertDelete)
{
    CString s("a-b-c");
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_EQ(s, "abc");
    s.Insert(1, "XY");
    EXPECT_EQ(s, "aXYbc");
    s.Delete(1, 2);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Mid(1), "bc");
    EXPECT_EQ(s.Left(5), "abc");
    EXPECT_EQ(s.Right(2), "bc");
}

TEST(CodePageTest, RoundTripsJapaneseAndMapsWaveDash)
{
    const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea\x81\x60";  // 日本語 and the wave dash
    const std::string utf8 = platform::cp932ToUtf8(sjis);
    EXPECT_EQ(utf8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\x9E");
    EXPECT_EQ(platform::utf8ToCp932(utf8), sjis);
}

// Every seven-bit byte, the backslash and the tilde included, stands for itself
// both ways, alone and beside a double-byte character.
TEST(CodePageTest, SevenBitBytesStandForThemselvesBothWays)
{
    std::string ascii;
    for (int b = 1; b < 0x80; ++b)
        ascii += char(b);
    const std::string kanji = "\x93\xfa";  // 日
    const struct {
        std::string cp932, utf8;
    } cases[] = {
        {ascii, ascii},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {ascii + kanji, ascii + "\xE6\x97\xA5"},
        {"\\~" + kanji + "\\~", "\\~\xE6\x97\xA5\\~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(platform::utf8ToCp932(c.utf8), c.cp932);
    }
}

TEST(CodePageTest, UndecodableBytesAreReplacedNotLost)
{
    EXPECT_EQ(platform::utf8ToCp932("a\xE2\x98\x83" "b"), "a?b");  // snowman has no CP932 form
    EXPECT_EQ(platform::cp932ToUtf8("a\x80" "b"), "a\xEF\xBF\xBD" "b");
}
