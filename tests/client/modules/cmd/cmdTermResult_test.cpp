// The places a term replacement writes over: each place's translation ranges
// joined while they follow one another without a gap, listed highest start
// first so that every replacement leaves the earlier places where they were.
#include "client/modules/cmd/cmdTermResult.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// A place with the source ranges and then the translation ranges given.
DeditNHighlight place(std::initializer_list<std::pair<int, int>> source,
                      std::initializer_list<std::pair<int, int>> translation)
{
    DeditNHighlight b;
    int i = 0;
    for (const auto& [start, length] : source)
        b.range[i++] = {short(start), short(length)};
    for (const auto& [start, length] : translation)
        b.range[i++] = {short(start), short(length)};
    b.nSource = short(source.size());
    b.nTranslation = short(translation.size());
    return b;
}

TEST(CmdTermReplaceRanges, AdjacentRangesJoinAndPlacesComeHighestFirst)
{
    const struct {
        const char* what;
        std::vector<DeditNHighlight> places;
        Ranges expected;
    } cases[] = {
        {"(3,2) and (5,4) of one place", {place({{0, 3}}, {{3, 2}, {5, 4}})}, {{3, 6}}},
        {"three in a row", {place({{0, 3}}, {{3, 2}, {5, 4}, {9, 1}})}, {{3, 7}}},
        {"places at 2 and 10", {place({{0, 3}}, {{2, 2}}), place({{8, 3}}, {{10, 2}})}, {{10, 2}, {2, 2}}},
        {"places at 10 and 2", {place({{8, 3}}, {{10, 2}}), place({{0, 3}}, {{2, 2}})}, {{10, 2}, {2, 2}}},
        {"three places out of order",
         {place({{0, 1}}, {{5, 1}}), place({{0, 1}}, {{1, 1}}), place({{0, 1}}, {{9, 1}})},
         {{9, 1}, {5, 1}, {1, 1}}},
        {"the same range twice", {place({{0, 3}}, {{4, 2}}), place({{0, 3}}, {{4, 2}})}, {{4, 2}}},
        {"one start, two lengths", {place({{0, 3}}, {{4, 2}}), place({{0, 3}}, {{4, 3}})}, {{4, 2}, {4, 3}}},
        {"a gap ends the join", {place({{0, 3}}, {{3, 2}, {6, 1}})}, {{3, 2}}},
        {"an empty range ends the join", {place({{0, 3}}, {{3, 2}, {5, 0}, {5, 4}})}, {{3, 2}}},
        {"a negative start ends the join", {place({{0, 3}}, {{3, 2}, {-1, 4}})}, {{3, 2}}},
        {"a first range with a negative start", {place({{0, 3}}, {{-32768, 2}})}, {}},
        {"a first range without length", {place({{0, 3}}, {{3, 0}, {3, 2}})}, {}},
        {"no translation range", {place({{0, 3}}, {})}, {}},
        {"no places", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CmdTermReplaceRanges(c.places), c.expected) << c.what;
}

// A block whose counts claim more than its ten ranges is no place at all.
TEST(CmdTermReplaceRanges, ABlockClaimingMoreThanTenRangesIsSkipped)
{
    DeditNHighlight damaged = place({{0, 3}}, {{3, 2}});
    damaged.nTranslation = 10;
    EXPECT_TRUE(CmdTermReplaceRanges({damaged}).empty());
}

}  // namespace
