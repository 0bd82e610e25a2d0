// The JE engine's translate information: a packed list of codes that the
// workbench's own expander turns into the table it reads for colouring, the
// assignment and the analysis. Packed form:
//   0  u16 byte length of the whole block
//   2  code count n, then n codes (1 to 4 bytes each: 0xxxxxxx; 10xxxxxx +1
//      byte; 110xxxxx +2; 111xxxxx +3; the byte 0xFF is -1)
//   then the source and the translation, each zero-terminated,
//   then one code per word element: the candidate chosen for it.
// Expanded, the n codes are 16-bit words, the texts right behind them:
//   word 0 element count, 1 range count, 2 byte offset of the elements
//   (7 words: first range, source ranges, translation ranges, part of
//   speech, children, attribute, parent), 3 byte offset of the ranges (start,
//   length), 4 source length, 5 and 6 byte offsets of the source and the
//   translation, 13 the marker: 4095 when the sentence has no analysis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jeeg {

enum { INFO_HEADER_WORDS = 16, INFO_MARKER_WORD = 13, INFO_NO_ANALYSIS = 4095 };

struct InfoRange {
    uint16_t start = 0, length = 0;
};

struct InfoElement {
    std::vector<InfoRange> src, trs;
    int pos = 0;
    int children = 0;
    int attr = 0;
    int parent = -1;
    int choice = 0;  // kept for word elements (no children)
};

struct Info {
    std::string source, translation;
    std::vector<InfoElement> elements;
    bool analysed = true;

    std::string pack() const;
    // Reads a packed block; false (and *this unchanged) when it breaks the form.
    bool unpack(const char* data, size_t size);
};

}  // namespace jeeg
