// Chunked conversion between code pages on iconv. ISO-2022-JP is converted
// to and from CP932 by our own code: JIS X 0208 rows map to Shift-JIS by
// arithmetic (NEC row 13 and the NEC-selected rows included, as Windows does),
// and the shift state is kept from one chunk to the next.
#include "mlang.h"

#include "platform/cstring.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mlang {
namespace {

const char* iconvName(int codePage)
{
    switch (codePage) {
    case CP_SJIS: return "CP932";
    case CP_UTF16LE: return "UTF-16LE";
    case CP_UTF16BE: return "UTF-16BE";
    case CP_WINLATIN1: return "CP1252";
    case CP_ASCII: return "ASCII";
    case CP_LATIN1: return "ISO-8859-1";
    // The Microsoft variant maps the NEC and IBM extensions and 0xA1C1 the way
    // CP932 does, so that they survive the trip.
    case CP_EUCJP: return "EUC-JP-MS";
    case CP_UTF8: return "UTF-8";
    default: return nullptr;
    }
}

// Bytes of an ASCII unit in a source none of whose characters holds one; 0
// for the others (CP932 trail bytes may be ASCII).
size_t asciiUnitOf(int codePage)
{
    switch (codePage) {
    case CP_UTF8: case CP_EUCJP: case CP_ASCII: case CP_LATIN1: case CP_WINLATIN1: return 1;
    case CP_UTF16LE: case CP_UTF16BE: return 2;
    default: return 0;
    }
}

// Targets without shift states that write ASCII as single bytes.
bool isAsciiTarget(int codePage)
{
    switch (codePage) {
    case CP_SJIS: case CP_UTF8: case CP_EUCJP: case CP_ASCII: case CP_LATIN1: case CP_WINLATIN1: return true;
    default: return false;
    }
}

static_assert(std::endian::native == std::endian::little, "the ASCII masks read words little-endian");

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// One iconv step that tells characters the target lacks (replaced by '?')
// from input the source cannot decode.
class IconvStage {
public:
    ~IconvStage() { close(); }

    bool open(int from, int to)
    {
        close();
        const char* f = iconvName(from);
        const char* t = iconvName(to);
        if (!f || !t)
            return false;
        m_cd = iconv_open(t, f);
        m_probe = iconv_open("UTF-32LE", f);
        if (m_cd == kNoIconv || m_probe == kNoIconv) {
            close();
            return false;
        }
        m_question = "?";
        iconv_t q = iconv_open(t, "ASCII");
        if (q != kNoIconv) {
            char in[1] = {'?'};
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            if (iconv(q, &ip, &il, &op, &ol) != static_cast<size_t>(-1))
                m_question.assign(out, static_cast<size_t>(op - out));
            iconv_close(q);
        }
        m_toSjis = to == CP_SJIS;
        m_asciiUnit = asciiUnitOf(from);
        m_bigEndian = from == CP_UTF16BE;
        m_asciiMask = m_asciiUnit == 1 ? 0x8080808080808080ull
                      : m_bigEndian    ? 0x80FF80FF80FF80FFull
                                       : 0xFF80FF80FF80FF80ull;
        if (m_asciiUnit != 0 && (!isAsciiTarget(to) || !keepsAscii()))
            m_asciiUnit = 0;
        m_memoKind = m_asciiUnit == 0    ? Memo::None
                     : from == CP_UTF8    ? Memo::Utf8
                     : from == CP_EUCJP   ? Memo::EucJp
                     : from == CP_UTF16LE ? Memo::Utf16LE
                     : from == CP_UTF16BE ? Memo::Utf16BE
                                          : Memo::None;
        return true;
    }

    void close()
    {
        if (m_cd != kNoIconv)
            iconv_close(m_cd);
        if (m_probe != kNoIconv)
            iconv_close(m_probe);
        m_cd = m_probe = kNoIconv;
        m_asciiUnit = 0;
        m_memoKind = Memo::None;
        m_memo.clear();
    }

    bool isOpen() const { return m_cd != kNoIconv; }
    size_t replaced() const { return m_replaced; }
    size_t firstReplacedAt() const { return m_firstReplacedAt; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    Converter::Result convert(const char* data, size_t size, bool final, std::string& out, size_t& consumed)
    {
        Converter::Result result = Converter::Ok;
        m_replaced = 0;
        m_firstReplacedAt = 0;
        m_base = out.size();
        char* ip = const_cast<char*>(data);
        char* end = ip + size;
        bool memo = m_memoKind != Memo::None && (size >= kMemoMinInput || !m_memo.empty());
        while (ip < end) {
            char* spanEnd = end;
            if (memo) {
                size_t slowLength = 0;
                ip = convertKnown(ip, end, out, slowLength);
                if (ip == end)
                    break;
                spanEnd = slowLength != 0 ? ip + slowLength : asciiSpanEnd(ip, end);
            } else if (m_asciiUnit != 0) {
                char* run = asciiRunEnd(ip, end);
                if (run != ip) {
                    appendAscii(ip, run, out);
                    ip = run;
                    continue;
                }
                spanEnd = asciiSpanEnd(ip, end);
            }
            Span s = convertSpan(ip, spanEnd, end, final, out, result);
            if (s == Span::Held)
                break;
            if (s == Span::Bad) {
                consumed = static_cast<size_t>(ip - data);
                return Converter::Invalid;
            }
        }
        if (final) {  // close the target's shift state
            size_t base = out.size();
            size_t room = 16;
            out.resize(base + room);
            char* op = out.data() + base;
            iconv(m_cd, nullptr, nullptr, &op, &room);
            out.resize(static_cast<size_t>(op - out.data()));
        }
        consumed = static_cast<size_t>(ip - data);
        return result;
    }

private:
    enum class Span { Done, Held, Bad };

    // Converts [ip, spanEnd) through iconv; end is the end of the whole input,
    // which the handling of a bad character looks at as iconv would have.
    Span convertSpan(char*& ip, char* spanEnd, char* end, bool final, std::string& out, Converter::Result& result)
    {
        size_t left = static_cast<size_t>(spanEnd - ip);
        while (left > 0) {
            // A scratch buffer that only grows: no clearing of fresh room per chunk.
            if (m_buffer.size() < left * 4 + 16)
                m_buffer.resize(left * 4 + 16);
            size_t room = m_buffer.size();
            char* op = m_buffer.data();
            size_t r = iconv(m_cd, &ip, &left, &op, &room);
            int err = errno;
            out.append(m_buffer.data(), static_cast<size_t>(op - m_buffer.data()));
            if (r != static_cast<size_t>(-1) || err == E2BIG)
                continue;
            if (err == EINVAL && spanEnd == end) {  // incomplete character at the end
                if (!final)
                    return Span::Held;
                writeReplacement(nullptr, 0, out);
                ip = end;
                result = Converter::Lossy;
                return Span::Done;
            }
            // EILSEQ: decodable but without a form in the target, or undecodable.
            // A character cut by the end of a span that is not the input's end
            // is followed by an ASCII unit, which no character holds: undecodable.
            size_t n = decodableLength(ip, static_cast<size_t>(end - ip));
            if (n == 0)
                return Span::Bad;
            writeReplacement(ip, n, out);
            ip += n;
            left = ip < spanEnd ? static_cast<size_t>(spanEnd - ip) : 0;
            result = Converter::Lossy;
        }
        return Span::Done;
    }

    // ASCII runs skip iconv where both sides keep ASCII as it is (checked at
    // open): in the sources taken, no character holds an ASCII unit, so a run
    // is always on a character boundary and the result is the same. Eight
    // bytes are tested at once against the mask of the bits an ASCII unit
    // leaves clear.
    bool isAsciiUnit(const char* p) const
    {
        uint64_t v = 0;
        std::memcpy(&v, p, m_asciiUnit);
        return (v & m_asciiMask) == 0;
    }

    char* asciiRunEnd(char* p, char* end) const
    {
        uint64_t w;
        while (end - p >= 8) {
            std::memcpy(&w, p, 8);
            if (w & m_asciiMask)
                break;
            p += 8;
        }
        while (static_cast<size_t>(end - p) >= m_asciiUnit && isAsciiUnit(p))
            p += m_asciiUnit;
        return p;
    }

    // End of the span for iconv that starts at p (not an ASCII unit): the start
    // of the first ASCII run that fills an aligned eight bytes, or end.
    char* asciiSpanEnd(char* p, char* end) const
    {
        char* start = p;
        uint64_t w;
        while (end - p >= 8) {
            std::memcpy(&w, p, 8);
            if ((w & m_asciiMask) == 0) {
                while (p - start > 0 && isAsciiUnit(p - m_asciiUnit))
                    p -= m_asciiUnit;
                return p;
            }
            p += 8;
        }
        return end;
    }

    void appendAscii(const char* p, const char* end, std::string& out) const
    {
        if (m_asciiUnit == 1) {
            out.append(p, static_cast<size_t>(end - p));
            return;
        }
        size_t base = out.size();
        size_t n = static_cast<size_t>(end - p) / 2;
        out.resize(base + n);
        char* o = out.data() + base;
        const char* q = p + (m_bigEndian ? 1 : 0);
        for (size_t i = 0; i < n; ++i)
            o[i] = q[2 * i];
    }

    // Whether the conversion maps every ASCII unit to the same single byte.
    bool keepsAscii()
    {
        char in[256];
        for (int c = 0; c < 128; ++c) {
            if (m_asciiUnit == 1) {
                in[c] = static_cast<char>(c);
            } else {
                in[2 * c + (m_bigEndian ? 1 : 0)] = static_cast<char>(c);
                in[2 * c + (m_bigEndian ? 0 : 1)] = 0;
            }
        }
        char out[512];
        char* ip = in;
        char* op = out;
        size_t il = 128 * m_asciiUnit, ol = sizeof out;
        bool ok = iconv(m_cd, &ip, &il, &op, &ol) == 0 && op - out == 128;
        for (int c = 0; ok && c < 128; ++c)
            ok = out[c] == static_cast<char>(c);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return ok;
    }

    // Characters of a stateless source convert alone as they do in a text, so
    // iconv's answer for each is kept, keyed by code point or code, and later
    // ones are written from it. Only whole, well-formed characters of up to
    // 16 bits of key are taken; the rest, and characters whose answer is not
    // plain bytes, go through iconv as before.
    enum class Memo { None, Utf8, EucJp, Utf16LE, Utf16BE };
    static constexpr size_t kMemoMinInput = 2048;  // smaller inputs do not pay for the table
    static constexpr uint32_t kKnown = 0x80000000u;

    template <Memo kind>
    static size_t charAt(const char* s, const char* end, uint32_t& key)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        size_t n = static_cast<size_t>(end - s);
        switch (kind) {
        case Memo::Utf8:
            if (p[0] < 0x80) {
                key = p[0];
                return 1;
            }
            if (p[0] >= 0xC2 && p[0] <= 0xDF) {
                if (n < 2 || (p[1] & 0xC0) != 0x80)
                    return 0;
                key = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
                return 2;
            }
            if ((p[0] & 0xF0) == 0xE0) {
                if (n < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                    return 0;
                key = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
                return key < 0x800 ? 0 : 3;  // an overlong form would share a key
            }
            return 0;
        case Memo::EucJp:
            if (p[0] < 0x80) {
                key = p[0];
                return 1;
            }
            if (n < 2)
                return 0;
            if (p[0] == 0x8E && p[1] >= 0xA1 && p[1] <= 0xDF) {
                key = 0x8E00u | p[1];
                return 2;
            }
            if (p[0] >= 0xA1 && p[0] <= 0xFE && p[1] >= 0xA1 && p[1] <= 0xFE) {
                key = static_cast<uint32_t>(p[0]) << 8 | p[1];
                return 2;
            }
            return 0;
        case Memo::Utf16LE:
        case Memo::Utf16BE:
            if (n < 2)
                return 0;
            key = kind == Memo::Utf16LE ? p[0] | static_cast<uint32_t>(p[1]) << 8
                                              : static_cast<uint32_t>(p[0]) << 8 | p[1];
            return key >= 0xD800 && key <= 0xDFFF ? 0 : 2;
        case Memo::None:
            break;
        }
        return 0;
    }

    // iconv's answer for the one character at p: up to three bytes with their
    // count in bits 24-25, or a count of 0 when it is not plain bytes.
    uint32_t learn(char* p, size_t len)
    {
        char tmp[16];
        char* ip = p;
        char* op = tmp;
        size_t il = len, ol = sizeof tmp;
        uint32_t entry = kKnown;
        size_t r = iconv(m_cd, &ip, &il, &op, &ol);
        size_t n = static_cast<size_t>(op - tmp);
        if (r != static_cast<size_t>(-1) && il == 0 && n >= 1 && n <= 3) {
            entry |= static_cast<uint32_t>(n) << 24;
            for (size_t i = 0; i < n; ++i)
                entry |= static_cast<uint32_t>(static_cast<unsigned char>(tmp[i])) << (8 * i);
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return entry;
    }

    // Writes the characters from p on whose answer is known; returns where it
    // stopped, with slowLength the length of the character there when it is
    // whole and only iconv can convert it (0 when it is not one taken).
    char* convertKnown(char* p, char* end, std::string& out, size_t& slowLength)
    {
        if (m_memo.empty())
            m_memo.assign(0x10000, 0);
        size_t need = static_cast<size_t>(end - p) * 2 + 16;  // three bytes out for two in at most
        if (m_buffer.size() < need)
            m_buffer.resize(need);
        char* o = m_buffer.data();
        slowLength = 0;
        switch (m_memoKind) {
        case Memo::Utf8: p = knownRun<Memo::Utf8>(p, end, o, slowLength); break;
        case Memo::EucJp: p = knownRun<Memo::EucJp>(p, end, o, slowLength); break;
        case Memo::Utf16LE: p = knownRun<Memo::Utf16LE>(p, end, o, slowLength); break;
        case Memo::Utf16BE: p = knownRun<Memo::Utf16BE>(p, end, o, slowLength); break;
        case Memo::None: break;
        }
        out.append(m_buffer.data(), static_cast<size_t>(o - m_buffer.data()));
        return p;
    }

    template <Memo kind>
    char* knownRun(char* p, char* end, char*& out, size_t& slowLength)
    {
        constexpr size_t unit = kind == Memo::Utf16LE || kind == Memo::Utf16BE ? 2 : 1;
        char* o = out;
        uint32_t* memo = m_memo.data();
        while (p < end) {
            // Eight ASCII bytes or four ASCII units at once.
            uint64_t w;
            while (end - p >= 8) {
                std::memcpy(&w, p, 8);
                if (w & m_asciiMask)
                    break;
                if constexpr (unit == 1) {
                    std::memcpy(o, p, 8);
                    o += 8;
                } else {
                    for (int i = 0; i < 4; ++i)
                        *o++ = p[2 * i + (kind == Memo::Utf16BE ? 1 : 0)];
                }
                p += 8;
            }
            if (p >= end)
                break;
            uint32_t key = 0;
            size_t len = charAt<kind>(p, end, key);
            if (len == 0)
                break;
            uint32_t entry = memo[key];
            if (entry == 0)
                entry = memo[key] = learn(p, len);
            size_t n = (entry >> 24) & 3;
            if (n == 0) {
                slowLength = len;
                break;
            }
            o[0] = static_cast<char>(entry);
            o[1] = static_cast<char>(entry >> 8);
            o[2] = static_cast<char>(entry >> 16);
            o += n;
            p += len;
        }
        out = o;
        return p;
    }

    // A character of n bytes at p (none: a character cut by the end of the
    // text) that the target lacks.
    void writeReplacement(char* p, size_t n, std::string& out)
    {
        if (m_replaced++ == 0)
            m_firstReplacedAt = out.size() - m_base;
        if (!m_toSjis) {
            out += m_question;
            return;
        }
        const char* form = n != 0 ? nearestSjisForm(codePointAt(p, n)) : nullptr;
        out += form ? form : kLostMark;
    }

    char32_t codePointAt(char* p, size_t n)
    {
        iconv(m_probe, nullptr, nullptr, nullptr, nullptr);
        unsigned char unit[4] = {};
        char* ip = p;
        char* op = reinterpret_cast<char*>(unit);
        size_t il = n, ol = sizeof unit;
        iconv(m_probe, &ip, &il, &op, &ol);
        return ol != 0 ? 0 : unit[0] | unit[1] << 8 | unit[2] << 16 | static_cast<char32_t>(unit[3]) << 24;
    }

    // Bytes of the one character at data that the source decodes; 0 if none.
    size_t decodableLength(char* data, size_t size)
    {
        iconv(m_probe, nullptr, nullptr, nullptr, nullptr);
        char* ip = data;
        size_t il = size < 8 ? size : 8;
        char out[4];
        char* op = out;
        size_t ol = sizeof out;
        iconv(m_probe, &ip, &il, &op, &ol);
        return op == out ? 0 : static_cast<size_t>(ip - data);
    }

    iconv_t m_cd = kNoIconv;
    iconv_t m_probe = kNoIconv;
    std::string m_question;
    std::vector<char> m_buffer;
    bool m_toSjis = false;
    size_t m_replaced = 0;         // by the current or last convert
    size_t m_firstReplacedAt = 0;  // from m_base
    size_t m_base = 0;             // out's size when that convert began
    size_t m_asciiUnit = 0;  // bytes of an ASCII unit of the source; 0: no fast path
    bool m_bigEndian = false;
    uint64_t m_asciiMask = 0;  // as the bytes load on a little-endian machine
    Memo m_memoKind = Memo::None;
    std::vector<uint32_t> m_memo;  // by key: 0 not yet asked, else kKnown | count | bytes
};

// ISO-2022-JP (with JIS X 0201 katakana by ESC ( I or SO/SI) to CP932.
class JisDecoder {
public:
    void reset() { m_mode = Ascii; m_shiftOut = false; }

    Converter::Result convert(const char* data, size_t size, bool final, std::string& out, size_t& consumed)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        Converter::Result result = Converter::Ok;
        size_t i = 0;
        out.reserve(out.size() + size);
        while (i < size) {
            unsigned char c = p[i];
            if (c == 0x1B) {
                size_t len = escapeLength(p + i, size - i);
                if (len == 0) {
                    consumed = i;
                    return Converter::Invalid;
                }
                if (len > size - i) {  // cut by the end of the chunk
                    if (!final)
                        break;
                    consumed = i;
                    return Converter::Invalid;
                }
                i += len;
                continue;
            }
            if (c == 0x0E || c == 0x0F) {
                m_shiftOut = c == 0x0E;
                ++i;
                continue;
            }
            if (c >= 0x80) {
                consumed = i;
                return Converter::Invalid;
            }
            bool kana = m_mode == Kana || m_shiftOut;
            if (kana && c >= 0x21 && c <= 0x5F) {
                out += static_cast<char>(c + 0x80);
                ++i;
                continue;
            }
            if ((m_mode == Kanji || m_mode == Other) && c >= 0x21 && c <= 0x7E) {
                if (i + 1 >= size) {
                    if (!final)
                        break;
                    out += '?';
                    result = Converter::Lossy;
                    ++i;
                    continue;
                }
                unsigned char c2 = p[i + 1];
                if (c2 < 0x21 || c2 > 0x7E) {
                    consumed = i;
                    return Converter::Invalid;
                }
                i += 2;
                if (m_mode == Other) {  // JIS X 0212 has no CP932 form
                    out += '?';
                    result = Converter::Lossy;
                    continue;
                }
                unsigned s1 = ((c - 0x21u) >> 1) + 0x81u;
                if (s1 > 0x9F)
                    s1 += 0x40;
                unsigned s2;
                if (c & 1) {
                    s2 = c2 + 0x1Fu;
                    if (s2 >= 0x7F)
                        ++s2;
                } else {
                    s2 = c2 + 0x7Eu;
                }
                if (!isSjisDoubleByte(static_cast<unsigned char>(s1), static_cast<unsigned char>(s2))) {
                    out += '?';
                    result = Converter::Lossy;
                    continue;
                }
                out += static_cast<char>(s1);
                out += static_cast<char>(s2);
                continue;
            }
            out += static_cast<char>(c);  // ASCII, Roman, controls and spaces
            ++i;
        }
        consumed = i;
        return result;
    }

private:
    enum Mode { Ascii, Kana, Kanji, Other };

    // Length of the escape sequence at p (which may run past the end: then
    // a length beyond n is returned); 0 for an unknown sequence.
    size_t escapeLength(const unsigned char* p, size_t n)
    {
        if (n < 3)
            return n < 2 || p[1] == '(' || p[1] == '$' || p[1] == '&' ? 4 : 0;
        if (p[1] == '(') {
            if (p[2] == 'B' || p[2] == 'J' || p[2] == 'H')
                m_mode = Ascii;
            else if (p[2] == 'I')
                m_mode = Kana;
            else
                return 0;
            return 3;
        }
        if (p[1] == '$') {
            if (p[2] == '@' || p[2] == 'B') {
                m_mode = Kanji;
                return 3;
            }
            if (p[2] == '(') {
                if (n < 4)
                    return 5;
                if (p[3] == 'B' || p[3] == '@')
                    m_mode = Kanji;
                else if (p[3] == 'D')
                    m_mode = Other;
                else
                    return 0;
                return 4;
            }
            return 0;
        }
        if (p[1] == '&' && p[2] == '@')  // JIS X 0208-1990 announcer
            return 3;
        return 0;
    }

    Mode m_mode = Ascii;
    bool m_shiftOut = false;
};

// CP932 to ISO-2022-JP; half-width katakana as JIS X 0201 after ESC ( I.
class JisEncoder {
public:
    void reset() { m_mode = Ascii; }

    Converter::Result convert(const char* data, size_t size, bool final, std::string& out, size_t& consumed)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        Converter::Result result = Converter::Ok;
        size_t i = 0;
        out.reserve(out.size() + size * 2);
        while (i < size) {
            unsigned char c = p[i];
            if (c < 0x80) {
                to(Ascii, out);
                out += static_cast<char>(c);
                ++i;
            } else if (c >= 0xA1 && c <= 0xDF) {
                to(Kana, out);
                out += static_cast<char>(c - 0x80);
                ++i;
            } else if (IsCp932LeadByte(c)) {
                if (i + 1 >= size) {
                    if (!final)
                        break;
                    to(Ascii, out);
                    out += '?';
                    result = Converter::Lossy;
                    ++i;
                    continue;
                }
                unsigned char t = p[i + 1];
                if (!isSjisDoubleByte(c, t)) {
                    consumed = i;
                    return Converter::Invalid;
                }
                i += 2;
                unsigned s1 = c >= 0xE0 ? c - 0x40u : c;
                unsigned j1 = (s1 - 0x81u) * 2 + 0x21u;
                unsigned j2;
                if (t >= 0x9F) {
                    ++j1;
                    j2 = t - 0x7Eu;
                } else {
                    j2 = t - 0x1Fu - (t >= 0x80 ? 1u : 0u);
                }
                if (j1 > 0x7E) {  // user-defined area and IBM extensions
                    to(Ascii, out);
                    out += '?';
                    result = Converter::Lossy;
                    continue;
                }
                to(Kanji, out);
                out += static_cast<char>(j1);
                out += static_cast<char>(j2);
            } else {
                consumed = i;
                return Converter::Invalid;
            }
        }
        if (final)
            to(Ascii, out);
        consumed = i;
        return result;
    }

private:
    enum Mode { Ascii, Kana, Kanji };
    void to(Mode mode, std::string& out)
    {
        if (mode == m_mode)
            return;
        out += mode == Ascii ? "\x1b(B" : mode == Kana ? "\x1b(I" : "\x1b$B";
        m_mode = mode;
    }
    Mode m_mode = Ascii;
};

}  // namespace

bool isKnownCodePage(int codePage) { return codePage == CP_JIS || iconvName(codePage) != nullptr; }

struct Converter::Impl {
    int from = 0, to = 0;
    bool open = false;
    IconvStage iconv;  // the whole conversion, or the CP932 side of a JIS one
    JisDecoder decoder;
    JisEncoder encoder;
    std::string middle;  // CP932 between the two stages of a JIS conversion
};

Converter::Converter() : m_impl(std::make_unique<Impl>()) {}
Converter::~Converter() = default;

bool Converter::open(int fromCodePage, int toCodePage)
{
    Impl& d = *m_impl;
    d.open = false;
    d.iconv.close();
    d.from = fromCodePage;
    d.to = toCodePage;
    if (!isKnownCodePage(fromCodePage) || !isKnownCodePage(toCodePage))
        return false;
    int a = fromCodePage == CP_JIS ? CP_SJIS : fromCodePage;
    int b = toCodePage == CP_JIS ? CP_SJIS : toCodePage;
    if (a != b || a != CP_SJIS) {
        if (!d.iconv.open(a, b))
            return false;
    }
    reset();
    d.open = true;
    return true;
}

bool Converter::isOpen() const { return m_impl->open; }

size_t Converter::lastReplaced() const { return m_impl->iconv.isOpen() ? m_impl->iconv.replaced() : 0; }

size_t Converter::lastFirstReplacedAt() const
{
    return m_impl->iconv.isOpen() ? m_impl->iconv.firstReplacedAt() : 0;
}

void Converter::reset()
{
    Impl& d = *m_impl;
    if (d.iconv.isOpen())
        d.iconv.reset();
    d.decoder.reset();
    d.encoder.reset();
}

Converter::Result Converter::convert(const char* data, size_t size, bool final, std::string& out, size_t& consumed)
{
    Impl& d = *m_impl;
    consumed = 0;
    if (!d.open)
        return Invalid;
    bool fromJis = d.from == CP_JIS;
    bool toJis = d.to == CP_JIS;
    if (!fromJis && !toJis)
        return d.iconv.convert(data, size, final, out, consumed);

    if (fromJis && toJis) {  // through CP932, which holds every JIS X 0208 code
        d.middle.clear();
        Result r1 = d.decoder.convert(data, size, final, d.middle, consumed);
        size_t used = 0;
        Result r2 = d.encoder.convert(d.middle.data(), d.middle.size(), final, out, used);
        return r1 == Invalid || r2 == Invalid ? Invalid : r1 == Lossy || r2 == Lossy ? Lossy : Ok;
    }
    if (fromJis) {
        if (!d.iconv.isOpen())
            return d.decoder.convert(data, size, final, out, consumed);
        d.middle.clear();
        Result r1 = d.decoder.convert(data, size, final, d.middle, consumed);
        size_t used = 0;
        Result r2 = d.iconv.convert(d.middle.data(), d.middle.size(), final, out, used);
        return r1 == Invalid || r2 == Invalid ? Invalid : r1 == Lossy || r2 == Lossy ? Lossy : Ok;
    }
    if (!d.iconv.isOpen())
        return d.encoder.convert(data, size, final, out, consumed);
    d.middle.clear();
    Result r1 = d.iconv.convert(data, size, final, d.middle, consumed);
    size_t used = 0;
    Result r2 = d.encoder.convert(d.middle.data(), d.middle.size(), final, out, used);
    return r1 == Invalid || r2 == Invalid ? Invalid : r1 == Lossy || r2 == Lossy ? Lossy : Ok;
}

}  // namespace mlang
