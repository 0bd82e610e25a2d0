// The display lines of one side of a sentence: where each line starts, from
// the widths the canvas measures.
#pragma once

#include "platform/wintypes.h"

#include <vector>

class CeditNCanvas;

class CeditNWrap {
public:
    CeditNWrap() = default;
    ~CeditNWrap();
    CeditNWrap(const CeditNWrap&) = delete;
    CeditNWrap& operator=(const CeditNWrap&) = delete;

    short Init(CeditNCanvas* canvas);
    int Wrap(BOOL japanese, int width, const char* text, const WORD* attrs);
    int LineEnd(int k) const;
    void Clear();
    short Grow(int n);
    int GetLineCount() const { return m_nLines; }
    // The line starts as they stand, and the same state given back: a
    // sentence wrapped before takes its lines again without being measured.
    std::vector<int> GetLines() const;
    short SetLines(const std::vector<int>& lines);

private:
    CeditNCanvas* m_pCanvas = nullptr;
    int* m_pOffsets = nullptr;
    int m_nCapacity = 0;
    int m_nLines = 0;
};

// Width of one shown character at text[i] (a double-byte character in font
// 0, other bytes in the side's font, white space as one blank) and its byte
// count; 0 bytes for a byte that is not shown.
int EditNCharWidth(CeditNCanvas* canvas, BOOL japanese, const char* text, const WORD* attrs, int i, int* bytes);
