// Fuzzes the reader of the pair file's defined-word block: whatever records it
// takes must write back to a block that reads as the same records and flag.
#include "defwordData.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool same(const CdataDefinedWordList& a, const CdataDefinedWordList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const CdataDefinedWordRecord* x = a.GetAt(i);
        const CdataDefinedWordRecord* y = b.GetAt(i);
        if (x->m_strHeadword != y->m_strHeadword || x->m_strTranslation != y->m_strTranslation ||
            x->m_strMeaningCode != y->m_strMeaningCode)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CdataDefinedWordList first;
    int use = 0;
    DefwordDecodeBlock(data, int(size), &first, &use);
    const std::vector<BYTE> block = DefwordEncodeBlock(first, use);
    CdataDefinedWordList again;
    int useAgain = 0;
    DefwordDecodeBlock(block.data(), int(block.size()), &again, &useAgain);
    if (!same(first, again) || (first.GetCount() && use != useAgain))
        std::abort();
    return 0;
}
