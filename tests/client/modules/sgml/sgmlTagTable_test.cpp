// Tag tables: line format, case-free look-up, and the tag filter.
#include "sgmlTagTable.h"
#include "testFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks how tag table files are read and how the filter removes listed tags from text and from
// files. The fixture gives each test its own directory, named after the process and the running
// test, and deletes it with its contents afterwards. Tests write their tables there byte for byte,
// then either load one into a filter and pass it strings, or let a single call take the output,
// table and input paths.
class TagFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("qln-tagtbl-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        // Binary mode keeps "\r\n" and high bytes as given, and the temporary stream is closed
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path m_dir;
};

TEST_F(TagFiles, TableLinesGiveNamesAndEndTagMarks)
{
    const std::string path =
        write("t.tbl", "# comment <X></X>\n\n<p></P>\r\nB B\nBR\nA HREF\n<\xE9x>\n</>\n");
    CSpExtTagTbl table(path.c_str());
    // The comment, the blank line and "</>" add no entry, which leaves P, B, BR, A and the name
    // starting with byte E9.
    ASSERT_EQ(table.count, 5);
    // "B B" marks an end tag just as "<p></P>" does, because the second name repeats the first. In
    // "A HREF" it differs, so A has no end tag mark and HREF is not an entry.
    const struct {
        const char* name;
        bool found;
        unsigned char endTag;
    } cases[] = {{"P", true, 1}, {"p", true, 1}, {"b", true, 1}, {"BR", true, 0},
                 {"a", true, 0}, {"HREF", false, 0}, {"X", false, 0}, {"\xE9X", true, 0}};
    for (const auto& c : cases) {
        // Starts at 9, which is neither mark, so a look-up that finds the name but leaves the mark
        // unset fails the check below.
        unsigned char endTag = 9;
        EXPECT_EQ(table.FindName(c.name, &endTag), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(endTag, c.endTag) << c.name;
        }
    }
}

TEST_F(TagFiles, MissingTableIsEmpty)
{
    CSpExtTagTbl table((m_dir / "none.tbl").string().c_str());
    EXPECT_EQ(table.count, 0);
    EXPECT_FALSE(table.FindName("B", nullptr));
}

TEST(CompareTagName, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CompareTagName("font", "FONT", 1), 0);
    EXPECT_EQ(CompareTagName("font", "FONT", 0), 1);
    // These bytes differ by 0x20, as the two cases of an ASCII letter do, yet they must stay
    // different even with folding on.
    EXPECT_EQ(CompareTagName("\xE0", "\xC0", 1), 1);
    EXPECT_EQ(CompareTagName("A", "AB", 1), -1);
}

TEST_F(TagFiles, FilterDropsListedTagsAndKeepsTheirText)
{
    const std::string table = write("r.tbl", "<FONT>\n");
    CTagFilter filter;
    filter.Load(table.c_str());
    // A ">" or a line break inside a quoted value does not end the tag, so the whole <font ...>
    // goes. A tag that is never closed stays in the text.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a <font color=\"x>y\">word</FONT> b", "a word b"},
        {"<p>x<br/>y</p>", "<p>x<br/>y</p>"},
        {"<font face='a\nb'>w</font>", "w"},
        {"<a href=http://example.com/a/b.html>l</a><font>", "<a href=http://example.com/a/b.html>l</a>"},
        {"<img src=../pics/a.gif>", "<img src=../pics/a.gif>"},
        {"x < y > z", "x < y > z"},
        {"end <font size=3", "end <font size=3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.FilterText(c.in), c.out) << c.in;
}

// A text with no listed tag comes back as false with the output untouched;
// MayRemove must hold wherever a tag goes, whatever its case or kind.
TEST_F(TagFiles, FilterIntoOutputReportsWhetherATagWentAndSkipsTextsWithoutOne)
{
    const std::string table = write("r.tbl", "<FONT>\nBLINK\n<NOBR>\n");
    CTagFilter filter;
    filter.Load(table.c_str());
    // MayRemove may say true where nothing goes: <fontsize> only begins like a listed name, the
    // <font> in a title value is no tag, and "<nobr" never closes. Quotes in plain text protect
    // nothing, so the <font> between them is dropped.
    const struct {
        const char* in;
        bool may;
        bool changed;
        const char* out;
    } cases[] = {
        {"<p>plain <b>bold</b> and <a href=\"f.html\">font</a></p>", false, false, nullptr},
        {"", false, false, nullptr},
        {"x < font > y", false, false, nullptr},
        {"a <font>w</font> b", true, true, "a w b"},
        {"only an end tag</FONT> here", true, true, "only an end tag here"},
        {"<Blink>x", true, true, "x"},
        {"<p>a<nobr>b", true, true, "<p>ab"},
        {"a \"<font>\" <a title=\"<font>\">t</a>", true, true, "a \"\" <a title=\"<font>\">t</a>"},
        {"<fontsize>x</fonts>", true, false, nullptr},
        {"<a title=\"<font>\">t</a>", true, false, nullptr},
        {"tail <nobr", true, false, nullptr},
    };
    for (const auto& c : cases) {
        const std::string in = c.in;
        // A marker text, so that any write to the output shows up when the filter reports no
        // change.
        std::string out = "untouched";
        EXPECT_EQ(filter.MayRemove(in), c.may) << c.in;
        EXPECT_EQ(filter.FilterText(in, &out), c.changed) << c.in;
        EXPECT_EQ(out, c.changed ? c.out : "untouched") << c.in;
        EXPECT_EQ(filter.FilterText(in), c.changed ? c.out : c.in) << c.in;
    }
}

TEST_F(TagFiles, OverlongTagIsWrittenUnchanged)
{
    const std::string table = write("r.tbl", "FONT\n");
    CTagFilter filter;
    filter.Load(table.c_str());
    const std::string tag = "<font " + std::string(5000, 'x') + ">w</font>";
    // The start tag is kept for its length, but filtering goes on after it and still drops the
    // </font>.
    EXPECT_EQ(filter.FilterText(tag), "<font " + std::string(5000, 'x') + ">w");
}

TEST_F(TagFiles, FilterRunCopiesUnchangedWithoutTable)
{
    // The explicit length of 17 keeps the zero byte and what follows; without it the string would
    // end after "\r\n".
    const std::string bytes = std::string("<font>\r\n\0x</font>", 17);
    const std::string in = write("in.html", bytes), out = (m_dir / "out.tmp").string();
    CTagFilter filter;
    EXPECT_EQ(filter.Filter(out.c_str(), (m_dir / "none.tbl").string().c_str(), in.c_str()), 0);
    EXPECT_EQ(fileBytes(out), bytes);
}

TEST_F(TagFiles, FilterRefusesMissingPathsAndFiles)
{
    const std::string in = write("in.html", "x"), table = write("r.tbl", "B\n");
    const std::string out = (m_dir / "out.tmp").string();
    CTagFilter filter;
    EXPECT_EQ(filter.Filter(nullptr, table.c_str(), in.c_str()), -1);
    EXPECT_EQ(filter.Filter(out.c_str(), table.c_str(), (m_dir / "none").string().c_str()), -1);
    // A run that fails on a missing input must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(filter.Filter((m_dir / "no/dir/out").string().c_str(), table.c_str(), in.c_str()), -1);
}

}  // namespace
