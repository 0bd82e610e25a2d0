// The analysis tables from decoded information: leaves in source order with
// the unanalysed stretches between them, phrases with their depth, and
// information that is short or inconsistent refused whole.
#include "toolAnalyzeTables.h"

#include "platform/byteorder.h"
#include "platform/literal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Node {
    std::vector<std::pair<int, int>> src, trs;
    int pos = 0, children = 0, marker = 1, parent = -1;
};

// Decoded information in the layout the decoder writes: a 32-byte header,
// nodes of seven words, ranges, then the two zero-ended texts.
std::string decoded(const std::string& source, const std::string& translation, const std::vector<Node>& nodes)
{
    int ranges = 0;
    for (const Node& n : nodes)
        ranges += int(n.src.size() + n.trs.size());
    const size_t nodesAt = 32, rangesAt = nodesAt + nodes.size() * 14, sourceAt = rangesAt + size_t(ranges) * 4,
                 translationAt = sourceAt + source.size() + 1;
    std::string buf(translationAt + translation.size() + 1, '\0');
    platform::putLe16(&buf[0], uint32_t(nodes.size()));
    platform::putLe16(&buf[2], uint32_t(ranges));
    platform::putLe16(&buf[4], uint32_t(nodesAt));
    platform::putLe16(&buf[6], uint32_t(rangesAt));
    platform::putLe16(&buf[8], uint32_t(source.size()));
    platform::putLe16(&buf[10], uint32_t(sourceAt));
    platform::putLe16(&buf[12], uint32_t(translationAt));
    int r = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        char* at = &buf[nodesAt + i * 14];
        const int words[7] = {r, int(n.src.size()), int(n.trs.size()), n.pos, n.children, n.marker, n.parent};
        for (int w = 0; w < 7; ++w)
            platform::putLe16(at + w * 2, uint32_t(uint16_t(int16_t(words[w]))));
        for (const auto& [start, length] : n.src) {
            platform::putLe16(&buf[rangesAt + size_t(r) * 4], uint32_t(start));
            platform::putLe16(&buf[rangesAt + size_t(r) * 4 + 2], uint32_t(length));
            ++r;
        }
        for (const auto& [start, length] : n.trs) {
            platform::putLe16(&buf[rangesAt + size_t(r) * 4], uint32_t(start));
            platform::putLe16(&buf[rangesAt + size_t(r) * 4 + 2], uint32_t(length));
            ++r;
        }
    }
    buf.replace(sourceAt, source.size(), source);
    buf.replace(translationAt, translation.size(), translation);
    return buf;
}

// "Dogs eat “books”, too.": a sentence over a noun and a verb phrase whose
// nodes come in no source order; "too" is a hidden node, so ", too." is left
// unanalysed.
const std::string kSource = J("Dogs eat “books”, too.\xE3\x80\x80 ");
const std::string kTranslation = J("犬は“本”を食べる。");
std::vector<Node> sentenceNodes()
{
    const int booksLength = int(J("“books”").size());
    std::vector<Node> n(6);
    n[0] = {{}, {}, 30, 3, 1, -1};                                  // the sentence
    n[1] = {{}, {}, 20, 2, 1, 0};                                   // the verb phrase
    n[2] = {{{0, 4}}, {{0, 2}}, 1, 0, 1, 0};                        // Dogs / 犬
    n[3] = {{{9, booksLength}}, {{4, 6}}, 1, 0, 1, 1};              // “books” / “本”
    n[4] = {{{5, 3}}, {{12, 6}}, 2, 0, 1, 1};                       // eat / 食べる
    n[5] = {{{9 + booksLength + 2, 3}}, {}, 5, 0, -1, 0};           // too, not shown
    return n;
}

TEST(ToolAnalyzeTables, LeavesFollowTheSourceAndUnanalysedTextFillsTheGaps)
{
    const std::string info = decoded(kSource, kTranslation, sentenceNodes());
    CtoolAnalyzeTables t;
    ASSERT_EQ(toolAnalyzeBuild(info.data(), int(info.size()), true, &t), ToolAnalyzeResult::Built);
    EXPECT_EQ(t.source, kSource);
    EXPECT_EQ(t.translation, kTranslation);
    const int books = int(J("“books”").size());
    struct Want {
        int srcStart, srcLength, trsStart, trsLength, pos;
    };
    // The blanks between words make no entry; ", too." does, its trailing
    // full-width and ASCII blanks cut; the phrases make no leaf.
    const Want want[] = {{0, 4, 0, 2, 1},
                         {5, 3, 12, 6, 2},
                         {9, books, 4, 6, 1},
                         {9 + books, 6, -1, -1, TOOL_ANALYZE_NO_POS}};
    ASSERT_EQ(t.leaves.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const CtoolAnalyzeLeaf& l = t.leaves[i];
        EXPECT_EQ(l.srcStart, want[i].srcStart) << i;
        EXPECT_EQ(l.srcLength, want[i].srcLength) << i;
        EXPECT_EQ(l.trsStart, want[i].trsStart) << i;
        EXPECT_EQ(l.trsLength, want[i].trsLength) << i;
        EXPECT_EQ(l.pos, want[i].pos) << i;
    }
    EXPECT_EQ(kSource.substr(size_t(t.leaves[3].srcStart), size_t(t.leaves[3].srcLength)), ", too.");
}

TEST(ToolAnalyzeTables, PhrasesSpanTheShownWordsBelowThemAndCountTheirDeepestChain)
{
    const std::string info = decoded(kSource, kTranslation, sentenceNodes());
    CtoolAnalyzeTables t;
    ASSERT_EQ(toolAnalyzeBuild(info.data(), int(info.size()), true, &t), ToolAnalyzeResult::Built);
    const int books = int(J("“books”").size());
    ASSERT_EQ(t.phrases.size(), 2u);
    // The sentence: two levels (verb phrase, then words), from "Dogs" to the
    // end of "“books”"; the hidden "too" does not widen it.
    EXPECT_EQ(t.phrases[0].depth, 2);
    EXPECT_EQ(t.phrases[0].start, 0);
    EXPECT_EQ(t.phrases[0].span, 9 + books);
    EXPECT_EQ(t.phrases[0].pos, 30);
    EXPECT_EQ(t.phrases[1].depth, 1);
    EXPECT_EQ(t.phrases[1].start, 5);
    EXPECT_EQ(t.phrases[1].span, 4 + books);
    EXPECT_EQ(t.phrases[1].pos, 20);
    EXPECT_EQ(t.maxDepth, 2);
}

TEST(ToolAnalyzeTables, JeNodesAreAllLeavesAndTheMarkMeansNoAnalysis)
{
    std::vector<Node> nodes(2);
    nodes[0] = {{{0, 2}}, {{0, 3}}, 1, 0, 1, -1};
    nodes[1] = {{{2, 6}}, {{4, 4}}, 2, 0, 1, -1};
    std::string info = decoded(J("犬は食べる。"), "Dog eats.", nodes);
    CtoolAnalyzeTables t;
    ASSERT_EQ(toolAnalyzeBuild(info.data(), int(info.size()), false, &t), ToolAnalyzeResult::Built);
    ASSERT_EQ(t.leaves.size(), 3u);  // 犬, は食べ..., and "。" left over
    EXPECT_EQ(t.leaves[2].pos, TOOL_ANALYZE_NO_POS);

    platform::putLe16(&info[26], 4095);
    EXPECT_EQ(toolAnalyzeBuild(info.data(), int(info.size()), false, &t), ToolAnalyzeResult::NoAnalysis);
    EXPECT_TRUE(t.noAnalysis);
    EXPECT_TRUE(t.leaves.empty());
}

TEST(ToolAnalyzeTables, ShortOrInconsistentInformationIsRefusedWhole)
{
    const std::string good = decoded(kSource, kTranslation, sentenceNodes());
    const size_t nodesAt = 32, rangesAt = nodesAt + 6 * 14;
    auto setWord = [](std::string& s, size_t at, int v) { platform::putLe16(&s[at], uint32_t(uint16_t(int16_t(v)))); };
    struct Case {
        const char* what;
        std::function<void(std::string&, int&)> spoil;
    };
    const Case cases[] = {
        {"shorter than its header", [](std::string&, int& used) { used = 20; }},
        {"cut inside the translation", [](std::string&, int& used) { used -= 3; }},
        {"more nodes than the bytes hold", [&](std::string& s, int&) { setWord(s, 0, 3000); }},
        {"a negative node count", [&](std::string& s, int&) { setWord(s, 0, -1); }},
        {"ranges beyond the bytes", [&](std::string& s, int&) { setWord(s, 2, 5000); }},
        {"a source offset past the end", [&](std::string& s, int& used) { setWord(s, 10, used + 4); }},
        {"a node's ranges beyond the range table", [&](std::string& s, int&) { setWord(s, nodesAt + 5 * 14, 40); }},
        {"a word past the end of the source", [&](std::string& s, int&) { setWord(s, rangesAt, 60); }},
        {"a parent out of range", [&](std::string& s, int&) { setWord(s, nodesAt + 2 * 14 + 12, 6); }},
        {"a node its own parent", [&](std::string& s, int&) { setWord(s, nodesAt + 1 * 14 + 12, 1); }},
        {"a child count the links deny", [&](std::string& s, int&) { setWord(s, nodesAt + 1 * 14 + 8, 3); }},
        {"parents in a loop",
         [&](std::string& s, int&) {
             setWord(s, nodesAt + 12, 1);          // the sentence under the verb phrase
             setWord(s, nodesAt + 14 + 8, 3);      // which now counts it as a child
             setWord(s, nodesAt + 8, 2);           // the sentence keeps Dogs and too
             setWord(s, nodesAt + 14 + 12, 0);     // and the verb phrase under the sentence
         }},
    };
    for (const Case& c : cases) {
        std::string info = good;
        int used = int(info.size());
        c.spoil(info, used);
        CtoolAnalyzeTables t;
        t.source = "left over";
        EXPECT_EQ(toolAnalyzeBuild(info.data(), used, true, &t), ToolAnalyzeResult::Refused) << c.what;
        EXPECT_TRUE(t.leaves.empty() && t.phrases.empty() && t.source.empty()) << c.what;
    }
}

TEST(ToolAnalyzeTables, AFullLeafTableDropsItsLastEntry)
{
    std::string source;
    std::vector<Node> nodes;
    for (int i = 0; i < TOOL_ANALYZE_LEAF_MAX + 5; ++i) {
        nodes.push_back({{{int(source.size()), 1}}, {}, 1, 0, 1, -1});
        source += "a ";
    }
    const std::string info = decoded(source, "", nodes);
    CtoolAnalyzeTables t;
    ASSERT_EQ(toolAnalyzeBuild(info.data(), int(info.size()), true, &t), ToolAnalyzeResult::Built);
    ASSERT_EQ(t.leaves.size(), size_t(TOOL_ANALYZE_LEAF_MAX));
    EXPECT_EQ(t.leaves.back().srcStart, 2 * (TOOL_ANALYZE_LEAF_MAX - 1));
}

}  // namespace
