// The dictionary-selection word index: for each word or term, masks of the
// field dictionaries that hold it, so that a document's sentences can be
// scored against the dictionaries on offer. Files are written by our own
// builder (the field dictionaries are made from EDICT at build time) and read
// whole when opened; a damaged file is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CdicSelIndex {
public:
    enum { MAX_KEY = 199 };

    // Writes an index of key -> masks; a dictionary's own key is four blanks
    // and its base name, with its bit as the only mask. False when the file
    // cannot be written.
    static bool Write(const std::string& path, const std::vector<std::pair<std::string, uint32_t>>& postings);

    // language 'E' opens dataFolder + "/data/edsdb.idp", 'J' "/data/jdsdb.idp".
    static bool Open(const std::string& dataFolder, char language);
    static void CloseAll();
    static CdicSelIndex* Slot(char language);

    // Reads a whole index file; false (and *this unchanged) when it is
    // missing, not an index or damaged.
    bool Load(const std::string& path);

    // Cursor of a look-up: the queued results and, after each call, the
    // length of the key that gave the returned posting.
    struct Cursor {
        bool started = false;
        std::vector<std::pair<uint32_t, int>> queue;
        size_t next = 0;
        int keyLength = 0;
    };
    // The next posting of key (exact) or of every stored key that is a
    // prefix of it; -1 when none is left.
    int64_t Lookup(const std::string& key, Cursor* cursor, bool exact) const;

    // Scores sentences (CP932) against the candidates' base names and keeps
    // the chosen names in *candidates; returns the sentences examined, or -1
    // when the language's index is not open.
    static int Score(const std::vector<std::string>& sentences, char language, std::vector<std::string>* candidates,
                     int timeLimitSeconds);

private:
    struct Key {
        std::string text;
        std::vector<uint32_t> postings;
    };
    const Key* find(const std::string& key) const;
    void countSentence(const std::string& sentence, char language, std::vector<std::pair<uint32_t, int>>* counters) const;

    std::vector<Key> m_keys;  // sorted by text
};

// The choice among scored candidates: groups of equal count from the top; the
// first is always taken, a later one only while the total stays within 3;
// count 0 ends the choice. Gives the indexes of the chosen counters.
std::vector<size_t> dicSelChoose(const std::vector<int>& counts);
