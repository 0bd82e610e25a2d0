// The engine's translate information, as eg_getinfo writes it and eg_setinfo and
// the decoder read it. Little-endian:
//   0  "QEJ1"            4  u16 elements     6  u16 ranges
//   8  u16 source bytes  10 u16 translation bytes (each with its zero)
//   12 elements, 8 x i16: range index, source ranges, translation ranges,
//      part of speech, children, attribute, parent element, chosen equivalent
//   then ranges (u16 start, u16 length; source ranges of an element first),
//   then the source and the translation, zero-terminated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ejeg {

// Attribute codes of an element (word 5). Bit 15 set: not coloured.
enum { ATTR_WORD = 1, ATTR_FUNCTION = 2, ATTR_UNKNOWN = 3, ATTR_NOTRANS = 4, ATTR_PHRASE = 5 };

struct InfoRange {
    uint16_t start, length;
};

struct InfoElement {
    std::vector<InfoRange> src, trs;
    int16_t pos = 0;
    int16_t children = 0;
    int16_t attr = 0;
    int16_t parent = -1;
    uint16_t choice = 0;
};

// Where the parts of an information block lie, read from its header. read
// refuses a block whose parts do not fit in size bytes, whose texts lack
// their zero or whose elements name ranges beyond the block's.
struct InfoLayout {
    size_t elements = 0, ranges = 0, sourceBytes = 0, translationBytes = 0;
    size_t elementsAt = 0, rangesAt = 0, sourceAt = 0, translationAt = 0;
    // The ranges the elements list, source and translation ones together.
    size_t listedRanges = 0;

    bool read(const char* data, size_t size);
};

struct InfoBuilder {
    std::string source, translation;
    std::vector<InfoElement> elements;

    std::string build() const;
    bool parse(const char* data, size_t size);
};

std::string posName(int pos);

}  // namespace ejeg
