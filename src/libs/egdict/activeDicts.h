// The dictionaries of the engine's current list besides EDICT: user and field
// dictionaries in list order and the learning dictionary, each opened for
// reading or for writing as its record asks.
#pragma once

#include "ejeglib.h"
#include "userDict.h"

#include <optional>
#include <string>
#include <vector>

namespace ejeg {

// Record kinds of eg_setdictname (the letters S W U O L M Z of the servers' list).
enum { DICT_REC_BASIC, DICT_REC_LEARN, DICT_REC_USER, DICT_REC_USER_READONLY, DICT_REC_FIELD,
       DICT_REC_LISTED, DICT_REC_DEFWORDS };

// Kinds eg_get_dic_kind answers (the workbench's numbering of dictionary kinds).
enum { DICT_KIND_NONE = 0, DICT_KIND_BASIC = 1, DICT_KIND_USER = 2, DICT_KIND_USER_READONLY = 3,
       DICT_KIND_FIELD = 4, DICT_KIND_NO_DESC = 5, DICT_KIND_REFUSED = 6 };

class ActiveDicts {
public:
    struct Dict {
        std::string osPath;
        bool writable = false;
        int code = 0;  // the record's dictionary id
        UserDict data;
    };

    // Opens every record of a list. The result is 0, or EG_ERR_DICT_ENTRY - i
    // for the first record i that cannot be opened as asked; then nothing
    // changes, so a refused list never leaves half of it in use.
    int open(int count, const EG_DICT_T* records);
    // The state before any list: no user dictionary, and the given learning
    // dictionary (empty: none), made on the first choice learnt.
    void reset(const std::string& learningOsPath);

    // Translations of a lower-case key from the user dictionaries, in list
    // order, each with its dictionary's id.
    std::vector<Candidate> lookup(const std::string& key) const;
    bool knows(const std::string& key) const;
    size_t entryCount() const;
    const std::vector<Dict>& dicts() const { return m_dicts; }
    // The user dictionary registrations go to: the first one opened for writing.
    Dict* writable();
    // Saves a changed copy of a dictionary of the list and takes it on success.
    int replace(Dict* dict, UserDict changed);
    // Keeps the loaded copies of a file in step with a description written to it.
    void describe(const std::string& osPath, const std::string& description);

    bool learningWritable() const { return m_learning && m_learning->writable; }
    // Id of the basic dictionary in the current list (1 when the list names none)
    // and of the learning dictionary (2 writable, 9 read-only).
    int basicCode() const { return m_basicCode; }
    int learningCode() const { return m_learning ? m_learning->code : 0; }
    // The choice learnt for a key; empty when none.
    std::string learnt(const std::string& key) const;
    int learn(const std::string& key, const Candidate& choice);
    // Forgets one key's choice. An empty key is refused: it names no word.
    int forget(const std::string& key);

private:
    std::vector<Dict> m_dicts;
    int m_basicCode = 1;
    std::optional<Dict> m_learning;
};

// A CP932 path of the workbench (backslashes) as a path of this system.
std::string dictOsPath(const char* cp932, size_t maxBytes);

}  // namespace ejeg
