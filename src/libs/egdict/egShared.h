// What the two engines do alike behind the eg_* calls: the byte forms of phrase
// arrays, texts and lists they hand back, and the user-dictionary operations,
// which do not depend on the direction (a headword is the source-language word).
#pragma once

#include "activeDicts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ejeg {

// Phrase array: a 16-bit count, then three 16-bit values per phrase; at most
// EG_PHRASE_MAX phrases are read or written.
void readPhrases(const char* arr, std::vector<int16_t>& out);
void writePhrases(char* arr, const std::vector<int16_t>& values);
// A zero-terminated copy; EG_ERR_SPACE (and an empty out) when it does not fit.
int copyText(const std::string& text, long capacity, char* out);
// A list of texts: zero-terminated texts ending in an empty one. A candidate
// list (with dicts) adds, when it fits, one zero-terminated text of two
// decimal digits per listed item: the id of the dictionary the item came from
// (readers of the texts alone stop at the empty one). Returns the items written.
int writeList(const std::vector<std::string>& items, long* length, char* buf, const std::vector<int>& dicts = {});
std::vector<std::string> splitTabs(const std::string& s);
std::string folderOf(const std::string& osPath);

// The dictionary calls, on the engine's list of dictionaries. An entry text is
// "headword TAB translation [TAB part-of-speech code]".
int dictKind(const char* path);
int checkEntryText(const char* text);
int setEntry(ActiveDicts& dicts, const char* text, char* buf, long* length);
int deleteEntry(ActiveDicts& dicts, const char* text);
int getEntry(const ActiveDicts& dicts, const char* text, long* length, char* buf);
// The description lives in the dictionary's first line; writing it to a path
// without a file makes an empty user dictionary there.
int setDescription(ActiveDicts& dicts, const char* file, const char* desc);
int getDescription(const char* file, long size, char* buf);

}  // namespace ejeg
