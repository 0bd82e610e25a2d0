// Exchange formats of the translation memory: TMX 1.4 and tab-separated text.
#pragma once

#include "tmStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace tmlib {

// Units of a TMX document (UTF-8 text, any TMX 1.x). The source language is
// the unit's srclang, else the header's ("*all*" or none: the first variant); the translation is the first variant in another language. Inline
// codes (bpt, ept, it, ph, ut) are dropped, highlighted text (hi, sub) kept.
// False when the document is not well-formed TMX.
bool readTmx(std::string_view data, std::vector<Unit>& units);
// The languages are the memory's direction ("en" and "ja", or the reverse),
// never guessed from a text: a kanji on the English side stays English.
std::string writeTmx(const std::vector<Unit>& units, const char* sourceLang, const char* translationLang);

// One unit per line, source TAB translation; UTF-8, or CP932 when the data is
// not UTF-8. Lines without a tab or with an empty side are skipped.
bool readTsv(std::string_view data, std::vector<Unit>& units);
std::string writeTsv(const std::vector<Unit>& units);

}  // namespace tmlib
