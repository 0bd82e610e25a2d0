// The td_* decoder: the engine's translate information turned into the table layout the workbench reads.
#include "zavido.h"

#include "platform/byteorder.h"
#include "ejeglib.h"
#include "infoFormat.h"

#include <array>
#include <cstring>
#include <string>

namespace {
bool g_ready = false;
std::array<std::string, EG_POS_COUNT> g_names;

}  // namespace

extern "C" {

int td_init_ej(const char* folder)
{
    (void)folder;  // the names are built in; the folder held grammar tables once
    for (int i = 0; i < EG_POS_COUNT; ++i)
        g_names[size_t(i)] = ejeg::posName(i);
    g_ready = true;
    return 0;
}

int td_get_data_ej(const char* info, int infoBytes, char* buf, int size)
{
    if (!g_ready)
        return TD_ERR_NOT_INIT;
    if (!info || infoBytes <= 0 || !buf || size <= 0)
        return TD_ERR_FORMAT;
    // Read in place, as the information's reader would take it apart: a run
    // decodes every sentence's information, and building its elements one by
    // one cost more than the table they end in.
    ejeg::InfoLayout at;
    if (!at.read(info, size_t(infoBytes)))
        return TD_ERR_FORMAT;
    const auto* p = reinterpret_cast<const unsigned char*>(info);
    const size_t nEl = at.elements, srcBytes = at.sourceBytes, trnBytes = at.translationBytes;
    const size_t inEl = at.elementsAt, inR = at.rangesAt, inS = at.sourceAt, inT = at.translationAt;
    const size_t nRanges = at.listedRanges;
    const size_t elOff = TD_HEADER_BYTES, rOff = elOff + nEl * TD_ELEMENT_BYTES, sOff = rOff + nRanges * 4,
                 tOff = sOff + srcBytes, total = tOff + trnBytes;
    if (total > size_t(size) || total > 0xffff)
        return TD_ERR_SPACE;
    std::memset(buf, 0, TD_HEADER_BYTES);
    platform::putLe16(buf + 0, int(nEl));
    platform::putLe16(buf + 2, int(nRanges));
    platform::putLe16(buf + 4, int(elOff));
    platform::putLe16(buf + 6, int(rOff));
    platform::putLe16(buf + 8, int(srcBytes - 1));
    platform::putLe16(buf + 10, int(sOff));
    platform::putLe16(buf + 12, int(tOff));
    size_t r = 0;
    for (size_t i = 0; i < nEl; ++i) {
        const unsigned char* e = p + inEl + i * 16;
        const size_t first = size_t(platform::getLe16(e)),
                     ranges = size_t(platform::getLe16(e + 2)) + size_t(platform::getLe16(e + 4));
        char* out = buf + elOff + i * TD_ELEMENT_BYTES;
        platform::putLe16(out, int(r));
        // Counts, part of speech, children, attribute and parent as they are.
        std::memcpy(out + 2, e + 2, 12);
        std::memcpy(buf + rOff + r * 4, p + inR + first * 4, ranges * 4);
        r += ranges;
    }
    std::memcpy(buf + sOff, p + inS, srcBytes);
    std::memcpy(buf + tOff, p + inT, trnBytes);
    return int(total);
}

const char* td_get_posname_ej(int pos)
{
    if (!g_ready)
        td_init_ej("");
    return g_names[size_t(pos >= 0 && pos < EG_POS_COUNT ? pos : 0)].c_str();
}

int td_end_ej(void)
{
    g_ready = false;
    return 0;
}

}
