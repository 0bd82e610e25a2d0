// The list-marker scanner: which line starts are item markers, of which kind
// and length.
#include "segTestUtil.h"

#include <gtest/gtest.h>

namespace {

// A result of 0 goes with an empty marker. Both strings pass through J() before use, so lengths
// are counted in converted bytes, not in UTF-8 bytes.
struct MarkCase {
    const char* line;  // UTF-8
    int result;
    const char* marker;  // UTF-8, the marker's bytes
};

// Lets a failing case print its line instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const MarkCase& c) { return os << c.line; }

class ListMarkers : public ::testing::TestWithParam<MarkCase> {};

}  // namespace

TEST_P(ListMarkers, LongestMarkerAtTheLineStart)
{
    const std::string line = J(GetParam().line);
    CListMarkScanner scanner;
    // Scan must set the length even when it finds no marker. A leftover -1 would become a huge
    // size_t, substr would return the whole line, and the comparison with "" would fail.
    int length = -1;
    EXPECT_EQ(scanner.Scan(line.data(), static_cast<int>(line.size()), &length), GetParam().result);
    EXPECT_EQ(line.substr(0, static_cast<size_t>(length)), J(GetParam().marker));
}

// Near misses stand beside the matches: "1. First" gives "1." but "1.5" gives nothing, and "1:"
// counts while "12:30" does not. Brackets need not pair, as "(1]" shows. The cases are named by
// index because test names cannot hold these characters.
INSTANTIATE_TEST_SUITE_P(
    Table, ListMarkers,
    ::testing::Values(MarkCase{"1. First", MARK_ASCII, "1."}, MarkCase{"12.\tTab", MARK_ASCII, "12."},
                      MarkCase{"1.5 is a number", 0, ""}, MarkCase{"1: item", MARK_ASCII, "1:"},
                      MarkCase{"12:30 meeting", 0, ""}, MarkCase{"1) item", MARK_ASCII, "1)"},
                      MarkCase{"(a) item", MARK_ASCII, "(a)"}, MarkCase{"[12] ref", MARK_ASCII, "[12]"},
                      MarkCase{"i) item", MARK_ASCII, "i)"}, MarkCase{"(1] odd", MARK_ASCII, "(1]"},
                      MarkCase{"* item", MARK_ASCII, "*"}, MarkCase{"*) item", MARK_ASCII, "*)"},
                      MarkCase{"**** rule", 0, ""}, MarkCase{"[0001] id", MARK_ASCII, "[0001]"},
                      MarkCase{"(・) item", MARK_ASCII, "(・)"}, MarkCase{"１．項目", MARK_DOUBLE, "１．"},
                      MarkCase{"Ａ：項目", MARK_DOUBLE, "Ａ："}, MarkCase{"・項目", MARK_DOUBLE, "・"},
                      MarkCase{"※注意", MARK_DOUBLE, "※"}, MarkCase{"①項目", MARK_DOUBLE, "①"},
                      MarkCase{"Ⅲ.項目", MARK_DOUBLE, "Ⅲ."}, MarkCase{"（１）項目", MARK_DOUBLE, "（１）"},
                      MarkCase{"(あ)項目", MARK_DOUBLE, "(あ)"}, MarkCase{"１）項目", MARK_DOUBLE, "１）"},
                      MarkCase{"０．５倍", 0, ""}, MarkCase{"&amp; more", 0, ""}, MarkCase{"Plain text", 0, ""},
                      MarkCase{"・・・・続く", 0, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
