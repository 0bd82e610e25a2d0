// Packing and unpacking of the JE translate information.
#include "jeInfo.h"

#include <cstring>

namespace jeeg {

namespace {

// Appends one code in the shortest form that holds it: 0x7F takes one byte, 0x80 becomes 80 80,
// 0x3FFF becomes BF FF and 0x4000 becomes C0 40 00. Any negative value goes out as 0xFF and is
// read back as -1.
void putCode(std::string& out, int v)
{
    if (v < 0) {
        out += char(0xFF);
    } else if (v < 0x80) {
        out += char(v);
    } else if (v < 0x4000) {
        out += char(0x80 | (v >> 8));
        out += char(v & 0xFF);
    } else if (v < 0x200000) {
        out += char(0xC0 | (v >> 16));
        out += char((v >> 8) & 0xFF);
        out += char(v & 0xFF);
    } else {
        // 0xFF is -1, so the four-byte form keeps its first byte below it.
        const unsigned u = unsigned(v) & 0x1EFFFFFFu;
        out += char(0xE0 | (u >> 24));
        out += char((u >> 16) & 0xFF);
        out += char((u >> 8) & 0xFF);
        out += char(u & 0xFF);
    }
}

// Reads one code at *p; false when the code runs past end.
bool getCode(const unsigned char*& p, const unsigned char* end, int* v)
{
    if (p >= end)
        return false;
    const unsigned b = *p;
    // The leading bits give the length: 0x05 is one byte, 0x85 starts two, 0xC5 three and 0xE5
    // four. 0xFF also begins with 111, so it is tested first; otherwise a -1 would swallow the
    // three codes after it.
    const size_t bytes = b == 0xFF || !(b & 0x80) ? 1 : !(b & 0x40) ? 2 : !(b & 0x20) ? 3 : 4;
    // The whole code must lie before end, since p[1] to p[3] are read below. On failure p has not
    // moved.
    if (size_t(end - p) < bytes)
        return false;
    if (b == 0xFF)
        *v = -1;
    else if (bytes == 1)
        *v = int(b);
    else if (bytes == 2)
        *v = int(((b & 0x3F) << 8) | p[1]);
    else if (bytes == 3)
        *v = int(((b & 0x1F) << 16) | (p[1] << 8) | p[2]);
    else
        *v = int(((b & 0x1F) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
    p += bytes;
    return true;
}

}  // namespace

// Collects the header, the element rows and the ranges as plain words, then encodes them in that
// order and appends the texts and the choices. The two length bytes are reserved first and filled
// last, when the size is known.
std::string Info::pack() const
{
    std::vector<int> words(INFO_HEADER_WORDS, 0);
    size_t ranges = 0;
    for (const InfoElement& e : elements)
        ranges += e.src.size() + e.trs.size();
    // Positions are counted in words here and doubled for the header. With two elements the rows
    // start at word 16 and the ranges at 16 + 14 = 30, so the header holds 32 and 60.
    const size_t elementsAt = INFO_HEADER_WORDS, rangesAt = elementsAt + 7 * elements.size();
    const size_t count = rangesAt + 2 * ranges;
    words[0] = int(elements.size());
    words[1] = int(ranges);
    words[2] = int(2 * elementsAt);
    words[3] = int(2 * rangesAt);
    words[4] = int(source.size());
    words[5] = int(2 * count);
    words[6] = int(2 * count + source.size() + 1);
    words[INFO_MARKER_WORD] = analysed ? 0 : INFO_NO_ANALYSIS;
    std::vector<int> rangeWords;
    int first = 0;
    for (const InfoElement& e : elements) {
        words.insert(words.end(), {first, int(e.src.size()), int(e.trs.size()), e.pos, e.children, e.attr, e.parent});
        for (const auto* side : {&e.src, &e.trs})
            for (const InfoRange& r : *side)
                rangeWords.insert(rangeWords.end(), {r.start, r.length});
        // An element's first index counts ranges, source ranges before translation ranges. One
        // with one of each at index 0 makes the next element start at 2.
        first += int(e.src.size() + e.trs.size());
    }
    words.insert(words.end(), rangeWords.begin(), rangeWords.end());
    std::string out(2, '\0');
    putCode(out, int(words.size()));
    for (int w : words)
        putCode(out, w);
    out += source;
    out += '\0';
    out += translation;
    out += '\0';
    for (const InfoElement& e : elements)
        if (!e.children)
            putCode(out, e.choice);
    // The length field has 16 bits, so a longer block writes 0xFFFF there; the block itself is not
    // cut.
    const size_t size = std::min<size_t>(out.size(), 0xFFFF);
    out[0] = char(size & 0xFF);
    out[1] = char(size >> 8);
    return out;
}

bool Info::unpack(const char* data, size_t size)
{
    if (!data || size < 3)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    // The stored length is skipped: the bounds come from the size argument alone.
    p += 2;
    int count = 0;
    // A code takes at least one byte, so a count above size cannot be genuine. Refusing it here
    // also bounds the allocation below.
    if (!getCode(p, end, &count) || count < INFO_HEADER_WORDS || size_t(count) > size)
        return false;
    std::vector<int> w(static_cast<size_t>(count), 0);
    for (int& v : w)
        if (!getCode(p, end, &v))
            return false;
    const auto* src = reinterpret_cast<const char*>(p);
    const char* srcEnd = static_cast<const char*>(std::memchr(src, 0, size_t(end - p)));
    if (!srcEnd)
        return false;
    const char* trs = srcEnd + 1;
    const char* trsEnd = static_cast<const char*>(std::memchr(trs, 0, size_t(reinterpret_cast<const char*>(end) - trs)));
    if (!trsEnd)
        return false;
    p = reinterpret_cast<const unsigned char*>(trsEnd + 1);
    // The header must describe the tables the block holds and the texts it carries.
    const int nEl = w[0], nRanges = w[1];
    // Counted in 64 bits: the words come from outside and may be anything.
    if (nEl < 0 || nRanges < 0 || w[2] != 2 * INFO_HEADER_WORDS || w[3] != w[2] + 14LL * nEl
        || w[3] / 2 + 2LL * nRanges != count || w[4] != int(srcEnd - src))
        return false;
    Info out;
    out.source.assign(src, srcEnd);
    out.translation.assign(trs, trsEnd);
    out.analysed = w[INFO_MARKER_WORD] != INFO_NO_ANALYSIS;
    const size_t rangesAt = size_t(w[3] / 2);
    for (int i = 0; i < nEl; ++i) {
        const int* e = &w[size_t(INFO_HEADER_WORDS + 7 * i)];
        const int first = e[0], nSrc = e[1], nTrs = e[2];
        // Summed in 64 bits so that large values cannot overflow. Once it holds, first + r stays
        // below nRanges, which keeps the range lookup inside w.
        if (first < 0 || nSrc < 0 || nTrs < 0 || 0LL + first + nSrc + nTrs > nRanges)
            return false;
        InfoElement el;
        for (int r = 0; r < nSrc + nTrs; ++r) {
            const int* at = &w[rangesAt + size_t(2 * (first + r))];
            if (at[0] < 0 || at[1] < 0 || at[0] > 0xFFFF || at[1] > 0xFFFF)
                return false;
            (r < nSrc ? el.src : el.trs).push_back({uint16_t(at[0]), uint16_t(at[1])});
        }
        el.pos = e[3];
        el.children = e[4];
        el.attr = e[5];
        el.parent = e[6];
        // Choices follow the texts without an index, in element order. The test must match the one
        // in pack(), or later choices would go to the wrong words.
        if (!el.children && !getCode(p, end, &el.choice))
            return false;
        out.elements.push_back(std::move(el));
    }
    *this = std::move(out);
    return true;
}

}  // namespace jeeg
