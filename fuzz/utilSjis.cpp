// Fuzzes the Shift-JIS helpers on arbitrary bytes: validity, normalisation (both
// ways, into the room the header asks for), tag marks and the character classes.
#include "client/modules/util/utilSjis.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int n = int(size);
    IsValidSjisText(text.data(), n);
    GetSjisPendingByte();
    GetTagMarkType(text.c_str());
    for (BOOL eightBit : {FALSE, TRUE}) {
        std::vector<char> dest(size * (eightBit ? 8 : 2) + 1);
        NormalizeText(dest.data(), text.c_str(), n, eightBit, eightBit);
    }
    CString copy(text.c_str());
    NormalizeString(copy);
    WORD prev = 0;
    char quote[4];
    for (size_t i = 0; i < size; ++i) {
        const BYTE b = data[i];
        GetCharClass(b);
        IsWordBreakChar(b, int(i % 3));
        GetEightBitText(b);
        HalfKanaToFull(prev, b);
        if (i + 1 < size) {
            GetSjisCharKind(b, data[i + 1]);
            MapFullWidthQuote(WORD(b << 8 | data[i + 1]), quote);
        }
    }
    return 0;
}
