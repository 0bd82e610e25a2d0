// Code-page detection. Byte-order marks, ISO-2022-JP escapes and the strict
// forms of UTF-8, CP932 and EUC-JP are checked first; uchardet is asked only
// when more than one of them fits or none does (alone it misreads short
// Japanese samples and never answers CP932).
#include "mlang.h"

#include "platform/cstring.h"

#include <uchardet/uchardet.h>

#include <iconv.h>
#include <strings.h>

#include <array>
#include <cstring>
#include <mutex>

namespace mlang {
namespace {

// Reported in nLangID. The language follows from the code page chosen, not from the text: a UTF-8
// or UTF-16 result says Japanese even when the sample is plain Latin.
constexpr unsigned kLangJapanese = 1041;
constexpr unsigned kLangEnglish = 1033;


// Assigned CP932 double-byte codes, taken once from iconv's own table.
const std::array<bool, 65536>& sjisTable()
{
    // Indexed by lead << 8 | trail, so the pair 82 A0 is entry 0x82A0. When iconv cannot open
    // CP932 the table stays all false, and then no double-byte code is accepted.
    static std::array<bool, 65536> table{};
    static std::once_flag once;
    // Concurrent first callers wait here until the table is full; after that it is only read, so
    // no lock is needed.
    std::call_once(once, [] {
        iconv_t cd = iconv_open("UTF-16LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char out[8];
                char* ip = in;
                char* op = out;
                size_t il = 2, ol = sizeof out;
                // Each pair starts from the initial state, so a rejected pair cannot influence the
                // next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // An unassigned code makes iconv fail; il == 0 makes sure that both bytes were
                // consumed.
                if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0)
                    table[static_cast<size_t>(lead << 8 | trail)] = true;
            }
        }
        iconv_close(cd);
    });
    return table;
}

struct Result {
    int codePage;
    unsigned lang;
    int confidence;
};

// Writes the candidates in the order given, likeliest first, and returns how many were written. A
// caller with room for one entry gets just the first.
int put(DetectEncodingInfo* results, int maxResults, std::initializer_list<Result> found)
{
    int n = 0;
    for (const Result& r : found) {
        if (n >= maxResults)
            break;
        results[n].nCodePage = static_cast<unsigned>(r.codePage);
        results[n].nLangID = r.lang;
        results[n].nDocPercent = 100;
        results[n].nConfidence = r.confidence;
        ++n;
    }
    return n;
}

// UTF-16 without a byte-order mark: text that is mostly Latin has a zero byte
// in one half of nearly every code unit and almost none in the other half.
int utf16ByZeroBytes(const unsigned char* p, size_t size)
{
    size_t units = size / 2;
    // A single unit is too little evidence; an odd last byte is left out of the count.
    if (units < 2)
        return 0;
    size_t evenZero = 0, oddZero = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        evenZero += p[i] == 0;
        oddZero += p[i + 1] == 0;
    }
    // The zero counts only suggest a byte order. This confirms it by reading the sample in that
    // order: a zero unit or an unpaired surrogate rules it out.
    auto strict = [&](bool little) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            unsigned u = little ? (p[i] | p[i + 1] << 8) : (p[i] << 8 | p[i + 1]);
            if (u == 0)
                return false;
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 3 >= size)
                    return true;  // pair cut by the end of the sample
                unsigned v = little ? (p[i + 2] | p[i + 3] << 8) : (p[i + 2] << 8 | p[i + 3]);
                if (v < 0xDC00 || v > 0xDFFF)
                    return false;
                // Steps over the low surrogate; the loop then adds the usual two.
                i += 2;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return false;
            }
        }
        return true;
    };
    // Little-endian Latin text has its zeros in the odd bytes. At least a quarter of the units
    // must have one, and the even bytes may hold at most a sixteenth as many. With 40 units and 30
    // odd zeros, one even zero passes (16 <= 30) but two do not (32 > 30). The small allowance
    // admits characters such as U+3000, whose low byte is zero.
    if (oddZero * 4 >= units && evenZero * 16 <= oddZero && strict(true))
        return CP_UTF16LE;
    if (evenZero * 4 >= units && oddZero * 16 <= evenZero && strict(false))
        return CP_UTF16BE;
    return 0;
}

int codePageOfUchardetName(const char* name)
{
    static const struct {
        const char* name;
        int codePage;
    } names[] = {
        {"UTF-8", CP_UTF8},         {"SHIFT_JIS", CP_SJIS},      {"WINDOWS-31J", CP_SJIS},
        {"CP932", CP_SJIS},         {"EUC-JP", CP_EUCJP},        {"ISO-2022-JP", CP_JIS},
        {"UTF-16LE", CP_UTF16LE},   {"UTF-16BE", CP_UTF16BE},    {"ASCII", CP_ASCII},
        {"WINDOWS-1252", CP_WINLATIN1}, {"ISO-8859-1", CP_LATIN1},
    };
    for (const auto& n : names)
        if (strcasecmp(n.name, name) == 0)
            return n.codePage;
    // 0 stands for no usable answer, which covers both an empty result and a charset not listed
    // here.
    return 0;
}

int askUchardet(const char* data, size_t size)
{
    uchardet_t ud = uchardet_new();
    if (!ud)
        return 0;
    int cp = 0;
    if (uchardet_handle_data(ud, data, size) == 0) {
        // Must precede uchardet_get_charset, since the verdict is settled only once the data is
        // ended.
        uchardet_data_end(ud);
        // The name belongs to the detector, so it is mapped to a number before uchardet_delete.
        cp = codePageOfUchardetName(uchardet_get_charset(ud));
    }
    uchardet_delete(ud);
    return cp;
}

// EUC-JP hiragana (row 4) and katakana (row 5) are the bulk of any Japanese
// text; CP932 text read as EUC-JP almost never lands there by chance.
bool eucHasKana(const unsigned char* p, size_t size)
{
    // Advances by whole characters, so that a trail byte A4 or A5 is not taken for a kana lead. It
    // relies on the caller having passed the sample through isStrictEucJp.
    for (size_t i = 0; i + 1 < size; ++i) {
        if (p[i] == 0x8F) {
            i += 2;
        } else if (p[i] == 0x8E) {
            ++i;
        } else if (p[i] >= 0xA1) {
            // For example A4 A2 is a hiragana letter here, while CP932 reads the same bytes as two
            // half-width characters.
            if ((p[i] == 0xA4 || p[i] == 0xA5) && p[i + 1] >= 0xA1)
                return true;
            ++i;
        }
    }
    return false;
}

}  // namespace

bool isSjisDoubleByte(unsigned char lead, unsigned char trail)
{
    // Any two bytes give an index within the 65536 entries, so callers need no range check first.
    // The first call builds the table.
    return sjisTable()[static_cast<size_t>(lead << 8 | trail)];
}

// Plain ASCII and an empty sample pass too, so a true result means UTF-8 only once seven-bit data
// has been excluded.
bool isStrictUtf8(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned cp;
        // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF, so
        // neither is taken as a lead byte.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k < len; ++k) {
            if (i + k >= size)
                return true;  // cut by the end of the sample
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // E3 81 82 goes 0x3, 0xC1, 0x3042.
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points above U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

bool isStrictSjis(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = p[i];
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF))
            continue;
        if (!IsCp932LeadByte(c))
            return false;
        // A lead byte cut off by the end of the sample is no evidence against CP932.
        if (i + 1 == size)
            return true;
        if (!IsCp932TrailByte(p[i + 1]) || !isSjisDoubleByte(c, p[i + 1]))
            return false;
        ++i;
    }
    return true;
}

bool isStrictEucJp(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    auto high = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = p[i];
        if (c < 0x80)
            continue;
        // 8F introduces a three-byte character; 8E (half-width katakana) and the ordinary leads
        // take two. Only byte ranges are tested, not whether a code is assigned, so this check is
        // looser than isStrictSjis.
        size_t len = c == 0x8F ? 3 : 2;
        if (c != 0x8E && c != 0x8F && !high(c))
            return false;
        for (size_t k = 1; k < len; ++k) {
            if (i + k >= size)
                return true;
            unsigned char t = p[i + k];
            if (c == 0x8E ? (t < 0xA1 || t > 0xDF) : !high(t))
                return false;
        }
        i += len - 1;
    }
    return true;
}

bool hasIso2022JpEscape(const char* data, size_t size)
{
    for (size_t i = 0; i + 2 < size; ++i) {
        if (data[i] != 0x1B)
            continue;
        char a = data[i + 1], b = data[i + 2];
        // ESC ( B is not counted, because it merely returns to ASCII and does not show that
        // Japanese follows.
        if ((a == '$' && (b == '@' || b == 'B' || b == '(')) || (a == '(' && (b == 'J' || b == 'I')))
            return true;
    }
    return false;
}

int detectInputCodepage(const char* data, size_t size, DetectEncodingInfo* results, int maxResults)
{
    if (!data || size == 0 || maxResults <= 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data);

    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return put(results, maxResults, {{CP_UTF8, kLangJapanese, 100}});
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return put(results, maxResults, {{CP_UTF16LE, kLangJapanese, 100}});
    if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return put(results, maxResults, {{CP_UTF16BE, kLangJapanese, 100}});

    bool sevenBit = true;
    bool zero = false;
    for (size_t i = 0; i < size; ++i) {
        sevenBit = sevenBit && p[i] < 0x80;
        zero = zero || p[i] == 0;
    }
    // Has to come before the seven-bit test: ASCII text in UTF-16 has no byte above 0x7F and would
    // otherwise be reported as ASCII.
    if (zero) {
        if (int cp = utf16ByZeroBytes(p, size))
            return put(results, maxResults, {{cp, kLangJapanese, 90}});
    }
    if (sevenBit) {
        // ISO-2022-JP uses seven-bit bytes only, so its escapes are looked for just in this
        // branch.
        if (hasIso2022JpEscape(data, size))
            return put(results, maxResults, {{CP_JIS, kLangJapanese, 100}});
        return put(results, maxResults, {{CP_ASCII, kLangEnglish, zero ? 50 : 100}});
    }
    // Tested ahead of the two Japanese forms, so a sample that would also fit CP932 or EUC-JP is
    // still reported as UTF-8.
    if (isStrictUtf8(data, size))
        return put(results, maxResults, {{CP_UTF8, kLangJapanese, 95}});

    bool sjis = isStrictSjis(data, size);
    bool euc = isStrictEucJp(data, size);
    if (sjis && !euc)
        return put(results, maxResults, {{CP_SJIS, kLangJapanese, 95}});
    if (euc && !sjis)
        return put(results, maxResults, {{CP_EUCJP, kLangJapanese, 95}});
    if (sjis && euc) {
        int asked = askUchardet(data, size);
        // A clear answer from uchardet decides between the two; with any other answer, kana in the
        // EUC-JP reading tips it to EUC-JP, and their absence to CP932. The loser is still
        // reported, with confidence 30.
        bool eucFirst = asked == CP_EUCJP || (asked != CP_SJIS && eucHasKana(p, size));
        if (eucFirst)
            return put(results, maxResults, {{CP_EUCJP, kLangJapanese, 70}, {CP_SJIS, kLangJapanese, 30}});
        return put(results, maxResults, {{CP_SJIS, kLangJapanese, 70}, {CP_EUCJP, kLangJapanese, 30}});
    }
    // None of the Japanese forms fits: a Western text, or no text at all.
    int asked = askUchardet(data, size);
    if (asked == 0 || asked == CP_SJIS || asked == CP_EUCJP || asked == CP_UTF8 || asked == CP_JIS)
        asked = CP_WINLATIN1;  // those were ruled out above
    // Low confidence, as no strict form supports this result.
    return put(results, maxResults, {{asked, kLangEnglish, 30}});
}

}  // namespace mlang
