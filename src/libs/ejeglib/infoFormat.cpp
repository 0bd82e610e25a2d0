// Writing and reading the engine's translate information (layout in infoFormat.h).
#include "infoFormat.h"

#include "platform/byteorder.h"

#include <cstring>

namespace ejeg {

namespace {
// Keeps the low 16 bits of v, so signed and unsigned fields share one path: a parent of -1 is
// stored as FF FF and get16 turns it back into -1.
void put16(std::string& out, int v)
{
    char bytes[2];
    platform::putLe16(bytes, uint32_t(v));
    out.append(bytes, 2);
}
int get16(const unsigned char* p) { return int16_t(platform::getLe16(p)); }
unsigned getU16(const unsigned char* p) { return platform::getLe16(p); }
}  // namespace

std::string InfoBuilder::build() const
{
    std::string head = "QEJ1", el, ranges;
    int nRanges = 0;
    for (const InfoElement& e : elements) {
        // The count before this element's own ranges are added is its first range index: after an
        // element with 2 source ranges and 1 translation range, the next one starts at 3.
        put16(el, nRanges);
        put16(el, int(e.src.size()));
        put16(el, int(e.trs.size()));
        put16(el, e.pos);
        put16(el, e.children);
        put16(el, e.attr);
        put16(el, e.parent);
        put16(el, e.choice);
        for (const auto* side : {&e.src, &e.trs})
            for (const InfoRange& r : *side) {
                put16(ranges, r.start);
                put16(ranges, r.length);
                ++nRanges;
            }
    }
    put16(head, int(elements.size()));
    put16(head, nRanges);
    put16(head, int(source.size() + 1));
    put16(head, int(translation.size() + 1));
    std::string out = head + el + ranges + source;
    out.push_back('\0');
    out += translation;
    out.push_back('\0');
    return out;
}

// The fields are filled in before the checks finish, so they mean something only after true is
// returned.
bool InfoLayout::read(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    if (!data || size < 12 || std::memcmp(data, "QEJ1", 4) != 0)
        return false;
    elements = getU16(p + 4), ranges = getU16(p + 6), sourceBytes = getU16(p + 8), translationBytes = getU16(p + 10);
    // With 2 elements and 3 ranges, the ranges start at 12 + 32 = 44 and the source at 44 + 12 =
    // 56.
    elementsAt = 12, rangesAt = elementsAt + elements * 16, sourceAt = rangesAt + ranges * 4,
    translationAt = sourceAt + sourceBytes;
    // The size test must come first, as the later ones read the last byte of each text. An empty
    // text still counts 1 byte, its zero.
    if (translationAt + translationBytes > size || sourceBytes == 0 || translationBytes == 0
        || p[translationAt - 1] != 0 || p[translationAt + translationBytes - 1] != 0)
        return false;
    listedRanges = 0;
    for (size_t i = 0; i < elements; ++i) {
        const unsigned char* e = p + elementsAt + i * 16;
        const size_t listed = size_t(getU16(e + 2)) + getU16(e + 4);
        if (getU16(e) + listed > ranges)
            return false;
        // Elements may name the same ranges, so this sum can exceed the block's range count.
        listedRanges += listed;
    }
    return true;
}

bool InfoBuilder::parse(const char* data, size_t size)
{
    InfoLayout at;
    // A refused block leaves the builder unchanged, and the unchecked indexing below relies on
    // this test.
    if (!at.read(data, size))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const size_t nEl = at.elements, elOff = at.elementsAt, rOff = at.rangesAt;
    source.assign(data + at.sourceAt, at.sourceBytes - 1);
    translation.assign(data + at.translationAt, at.translationBytes - 1);
    elements.clear();
    for (size_t i = 0; i < nEl; ++i) {
        const unsigned char* e = p + elOff + i * 16;
        InfoElement x;
        const size_t first = getU16(e), ns = getU16(e + 2), nt = getU16(e + 4);
        for (size_t k = 0; k < ns + nt; ++k) {
            // With ns = 2 and nt = 1, k = 0 and 1 go to src and k = 2 to trs, matching the order
            // build writes.
            InfoRange r{uint16_t(getU16(p + rOff + (first + k) * 4)), uint16_t(getU16(p + rOff + (first + k) * 4 + 2))};
            (k < ns ? x.src : x.trs).push_back(r);
        }
        x.pos = int16_t(get16(e + 6));
        x.children = int16_t(get16(e + 8));
        x.attr = int16_t(get16(e + 10));
        x.parent = int16_t(get16(e + 12));
        x.choice = uint16_t(getU16(e + 14));
        elements.push_back(std::move(x));
    }
    return true;
}

}  // namespace ejeg
