// A word run is counted in one pass; its counts must be those of its words,
// commas and blanks counted one by one, long words included (only the first
// 16 bytes of a word count its letters).
#include "sentScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that CountWordRun gives the same counters as feeding the same text to Count piece by
// piece. Each run is counted whole in one CSentScanState and split into words, commas and blanks
// in a second one. The block and line counters of the two states are then compared through a table
// of member pointers, so a failure names a counter by its index in that table. A counter missing
// from the table is not compared.
void expectSameCounts(const DscanCounts& a, const DscanCounts& b)
{
    const int DscanCounts::*fields[] = {
        &DscanCounts::contentBytes, &DscanCounts::countedBytes,   &DscanCounts::countedTokens,
        &DscanCounts::capitals,     &DscanCounts::smalls,         &DscanCounts::others,
        &DscanCounts::digitBytes,   &DscanCounts::numbers,        &DscanCounts::jpBytes,
        &DscanCounts::jpTokens,     &DscanCounts::symbols,        &DscanCounts::oneLetterWords,
        &DscanCounts::capWords,     &DscanCounts::longSmallWords, &DscanCounts::otherWords,
        &DscanCounts::longTokens,   &DscanCounts::listMarkers,    &DscanCounts::shortEnd,
        &DscanCounts::blankBytes,
    };
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        EXPECT_EQ(a.*fields[i], b.*fields[i]) << "counter " << i;
}

class WordRunCounts : public ::testing::TestWithParam<const char*> {};

TEST_P(WordRunCounts, SameAsEachPieceCountedAlone)
{
    const std::string run = GetParam();
    CSentScanState whole;
    whole.CountWordRun(run.data(), static_cast<int>(run.size()));

    CSentScanState pieces;
    size_t i = 0;
    while (i < run.size()) {
        // Each run ends in a blank, so a separator is always found and end never becomes npos.
        const size_t end = run.find_first_of(" ,", i);
        pieces.Count(EscanKind::Word, run.data() + i, static_cast<int>(end - i));
        i = end;
        if (run[i] == ',') {
            pieces.Count(EscanKind::Symbol, run.data() + i, 1);
            ++i;
        }
        // A comma must be followed by a blank, as this byte is counted as one unchecked: "I, "
        // gives a word, a symbol and a blank.
        pieces.Count(EscanKind::Blank, run.data() + i, 1);
        ++i;
    }
    expectSameCounts(whole.block, pieces.block);
    expectSameCounts(whole.line, pieces.line);
}

INSTANTIATE_TEST_SUITE_P(Runs, WordRunCounts,
                         ::testing::Values("a ", "Word of the day ", "I, you, we ",
                                           "Antidisestablishmentarianism is long ",
                                           "SIXTEENLETTERSXY SEVENTEENLETTERSZ lowercaseletterslong ",
                                           "x Pneumonoultramicroscopicsilicovolcanoconiosis, y2k don't "));

}  // namespace
