// CP932 conversion through iconv's "CP932" table, which maps 0x8160 to U+FF5E
// and the NEC and IBM extensions as Windows does.
#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from, bool fromUtf8 = false)
        : m_fromUtf8(fromUtf8), m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; an undecodable sequence of one byte is skipped
    // and `replacement` written in its place.
    std::string run(std::string_view in, std::string_view replacement)
    {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1) || in.empty())
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                size_t used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
                continue;
            }
            // EILSEQ or EINVAL (truncated at the end): replace one byte and go on.
            size_t used = dst - out.data();
            if (dstLeft < replacement.size() + 1) {
                out.resize(out.size() * 2 + replacement.size());
                dst = out.data() + used;
                dstLeft = out.size() - used;
            }
            for (char c : replacement) {
                *dst++ = c;
                --dstLeft;
            }
            // Skip a whole UTF-8 sequence when converting from UTF-8.
            size_t skip = 1;
            if (m_fromUtf8) {
                auto b = static_cast<unsigned char>(*src);
                if (b >= 0xF0) skip = 4;
                else if (b >= 0xE0) skip = 3;
                else if (b >= 0xC0) skip = 2;
                if (skip > srcLeft) skip = srcLeft;
            }
            src += skip;
            srcLeft -= skip;
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    bool m_fromUtf8;
    iconv_t m_cd;
};

Converter& toUtf8()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& fromUtf8()
{
    thread_local Converter c("CP932", "UTF-8", true);
    return c;
}

// Seven-bit bytes are the same characters in CP932 and UTF-8 (0x5C and 0x7E
// included): such a text, the most common one (trace lines, names, numbers),
// needs no conversion.
bool isAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

std::string cp932ToUtf8(std::string_view text)
{
    return isAscii(text) ? std::string(text) : toUtf8().run(text, "\xEF\xBF\xBD");
}

std::string utf8ToCp932(std::string_view text)
{
    return isAscii(text) ? std::string(text) : fromUtf8().run(text, "?");
}

QString fromCp932(std::string_view text)
{
    const std::string u = cp932ToUtf8(text);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

QString fromCp932(const char* text)
{
    return text ? fromCp932(std::string_view(text)) : QString();
}

std::string toCp932Text(const QString& text)
{
    // The no-break space takes its near form, as the import gives it.
    const QByteArray u = QString(text).replace(QChar(0x00A0), QLatin1Char(' ')).toUtf8();
    const std::string_view in(u.constData(), static_cast<size_t>(u.size()));
    return isAscii(in) ? std::string(in) : fromUtf8().run(in, "\x81\xAC");
}

std::string toCp932(const QString& text)
{
    const QByteArray u = text.toUtf8();
    return utf8ToCp932(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

}  // namespace platform
