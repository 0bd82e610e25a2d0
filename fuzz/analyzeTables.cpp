// Fuzzes the analysis window's table building from decoded information, and
// the way there from what the engines store: the first byte picks decoded
// bytes as they stand (EJ or JE), an EJ information blob through its decoder,
// or a JE packed code list through its expander. Whatever it is given, the
// builder either refuses the block whole or gives tables whose every range
// lies in its texts.
#include "client/modules/tool/toolAnalyzeTables.h"
#include "client/modules/util/utilSjis.h"
#include "zavido.h"

#include <cstdint>
#include <vector>

namespace {

enum : int { kDecodedBytes = 26640 };  // the window's decode room

bool within(int start, int length, size_t size)
{
    return start >= 0 && length >= 0 && size_t(start) + size_t(length) <= size;
}

void check(const CtoolAnalyzeTables& t, ToolAnalyzeResult r)
{
    if (r != ToolAnalyzeResult::Built) {
        if (!t.leaves.empty() || !t.phrases.empty())
            __builtin_trap();
        return;
    }
    if (t.leaves.size() > TOOL_ANALYZE_LEAF_MAX || t.phrases.size() > TOOL_ANALYZE_PHRASE_MAX)
        __builtin_trap();
    int previous = -1;
    for (const CtoolAnalyzeLeaf& l : t.leaves) {
        if (!within(l.srcStart, l.srcLength, t.source.size()) || l.srcStart < previous)
            __builtin_trap();
        if (l.trsStart != -1 && !within(l.trsStart, l.trsLength, t.translation.size()))
            __builtin_trap();
        previous = l.srcStart;
    }
    for (const CtoolAnalyzePhrase& p : t.phrases)
        if (!within(p.start, p.span, t.source.size()) || p.depth < 1 || p.depth > t.maxDepth)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    td_init_ej("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0] % 4;
    ++data, --size;
    const char* bytes = reinterpret_cast<const char*>(data);
    CtoolAnalyzeTables t;
    if (pick < 2) {
        // Decoded bytes exactly as long as given, so that a read past them is seen.
        const std::vector<char> decoded(bytes, bytes + size);
        check(t, toolAnalyzeBuild(decoded.data(), int(decoded.size()), pick == 0, &t));
        return 0;
    }
    std::vector<char> buf(kDecodedBytes + 1, 0);
    int used = -1;
    if (pick == 2)
        used = td_get_data_ej(bytes, int(size), buf.data(), kDecodedBytes);
    else if (ExpandCodeList(data, int(size), reinterpret_cast<WORD*>(buf.data()), kDecodedBytes) == 0)
        used = kDecodedBytes;
    if (used >= 0)
        check(t, toolAnalyzeBuild(buf.data(), used, pick == 2, &t));
    return 0;
}
