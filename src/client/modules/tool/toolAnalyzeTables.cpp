// Building the analysis tables from decoded translate information.
#include "toolAnalyzeTables.h"

#include "platform/byteorder.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a decoded block of 16-bit words and zero-ended texts into the word and phrase tables.
// toolAnalyzeBuild resets the output and calls build, which checks the header, copies both texts,
// then checks the ranges and nodes before it derives anything from them. Leaves come first, then
// the unanalysed gaps between them, then the phrases, found by walking from each node up its
// parent links. The later steps index without further checks, so they must stay behind the checks.
enum : size_t { kHeaderBytes = 28, kNodeWords = 7, kMarkerAt = 26 };
enum : unsigned { kNoAnalysisMark = 4095 };

// The fields stand in the order of the words in the block. A node's ranges lie together from
// firstRange on, source ranges first and translation ranges after them; parent is -1 at the top.
struct Node {
    int firstRange, srcRanges, trsRanges, pos, children, marker, parent;
};

// Sign-extends, so 0xFFFF reads as -1. Offsets are read with getLe16 instead and can reach 65535.
int word(const char* at) { return int(int16_t(platform::getLe16(at))); }

// The text from at up to its zero, which must lie within the used bytes.
bool textAt(const char* decoded, size_t used, size_t at, std::string* out)
{
    // Must come first: used - at would wrap around for an offset beyond the end.
    if (at >= used)
        return false;
    const void* end = std::memchr(decoded + at, 0, used - at);
    if (!end)
        return false;
    out->assign(decoded + at, static_cast<const char*>(end));
    return true;
}

bool blank(const std::string& text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A full-width space is two bytes (0x81 0x40); size of the blank at i, 0 if none.
size_t blankAt(const std::string& text, size_t i)
{
    if (blank(text, i))
        return 1;
    if (i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0x81 &&
        static_cast<unsigned char>(text[i + 1]) == 0x40)
        return 2;
    return 0;
}

// An empty stretch counts as blank.
bool onlyBlanks(const std::string& text, size_t from, size_t to)
{
    for (size_t i = from; i < to;) {
        const size_t n = blankAt(text, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

// The end of [from, to) with its trailing blanks cut.
size_t cutTrailingBlanks(const std::string& text, size_t from, size_t to)
{
    size_t end = from;
    for (size_t i = from; i < to;) {
        const size_t n = blankAt(text, i);
        if (!n) {
            // One character, a double-byte one whole.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // Stepping over the whole character keeps its second byte from being taken for the
            // start of a blank: in 0x83 0x81 0x40 the last two bytes look like a full-width space,
            // but 0x81 belongs to the character before.
            const bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
            i += lead && i + 1 < to ? 2 : 1;
            end = i;
        } else {
            i += n;
        }
    }
    return end;
}

// Equal starts keep their order of insertion. When the list is full, the leaf with the latest
// start is dropped, so the earliest ones stay.
void insertOrdered(std::vector<CtoolAnalyzeLeaf>& leaves, const CtoolAnalyzeLeaf& leaf)
{
    auto at = std::upper_bound(leaves.begin(), leaves.end(), leaf.srcStart,
                               [](int start, const CtoolAnalyzeLeaf& l) { return start < l.srcStart; });
    if (at - leaves.begin() >= TOOL_ANALYZE_LEAF_MAX)
        return;
    leaves.insert(at, leaf);
    if (leaves.size() > size_t(TOOL_ANALYZE_LEAF_MAX))
        leaves.pop_back();
}

// May leave out half filled when it refuses; toolAnalyzeBuild clears it then.
ToolAnalyzeResult build(const char* decoded, size_t used, bool ej, CtoolAnalyzeTables* out)
{
    if (!decoded || used < kHeaderBytes)
        return ToolAnalyzeResult::Refused;
    // The marker word ends at byte 28, just inside the header already checked. A marked block
    // returns before its offsets are looked at, and its texts stay empty.
    if (!ej && platform::getLe16(decoded + kMarkerAt) == kNoAnalysisMark) {
        out->noAnalysis = true;
        return ToolAnalyzeResult::NoAnalysis;
    }
    const int count = word(decoded), rangeCount = word(decoded + 2);
    const size_t nodesAt = platform::getLe16(decoded + 4), rangesAt = platform::getLe16(decoded + 6);
    const size_t sourceAt = platform::getLe16(decoded + 10), translationAt = platform::getLe16(decoded + 12);
    // Negative counts are refused before they are cast to size_t. Three nodes at offset 28 take 3
    // * 14 = 42 bytes, so used must be at least 70.
    if (count < 0 || rangeCount < 0 || nodesAt < kHeaderBytes || rangesAt < kHeaderBytes ||
        nodesAt + size_t(count) * kNodeWords * 2 > used || rangesAt + size_t(rangeCount) * 4 > used)
        return ToolAnalyzeResult::Refused;
    if (!textAt(decoded, used, sourceAt, &out->source) || !textAt(decoded, used, translationAt, &out->translation))
        return ToolAnalyzeResult::Refused;

    struct Range {
        int start, length;
    };
    std::vector<Range> ranges(static_cast<size_t>(rangeCount));
    for (size_t r = 0; r < ranges.size(); ++r) {
        const char* at = decoded + rangesAt + r * 4;
        // Read unsigned, so start and length are never negative and their sum cannot wrap in the
        // limit check below.
        ranges[r] = {int(platform::getLe16(at)), int(platform::getLe16(at + 2))};
    }
    std::vector<Node> nodes(static_cast<size_t>(count));
    std::vector<int> childrenFound(static_cast<size_t>(count), 0);
    for (size_t n = 0; n < nodes.size(); ++n) {
        const char* at = decoded + nodesAt + n * kNodeWords * 2;
        Node node{word(at), word(at + 2), word(at + 4), word(at + 6), word(at + 8), word(at + 10), word(at + 12)};
        // Only a node that is its own parent is caught here; longer loops show up in step 3.
        if (node.firstRange < 0 || node.srcRanges < 0 || node.trsRanges < 0 || node.children < 0 ||
            size_t(node.firstRange) + size_t(node.srcRanges) + size_t(node.trsRanges) > ranges.size() ||
            node.parent < -1 || node.parent >= count || node.parent == int(n))
            return ToolAnalyzeResult::Refused;
        for (int r = 0; r < node.srcRanges + node.trsRanges; ++r) {
            const Range& range = ranges[size_t(node.firstRange + r)];
            const size_t limit = r < node.srcRanges ? out->source.size() : out->translation.size();
            if (size_t(range.start) + size_t(range.length) > limit)
                return ToolAnalyzeResult::Refused;
        }
        if (node.parent >= 0)
            ++childrenFound[size_t(node.parent)];
        nodes[n] = node;
    }
    // The later steps tell words from phrases by children but climb by parent, so the two must
    // agree.
    for (size_t n = 0; n < nodes.size(); ++n)
        if (childrenFound[n] != nodes[n].children)
            return ToolAnalyzeResult::Refused;

    // 1. The shown leaves, in source order.
    for (const Node& node : nodes) {
        // In EJ only childless nodes become words; in JE nodes with children are shown too, so
        // leaves may overlap.
        if (node.marker < 0 || (ej && node.children > 0) || node.srcRanges == 0)
            continue;
        CtoolAnalyzeLeaf leaf;
        leaf.srcStart = ranges[size_t(node.firstRange)].start;
        leaf.srcLength = ranges[size_t(node.firstRange)].length;
        if (node.trsRanges > 0) {
            // Translation ranges follow the source ones: with firstRange 4 and srcRanges 2 the
            // equivalent is range 6. Only the first range of each side is used.
            leaf.trsStart = ranges[size_t(node.firstRange + node.srcRanges)].start;
            leaf.trsLength = ranges[size_t(node.firstRange + node.srcRanges)].length;
        }
        leaf.pos = node.pos;
        insertOrdered(out->leaves, leaf);
    }

    // 2. What lies between the leaves and is more than blanks.
    std::vector<CtoolAnalyzeLeaf> gaps;
    size_t from = 0;
    // For "The big dog" with leaves at 0-3 and 8-11, the gap 3-8 becomes a leaf with start 3 and
    // length 4: the leading blank stays, the trailing one is cut. Gaps are collected apart because
    // inserting into out->leaves would upset the loop over it.
    auto gap = [&](size_t to) {
        if (to > from && !onlyBlanks(out->source, from, to)) {
            CtoolAnalyzeLeaf g;
            g.srcStart = int(from);
            g.srcLength = int(cutTrailingBlanks(out->source, from, to) - from);
            gaps.push_back(g);
        }
    };
    for (const CtoolAnalyzeLeaf& leaf : out->leaves) {
        gap(size_t(leaf.srcStart));
        // The maximum keeps a short leaf inside a longer one from moving the covered end back.
        from = std::max(from, size_t(leaf.srcStart + leaf.srcLength));
    }
    gap(out->source.size());
    for (const CtoolAnalyzeLeaf& g : gaps)
        insertOrdered(out->leaves, g);

    // 3. The phrases: every node with children spans the shown words below it; its
    // depth is that of its deepest chain. Parents are followed at most count
    // steps, so a loop in the links is refused rather than followed forever.
    std::vector<int> depth(nodes.size(), 0), low(nodes.size(), -1), high(nodes.size(), -1);
    for (size_t n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        int start = -1, end = -1;
        // Unlike step 1, this takes the extent of all source ranges of the node.
        for (int r = 0; r < node.srcRanges; ++r) {
            const Range& range = ranges[size_t(node.firstRange + r)];
            start = start < 0 ? range.start : std::min(start, range.start);
            end = std::max(end, range.start + range.length);
        }
        int steps = 0, up = node.parent, below = 1;
        for (; up >= 0; up = nodes[size_t(up)].parent, ++below) {
            if (++steps > count)
                return ToolAnalyzeResult::Refused;
            // below counts the links up to this ancestor. For a word under A under B, the word
            // gives A 1 and B 2, and A's own walk leaves B at 2.
            depth[size_t(up)] = std::max(depth[size_t(up)], below);
            if (node.children == 0 && node.marker >= 0 && start >= 0) {
                low[size_t(up)] = low[size_t(up)] < 0 ? start : std::min(low[size_t(up)], start);
                high[size_t(up)] = std::max(high[size_t(up)], end);
            }
        }
    }
    // A node with no shown text below it has low -1 and gives no phrase. maxDepth counts only the
    // phrases kept under the limit.
    for (size_t n = 0; n < nodes.size() && out->phrases.size() < size_t(TOOL_ANALYZE_PHRASE_MAX); ++n) {
        if (nodes[n].children == 0 || low[n] < 0)
            continue;
        out->phrases.push_back({depth[n], low[n], high[n] - low[n], nodes[n].pos});
        out->maxDepth = std::max(out->maxDepth, depth[n]);
    }
    return ToolAnalyzeResult::Built;
}

}  // namespace

// A negative used is treated as 0 and so refused.
ToolAnalyzeResult toolAnalyzeBuild(const char* decoded, int used, bool ej, CtoolAnalyzeTables* out)
{
    *out = CtoolAnalyzeTables{};
    const ToolAnalyzeResult result = build(decoded, used > 0 ? size_t(used) : 0, ej, out);
    if (result == ToolAnalyzeResult::Refused)
        *out = CtoolAnalyzeTables{};
    return result;
}
