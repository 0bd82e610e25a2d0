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

// One character of a side as the pane shows it: its byte count (0 for a byte
// not shown), the font it is drawn in (0 for a double-byte character and for
// the Japanese side, else 1) and whether it draws at all (white space draws as
// one blank, control bytes not at all).
struct DeditNShownChar {
    int bytes = 0;
    int font = 0;
    bool drawn = false;
};
DeditNShownChar EditNShownChar(BOOL japanese, const char* text, const WORD* attrs, int i);

// Where each byte of `count` bytes of one side's text starts from the left of
// the text, measured in runs of one font as the pane draws them: edges[i] for
// byte i, edges[count] the whole width. Wrapping, hit tests and the caret all
// measure with it, so that they meet the drawn glyphs.
void EditNLineEdges(CeditNCanvas* canvas, BOOL japanese, const char* text, const WORD* attrs, int count,
                    std::vector<double>& edges);
