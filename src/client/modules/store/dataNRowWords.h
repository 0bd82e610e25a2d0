// The status and attribute words a row of the column stores carries, and the
// byte classes they are computed from, shared by the stores and the edit
// buffer that computes them.
#pragma once

#include "platform/wintypes.h"

// Sentence status word.
enum : WORD {
    DATAN_ST_TRANSLATED = 0x0001,
    DATAN_ST_TRLOCK = 0x0002,
    DATAN_ST_CARRIED = 0x0004,
    // 0x0008 (DATAN_ST_UNNUMBERED) in dataNSentList.h
    DATAN_ST_USERLOCK = 0x0010,
    DATAN_ST_GENERATION = 0x0F00,
    DATAN_GEN_MACHINE = 0x0100,
    DATAN_GEN_TM_EXACT = 0x0200,
    DATAN_GEN_TM_PATTERN = 0x0300,
    DATAN_GEN_TM_NEAR = 0x0400,
};

// Attribute word.
enum : WORD {
    DATAN_AT_CLASS = 0xF000,
    DATAN_AT_VISIBLE = 0x0800,
    DATAN_AT_COLORS = 0x03FF,
    DATAN_AT_COLOR = 0x007F,
    DATAN_AT_KEEP = 0x0080,
    DATAN_AT_TERMINATOR = 0x5800,
};

namespace datan {
// GetCharClass of a byte, from a table filled once: the attribute passes ask it
// for every byte of every sentence.
extern WORD g_charClass[256];
inline WORD charClass(unsigned char c) { return g_charClass[c]; }
// Whether the text holds a half-width kana, which the edit buffer normalises
// into another text (second bytes of double-byte characters aside).
bool hasHalfWidthKana(const char* text, int n);
}  // namespace datan
