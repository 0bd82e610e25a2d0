// Fuzzes a segment manager (scanner and segmentation) on arbitrary text: the
// English one, or the Japanese one with QUILLON_FUZZ_JAPANESE; every segment must lie inside the text.
#include "client/modules/segment/segMgr.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
#ifdef QUILLON_FUZZ_JAPANESE
    CSegmentMgr_J mgr;
#else
    CSegmentMgr_E mgr(nullptr, nullptr);
#endif
    mgr.SetOptions(size ? data[0] & 0x0F : 0);
    mgr.SegmentText(text.c_str(), int(size), 1);
    for (int i = 0; i < mgr.GetSegmentCount(); ++i) {
        const CSegPos& s = mgr.GetSegment(i);
        if (s.offset < 0 || s.length < 0 || size_t(s.offset) + size_t(s.length) > size)
            __builtin_trap();
    }
    return 0;
}
