// User dictionaries of the EJ engine (user, field and learning dictionaries):
// files of our own line format, read whole or refused, and written atomically.
#pragma once

#include "edictIndex.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ejeg {

// The first line is the mark, optionally followed by a TAB and the dictionary's
// description, and by a further TAB and "field" for a field dictionary. Every further line is one entry: headword TAB part-of-speech code
// (decimal EgPos) TAB translation. Texts are CP932; lines end with LF, a CR
// before it is accepted. A file that breaks any rule is refused as a whole.
inline constexpr std::string_view kUserDictMark = "QUILLON-USERDICT 1";

struct UserDictEntry {
    std::string headword;  // as registered
    int pos = 0;
    std::string translation;
};

class UserDict {
public:
    std::string description;
    bool field = false;  // a field dictionary (offered to the automatic selection)

    const std::vector<UserDictEntry>& entries() const { return m_entries; }
    // Translations of a lower-case headword, in file order.
    std::vector<Candidate> lookup(const std::string& key) const;
    bool contains(const std::string& key) const { return m_index.count(key) != 0; }
    // The entries of a lower-case headword, in file order.
    std::vector<const UserDictEntry*> find(const std::string& key) const;
    // Adds the entry, or replaces the translation of the entry with the same
    // headword (ignoring case) and part of speech.
    void set(const UserDictEntry& entry);
    // Removes every entry of a headword; false when there was none.
    bool remove(const std::string& headword);

private:
    void reindex();

    std::vector<UserDictEntry> m_entries;
    std::map<std::string, std::vector<size_t>> m_index;  // lower-case headword -> entries
};

struct UserDictError {
    int line = 0;  // 1-based line of the fault, 0 for the file as a whole
    std::string reason;
};

// Why an entry cannot be stored (the reader would refuse its line), or null.
const char* entryFault(const UserDictEntry& entry);

enum class UserDictRead { Ok, Missing, NotOurs, Damaged, Unreadable };

// Parses a whole file's bytes; on any fault *out is left as it was.
bool parseUserDict(std::string_view text, UserDict* out, UserDictError* error);
std::string formatUserDict(const UserDict& dict);
// Reads a file by its path on this system; *out changes only on Ok.
UserDictRead readUserDict(const std::string& osPath, UserDict* out, UserDictError* error);
// Writes through a temporary file in the same folder and a rename, so that a
// reader sees the old file or the new one, never a part. A file marked
// read-only (no owner write permission) is refused even where the process
// could write it. Returns 0, EG_ERR_DICT_READONLY or EG_ERR_DICT_WRITE.
int writeUserDict(const std::string& osPath, const UserDict& dict);
// The file exists and carries no owner write permission (the Windows
// read-only attribute of our files).
bool isReadOnlyFile(const std::string& osPath);
bool fileExists(const std::string& osPath);
std::string lowerAscii(std::string_view s);

// Kana or kanji in a CP932 text (half-width kana too; punctuation, symbols
// and full-width Latin letters are no Japanese letters).
bool holdsJapaneseLetters(std::string_view cp932);
// The direction a dictionary's entries are of: 0 English-Japanese (English
// headwords, Japanese translations), 1 Japanese-English, -1 when its entries
// do not tell (none, or as many of one as of the other).
int dictDirection(const UserDict& dict);

// What a dictionary's properties show: its headwords (as looked up, case
// ignored) and its translations (one an entry).
struct UserDictCounts {
    int headwords = 0;
    int translations = 0;
};
UserDictCounts countUserDict(const UserDict& dict);

}  // namespace ejeg
