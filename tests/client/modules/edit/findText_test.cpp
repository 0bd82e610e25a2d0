// The find dialogs' text helpers: a find text split into its search strings
// and joined back for the history.
#include "client/modules/edit/findText.h"

#include <gtest/gtest.h>

namespace {

TEST(FindText, SplitKeepsEmptyLinesDropsCarriageReturnsAndAnEmptyTail)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\n\nb\n", {"a", "", "b"}},
        {"cat", {"cat"}},
        {"", {}},
        {"\n", {""}},
        {"x\r\ny", {"x", "y"}},
        {"\xe2\x80\x9cquoted\xe2\x80\x9d\r\n\xe7\x8c\xab", {"\xe2\x80\x9cquoted\xe2\x80\x9d", "\xe7\x8c\xab"}},
    };
    for (const auto& c : cases) {
        std::vector<CString> list;
        EXPECT_EQ(splitTextLines(c.text, list), static_cast<int>(c.lines.size())) << c.text;
        std::vector<std::string> got;
        for (const CString& s : list)
            got.emplace_back(s.GetString());
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(FindText, JoinPutsCarriageReturnLineFeedBetweenEntries)
{
    CString text;
    EXPECT_EQ(joinTextLines({"a", "", "b"}, text), 3);
    EXPECT_EQ(std::string(text.GetString()), "a\r\n\r\nb");
    EXPECT_EQ(joinTextLines({}, text), 0);
    EXPECT_EQ(std::string(text.GetString()), "");
}

}  // namespace
