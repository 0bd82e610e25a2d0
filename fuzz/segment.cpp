// Fuzzes a segment manager (scanner and segmentation) on arbitrary text: the
// English one, or the Japanese one with QUILLON_FUZZ_JAPANESE; every segment must lie inside the text,
// and the text segmented as a chunk (read in place) must give the same segments.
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
    const int count = mgr.GetSegmentCount();
    for (int i = 0; i < count; ++i) {
        const CSegPos& s = mgr.GetSegment(i);
        if (s.offset < 0 || s.length < 0 || size_t(s.offset) + size_t(s.length) > size)
            __builtin_trap();
    }
    mgr.SegmentChunk(0, text.c_str(), int(size), 1);
    if (mgr.GetSegmentCount() != 2 * count)
        __builtin_trap();
    for (int i = 0; i < count; ++i) {
        const CSegPos& a = mgr.GetSegment(i);
        const CSegPos& b = mgr.GetSegment(count + i);
        if (a.offset != b.offset || a.length != b.length || a.flags != b.flags || a.regionKind != b.regionKind)
            __builtin_trap();
    }
    return 0;
}
