// The profile functions on INI files, with the Windows rules for names,
// blanks, quotes, lists, truncation and rewriting.
#include "platform/profile.h"

#include "platform/files.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A folder in the test's private home, in the program's backslash form.
std::string folder()
{
    const std::string dir = std::string(getenv("HOME")) + "/ini/";
    mkdir(dir.c_str(), 0700);
    return platform::fromOsPath(dir);
}

// Mixed line ends, blanks, quotes, CP932 values and a repeated section.
const char kFixture[] =
    "; settings\r\n"
    "[General]\r\n"
    "  Name  =  Value with spaces  \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Kanji=\x93\xfa\x96\x7b\r\n"
    "K\x83\x61=trail is a\n"
    "\r\n"
    "[Other]\r\n"
    "n=1\r\n"
    "[general]\r\n"
    "Name=second\r\n";

std::string fixture()
{
    const std::string path = folder() + "fixture.ini";
    writeRaw(path, kFixture);
    return path;
}

std::string read(const std::string& file, const char* section, const char* key, const char* def, DWORD* count = nullptr)
{
    char buf[256];
    const DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file.c_str());
    if (count)
        *count = n;
    return std::string(buf, n);
}

}  // namespace

TEST(ProfileTest, ReadsValuesAsWindowsDoes)
{
    const std::string file = fixture();
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"General", "name", "Value with spaces"},  // names without case, blanks trimmed
        {"GENERAL", "Quoted", "  padded  "},       // quotes stripped, inner blanks kept
        {"General", "Single", "x"},
        {"General", "Half", "\"open"},             // one quote only: kept
        {"General", "Kanji", "\x93\xfa\x96\x7b"},
        {"General", "K\x83\x61", "trail is a"},     // the LF-only line reads too
        {"General", "K\x83\x41", "default"},       // a trail byte is not a letter to fold
        {"general", "Name", "Value with spaces"},  // the first of two equal sections
        {"Other", "Name", "default"},
        {"Missing", "n", "default"},
        {"General", "Empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(file, c.section, c.key, "default  "), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(read(folder() + "none.ini", "General", "Name", nullptr), "");  // missing file, null default
}

TEST(ProfileTest, IntegersParseLikeWindows)
{
    const std::string file = folder() + "ints.ini";
    writeRaw(file, "[n]\r\na=12\r\nb=-5\r\nc=0x1F\r\nd=abc\r\ne=7abc\r\nf=\r\ng='8'\r\n");
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {{"a", 12}, {"b", -5}, {"c", 31}, {"d", 0}, {"e", 7}, {"f", 99}, {"g", 8}, {"missing", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("n", c.key, 99, file.c_str())), c.expected) << c.key;
}

TEST(ProfileTest, ListsAreNulSeparatedAndCutAsWindowsCutsThem)
{
    const std::string file = fixture();
    DWORD n = 0;
    EXPECT_EQ(read(file, nullptr, nullptr, "", &n), std::string("General\0Other\0general\0", 22));
    EXPECT_EQ(n, 22u);
    EXPECT_EQ(read(file, "other", nullptr, ""), std::string("n\0", 2));

    // Too small: the list is cut, ends with two NULs, and the count is size - 2.
    char buf[10];
    std::memset(buf, 'x', sizeof buf);
    n = GetPrivateProfileSectionNamesA(buf, sizeof buf, file.c_str());
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf, 10), std::string("General\0\0\0", 10));

    // A value is cut to size - 1 characters.
    n = GetPrivateProfileStringA("General", "Name", "", buf, 5, file.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "Valu");

    char section[256];
    n = GetPrivateProfileSectionA("Other", section, sizeof section, file.c_str());
    EXPECT_EQ(std::string(section, n + 1), std::string("n=1\0\0", 5));
    n = GetPrivateProfileSectionA("General", section, 12, file.c_str());
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetPrivateProfileSectionA("Missing", section, sizeof section, file.c_str()), 0u);
}

TEST(ProfileTest, WritesKeepTheRestOfTheFileAndEndLinesWithCrLf)
{
    const std::string file = folder() + "w.ini";
    writeRaw(file, "; top\n[A]\nx=1\n\n[B]\ny=2\n");

    EXPECT_TRUE(WritePrivateProfileStringA("a", "new", "v", file.c_str()));   // after the last entry of A
    EXPECT_TRUE(WritePrivateProfileStringA("A", "X", "10", file.c_str()));    // replaced in place
    EXPECT_TRUE(WritePrivateProfileStringA("C", "z", "\x93\xfa", file.c_str()));  // new section at the end
    EXPECT_EQ(rawBytes(file), "; top\r\n[A]\r\nX=10\r\nnew=v\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=\x93\xfa\r\n");

    EXPECT_TRUE(WritePrivateProfileStringA("B", "y", nullptr, file.c_str()));   // null value: delete the key
    EXPECT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, file.c_str()));  // null key: delete the section
    EXPECT_TRUE(WritePrivateProfileStringA("B", "missing", nullptr, file.c_str()));
    EXPECT_EQ(rawBytes(file), "; top\r\n[B]\r\n[C]\r\nz=\x93\xfa\r\n");

    // The file is replaced through a temporary that does not stay behind.
    DIR* dir = opendir(platform::toOsPath(folder()).c_str());
    int entries = 0;
    while (dirent* e = readdir(dir))
        entries += e->d_name[0] != '.';
    closedir(dir);
    EXPECT_EQ(entries, 1);

    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", (folder() + "no\\such\\x.ini").c_str()));
}

TEST(ProfileTest, WriteSectionReplacesItsLines)
{
    const std::string file = folder() + "s.ini";
    writeRaw(file, "[A]\r\nx=1\r\n; note\r\n[B]\r\ny=2\r\n");
    EXPECT_TRUE(WritePrivateProfileSectionA("A", "p=1\0q=2\0", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileSectionA("E", "", file.c_str()));  // an empty section is only its header
    EXPECT_EQ(rawBytes(file), "[A]\r\np=1\r\nq=2\r\n[B]\r\ny=2\r\n[E]\r\n");
    EXPECT_EQ(read(file, nullptr, nullptr, ""), std::string("A\0B\0E\0", 6));

    const std::string created = folder() + "new.ini";
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", created.c_str()));  // a missing file is created
    EXPECT_EQ(rawBytes(created), "[S]\r\nk=v\r\n");
}
