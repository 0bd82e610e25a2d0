// The byte-class table of the attribute passes.
#include "dataNRowWords.h"

#include "client/modules/util/utilSjis.h"

namespace datan {

WORD g_charClass[256];

namespace {
// Filled before main; nothing asks for a class during static initialisation.
struct ClassTableFill {
    ClassTableFill()
    {
        for (int c = 0; c < 256; ++c)
            g_charClass[c] = GetCharClass(static_cast<BYTE>(c));
    }
} s_classTableFill;
}  // namespace

bool hasHalfWidthKana(const char* text, int n)
{
    for (int i = 0; i < n; ++i) {
        WORD cls = charClass(static_cast<unsigned char>(text[i]));
        if (cls == SJIS_CLASS_LEAD)
            ++i;  // its second byte
        else if (cls == SJIS_CLASS_HALFKANA)
            return true;
    }
    return false;
}

}  // namespace datan
