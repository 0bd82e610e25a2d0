// Shift-JIS (code page 932) byte and character helpers: classes, text
// normalisation, the engine's packed code lists, part-of-speech names, and
// the input-method and user-interface conveniences.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

// Byte classes of GetCharClass (the class field of an attribute word).
#define SJIS_CLASS_SINGLE 0x0000
#define SJIS_CLASS_LEAD 0x1000
#define SJIS_CLASS_TRAIL 0x2000
#define SJIS_CLASS_CONTROL 0x3000
#define SJIS_CLASS_SPACE 0x4000
#define SJIS_CLASS_EOF 0x5000
#define SJIS_CLASS_HALFKANA 0x6000
#define SJIS_CLASS_FS 0x7000

// Kinds of GetSjisCharKind.
#define SJIS_KIND_INVALID (-1)
#define SJIS_KIND_SYMBOL 0
#define SJIS_KIND_KATAKANA 1
#define SJIS_KIND_HIRAGANA 2
#define SJIS_KIND_OTHER 3

WORD GetCharClass(BYTE ch);

BOOL IsSjisLeadByte(BYTE ch);
BOOL IsLeadByte(BYTE ch);
BOOL IsHalfKanaByte(BYTE ch);
BOOL IsKanaByte(BYTE ch);
BOOL IsSingleByteChar(BYTE ch);
BOOL IsCtrlSpace(BYTE ch);
BOOL IsLineEnd(BYTE ch);
// Brackets break a word only when mode is not 1.
BOOL IsWordBreakChar(BYTE ch, int mode);
// A valid second byte of a double-byte character.
BOOL IsSjisTrailByte(BYTE ch);

int GetSjisCharKind(BYTE first, BYTE second);

// 1 and the ASCII quote in *out for the full-width quotes 0x8165-0x8168.
int MapFullWidthQuote(WORD code, char* out);

// Full-width code of a half-width byte (0xA0-0xDF); 0 when the byte is a sound
// mark joined into `prev`, which is then updated. Other bytes come back as is.
WORD HalfKanaToFull(WORD& prev, BYTE ch);

// 1 when the bytes are valid Shift-JIS; sets the pending-byte flag.
BOOL IsValidSjisText(const char* text, int length);
// The pending-byte flag of the last IsValidSjisText: the chunk ended in a
// first byte without its second byte, or in a carriage return, which a
// chunked reader holds back for the next chunk.
BOOL GetSjisPendingByte();

// ASCII text of an 8-bit byte (0x80-0xFF) for English text; null below 0x80.
const char* GetEightBitText(BYTE ch);

// Returns the bytes written (no terminator). With bEightBit the destination
// needs up to eight bytes per source byte, else two.
int NormalizeText(char* dest, const char* src, int length, BOOL bQuote, BOOL bEightBit);
// Normalises in place (quotes mapped, no 8-bit conversion); TRUE when changed.
BOOL NormalizeString(CString& text);

// The word-span class of the character at text (0 letters and digits, 1
// other ASCII, 2 half-width katakana, 3 hiragana, 4 katakana, 5 the voiced
// sound and long-vowel marks, 6 kanji, 7 other double-byte characters);
// *length receives its byte count. A lead byte before the text's end 0 counts
// as one single character.
int GetWordSpanClass(const char* text, int* length);
// The span [*start, *end) of same-class characters around the character at
// byte offset position of a 0-ended text; a voiced or long-vowel mark joins
// the kana before it. Outside a run the span is that character alone.
void getWordSpan(const char* text, int position, int* start, int* end);

// 2: a "<$" tag, 1: other tags, 0: no "<" or no ">" after one.
int GetTagMarkType(const char* text);

// One variable-length code; advances pos.
int readVarCode(const BYTE*& pos);
// Expands a packed code list of packedBytes bytes into 16-bit words followed by
// its two strings. destBytes bounds the output. 0 on success; -1 on a null
// pointer, a list that ends before its count or strings say, or output that does not fit.
int ExpandCodeList(const BYTE* packed, int packedBytes, WORD* dest, int destBytes);

// Copies the CP932 part-of-speech name of a code into out (room for 16
// bytes); empty for an unknown code. Returns 0.
int GetPosName(WORD code, char* out);
int PosClassToIndex(int classCode, BOOL bEJ);
int PosIndexToClass(int index, BOOL bEJ);

// Input method of a window.
void ImeSetCompositionPos(HWND hWnd, int x, int y);
void ImeSetCompositionFont(HWND hWnd, HFONT hFont);
BOOL ImeGetOpenStatus(HWND hWnd);
BOOL ImeSetOpenStatus(HWND hWnd, BOOL bOpen);

// 1 shows the wait cursor, -1 takes it back.
void SetWaitCursor(int on);
// Message text of the main frame's status line; nothing without a main frame.
void SetStatusText(const char* text);
