// Code-page detection and conversion in place of the platform's multi-language
// service: what can be proven from the bytes is decided first, uchardet only
// settles the doubtful rest; conversion runs on iconv.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace mlang {

// Code pages as Windows numbers them.
enum : int {
    CP_SJIS = 932,
    CP_UTF16LE = 1200,
    CP_UTF16BE = 1201,
    CP_WINLATIN1 = 1252,
    CP_ASCII = 20127,
    CP_LATIN1 = 28591,
    CP_JIS = 50220,
    CP_EUCJP = 51932,
    CP_UTF8 = 65001,
};

// One answer of detectInputCodepage, shaped like the service's DetectEncodingInfo.
struct DetectEncodingInfo {
    unsigned nLangID = 0;    // 1041 Japanese, 1033 English
    unsigned nCodePage = 0;
    int nDocPercent = 0;     // share of the text in that language
    int nConfidence = 0;     // 0..100
};

// Detects the code page of a sample. The sample may end inside a character
// (it is usually the first bytes of a file). Writes at most maxResults
// answers, best first; returns their number (0 for an empty sample).
int detectInputCodepage(const char* data, size_t size, DetectEncodingInfo* results, int maxResults);

// The checks detection rests on, exposed for callers that need one alone.
// An incomplete last character is accepted.
bool isStrictUtf8(const char* data, size_t size);
bool isStrictSjis(const char* data, size_t size);   // assigned CP932 characters only
bool isStrictEucJp(const char* data, size_t size);
bool hasIso2022JpEscape(const char* data, size_t size);
// Whether a CP932 double-byte code is assigned (Windows' table, NEC and IBM
// extensions and the user-defined area included).
bool isSjisDoubleByte(unsigned char lead, unsigned char trail);

// Whether the converter knows the code page.
bool isKnownCodePage(int codePage);

// The CP932 bytes that stand for a character CP932 lacks (empty: dropped),
// or null when it has no near form; the converter then writes kLostMark.
const char* nearestSjisForm(char32_t codePoint);
// The geta mark: no segmenter takes it for a sentence end, as it would "?".
inline constexpr char kLostMark[] = "\x81\xAC";

// A conversion between two code pages that keeps its state from one piece of
// input to the next, so that input may be fed in chunks cut anywhere.
class Converter {
public:
    enum Result {
        Ok,       // everything consumed converted exactly
        Lossy,    // characters without a form in the target became '?'
        Invalid,  // the input holds a byte sequence the source cannot decode
    };

    Converter();
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when a code page is unknown.
    bool open(int fromCodePage, int toCodePage);
    bool isOpen() const;
    // Back to the initial shift state (ISO-2022-JP), as for a new text.
    void reset();

    // Converts data, appending to out. Without final, an incomplete character
    // at the end is left unconsumed (consumed tells how far it got) for the
    // next call; with final it is converted to '?' and reported Lossy.
    // Invalid stops at the bad byte; consumed then points at it.
    // Into CP932 a character without a form is written as its nearest form
    // or as kLostMark (Lossy); into other code pages it becomes '?'.
    Result convert(const char* data, size_t size, bool final, std::string& out, size_t& consumed);

    // Characters replaced by the last convert, and the offset in out (from
    // where that call began appending) of the first one's replacement.
    size_t lastReplaced() const;
    size_t lastFirstReplacedAt() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mlang
