// Shift-JIS helpers: byte classes, normalisation, validity with the pending
// byte, tag marks, the engine's code lists and part-of-speech names.
#include "client/modules/util/utilSjis.h"

#include "platform/codepage.h"
#include "platform/app.h"
#include "platform/ime.h"
#include "platform/stdids.h"

#include <QApplication>
#include <QCursor>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs NormalizeText over the whole of src and returns exactly the bytes it reports. The buffer
// has eight bytes of room per source byte, because eight-bit mode can grow text: 0xA7 becomes
// "Section", seven bytes from one.
std::string normalize(const std::string& src, BOOL bQuote, BOOL bEightBit)
{
    std::string dest(src.size() * 8 + 1, '\0');
    const int n = NormalizeText(dest.data(), src.data(), static_cast<int>(src.size()), bQuote, bEightBit);
    // The length comes from the returned count, not from a terminator, so a wrong count shows up
    // as a failed comparison.
    dest.resize(static_cast<size_t>(n));
    return dest;
}

}  // namespace

TEST(UtilSjisTest, CharClassAtRangeBoundaries)
{
    // The bytes sit on both sides of the places where the class changes, so a range that is off by
    // one fails here. 0x1C, for example, has a class of its own between 0x1B (0x5000) and 0x1F
    // (0x3000).
    const struct {
        BYTE ch;
        WORD cls;
    } cases[] = {
        {0x00, 0x3000}, {0x08, 0x3000}, {0x09, 0x4000}, {0x0D, 0x4000}, {0x0E, 0x3000}, {0x19, 0x3000},
        {0x1A, 0x5000}, {0x1B, 0x5000}, {0x1C, 0x7000}, {0x1F, 0x3000}, {0x20, 0x4000}, {0x21, 0x0000},
        {0x7E, 0x0000}, {0x7F, 0x3000}, {0x80, 0x3000}, {0x81, 0x1000}, {0x9F, 0x1000}, {0xA0, 0x6000},
        {0xDF, 0x6000}, {0xE0, 0x1000}, {0xFC, 0x1000}, {0xFD, 0x3000}, {0xFF, 0x3000},
    };
    // The byte is cast to int for the message because a stream would print a BYTE as a character
    // and ignore std::hex.
    for (const auto& c : cases)
        EXPECT_EQ(GetCharClass(c.ch), c.cls) << std::hex << int(c.ch);
}

TEST(UtilSjisTest, BytePredicatesAtRangeBoundaries)
{
    // The predicates overlap, so each byte lists all five answers. 0x0B is a space and a line end
    // but not a single-byte character, while 0x0A is all three. 0xA0 counts as half-width kana
    // although the katakana proper start at 0xA1.
    const struct {
        BYTE ch;
        BOOL lead, kana, single, space, lineEnd;
    } cases[] = {
        {0x09, 0, 0, 1, 1, 0}, {0x0A, 0, 0, 1, 1, 1}, {0x0B, 0, 0, 0, 1, 1}, {0x0D, 0, 0, 1, 1, 1},
        {0x0E, 0, 0, 0, 0, 0}, {0x20, 0, 0, 1, 1, 0}, {0x7E, 0, 0, 1, 0, 0}, {0x7F, 0, 0, 0, 0, 0},
        {0x80, 0, 0, 0, 0, 0}, {0x81, 1, 0, 0, 0, 0}, {0x9F, 1, 0, 0, 0, 0}, {0xA0, 0, 1, 1, 0, 0},
        {0xDF, 0, 1, 1, 0, 0}, {0xE0, 1, 0, 0, 0, 0}, {0xFC, 1, 0, 0, 0, 0}, {0xFD, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.ch));
        // Two lead-byte predicates are held to one column, as are the two kana predicates below,
        // so a change to one of a pair without the other fails.
        EXPECT_EQ(IsSjisLeadByte(c.ch), c.lead);
        EXPECT_EQ(IsLeadByte(c.ch), c.lead);
        EXPECT_EQ(IsHalfKanaByte(c.ch), c.kana);
        EXPECT_EQ(IsKanaByte(c.ch), c.kana);
        EXPECT_EQ(IsSingleByteChar(c.ch), c.single);
        EXPECT_EQ(IsCtrlSpace(c.ch), c.space);
        EXPECT_EQ(IsLineEnd(c.ch), c.lineEnd);
    }
}

TEST(UtilSjisTest, WordBreakBracketsDependOnMode)
{
    // These characters end a word whatever the second argument is.
    for (BYTE ch : {'\t', '\r', ' ', '!', '&', '(', '/', ':', '?', '\\'}) {
        EXPECT_TRUE(IsWordBreakChar(ch, 0)) << ch;
        EXPECT_TRUE(IsWordBreakChar(ch, 1)) << ch;
    }
    // Square brackets and braces end a word in mode 0 but are part of it in mode 1. The round
    // bracket in the list above breaks in both modes.
    for (BYTE ch : {'[', ']', '{', '}'}) {
        EXPECT_TRUE(IsWordBreakChar(ch, 0)) << ch;
        EXPECT_FALSE(IsWordBreakChar(ch, 1)) << ch;
    }
    // The elements are all made int because a braced list in a range-for needs a single type. 0x81
    // and 0x40 are the two bytes of the ideographic space 0x8140: looked at one byte at a time,
    // neither is a break.
    for (int ch : {int('a'), int('0'), int('"'), int('\''), int('%'), int('@'), int('_'), 0x81, 0x40})
        EXPECT_FALSE(IsWordBreakChar(BYTE(ch), 0)) << ch;
}

TEST(UtilSjisTest, DoubleByteCharKinds)
{
    // The kinds shown are 0 for punctuation and symbols, 1 for katakana, 2 for hiragana, 3 for
    // other JIS characters and -1 for codes outside these. 0x9872 and 0x989F are the last level-1
    // and the first level-2 kanji, and 0xEAA4 is the last code accepted, so 0xEAA5 already gives
    // -1.
    const struct {
        WORD code;
        int kind;
    } cases[] = {
        {0x8140, 0},  // ideographic space
        {0x8141, 0},  // ideographic comma
        {0x81AC, 0},  {0x815B, 1},  // long-vowel mark goes with katakana
        {0x8340, 1},  {0x8396, 1},  {0x829F, 2}, {0x82F1, 2},
        {0x8260, 3},  // full-width A: JIS non-kanji
        {0x889F, 3},  // first level-1 kanji
        {0x9872, 3},  {0x989F, 3},  {0xEAA4, 3},
        {0xEAA5, -1}, {0xED40, -1},  // NEC-selected IBM extension
        {0xFA40, -1},
    };
    // The code is split with its high byte first, so 0x8340 is passed as 0x83 and 0x40. The cast
    // to BYTE drops the upper half.
    for (const auto& c : cases)
        EXPECT_EQ(GetSjisCharKind(BYTE(c.code >> 8), BYTE(c.code)), c.kind) << std::hex << c.code;
}

TEST(UtilSjisTest, FullWidthQuotesMapToAscii)
{
    // 0x8164 and 0x8169 are the direct neighbours of the four quote codes and must not be mapped.
    // Opening and closing quotes become the same ASCII character, so the mapping cannot be undone.
    const struct {
        WORD code;
        int result;
        char ch;
    } cases[] = {{0x8165, 1, '\''}, {0x8166, 1, '\''}, {0x8167, 1, '"'}, {0x8168, 1, '"'}, {0x8164, 0, 0}, {0x8169, 0, 0}};
    for (const auto& c : cases) {
        // Cleared for every case, so a character left from the case before cannot make the second
        // check pass.
        char out = 0;
        EXPECT_EQ(MapFullWidthQuote(c.code, &out), c.result) << std::hex << c.code;
        EXPECT_EQ(out, c.ch) << std::hex << c.code;
    }
}

TEST(UtilSjisTest, HalfKanaMatchesCompatibilityDecomposition)
{
    // Every half-width katakana but the two sound marks decomposes (NFKC) to
    // its full-width form.
    for (int ch = 0xA1; ch <= 0xDD; ++ch) {
        // The expected value comes from Qt's Unicode tables instead of a second hand-written
        // table: the byte is decoded from CP932, normalised and encoded again.
        const std::string half(1, char(ch));
        const std::string full =
            platform::toCp932(platform::fromCp932(half).normalized(QString::NormalizationForm_KC));
        // This has to stop the test, since the two bytes are indexed just below.
        ASSERT_EQ(full.size(), 2u) << std::hex << ch;
        WORD prev = 0;
        // With prev at 0 there is no character to join, so the plain full-width code comes back
        // and prev must stay 0.
        const WORD code = HalfKanaToFull(prev, BYTE(ch));
        EXPECT_EQ(code, WORD((BYTE(full[0]) << 8) | BYTE(full[1]))) << std::hex << ch;
        EXPECT_EQ(prev, 0) << std::hex << ch;
    }
    // The sound marks are checked by hand because NFKC turns them into combining marks, not into
    // the free-standing 0x814A and 0x814B expected here. 0xA0 becomes the ideographic space, and
    // bytes outside the half-width range come back as they are.
    WORD prev = 0;
    EXPECT_EQ(HalfKanaToFull(prev, 0xA0), 0x8140);
    EXPECT_EQ(HalfKanaToFull(prev, 0xDE), 0x814A);
    EXPECT_EQ(HalfKanaToFull(prev, 0xDF), 0x814B);
    EXPECT_EQ(HalfKanaToFull(prev, 'a'), 'a');
    EXPECT_EQ(HalfKanaToFull(prev, 0x82), 0x82);
}

TEST(UtilSjisTest, SoundMarksJoinThePreviousKatakana)
{
    // A result of 0 means the mark was merged into prev and there is no new character to write.
    // Otherwise the full-width mark itself is returned and prev keeps its value. For 0x834A, 0xDE
    // yields 0 and prev 0x834B, while 0xDF yields 0x814B and prev stays 0x834A.
    const struct {
        WORD prev;
        BYTE mark;
        WORD result;
        WORD joined;
    } cases[] = {
        {0x834A, 0xDE, 0, 0x834B},       // KA + voiced = GA
        {0x8367, 0xDE, 0, 0x8368},       // TO = DO
        {0x836E, 0xDE, 0, 0x836F},       // HA = BA
        {0x836E, 0xDF, 0, 0x8370},       // HA = PA
        {0x837A, 0xDF, 0, 0x837C},       // HO = PO
        {0x8345, 0xDE, 0, 0x8394},       // U = VU
        {0x834A, 0xDF, 0x814B, 0x834A},  // KA takes no semi-voiced mark
        {0x8369, 0xDE, 0x814A, 0x8369},  // NA takes no mark
        {0x834B, 0xDE, 0x814A, 0x834B},  // already voiced
        {0x82A9, 0xDE, 0x814A, 0x82A9},  // hiragana KA is not joined
    };
    for (const auto& c : cases) {
        // HalfKanaToFull changes prev through a reference, so it works on a copy and the table
        // entry stays usable in the messages.
        WORD prev = c.prev;
        EXPECT_EQ(HalfKanaToFull(prev, c.mark), c.result) << std::hex << c.prev;
        EXPECT_EQ(prev, c.joined) << std::hex << c.prev;
    }
}

TEST(UtilSjisTest, NormalizeTextCases)
{
    // src is a std::string and not a char pointer because one case has a NUL in the middle: all
    // five bytes of "ab\0cd" are passed, and the output must still end after "ab". In "a\r\r\nb"
    // the first CR is a line end by itself and the second pairs with the LF, which gives two line
    // feeds. In "\x82\x0A" the byte 0x0A is no valid second byte, so 0x82 is dropped and the line
    // feed survives.
    const struct {
        const char* name;
        std::string src;
        BOOL quote, eightBit;
        std::string expected;
    } cases[] = {
        {"voiced join", "\xB6\xDE", 0, 0, "\x83\x4B"},
        {"semi-voiced join", "\xCA\xDF", 0, 0, "\x83\x70"},
        {"lone voiced mark", "\xDE", 0, 0, "\x81\x4A"},
        {"vu", "\xB3\xDE", 0, 0, "\x83\x94"},
        {"mark after full-width katakana", "\x83\x4A\xDE", 0, 0, "\x83\x4B"},
        {"mark after a blank", "\xB6 \xDE", 0, 0, "\x83\x4A \x81\x4A"},
        {"half-width blank", "\xA0", 0, 0, "\x81\x40"},
        {"crlf", "a\r\nb", 0, 0, "a\nb"},
        {"lone cr", "a\rb\r", 0, 0, "a\nb\n"},
        {"cr cr lf", "a\r\r\nb", 0, 0, "a\n\nb"},
        {"vertical tab and form feed", "a\x0B\x0C", 0, 0, "a\n\n"},
        {"tab kept", "a\tb", 0, 0, "a\tb"},
        {"quotes mapped", "\x81\x67x\x81\x68\x81\x65", 1, 0, "\"x\"'"},
        {"quotes kept", "\x81\x67x", 0, 0, "\x81\x67x"},
        {"trail byte that looks like a line end is not one", "\x82\xA0\x82\x0A", 0, 0, "\x82\xA0\n"},
        {"lead without trail dropped", "\x82 a", 0, 0, " a"},
        {"controls dropped but escape", "a\x01\x1A\x1B\x1C\x7F\x80\xFD", 0, 0, "a\x1B"},
        {"stops at nul", std::string("ab\0cd", 5), 0, 0, "ab"},
        {"eight-bit", "caf\xE9 \xA9 \x89", 0, 1, "cafe (C) 0/00"},
        {"eight-bit keeps controls", "a\x01\r\n", 0, 1, "a\x01\n"},
        {"eight-bit longest", "\xA7\xD8", 0, 1, "SectionPHI"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize(c.src, c.quote, c.eightBit), c.expected) << c.name;
}

// Long plain stretches are copied 16 bytes at a time; each case puts bytes
// that change at every offset of the first two such blocks of plain text.
TEST(UtilSjisTest, NormalizeTextChangesBytesAtEveryOffsetOfPlainStretch)
{
    // Its 42 bytes come through unchanged, tab and line feed included, so a difference in the
    // output can be traced to the inserted bytes.
    const std::string plain = "<p>Some \tplain text\nof forty bytes, or so.";
    // Exactly one block long. Placed between a katakana and a sound mark, it shows that copying a
    // block also makes the code forget the previous katakana: the mark comes out as 0x814A instead
    // of joining.
    const std::string sixteen = "sixteen plain by";
    // Some cases bring a closing byte of their own so that the plain text behind them cannot
    // change their meaning. At offset 19 the next plain byte is a line feed, which would pair with
    // a bare CR, so the lone CR is followed by "x". A bare 0x82 could take the next letter as its
    // second byte, so it is followed by a tab.
    const struct {
        const char* name;
        std::string bytes;
        BOOL quote, eightBit;
        std::string expected;
        // Set where the output ends at the inserted bytes. Then the plain text behind them must be
        // missing from the result.
        bool stops;
    } cases[] = {
        {"crlf", "\r\n", 0, 0, "\n", false},
        {"lone cr", "\rx", 0, 0, "\nx", false},
        {"vertical tab", "\x0B", 0, 0, "\n", false},
        {"form feed", "\x0C", 0, 0, "\n", false},
        {"nul", std::string(1, '\0'), 0, 0, "", true},
        {"control", "\x01", 0, 0, "", false},
        {"delete", "\x7F", 0, 0, "", false},
        {"half-width kana with mark", "\xB6\xDE", 0, 0, "\x83\x4B", false},
        {"hiragana", "\x82\xA0", 0, 0, "\x82\xA0", false},
        {"second byte in the plain range", "\x82\x61", 0, 0, "\x82\x61", false},
        {"first byte without second", "\x82\x09", 0, 0, "\t", false},
        {"mark after plain stretch after katakana", "\x83\x4A" + sixteen + "\xDE", 0, 0,
         "\x83\x4A" + sixteen + "\x81\x4A", false},
        {"quote", "\x81\x67", 1, 0, "\"", false},
        {"eight-bit", "\xE9", 0, 1, "e", false},
        {"eight-bit control", "\x01", 0, 1, "\x01", false},
    };
    for (const auto& c : cases) {
        // Offsets 0 to 31 cover the two blocks and 32 to 34 reach just past them. At least eight
        // plain bytes still follow the insertion.
        for (size_t at = 0; at <= 34; ++at) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
            // The bytes are inserted, not written over plain ones, so the text after them shifts
            // and is met at a different block alignment in each case.
            const std::string src = plain.substr(0, at) + c.bytes + plain.substr(at);
            const std::string expected = plain.substr(0, at) + c.expected + (c.stops ? "" : plain.substr(at));
            EXPECT_EQ(normalize(src, c.quote, c.eightBit), expected);
        }
    }
    // Nothing past the given length is read, however plain.
    for (size_t length = 0; length <= plain.size(); ++length) {
        // The buffer is as long as the source because plain bytes are copied one for one. Lengths
        // from 0 to 42 give tails of every size after none, one and two full blocks.
        std::string dest(plain.size(), '\0');
        const int n = NormalizeText(dest.data(), plain.data(), int(length), FALSE, FALSE);
        EXPECT_EQ(dest.substr(0, size_t(n)), plain.substr(0, length));
    }
}

TEST(UtilSjisTest, NormalizeStringReportsChange)
{
    // NormalizeString changes the text in place and maps quotes too, so the full-width quote ends
    // up as an ASCII one. Six bytes become four.
    CString text("\xB6\xDE\r\n\x81\x67");
    EXPECT_TRUE(NormalizeString(text));
    EXPECT_EQ(text, CString("\x83\x4B\n\""));
    // The second call must report no change, because normalised text is a fixed point. Callers can
    // take the result to mean that the text really differs.
    EXPECT_FALSE(NormalizeString(text));
    CString empty;
    EXPECT_FALSE(NormalizeString(empty));
}

TEST(UtilSjisTest, ValiditySetsPendingByteAtChunkEnd)
{
    // Validity and the pending flag are independent. "\xFD\x82" is invalid and still ends in a
    // pending byte, while a text that ends in a lone first byte or a CR is valid and pending. In
    // the case with 31 letters before 0x82, the first byte is at offset 31 and its second at 32,
    // so the pair straddles a boundary between 16-byte blocks.
    const struct {
        std::string text;
        BOOL valid, pending;
    } cases[] = {
        {"abc", 1, 0},
        {"ab\x82", 1, 1},                // first byte waits for the next chunk
        {"\x82\xA0\x82", 1, 1},
        {"\x82\x82", 1, 0},              // 0x82 is a complete character's second byte here
        {"ab\r", 1, 1},                  // a carriage return may meet its line feed
        {"a\r\n", 1, 0},
        {"\x1A\x1B\x1C\t", 1, 0},
        {"a\x80z", 0, 0},
        {"\x82\x20z", 0, 0},             // invalid second byte
        {"a\x01", 0, 0},
        {"\xFD\x82", 0, 1},
        {"", 1, 0},
        {std::string(40, 'a') + "\x82", 1, 1},       // after plain stretches read a block at a time
        {std::string(33, 'a') + "\t\n\x01", 0, 0},
        {std::string(16, 'a') + "\x80" + std::string(16, 'a'), 0, 0},
        {std::string(31, 'a') + "\x82\x20" + std::string(16, 'a'), 0, 0},
        {std::string(31, 'a') + "\x82\x61" + std::string(16, 'a') + "\r", 1, 1},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control and high bytes, which would be unreadable in the message
        // otherwise.
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The validity call has to come first: GetSjisPendingByte takes no argument and reports
        // what the latest check left behind.
        EXPECT_EQ(IsValidSjisText(c.text.data(), int(c.text.size())), c.valid);
        EXPECT_EQ(GetSjisPendingByte(), c.pending);
    }
}

TEST(UtilSjisTest, ChunkedNormalizingWithHeldBackByteMatchesWholeText)
{
    // How the file readers use the flag: the byte it reports is put in front
    // of the next chunk, so no character and no CR LF pair is split.
    const std::string text = "a\r\n\x82\xA0\xB6\r\n\x93\xfa\x96\x7b\rz";
    // The result for the undivided text is the reference that each chunk size must reproduce.
    const std::string whole = normalize(text, 0, 0);
    // The text has 14 bytes, so the sizes run from single bytes to one chunk with everything. With
    // size 2 the first piece is "a\r": "a" is normalised and the CR is carried. The next piece,
    // "\r\n\x82", gives one line feed and carries 0x82, which then meets its 0xA0.
    for (size_t chunk = 1; chunk <= text.size(); ++chunk) {
        std::string result;
        std::string carry;
        for (size_t pos = 0; pos < text.size(); pos += chunk) {
            std::string piece = carry + text.substr(pos, chunk);
            carry.clear();
            // Besides checking the piece, this call sets the pending flag that is read next, so it
            // must see the piece with the carried byte already in front.
            ASSERT_TRUE(IsValidSjisText(piece.data(), int(piece.size())));
            // Nothing is held back from the last chunk, as no later piece would bring the byte out
            // again.
            if (GetSjisPendingByte() && pos + chunk < text.size()) {
                carry = piece.substr(piece.size() - 1);
                // The carried byte must leave this piece, otherwise it would be normalised twice.
                piece.pop_back();
            }
            result += normalize(piece, 0, 0);
        }
        EXPECT_EQ(result, whole) << "chunk " << chunk;
    }
}

TEST(UtilSjisTest, TagMarkTypes)
{
    // Type 2 wins over type 1 whichever mark comes first. A mark needs its closing bracket, so
    // "x<$" is 0, and a bracket followed by a blank, as in "a < b", does not open one. In the last
    // case 0x3C and 0x3E are the codes of the angle brackets, but each is skipped together with
    // the 0x83 before it.
    const struct {
        const char* text;
        int type;
    } cases[] = {
        {"", 0},          {"plain", 0},     {"a <b> c", 1},   {"<$T>x", 2},
        {"<b><$T>", 2},   {"<$T><b>", 2},   {"a < b", 0},     {"a > b <", 0},
        {"x<$", 0},       {"<<>", 1},
        {"\x83\x3C\x83\x3E", 0},  // lead bytes take the next byte with them
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTagMarkType(c.text), c.type) << c.text;
    EXPECT_EQ(GetTagMarkType(nullptr), 0);
}

TEST(UtilSjisTest, VariableLengthCodes)
{
    // The top bits of the first byte choose the length, and the remaining bits are the high part
    // of the value. 0xBF 0xFF keeps the low six bits of 0xBF and gives 0x3FFF, and 0xFE keeps its
    // low five bits, 0x1E, as the top byte of a four-byte value. 0xFF stands apart: it is -1 in a
    // single byte.
    const struct {
        std::vector<BYTE> bytes;
        int value;
        int advance;
    } cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 0x7F, 1},
        {{0xFF}, -1, 1},
        {{0x81, 0x23}, 0x0123, 2},
        {{0xBF, 0xFF}, 0x3FFF, 2},
        {{0xC1, 0x23, 0x45}, 0x012345, 3},
        {{0xE1, 0x02, 0x03, 0x04}, 0x01020304, 4},
        {{0xFE, 0x00, 0x00, 0x01}, 0x1E000001, 4},
    };
    for (const auto& c : cases) {
        // readVarCode moves this pointer past the code it read, so the distance from the start is
        // the number of bytes used.
        const BYTE* pos = c.bytes.data();
        EXPECT_EQ(readVarCode(pos), c.value) << std::hex << int(c.bytes[0]);
        EXPECT_EQ(pos - c.bytes.data(), c.advance) << std::hex << int(c.bytes[0]);
    }
}

TEST(UtilSjisTest, ExpandCodeListWritesLowWordsThenStrings)
{
    // The list has two bytes that are skipped, a count, that many variable-length codes and then
    // two NUL-terminated strings. Expanded, it takes 15 bytes: five words of two bytes each, then
    // the strings with their terminators.
    const BYTE packed[] = {
        0x12, 0x34,                    // skipped
        0x05,                          // count
        0x05, 0xFF, 0x81, 0x23,        // 5, -1, 0x0123
        0xC1, 0x23, 0x45,              // three bytes: low word 0x2345
        0xE1, 0x02, 0x03, 0x04,        // four bytes: low word 0x0304
        'a', 'b', 0, 'c', 0,
    };
    WORD words[16] = {};
    ASSERT_EQ(ExpandCodeList(packed, sizeof packed, words, sizeof words), 0);
    EXPECT_EQ(words[0], 0x0005);
    // The one-byte code 0xFF reads as -1, whose low word is 0xFFFF.
    EXPECT_EQ(words[1], 0xFFFF);
    EXPECT_EQ(words[2], 0x0123);
    EXPECT_EQ(words[3], 0x2345);
    EXPECT_EQ(words[4], 0x0304);
    // The strings start right behind the fifth word. They are compared with an explicit length of
    // 5, since a comparison as C strings would stop at the first NUL and miss "c".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(words + 5), 5), std::string("ab\0c\0", 5));

    EXPECT_EQ(ExpandCodeList(nullptr, sizeof packed, words, sizeof words), -1);
    EXPECT_EQ(ExpandCodeList(packed, sizeof packed, nullptr, sizeof words), -1);
    // 10 bytes of words and 5 of strings do not fit into 14.
    WORD small[8] = {0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777};
    // The size is given in bytes. The eighth word covers bytes 14 and 15, just behind the 14
    // allowed, so its filler shows whether anything was written too far.
    EXPECT_EQ(ExpandCodeList(packed, sizeof packed, small, 14), -1);
    EXPECT_EQ(small[7], 0x7777);
    // The same list fits when exactly 15 bytes are allowed, so the limit itself is included.
    EXPECT_EQ(ExpandCodeList(packed, sizeof packed, small, 15), 0);
}

TEST(UtilSjisTest, ExpandCodeListRefusesAListCutShortOfItsCountOrStrings)
{
    // Here the count is 2: a three-byte code and the one-byte 0x07. Two strings follow, and the
    // uncut list of 11 bytes must be accepted first, so that the failures below come from the
    // cuts.
    const BYTE packed[] = {0x12, 0x34, 0x02, 0xC1, 0x23, 0x45, 0x07, 'a', 0, 'b', 0};
    WORD words[16] = {};
    ASSERT_EQ(ExpandCodeList(packed, sizeof packed, words, sizeof words), 0);
    // Cuts inside the header, the count, a three-byte code, the first and the second string.
    for (int cut : {0, 2, 4, 5, 7, 8, 10}) {
        const std::vector<BYTE> shortList(packed, packed + cut);
        EXPECT_EQ(ExpandCodeList(shortList.data(), cut, words, sizeof words), -1) << cut;
    }
}

TEST(UtilSjisTest, PartOfSpeechNames)
{
    // The second hex digit from the right picks the name. The last digit matters in the 0x20
    // group, where 1, 2 and 3 have names of their own and 0 and F give the general one. 0x0100
    // names the sentence when that digit is 0, but 0x0110 is still a noun. Codes without a name
    // give an empty string.
    const struct {
        WORD code;
        const char* utf8;
    } cases[] = {
        {0x0100, "文"},       {0x0010, "名詞"},   {0x0110, "名詞"},   {0x001F, "名詞"},
        {0x0021, "動詞"},     {0x0022, "形容詞"}, {0x0023, "形容動詞"}, {0x0020, "活用語"},
        {0x002F, "活用語"},   {0x0035, "副詞"},   {0x004F, "限定詞"}, {0x0050, "並列詞"},
        {0x0066, "接続詞"},   {0x00A3, "感動詞"}, {0x0000, ""},       {0x0070, ""},
        {0x00B0, ""},         {0x0200, ""},
    };
    for (const auto& c : cases) {
        // The buffer starts with text in it, so an empty name passes the check when it was really
        // written. The longest name here takes eight bytes in CP932 plus the terminator.
        char out[16] = "junk";
        // The return value is 0 for unknown codes as well, so a caller has to look at the string
        // to tell them apart.
        EXPECT_EQ(GetPosName(c.code, out), 0);
        EXPECT_EQ(platform::cp932ToUtf8(out), c.utf8) << std::hex << c.code;
    }
}

TEST(UtilSjisTest, PartOfSpeechIndexAndClassRoundTrip)
{
    // Index 5 is left out for this direction because it does not survive the trip: it has no class
    // of its own, yet classes 0x00 and 0x10 both lead to it.
    for (int index : {4, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(PosClassToIndex(PosIndexToClass(index, TRUE), TRUE), index) << "EJ " << index;
    for (int index : {8, 9, 10, 11, 12})
        EXPECT_EQ(PosClassToIndex(PosIndexToClass(index, FALSE), FALSE), index) << "JE " << index;

    // These conversions work one way. The same class gives different indexes in the two
    // directions: 0x10 is 5 with ej set and 15 without.
    const struct {
        int code;
        BOOL ej;
        int index;
    } toIndex[] = {{0x00, 1, 5}, {0x10, 1, 5}, {0x00, 0, 0}, {0x10, 0, 15}, {0x26, 0, 0}, {0x09, 1, 0}, {0x0F, 0, 0}};
    for (const auto& c : toIndex)
        EXPECT_EQ(PosClassToIndex(c.code, c.ej), c.index) << std::hex << c.code << " ej " << c.ej;
    // An index with no class gives 0, including -1 and 13, which lie outside the ranges used
    // above.
    for (int index : {0, 3, 5, 13, -1}) {
        EXPECT_EQ(PosIndexToClass(index, TRUE), 0) << index;
        EXPECT_EQ(PosIndexToClass(index, FALSE), 0) << index;
    }
    // Index 4 has a class in the EJ direction, as the round trip shows, but none in the other.
    EXPECT_EQ(PosIndexToClass(4, FALSE), 0);
}

TEST(UtilSjisTest, WaitCursorNestsAndComesBack)
{
    // The override cursor belongs to the whole application, so one left over from elsewhere would
    // make the checks below meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    SetWaitCursor(1);
    SetWaitCursor(1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two raises need two releases: after this one the wait cursor must still be there.
    SetWaitCursor(-1);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    SetWaitCursor(-1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetWaitCursor(-1);  // one too many changes nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UtilSjisTest, InputMethodOfAMissingWindowIsClosedAndUnchanged)
{
    // No window in this test has this handle. Each call must cope with it, and the position set
    // for it must not be remembered.
    HWND missing = reinterpret_cast<HWND>(0x7fff1234);
    EXPECT_FALSE(ImeSetOpenStatus(missing, TRUE));
    EXPECT_FALSE(ImeGetOpenStatus(missing));
    ImeSetCompositionPos(missing, 10, 20);
    EXPECT_FALSE(platform::imeState(missing).hasPosition);
    EXPECT_FALSE(ImeGetOpenStatus(nullptr));
}

TEST(UtilSjisTest, InputMethodStateFollowsTheWindow)
{
    CWnd wnd;
    const RECT rect{0, 0, 100, 50};
    ASSERT_TRUE(wnd.Create(nullptr, "pane", WS_VISIBLE, rect, nullptr, 0));
    // Taken while the window exists, because the handle is used again after the window is
    // destroyed.
    const HWND hWnd = wnd.GetSafeHwnd();

    EXPECT_TRUE(ImeSetOpenStatus(hWnd, TRUE));
    EXPECT_TRUE(ImeGetOpenStatus(hWnd));
    // Open and closed differ in the Latin hint, not in this attribute, which stays set in both
    // states.
    EXPECT_TRUE(wnd.widget()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(wnd.widget()->inputMethodHints() & Qt::ImhPreferLatin);
    // Closed is direct input: the input method stays reachable for the user.
    EXPECT_TRUE(ImeSetOpenStatus(hWnd, FALSE));
    EXPECT_FALSE(ImeGetOpenStatus(hWnd));
    EXPECT_TRUE(wnd.widget()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(wnd.widget()->inputMethodHints() & Qt::ImhPreferLatin);

    // The pair (-1000, -1000) is special and gives the origin. It counts when both values match:
    // (-1000, 5) is stored as it is, and so are other negative positions.
    const struct {
        int x, y;
        LONG expectedX, expectedY;
    } positions[] = {{15, 20, 15, 20}, {-1000, -1000, 0, 0}, {-1000, 5, -1000, 5}, {-1, -1, -1, -1}};
    for (const auto& p : positions) {
        ImeSetCompositionPos(hWnd, p.x, p.y);
        // The state is read afresh after each call, so every position is checked against its own
        // result.
        const platform::ImeState state = platform::imeState(hWnd);
        EXPECT_TRUE(state.hasPosition);
        EXPECT_EQ(state.position.x, p.expectedX) << p.x << "," << p.y;
        EXPECT_EQ(state.position.y, p.expectedY) << p.x << "," << p.y;
    }

    ImeSetCompositionFont(hWnd, nullptr);  // no font: nothing is set
    EXPECT_FALSE(platform::imeState(hWnd).hasFont);

    // Opened again first, so that the closed status after DestroyWindow comes from the destruction
    // and not from the earlier closing.
    ImeSetOpenStatus(hWnd, TRUE);
    wnd.DestroyWindow();
    EXPECT_FALSE(ImeGetOpenStatus(hWnd));
    EXPECT_FALSE(ImeSetOpenStatus(hWnd, TRUE));
}

namespace {

// A main window that keeps the message texts its frame would show.
class StatusWnd : public CWnd {
public:
    // Records the status texts and passes other messages to CWnd, which still has to handle them
    // for the window to be created and work.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETMESSAGESTRING) {
            // The text is copied into a string at once, so the list does not depend on how long
            // the sender keeps its buffer.
            texts.push_back(reinterpret_cast<const char*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

}  // namespace

TEST(UtilSjisTest, StatusTextGoesToTheMainWindowWhenThereIsOne)
{
    SetStatusText("no application");  // nothing to reach, nothing happens
    CWinApp app("test");
    SetStatusText("no main window");
    StatusWnd main;
    const RECT rect{0, 0, 100, 50};
    ASSERT_TRUE(main.Create(nullptr, "main", WS_VISIBLE, rect, nullptr, 0));
    app.m_pMainWnd = &main;
    const std::string japanese = platform::utf8ToCp932("翻訳中");
    SetStatusText(japanese.c_str());
    // A null text must arrive as an empty string, since the window builds a std::string straight
    // from the pointer.
    SetStatusText(nullptr);
    // Exactly two texts are expected, which also shows that the calls made before there was a main
    // window were dropped and not kept for later.
    EXPECT_EQ(main.texts, (std::vector<std::string>{japanese, ""}));
    // The window was constructed after the application object and so is destroyed before it.
    // Without this line the application would hold a pointer to a dead window.
    app.m_pMainWnd = nullptr;
}

// The word span around a character: the text, the text before the character,
// the text before the span and the span (UTF-8, compared in CP932).
struct SpanCase {
    const char* text;
    const char* before;
    const char* spanBefore;
    const char* span;
};

TEST(UtilSjis, WordSpanIsTheRunOfTheCharactersClass)
{
    // The long-vowel mark takes the class of the kana before it, so it extends a hiragana run as
    // well as a katakana one. By itself it forms a span of one character.
    const SpanCase cases[] = {
        {"コーヒーを飲む", "コーヒ", "", "コーヒー"},           // at the long-vowel mark
        {"コーヒーを飲む", "", "", "コーヒー"},                 // at the word's first kana
        {"漢字かなの", "漢字", "漢字", "かなの"},               // hiragana after kanji
        {"漢字かな", "漢字か", "漢字", "かな"},
        {"漢字かな", "漢", "", "漢字"},
        {"pen,desk", "pen", "pen", ","},                         // lone punctuation
        {"A “desk” 2026", "A “desk” 20", "A “desk” ", "2026"},
        {"ﾃﾞｽｸの上", "ﾃﾞ", "", "ﾃﾞｽｸ"},                         // half-width katakana
        {"ひらがなカタカナー", "ひらがなカタカナ", "ひらがな", "カタカナー"},
        {"ー", "", "", "ー"},                                     // a mark with no kana
        {"ＡＢＣ。", "Ａ", "", "ＡＢＣ。"},                      // full-width letters and symbols share a class
        {"がー", "が", "", "がー"},
    };
    for (const SpanCase& c : cases) {
        const std::string text = platform::utf8ToCp932(c.text);
        // getWordSpan works in byte offsets, so each offset is the CP932 length of a prefix. For
        // "漢字かな" at "漢" the position is 2 and the expected span runs from 0 to 4.
        const int position = static_cast<int>(platform::utf8ToCp932(c.before).size());
        const int start = static_cast<int>(platform::utf8ToCp932(c.spanBefore).size());
        const int end = start + static_cast<int>(platform::utf8ToCp932(c.span).size());
        // Both start at -1, which is no possible offset, so a value that was not written fails the
        // checks.
        int s = -1, e = -1;
        getWordSpan(text.c_str(), position, &s, &e);
        EXPECT_EQ(s, start) << c.text << " at " << c.before;
        EXPECT_EQ(e, end) << c.text << " at " << c.before;
    }
}

TEST(UtilSjis, WordSpanStopsAtACutDoubleByteCharacter)
{
    // The text ends in a first byte with no second. The span must be that single byte, 2 to 3, and
    // must not step over the terminator.
    const char text[] = {'a', 'b', '\x82', 0};
    int s = -1, e = -1;
    getWordSpan(text, 2, &s, &e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 3);
}
