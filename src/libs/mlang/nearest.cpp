// Nearest Shift-JIS forms of characters that CP932 lacks: Latin letters lose
// their accents, symbols are spelt out, typographic spaces and dashes become
// their plain forms. No entry yields a sentence end (. ? ! : ;), so a
// replaced character never cuts a sentence that the original did not.
#include "mlang.h"

namespace mlang {
namespace {

// U+00C0 to U+00FF and U+0100 to U+017F: the base letter, or '*' where the
// letter is spelt with two (looked up below) or CP932 has the character.
const char kLatin1Letters[] = "AAAAAA*CEEEEIIIIDNOOOOO*OUUUUY**aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
const char kLatinExtA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo**RrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatin1Letters - 1 == 0x40);
static_assert(sizeof kLatinExtA - 1 == 0x80);

struct Form {
    char32_t codePoint;
    const char* bytes;  // CP932; empty: the character is dropped
};

// Sorted by code point.
const Form kForms[] = {
    {0x00A0, " "},         // no-break space
    {0x00A2, "\x81\x91"},  // ¢
    {0x00A3, "\x81\x92"},  // £
    {0x00A6, "|"},
    {0x00A7, "\x81\x98"},  // §
    {0x00A8, "\x81\x4E"},  // ¨
    {0x00A9, "(c)"},
    {0x00AA, "a"},
    {0x00AB, "<<"},
    {0x00AD, ""},          // soft hyphen
    {0x00AE, "(R)"},
    {0x00AF, "\x81\x50"},  // ¯
    {0x00B0, "\x81\x8B"},  // °
    {0x00B1, "\x81\x7D"},  // ±
    {0x00B2, "2"},
    {0x00B3, "3"},
    {0x00B4, "\x81\x4C"},  // ´
    {0x00B5, "\x83\xCA"},  // µ as Greek mu
    {0x00B6, "\x81\xF7"},  // ¶
    {0x00B7, "\x81\x45"},  // · as the Japanese middle dot
    {0x00B8, ","},
    {0x00B9, "1"},
    {0x00BA, "o"},
    {0x00BB, ">>"},
    {0x00BC, "1/4"},
    {0x00BD, "1/2"},
    {0x00BE, "3/4"},
    {0x00C6, "AE"},
    {0x00DE, "Th"},
    {0x00DF, "ss"},
    {0x00E6, "ae"},
    {0x00FE, "th"},
    {0x0132, "IJ"},
    {0x0133, "ij"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "}, {0x2006, " "},
    {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "},
    {0x200B, ""}, {0x200C, ""}, {0x200D, ""},  // zero-width space and joiners
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"},
    {0x201A, ","},
    {0x201E, "\""},
    {0x2022, "\x81\x45"},  // • as the middle dot, which lists know as a bullet
    {0x2027, "\x81\x45"},
    {0x202F, " "},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x2044, "/"},
    {0x205F, " "},
    {0x2060, ""},
    {0x20AC, "EUR"},
    {0x2122, "TM"},
    {0xFEFF, ""},          // a byte order mark inside the text
};

// Every ASCII letter as a string of its own, for the one-letter forms.
struct SingleLetters {
    char text[128][2] = {};
    constexpr SingleLetters()
    {
        for (int c = 0; c < 128; ++c)
            text[c][0] = static_cast<char>(c);
    }
};
constexpr SingleLetters kSingle;

const char* letter(char c) { return kSingle.text[static_cast<unsigned char>(c)]; }

}  // namespace

const char* nearestSjisForm(char32_t codePoint)
{
    if (codePoint >= 0xC0 && codePoint < 0x100 && kLatin1Letters[codePoint - 0xC0] != '*')
        return letter(kLatin1Letters[codePoint - 0xC0]);
    if (codePoint >= 0x100 && codePoint < 0x180 && kLatinExtA[codePoint - 0x100] != '*')
        return letter(kLatinExtA[codePoint - 0x100]);
    size_t lo = 0, hi = sizeof kForms / sizeof kForms[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kForms[mid].codePoint < codePoint)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < sizeof kForms / sizeof kForms[0] && kForms[lo].codePoint == codePoint)
        return kForms[lo].bytes;
    return nullptr;
}

}  // namespace mlang
