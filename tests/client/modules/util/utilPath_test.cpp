// Path helpers on standard strings.
#include "utilPath.h"

#include "platform/files.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Checks the path helpers, which work on CP932 strings with backslashes and never need the paths
// to exist. Most tests run a table of inputs and expected results, and print the input when a case
// fails. Several rows end in a kanji whose second byte is 0x5C, because a bytewise search would
// take it for a separator. The last test compares the module helpers with what Qt reports for the
// running program.
TEST(UtilPathTest, RootPathsAreTheBackslashAndDriveRoots)
{
    struct Case {
        const char* path;
        bool root;
    };
    // Only a single backslash, or a drive letter with colon and backslash, is a root. "\:\" has
    // the right length and colon but no letter in front.
    const Case cases[] = {
        {"\\", true}, {"D:\\", true}, {"D:", false}, {"\\\\", false}, {"", false},
        {"D:\\x", false}, {"\\:\\", false}, {"DD\\", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRootPath(c.path), c.root) << c.path;
}

TEST(UtilPathTest, AddBackslashAddsOneOnlyWhereMissing)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a\\"},
        {"a\\", "a\\"},
        {"D:", "D:\\"},
        {"\\x\\\x95\x5c", "\\x\\\x95\x5c\\"},  // ends in a kanji whose trail byte is 0x5C, not in a separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddBackslash(c.path), c.expected) << c.path;
}

TEST(UtilPathTest, ParentPathDropsComponentsButNeverTheRoot)
{
    struct Case {
        const char* path;
        int levels;
        const char* expected;
    };
    // A trailing backslash is not a component: "D:\x\y\" first loses it and then "y", giving
    // "D:\x". A root keeps its backslash, so "D:\x" becomes "D:\" and not "D:". Surplus levels
    // stop at the root, or at the first name of a relative path.
    const Case cases[] = {
        {"D:\\x\\y\\", 1, "D:\\x"},
        {"D:\\x", 1, "D:\\"},
        {"\\x", 1, "\\"},
        {"\\", 1, "\\"},
        {"D:\\", 1, "D:\\"},
        {"name", 1, "name"},
        {"name\\", 1, "name"},  // no backslash before the last character: only the trailing one goes
        {"D:\\x\\y\\z", 2, "D:\\x"},
        {"D:\\x\\y\\z", 9, "D:\\"},
        {"\\a\\b", 0, "\\a"},   // below 1 counts as 1
        {"a\\b\\c", 5, "a"},
        {"", 1, ""},
        {"\\a\\\x95\x5c", 1, "\\a"},   // the kanji's trail byte is no separator
        {"\\a\\\x95\x5c\\b", 1, "\\a\\\x95\x5c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetParentPath(c.path, c.levels), c.expected) << c.path << " " << c.levels;
    EXPECT_EQ(GetParentFolder("D:\\x\\y"), "D:\\x");
}

TEST(UtilPathTest, JoinPathStopsAtTheFirstEmptyPart)
{
    struct Case {
        const char* base;
        const char* p1;
        const char* p2;
        const char* p3;
        const char* p4;
        const char* expected;
    };
    // An empty base is skipped, but an empty later part ends the join, so "z" is lost in the first
    // row. A backslash is added only when the left side lacks one, and a leading one on the part
    // is not removed.
    const Case cases[] = {
        {"x", "y", "", "z", "", "x\\y"},
        {"", "x", "y", "", "", "x\\y"},
        {"base\\", "part", "", "", "", "base\\part"},
        {"base\\", "\\part", "", "", "", "base\\\\part"},  // both backslashes kept
        {"Software", "Maker", "Product", "", "", "Software\\Maker\\Product"},
        {"a", "b", "c", "d", "e", "a\\b\\c\\d\\e"},
        {"base", "", "ignored", "", "", "base"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.base, c.p1, c.p2, c.p3, c.p4), c.expected) << c.base << "|" << c.p1;
}

TEST(UtilPathTest, ModulePathAndFolderNameTheRunningProgram)
{
    // Qt gives paths in the system's form; they are converted before comparing because the helpers
    // answer with backslashes.
    const std::string program = platform::fromOsPath(QCoreApplication::applicationFilePath().toStdString());
    const std::string folder = platform::fromOsPath(QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(GetModulePath(nullptr), program);
    EXPECT_EQ(GetModuleFolder(nullptr), folder);
    // The folder comes without a trailing backslash, so a file name needs one put in front of it.
    EXPECT_NE(GetModuleFolder(nullptr).back(), '\\');
    // A module handle that names no module: the call fails and the path is empty.
    EXPECT_EQ(GetModulePath(reinterpret_cast<HMODULE>(0x10)), "");
}
