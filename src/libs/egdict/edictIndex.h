// Index over the EDICT file: English glosses to entries (EJ) and, built on first
// use, Japanese headwords and readings to entries (JE). The file stays in memory
// as read; entries are decoded only when a lookup returns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ejeg {

struct Candidate {
    std::string text;  // CP932
    int pos = 0;       // EgPos
    // Id of the dictionary it came from, as the list's record code gives it
    // (1 the basic dictionary, 2 or 9 the learning dictionary); 0 none.
    int dict = 0;
    bool transitive = false;  // a verb sense that takes an object (EDICT's vt)
};

class EdictIndex {
public:
    bool load(const std::string& path);
    bool loaded() const { return !m_raw.empty(); }
    size_t entryCount() const { return m_entries.size(); }

    // Japanese equivalents of a lower-case English word or phrase, best first.
    std::vector<Candidate> lookupEnglish(std::string_view key, size_t limit = 8) const;
    bool hasEnglish(std::string_view key) const;
    // First English gloss of a CP932 headword or reading; empty when none.
    std::string lookupJapanese(std::string_view cp932);
    // English senses of a CP932 headword or reading, best first: entries whose
    // headword matches before those found by their reading, common words first,
    // each entry's senses in its order ("to " of verbs dropped).
    std::vector<Candidate> lookupJapaneseSenses(std::string_view cp932, size_t limit = 8);
    bool hasJapanese(std::string_view cp932);

private:
    struct Entry {
        uint32_t offset;    // line start in m_raw
        uint16_t headLen;   // bytes of the headword
        uint8_t flags;      // 1 common word (P), 2 usually kana (uk)
        uint8_t pos;
    };
    struct Key {
        uint64_t hash;
        uint32_t entry;
        uint16_t rank;  // sense order and gloss shape; lower is better
        uint8_t pos;
    };
    void buildJapanese();
    std::string japaneseOf(const Entry& e) const;

    std::string m_raw;  // EUC-JP
    std::vector<Entry> m_entries;
    std::vector<Key> m_english;
    std::vector<Key> m_japanese;
};

uint64_t hashKey(std::string_view text);
std::string eucToCp932(std::string_view euc);
std::string cp932ToEuc(std::string_view cp932);

}  // namespace ejeg
