// The td_* decoder: the engine's translate information turned into the table layout the workbench reads.
#include "zavido.h"

#include "ejeglib.h"
#include "infoFormat.h"

#include <array>
#include <cstring>
#include <string>

namespace {
bool g_ready = false;
std::array<std::string, EG_POS_COUNT> g_names;

void put16(char* p, int v)
{
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
}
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
    ejeg::InfoBuilder b;
    if (!b.parse(info, size_t(infoBytes)))
        return TD_ERR_FORMAT;
    size_t nRanges = 0;
    for (const auto& e : b.elements)
        nRanges += e.src.size() + e.trs.size();
    const size_t elOff = TD_HEADER_BYTES, rOff = elOff + b.elements.size() * TD_ELEMENT_BYTES,
                 sOff = rOff + nRanges * 4, tOff = sOff + b.source.size() + 1,
                 total = tOff + b.translation.size() + 1;
    if (total > size_t(size) || total > 0xffff)
        return TD_ERR_SPACE;
    std::memset(buf, 0, TD_HEADER_BYTES);
    put16(buf + 0, int(b.elements.size()));
    put16(buf + 2, int(nRanges));
    put16(buf + 4, int(elOff));
    put16(buf + 6, int(rOff));
    put16(buf + 8, int(b.source.size()));
    put16(buf + 10, int(sOff));
    put16(buf + 12, int(tOff));
    size_t r = 0;
    for (size_t i = 0; i < b.elements.size(); ++i) {
        const auto& e = b.elements[i];
        char* p = buf + elOff + i * TD_ELEMENT_BYTES;
        const int v[7] = {int(r), int(e.src.size()), int(e.trs.size()), e.pos, e.children, e.attr, e.parent};
        for (int k = 0; k < 7; ++k)
            put16(p + 2 * k, v[k]);
        for (const auto* side : {&e.src, &e.trs})
            for (const auto& range : *side) {
                put16(buf + rOff + r * 4, range.start);
                put16(buf + rOff + r * 4 + 2, range.length);
                ++r;
            }
    }
    std::memcpy(buf + sOff, b.source.c_str(), b.source.size() + 1);
    std::memcpy(buf + tOff, b.translation.c_str(), b.translation.size() + 1);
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
