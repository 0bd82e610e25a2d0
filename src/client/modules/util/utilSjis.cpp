// Shift-JIS byte and character helpers.
#include "utilSjis.h"

#include "utilBlock16.h"
#include "platform/app.h"
#include "platform/ime.h"
#include "platform/mbctype.h"
#include "platform/stdids.h"
#include "platform/waitcursor.h"

#include <cctype>
#include <cstring>


namespace {

// Set by IsValidSjisText, read by the chunked file readers.
BOOL s_bPendingByte = FALSE;

// Full-width codes of the half-width bytes 0xA0-0xDF (JIS X 0201 to JIS X 0208).
const WORD s_halfKanaTable[64] = {
    0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340,  // A0-A7
    0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,  // A8-AF
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C,  // B0-B7
    0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,  // B8-BF
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,  // C0-C7
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D,  // C8-CF
    0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,  // D0-D7
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,  // D8-DF
};

// These two marks follow a half-width kana as bytes of their own. Standing alone they map to
// 0x814A and 0x814B through the table above.
const BYTE kVoicedMark = 0xDE;
const BYTE kSemiVoicedMark = 0xDF;

// Replacements of the bytes 0x80-0xFF for English text.
const char* const s_eightBitTable[128] = {
    "C", " ", ",", "f", "\"", "...", "!", "!!",
    "^", "0/00", "S", "<", "OE", " ", "Z", " ",
    " ", "`", "'", "\"", "\"", "*", "-", "-",
    "~", "TM", "s", ">", "oe", " ", "z", "Y",
    " ", "!", "c.", "l.", "*", "Yen", "|", "Section",
    ":", "(C)", "a", "<<", "-", "-", "(R)", "-",
    "deg.", "+/-", "2", "3", "'", "micro", "|", "*",
    ",", "1", "0", ">>", "1/4", "1/2", "3/4", "?",
    "A", "A", "A", "A", "A", "A", "AE", "C",
    "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "*",
    "PHI", "U", "U", "U", "U", "Y", "P", "B",
    "a", "a", "a", "a", "a", "a", "ae", "c",
    "e", "e", "e", "e", "i", "i", "i", "i",
    "o", "n", "o", "o", "o", "o", "o", "/",
    "phi", "u", "u", "u", "u", "y", "p", "Y",
};

// In CP932 this row keeps plain, voiced and semi-voiced forms side by side, for example 0x836E,
// 0x836F and 0x8370. Only the plain codes are listed, so a character that already took a mark
// cannot take a second one.
bool takesSemiVoicedMark(WORD code)
{
    // HA HI FU HE HO
    return code == 0x836E || code == 0x8371 || code == 0x8374 || code == 0x8377 || code == 0x837A;
}

bool takesVoicedMark(WORD code)
{
    // KA KI KU KE KO, SA SI SU SE SO, TA TI TU TE TO
    static const WORD kVoiced[] = {0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358,
                                   0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367};
    // The HA row takes both marks, so its codes are not repeated in kVoiced.
    if (takesSemiVoicedMark(code))
        return true;
    for (WORD v : kVoiced)
        if (v == code)
            return true;
    return false;
}

// Whether every one of the 16 bytes at p is plain: tab, line feed or
// 0x20-0x7E, each a whole valid character that NormalizeText copies
// unchanged in either mode and after which no double-byte character is open.
bool isPlainBlock(const BYTE* p)
{
#if defined(__SSE2__)
    // Loads 16 bytes at once, so the caller must have 16 readable bytes at p. Carriage return
    // stays outside both ranges because NormalizeText has to look at the byte after it.
    const __m128i v = block16::load(p);
    return block16::all(_mm_or_si128(block16::within(v, 0x20, 0x7E), block16::within(v, 0x09, 0x0A)));
#else
    for (int k = 0; k < 16; ++k)
        if (!((p[k] >= 0x20 && p[k] <= 0x7E) || p[k] == 0x09 || p[k] == 0x0A))
            return false;
    return true;
#endif
}

// The length, in whole blocks of 16, of the plain stretch at p.
int plainRun(const BYTE* p, int length)
{
    int run = 0;
    // A block with a single other byte ends the run, and a tail shorter than 16 is left to the
    // caller's byte loop: 40 plain bytes give 32. The caller must start at a character boundary,
    // since second bytes from 0x40 to 0x7E would pass as plain.
    while (run + 16 <= length && isPlainBlock(p + run))
        run += 16;
    return run;
}

}  // namespace

// Sorts one byte into a class for the text walkers. It knows nothing of the byte before, so a
// second byte must be skipped by the caller and not passed in. The order of the tests matters: the
// control test covers everything below 0x20 and would swallow the white space, 0x1A, 0x1B and 0x1C
// picked out earlier.
WORD GetCharClass(BYTE ch)
{
    if (IsSjisLeadByte(ch))
        return SJIS_CLASS_LEAD;
    if (ch >= 0xA0 && ch <= 0xDF)
        return SJIS_CLASS_HALFKANA;
    if ((ch >= 0x09 && ch <= 0x0D) || ch == 0x20)
        return SJIS_CLASS_SPACE;
    if (ch == 0x1A || ch == 0x1B)
        return SJIS_CLASS_EOF;
    if (ch == 0x1C)
        return SJIS_CLASS_FS;
    if (ch < 0x20 || ch == 0x7F || ch == 0x80 || ch >= 0xFD)
        return SJIS_CLASS_CONTROL;
    return SJIS_CLASS_SINGLE;
}

BOOL IsSjisLeadByte(BYTE ch)
{
    return IsCp932LeadByte(ch);
}

BOOL IsLeadByte(BYTE ch)
{
    return IsSjisLeadByte(ch);
}

// Includes 0xA0, which the conversion table turns into the full-width space 0x8140.
BOOL IsHalfKanaByte(BYTE ch)
{
    return ch >= 0xA0 && ch <= 0xDF;
}

BOOL IsKanaByte(BYTE ch)
{
    return IsHalfKanaByte(ch);
}

// Narrower than the white-space class: tab, line feed and carriage return pass, while 0x0B and
// 0x0C do not.
BOOL IsSingleByteChar(BYTE ch)
{
    return ch == 0x09 || ch == 0x0A || ch == 0x0D || (ch >= 0x20 && ch <= 0x7E) || IsHalfKanaByte(ch);
}

BOOL IsCtrlSpace(BYTE ch)
{
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20;
}

BOOL IsLineEnd(BYTE ch)
{
    return ch >= 0x0A && ch <= 0x0D;
}

// The two hex ranges are the characters ( ) * + , - . / and : ; < = > ?. Backslash and the
// brackets also occur as second bytes of double-byte characters, so pass only bytes known to be
// whole characters.
BOOL IsWordBreakChar(BYTE ch, int mode)
{
    if (IsCtrlSpace(ch) || ch == '!' || ch == '&' || (ch >= 0x28 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x3F) ||
        ch == '\\')
        return TRUE;
    // In mode 1 brackets and braces stay part of the word; in every other mode they break it.
    if (ch == '[' || ch == ']' || ch == '{' || ch == '}')
        return mode != 1;
    return FALSE;
}

BOOL IsSjisTrailByte(BYTE ch)
{
    return IsCp932TrailByte(ch);
}

int GetSjisCharKind(BYTE first, BYTE second)
{
    const unsigned int code = (static_cast<unsigned int>(first) << 8) | second;
    // Tested first because this code lies in the symbol range and would otherwise be reported as a
    // symbol.
    if (code == 0x815B)  // the long-vowel mark goes with katakana
        return SJIS_KIND_KATAKANA;
    // The full-width space 0x8140 is named separately because _ismbcsymbol starts at 0x8141.
    if (_ismbcsymbol(code) || code == 0x8140)
        return SJIS_KIND_SYMBOL;
    if (_ismbckata(code))
        return SJIS_KIND_KATAKANA;
    if (_ismbchira(code))
        return SJIS_KIND_HIRAGANA;
    // The level 0 range also spans the kana and symbols, so this test has to come after theirs.
    if (_ismbcl0(code) || _ismbcl1(code) || _ismbcl2(code))
        return SJIS_KIND_OTHER;
    return SJIS_KIND_INVALID;
}

// Maps both the opening and the closing form to the same ASCII quote. On a return of 0 *out is
// left untouched.
int MapFullWidthQuote(WORD code, char* out)
{
    if (code == 0x8165 || code == 0x8166) {
        *out = '\'';
        return 1;
    }
    if (code == 0x8167 || code == 0x8168) {
        *out = '"';
        return 1;
    }
    return 0;
}

// Converts one half-width byte, with prev as the last double-byte character written. A return of 0
// means the mark was merged: prev now holds the combined code and the caller must overwrite its
// last two output bytes. Otherwise the caller writes the returned code and updates prev itself. A
// byte that is not half-width kana comes back unchanged.
WORD HalfKanaToFull(WORD& prev, BYTE ch)
{
    if (!IsHalfKanaByte(ch))
        return ch;
    // Only a full-width katakana can absorb a mark. After other text prev is 0 or outside this
    // range, and the mark is converted as a character of its own.
    if (prev >= 0x8341 && prev <= 0x8396) {
        if (ch == kSemiVoicedMark && takesSemiVoicedMark(prev)) {
            // HA 0x836E becomes PA 0x8370.
            prev = static_cast<WORD>(prev + 2);
            return 0;
        }
        if (ch == kVoicedMark) {
            // U has no voiced neighbour in the code table, so the +1 rule below cannot serve it.
            if (prev == 0x8345) {  // U becomes VU
                prev = 0x8394;
                return 0;
            }
            if (takesVoicedMark(prev)) {
                // KA 0x834A becomes GA 0x834B. A further mark finds 0x834B in neither list and
                // stands alone.
                prev = static_cast<WORD>(prev + 1);
                return 0;
            }
        }
    }
    return s_halfKanaTable[ch - 0xA0];
}

// Checks that each first byte has a proper second byte and that no control byte occurs. Null or
// empty text is valid. A first byte cut off by the end of the buffer is not an error but sets the
// pending flag, because the rest may arrive with the next chunk.
BOOL IsValidSjisText(const char* text, int length)
{
    s_bPendingByte = FALSE;
    const BYTE* p = reinterpret_cast<const BYTE*>(text);
    if (!p || length <= 0)
        return TRUE;
    BOOL bValid = TRUE;
    bool bLeadMissingTrail = false;
    // After a failure the walk goes on only to find the character boundary at
    // the end, so that a reader that keeps the chunk still holds back the
    // right byte.
    for (int i = 0; i < length; ++i) {
        if (const int run = plainRun(p + i, length - i); run > 0) {
            // One less than the run, because the loop's own increment adds the last step.
            i += run - 1;
            continue;
        }
        const WORD cls = GetCharClass(p[i]);
        if (cls == SJIS_CLASS_LEAD) {
            if (i + 1 >= length) {
                bLeadMissingTrail = true;
                break;
            }
            if (!IsSjisTrailByte(p[i + 1])) {
                bValid = FALSE;
                // The bad first byte is stepped over alone, so the byte after it is still judged
                // as a possible character start.
                continue;
            }
            ++i;
        } else if (cls == SJIS_CLASS_CONTROL) {
            bValid = FALSE;
        }
    }
    // A final carriage return is also held back, since its line feed may open the next chunk;
    // converted separately, the pair would give two line ends.
    s_bPendingByte = bLeadMissingTrail || p[length - 1] == '\r';
    return bValid;
}

// Describes the latest IsValidSjisText call only. The flag is one variable for the whole program,
// so read it before another text is checked.
BOOL GetSjisPendingByte()
{
    return s_bPendingByte;
}

const char* GetEightBitText(BYTE ch)
{
    return ch >= 0x80 ? s_eightBitTable[ch - 0x80] : nullptr;
}

// Writes converted text to dest and returns the byte count, without a terminator. It stops at
// length or at the first zero byte. In the normal mode a source byte yields at most two bytes;
// with bEightBit it can yield seven, as 0xA7 gives "Section", so dest must be sized for the mode.
// bQuote has no effect in eight-bit mode.
int NormalizeText(char* dest, const char* src, int length, BOOL bQuote, BOOL bEightBit)
{
    const BYTE* s = reinterpret_cast<const BYTE*>(src);
    int out = 0;
    WORD prev = 0;  // the last double-byte character written, else 0
    for (int i = 0; i < length && s[i] != 0; ++i) {
        // Most text is long stretches that come out as they went in.
        if (const int run = plainRun(s + i, length - i); run > 0) {
            // Copying a run must also clear prev, or a sound mark after it would alter a kana that
            // is no longer the last character written.
            std::memmove(dest + out, s + i, static_cast<size_t>(run));
            out += run;
            i += run - 1;
            prev = 0;
            continue;
        }
        const BYTE ch = s[i];
        // Drops the carriage return of a pair and lets the line feed write the single '\n'.
        if (ch == '\r' && i + 1 < length && s[i + 1] == '\n')
            continue;
        // A lone carriage return, vertical tab or form feed becomes a line end too.
        if (ch >= 0x0A && ch <= 0x0D) {
            dest[out++] = '\n';
            prev = 0;
            continue;
        }
        // Here every high byte is a character of its own, so the double-byte and kana rules below
        // must not see it. Control bytes are copied, unlike in the normal mode.
        if (bEightBit) {
            if (ch >= 0x80) {
                const char* text = s_eightBitTable[ch - 0x80];
                const size_t n = std::strlen(text);
                std::memcpy(dest + out, text, n);
                out += static_cast<int>(n);
            } else {
                dest[out++] = static_cast<char>(ch);
            }
            prev = 0;
            continue;
        }
        switch (GetCharClass(ch)) {
        case SJIS_CLASS_SINGLE:
        case SJIS_CLASS_SPACE:
            dest[out++] = static_cast<char>(ch);
            prev = 0;
            break;
        case SJIS_CLASS_LEAD: {
            if (i + 1 >= length || !IsSjisTrailByte(s[i + 1]))
                break;  // a first byte without its second byte is dropped
            const WORD code = static_cast<WORD>((ch << 8) | s[i + 1]);
            char quote = 0;
            // A replaced quote is one byte long, so prev is cleared: the merge step below rewrites
            // two bytes and relies on prev describing exactly those.
            if (bQuote && MapFullWidthQuote(code, &quote)) {
                dest[out++] = quote;
                prev = 0;
            } else {
                dest[out++] = static_cast<char>(ch);
                dest[out++] = static_cast<char>(s[i + 1]);
                prev = code;
            }
            ++i;
            break;
        }
        case SJIS_CLASS_HALFKANA: {
            const WORD code = HalfKanaToFull(prev, ch);
            // For 0xB6 0xDE the first byte writes 0x83 0x4A, then the mark changes those two bytes
            // to 0x83 0x4B. A merge needs a nonzero prev, so two bytes are there to rewrite.
            if (code == 0) {
                // The sound mark joined the character just written.
                dest[out - 2] = static_cast<char>(prev >> 8);
                dest[out - 1] = static_cast<char>(prev & 0xFF);
            } else {
                dest[out++] = static_cast<char>(code >> 8);
                if (code & 0xFF)
                    dest[out++] = static_cast<char>(code & 0xFF);
                prev = code;
            }
            break;
        }
        default:
            // Of the bytes that reach this case only 0x1B is kept; the rest, such as 0x1A and
            // 0x1C, vanish from the output.
            if (ch == 0x1B)
                dest[out++] = static_cast<char>(ch);
            prev = 0;
            break;
        }
    }
    return out;
}

// Normalizes in place with quotes mapped and double-byte rules on. TRUE means the text really
// changed, so a caller can skip an update on FALSE.
BOOL NormalizeString(CString& text)
{
    const int length = text.GetLength();
    if (length == 0)
        return FALSE;
    // Twice the length covers the worst case, where every byte is a half-width kana that turns
    // into two bytes.
    std::string buffer(static_cast<size_t>(length) * 2 + 1, '\0');
    const int n = NormalizeText(buffer.data(), text.GetString(), length, TRUE, FALSE);
    buffer.resize(static_cast<size_t>(n));
    if (buffer == text.str())
        return FALSE;
    text = buffer;
    return TRUE;
}

// Returns 2 when some '<' is directly followed by '$', 1 when there are only other '<', and 0
// unless a '>' comes after an opening. So "<b>" gives 1, "<$b>" gives 2 and ">b<" gives 0. The
// scan covers at most the first 32768 bytes.
int GetTagMarkType(const char* text)
{
    if (!text || !*text)
        return 0;
    const BYTE* p = reinterpret_cast<const BYTE*>(text);
    int opens = 0;
    int closes = 0;
    int type = 0;
    for (int i = 0; i < 32768 && p[i] != 0; ++i) {
        if (IsSjisLeadByte(p[i])) {
            if (p[i + 1] == 0)
                break;
            ++i;
            continue;
        }
        if (p[i] == '<') {
            ++opens;
            if (p[i + 1] == '$')
                type = 2;
            else if (type != 2)
                type = 1;
        } else if (p[i] == '>' && opens > 0) {
            ++closes;
        }
    }
    return (opens > 0 && closes > 0) ? type : 0;
}

// Reads a number whose leading bits tell its size, high byte first, and moves pos past it. It has
// no end to check against, so the caller must know that varCodeBytes of the first byte are
// available.
int readVarCode(const BYTE*& pos)
{
    const BYTE b0 = *pos++;
    // This value would otherwise start a four-byte code; it is reserved as a one-byte -1.
    if (b0 == 0xFF)
        return -1;
    if (!(b0 & 0x80))
        return b0;
    if (!(b0 & 0x40)) {
        // Bit 6 is known to be clear, so six value bits remain: 0x81 0x05 gives 0x105, or 261.
        const int value = ((b0 & 0x7F) << 8) | pos[0];
        pos += 1;
        return value;
    }
    if (!(b0 & 0x20)) {
        // Bit 5 is clear here: 0xC1 0x00 0x02 gives 0x10002, or 65538.
        const int value = ((b0 & 0x3F) << 16) | (pos[0] << 8) | pos[1];
        pos += 2;
        return value;
    }
    const int value = static_cast<int>((static_cast<unsigned int>(b0 & 0x1F) << 24) | (pos[0] << 16) |
                                       (pos[1] << 8) | pos[2]);
    pos += 3;
    return value;
}

namespace {
// Bytes of the code whose first byte is b0, as readVarCode takes them.
int varCodeBytes(BYTE b0)
{
    if (b0 == 0xFF || !(b0 & 0x80))
        return 1;
    return !(b0 & 0x40) ? 2 : !(b0 & 0x20) ? 3 : 4;
}
}  // namespace

// Unpacks a count, that many codes and two zero-terminated strings into dest, with the strings
// directly after the codes. Returns 0, or -1 when the input is cut short or dest is too small. On
// a late failure dest may already hold some codes.
int ExpandCodeList(const BYTE* packed, int packedBytes, WORD* dest, int destBytes)
{
    if (!packed || !dest || packedBytes < 3)
        return -1;
    // The first two bytes are stepped over unread, and the count starts at the third.
    const BYTE* p = packed + 2;
    const BYTE* const end = packed + packedBytes;
    auto next = [&](int& value) {
        if (p >= end || end - p < varCodeBytes(*p))
            return false;
        value = readVarCode(p);
        return true;
    };
    int count = 0;
    // The size is checked before any code is written. The long long keeps a large count from
    // overflowing when doubled, and a count of -1 is refused.
    if (!next(count) || count < 0 || static_cast<long long>(count) * 2 > destBytes)
        return -1;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        if (!next(value))
            return -1;
        // Only the low 16 bits are kept, so a packed -1 is stored as 0xFFFF.
        dest[i] = static_cast<WORD>(value & 0xFFFF);
    }
    // Both strings must end inside the list.
    const char* first = reinterpret_cast<const char*>(p);
    const char* firstEnd = static_cast<const char*>(std::memchr(first, 0, size_t(end - p)));
    if (!firstEnd)
        return -1;
    const char* second = firstEnd + 1;
    const char* secondEnd =
        static_cast<const char*>(std::memchr(second, 0, size_t(reinterpret_cast<const char*>(end) - second)));
    if (!secondEnd)
        return -1;
    const size_t firstBytes = size_t(second - first), secondBytes = size_t(secondEnd + 1 - second);
    // Both terminators are counted: two codes with "ab" and "c" need 4 + 3 + 2 = 9 bytes.
    const long long total = static_cast<long long>(count) * 2 + firstBytes + secondBytes;
    if (total > destBytes)
        return -1;
    char* strings = reinterpret_cast<char*>(dest + count);
    std::memcpy(strings, first, firstBytes);
    std::memcpy(strings + firstBytes, second, secondBytes);
    return 0;
}

// Copies the CP932 name for a code to out, which needs room for 9 bytes: the longest name has 8,
// plus the terminator.
int GetPosName(WORD code, char* out)
{
    // CP932 bytes of the names, written as escapes.
    const char* name = "";
    // Only bits 4 to 7 choose the group, so 0x0100 looks like group 0 and has to be compared as a
    // whole.
    const int high = code & 0xF0;
    if (code == 0x0100)
        name = "\x95\xb6";  // sentence
    else if (high == 0x10)
        name = "\x96\xbc\x8e\x8c";  // noun
    else if (high == 0x20) {
        switch (code & 0xFF) {
        case 0x21: name = "\x93\xae\x8e\x8c"; break;                  // verb
        case 0x22: name = "\x8c\x60\x97\x65\x8e\x8c"; break;          // adjective
        case 0x23: name = "\x8c\x60\x97\x65\x93\xae\x8e\x8c"; break;  // adjectival verb
        default: name = "\x8a\x88\x97\x70\x8c\xea"; break;            // inflected word
        }
    } else if (high == 0x30)
        name = "\x95\x9b\x8e\x8c";  // adverb
    else if (high == 0x40)
        name = "\x8c\xc0\x92\xe8\x8e\x8c";  // determiner
    else if (high == 0x50)
        name = "\x95\xc0\x97\xf1\x8e\x8c";  // coordinator
    else if (high == 0x60)
        name = "\x90\xda\x91\xb1\x8e\x8c";  // conjunction
    else if (high == 0xA0)
        name = "\x8a\xb4\x93\xae\x8e\x8c";  // interjection
    std::strcpy(out, name);
    return 0;
}

// Turns the low four bits of a class into a list index, with a separate table for each direction.
// In both tables PosIndexToClass undoes the mapping for classes 1 to 5, and with bEJ also for 0
// and 6 to 8.
int PosClassToIndex(int classCode, BOOL bEJ)
{
    static const int kEJ[9] = {5, 4, 6, 11, 9, 7, 8, 10, 12};
    static const int kJE[9] = {0, 12, 8, 9, 11, 10, 0, 0, 0};
    const int n = classCode & 0x0F;
    if (n > 8)
        return 0;
    if (bEJ)
        return kEJ[n];
    // Without bEJ, a code with only its upper four bits set gives 15, which PosIndexToClass does
    // not accept and turns into 0.
    if (n == 0)
        return (classCode & 0xF0) ? 15 : 0;
    return kJE[n];
}

// Inverse of PosClassToIndex: with bEJ, index 11 gives class 3, and class 3 gives index 11. An
// index outside 4 to 12 gives 0, which with bEJ is also the proper class of index 5.
int PosIndexToClass(int index, BOOL bEJ)
{
    // Indexes 4 to 12 of the part-of-speech list.
    static const int kEJ[9] = {1, 0, 2, 5, 6, 4, 7, 3, 8};
    static const int kJE[9] = {0, 0, 0, 0, 2, 3, 5, 4, 1};
    if (index < 4 || index > 12)
        return 0;
    return bEJ ? kEJ[index - 4] : kJE[index - 4];
}

void ImeSetCompositionPos(HWND hWnd, int x, int y)
{
    // (-1000, -1000) is where the panes park the caret while they rebuild it.
    POINT point;
    if (x != -1000 || y != -1000) {
        point.x = x;
        point.y = y;
    }
    platform::setImeCompositionPosition(hWnd, point);
}

namespace {

// The LOGFONT of a font handle (GetObject). The layer has no font objects
// yet, so no handle can be described and the composition font stays as it is.
bool describeFont(HFONT hFont, LOGFONT& font)
{
    (void)hFont;
    (void)font;
    return false;
}

}  // namespace

void ImeSetCompositionFont(HWND hWnd, HFONT hFont)
{
    LOGFONT font;
    if (!describeFont(hFont, font))
        return;
    platform::setImeCompositionFont(hWnd, font);
}

BOOL ImeGetOpenStatus(HWND hWnd)
{
    return platform::imeState(hWnd).open ? TRUE : FALSE;
}

BOOL ImeSetOpenStatus(HWND hWnd, BOOL bOpen)
{
    return platform::setImeOpen(hWnd, bOpen != FALSE) ? TRUE : FALSE;
}

void SetWaitCursor(int on)
{
    platform::setWaitCursor(on);
}

// Does nothing while there is no main window. SendMessage returns after the message is handled, so
// the text pointer is passed without a copy here; null is sent as an empty string.
void SetStatusText(const char* text)
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (!pMainWnd || !pMainWnd->GetSafeHwnd())
        return;
    pMainWnd->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Classes: 0 ASCII letters and digits, 1 other ASCII, 2 half-width kana, 3 hiragana, 4 katakana, 5
// marks shared by both kana, 6 kanji, 7 the rest. *length receives the bytes to advance, which
// getWordSpan uses to walk the text.
int GetWordSpanClass(const char* text, int* length)
{
    const BYTE c = static_cast<BYTE>(text[0]);
    *length = 1;
    if (c < 0x80)
        return std::isalnum(c) ? 0 : 1;
    if (c >= 0xA0 && c <= 0xDF)
        return 2;
    // A first byte right before the terminator counts as one byte, so a walk cannot step over the
    // end.
    if (text[1] == 0)
        return 7;
    *length = 2;
    const WORD w = static_cast<WORD>((c << 8) | static_cast<BYTE>(text[1]));
    if (w >= 0x829F && w <= 0x82F1)
        return 3;
    if (w >= 0x8340 && w <= 0x8396)
        return 4;
    if (w == 0x814A || w == 0x814B || w == 0x815B)
        return 5;
    // Kanji begin at 0x889F; what is left below that is full-width letters, symbols and the like.
    return w >= 0x889F ? 6 : 7;
}

// Finds the run of same-class characters around position and returns it as a half-open byte range.
// Position must be the first byte of a character. The walk starts at the beginning of the text
// because character boundaries cannot be found reliably by going backwards.
void getWordSpan(const char* text, int position, int* start, int* end)
{
    int at = 0;
    int runClass = GetWordSpanClass(text + position, &at);
    const bool kanaRun = runClass == 3 || runClass == 4;
    bool inRun = false;
    int runStart = 0, kana = -1, offset = 0, length = 0;
    // Runs up to and including the character at position, leaving runStart at the start of its run
    // and offset just behind it.
    for (; offset <= position && text[offset]; offset += length) {
        const int cls = GetWordSpanClass(text + offset, &length);
        if (runClass == 5) {
            // A kana of the other kind ends the run and starts its own.
            if (inRun && cls != kana && cls != 5)
                inRun = false;
            if (!inRun && (cls == 3 || cls == 4)) {
                inRun = true;
                runStart = offset;
                kana = cls;
            }
        } else if (cls == runClass) {
            if (!inRun) {
                inRun = true;
                runStart = offset;
            }
        } else if (!(cls == 5 && kanaRun)) {
            // A shared mark inside a kana run does not end it, but it cannot start one either.
            inRun = false;
        }
    }
    // Happens when position is on a shared mark with no kana before it to join; the span is then
    // that one character.
    if (!inRun) {
        *start = position;
        *end = position + at;
        return;
    }
    // The mark takes the kind of the kana before it. With katakana KO, 0x815B, HI, 0x815B and
    // position 2, the run starts at 0, continues as katakana and ends at 8.
    if (runClass == 5)
        runClass = kana;
    const bool kanaMarks = runClass == 3 || runClass == 4;
    while (text[offset]) {
        const int cls = GetWordSpanClass(text + offset, &length);
        if (cls != runClass && !(cls == 5 && kanaMarks))
            break;
        offset += length;
    }
    *start = runStart;
    *end = offset;
}
