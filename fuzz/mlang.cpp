// Fuzzes code-page detection and the chunked converter: the first byte picks the
// pair of code pages and where the input is cut into two chunks.
#include "libs/mlang/mlang.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    mlang::DetectEncodingInfo found[4];
    mlang::detectInputCodepage(text, size, found, 4);
    mlang::isStrictUtf8(text, size);
    mlang::isStrictSjis(text, size);
    mlang::isStrictEucJp(text, size);
    mlang::hasIso2022JpEscape(text, size);
    if (size < 2)
        return 0;
    static const int pages[] = {mlang::CP_SJIS,   mlang::CP_UTF16LE, mlang::CP_UTF16BE, mlang::CP_WINLATIN1,
                                mlang::CP_ASCII,  mlang::CP_LATIN1,  mlang::CP_JIS,     mlang::CP_EUCJP,
                                mlang::CP_UTF8};
    const int from = pages[data[0] % 9], to = pages[(data[0] / 9) % 9];
    const size_t cut = 1 + data[1] % (size - 1);
    mlang::Converter c;
    if (!c.open(from, to))
        return 0;
    std::string out;
    size_t consumed = 0;
    if (c.convert(text + 1, cut - 1, false, out, consumed) != mlang::Converter::Invalid) {
        const size_t rest = 1 + consumed;
        c.convert(text + rest, size - rest, true, out, consumed);
    }
    c.reset();
    c.convert(text, size, true, out, consumed);
    return 0;
}
