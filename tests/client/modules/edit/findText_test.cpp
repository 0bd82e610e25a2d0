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

namespace {

// The find and replace dialogs of a pair view: beside the side the caret is
// not on, two caption heights above the view, and only where the whole dialog
// stays on the desktop.
TEST(FindDialogPlacement, CornerByTheCaretsSideAndOnlyOnTheDesktop)
{
    const RECT desktop{0, 0, 1400, 900};
    const SIZE dialog{320, 200};
    struct Case {
        const char* name;
        RECT view;
        int side;
        bool moves;
        POINT corner;
    };
    const Case cases[] = {
        {"source side: half the right edge", RECT{100, 150, 1300, 850}, 0, true, POINT{650, 110}},
        {"translation side: the view's left", RECT{100, 150, 1300, 850}, 1, true, POINT{60, 110}},
        {"side unknown (-1) as the translation side", RECT{100, 150, 1300, 850}, -1, true, POINT{60, 110}},
        {"corner left of the desktop", RECT{10, 150, 1300, 850}, 1, false, POINT{}},
        {"corner above the desktop", RECT{100, 30, 1300, 850}, 0, false, POINT{}},
        {"dialog past the right edge", RECT{100, 150, 2400, 850}, 0, false, POINT{}},
        {"dialog past the bottom", RECT{100, 800, 1300, 890}, 1, false, POINT{}},
    };
    for (const Case& c : cases) {
        POINT corner{-1, -1};
        EXPECT_EQ(findDialogCorner(c.view, desktop, dialog, 20, c.side, &corner), c.moves) << c.name;
        if (c.moves) {
            EXPECT_EQ(corner.x, c.corner.x) << c.name;
            EXPECT_EQ(corner.y, c.corner.y) << c.name;
        }
    }
}

}  // namespace
