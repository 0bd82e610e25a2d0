// Dialog, path and text helpers.
#include "client/modules/util/utilDlg.h"
#include "platform/codepage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string cp932(const char* utf8)
{
    return platform::utf8ToCp932(utf8);
}

}  // namespace

TEST(UtilDlgTest, TrimSpacesFindsCharactersFromTheStart)
{
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        // 0x82 0x81 is full-width "a"; its trail byte and "@" look like a full-width blank.
        {"full-width a then @", "\x82\x81\x40", "\x82\x81\x40"},
        {"full-width equals then @", "\x81\x81\x40", "\x81\x81\x40"},
        {"full-width a, @, blank", "\x82\x81\x40 ", "\x82\x81\x40"},
        {"both blanks at both ends", "\x81\x40 abc \x81\x40", "abc"},
        {"half-width white space", " \t\r\nabc\x0B\x0C", "abc"},
        {"inner blanks stay", "a \x81\x40 b", "a \x81\x40 b"},
        {"trailing double-byte character stays whole", "abc\x82\xA0", "abc\x82\xA0"},
        {"leading double-byte character stays whole", "\x82\xA0 ", "\x82\xA0"},
        {"only blanks", "\x81\x40 \x81\x40", ""},
        {"empty", "", ""},
        {"lone lead byte at the end", "abc\x82", "abc\x82"},
        {"katakana before a full-width blank", "\x83\x40\x81\x40", "\x83\x40"},
    };
    for (const auto& c : cases) {
        CString text(c.text);
        TrimSpaces(text);
        EXPECT_EQ(text.str(), c.expected) << c.name;
    }
}

TEST(UtilDlgTest, RemoveControlCharsKeepsDoubleByteCharacters)
{
    CString text("a\tb\r\n\x7F\x83\x5C\x01" "c\x82\xA0");
    RemoveControlChars(text);
    EXPECT_EQ(text.str(), "ab\x83\x5C" "c\x82\xA0");
}

TEST(UtilDlgTest, ParseRgbCases)
{
    const struct {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"255,0,0", RGB(255, 0, 0)},  {"0,128,255", RGB(0, 128, 255)}, {"300,0,0", RGB(44, 0, 0)},
        {"-1,0,0", RGB(255, 0, 0)},   {" 1, 2, 3", RGB(1, 2, 3)},    {"1,2", 0},
        {"a,b,c", 0},                 {"", 0},                       {"1;2;3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRgb(c.text), c.color) << c.text;
    EXPECT_EQ(ParseRgb(nullptr), 0u);
}

TEST(UtilDlgTest, FormatRgbGivesRedGreenBlueAndReadsBack)
{
    EXPECT_EQ(FormatRgb(RGB(0, 128, 255)), CString("0,128,255"));
    EXPECT_EQ(FormatRgb(RGB(255, 255, 255)), CString("255,255,255"));
    for (COLORREF color : {RGB(0, 0, 0), RGB(1, 2, 3), RGB(255, 0, 127)})
        EXPECT_EQ(ParseRgb(FormatRgb(color)), color);
}

TEST(UtilDlgTest, FormatDateTimeGivesJapaneseLongDateAndTime)
{
    const struct {
        SYSTEMTIME time;
        const char* utf8;
    } cases[] = {
        {{2026, 12, 6, 19, 3, 45, 0, 0}, "2026年12月19日 3:45:00"},
        {{2024, 2, 4, 29, 23, 5, 9, 500}, "2024年2月29日 23:05:09"},
        {{2023, 2, 3, 29, 23, 5, 9, 0}, "23:05:09"},  // no such date: the time alone
        {{2026, 13, 0, 1, 0, 0, 0, 0}, "0:00:00"},
        {{2026, 1, 0, 1, 24, 0, 0, 0}, "2026年1月1日 "},
    };
    for (const auto& c : cases) {
        CString text("old");
        FormatDateTime(&c.time, text);
        EXPECT_EQ(text.str(), cp932(c.utf8)) << c.utf8;
    }
    CString text("unchanged");
    FormatDateTime(nullptr, text);
    EXPECT_EQ(text, CString("unchanged"));
}

TEST(UtilDlgTest, ChangeFileExtCases)
{
    const struct {
        std::string path;
        const char* ext;
        std::string expected;
    } cases[] = {
        {"c:\\dir\\file.txt", ".htm", "c:\\dir\\file.htm"},
        {"c:\\dir\\file.txt", "htm", "c:\\dir\\file.htm"},
        {"c:\\dir\\file.txt", "", "c:\\dir\\file"},
        {"file", "txt", "file.txt"},
        {"c:\\dir.x\\file", "txt", "c:\\dir.x\\file.txt"},
        {"a.b.c", "x", "a.b.x"},
        {"/home/u/x.txt", ".csv", "/home/u/x.csv"},
        {"\\a\\\x83\x5C.txt", ".csv", "\\a\\\x83\x5C.csv"},  // katakana SO ends in 0x5C
    };
    for (const auto& c : cases) {
        CString path(c.path);
        ChangeFileExt(path, c.ext);
        EXPECT_EQ(path.str(), c.expected) << c.path << " + " << c.ext;
    }
}

TEST(UtilDlgTest, SplitPathAndGetFileExtCases)
{
    const struct {
        std::string path;
        std::string folder, file, ext;
    } cases[] = {
        {"c:\\dir\\file.txt", "c:\\dir\\", "file.txt", ".txt"},
        {"file.txt", "", "file.txt", ".txt"},
        {"\\x\\", "\\x\\", "", ""},
        {"a.d\\b", "a.d\\", "b", ""},
        {".profile", "", ".profile", ".profile"},
        {"x.", "", "x.", "."},
        {"/u/a/b.c", "/u/a/", "b.c", ".c"},
        {"\\\x83\x5C\\a", "\\\x83\x5C\\", "a", ""},
        {"\\\x83\x5C", "\\", "\x83\x5C", ""},
        {"d:", "d:", "", ""},
    };
    for (const auto& c : cases) {
        CString folder("junk"), file("junk"), ext("junk");
        SplitPath(c.path.c_str(), folder, file);
        GetFileExt(c.path.c_str(), ext);
        EXPECT_EQ(folder.str(), c.folder) << c.path;
        EXPECT_EQ(file.str(), c.file) << c.path;
        EXPECT_EQ(ext.str(), c.ext) << c.path;
    }
}

TEST(UtilDlgTest, ChangeDirNeedsAnExistingFolder)
{
    EXPECT_FALSE(ChangeDir(nullptr));
    EXPECT_FALSE(ChangeDir(""));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("日本")));
    std::string path = platform::utf8ToCp932(dir.path().toStdString() + "/日本");
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    EXPECT_TRUE(ChangeDir(path.c_str()));
    EXPECT_EQ(QDir::currentPath(), dir.path() + QString::fromUtf8("/日本"));
    EXPECT_FALSE(ChangeDir((path + "\\missing").c_str()));
}
