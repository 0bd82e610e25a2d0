// Opening a dictionary list as its records ask, look-ups in list order, and the
// learning dictionary's choices.
#include "activeDicts.h"

#include "dictCode.h"

#include "platform/files.h"

#include <cstring>

namespace ejeg {

std::string dictOsPath(const char* cp932, size_t maxBytes)
{
    return platform::toOsPath(std::string_view(cp932, strnlen(cp932, maxBytes)));
}

namespace {

// The record's code as the workbench's dictionary id; 0 when it is none.
int recordCode(const EG_DICT_T& r)
{
    const int id = enginewire::decodeDictCode(r.code[0], r.code[1]);
    return id < 0 ? 0 : id;
}

// The workbench sends the learning dictionary opened read-only with its id 9
// in the record's code; id 2 is the writable one.
bool learningReadOnly(const EG_DICT_T& r) { return recordCode(r) == 9; }

// Opens one file-backed record: a writable one must exist (the learning
// dictionary is made when missing) and carry no read-only mark; any one must
// read whole.
bool openRecord(const EG_DICT_T& r, ActiveDicts::Dict* out)
{
    out->osPath = dictOsPath(r.name, sizeof r.name);
    out->code = recordCode(r);
    out->writable = r.kind == DICT_REC_USER || (r.kind == DICT_REC_LEARN && !learningReadOnly(r));
    if (out->osPath.empty())
        return false;
    UserDictError error;
    switch (readUserDict(out->osPath, &out->data, &error)) {
    case UserDictRead::Ok:
        return !out->writable || !isReadOnlyFile(out->osPath);
    case UserDictRead::Missing:
        return r.kind == DICT_REC_LEARN && out->writable && writeUserDict(out->osPath, out->data) == 0;
    default:
        return false;
    }
}

}  // namespace

int ActiveDicts::open(int count, const EG_DICT_T* records)
{
    std::vector<Dict> dicts;
    std::optional<Dict> learning;
    int basicCode = 1;
    for (int i = 0; i < count; ++i) {
        const EG_DICT_T& r = records[i];
        switch (r.kind) {
        case DICT_REC_BASIC:     // EDICT, loaded once by eg_init2
            basicCode = recordCode(r);
            continue;
        case DICT_REC_DEFWORDS:  // no file: the defined words come by their own call
            continue;
        case DICT_REC_LEARN: {
            Dict d;
            if (!openRecord(r, &d))
                return EG_ERR_DICT_ENTRY - i;
            learning = std::move(d);
            continue;
        }
        case DICT_REC_USER:
        case DICT_REC_USER_READONLY:
        case DICT_REC_FIELD:
        case DICT_REC_LISTED: {
            Dict d;
            if (!openRecord(r, &d))
                return EG_ERR_DICT_ENTRY - i;
            dicts.push_back(std::move(d));
            continue;
        }
        default:
            return EG_ERR_DICT_ENTRY - i;
        }
    }
    m_dicts = std::move(dicts);
    m_learning = std::move(learning);
    m_basicCode = basicCode;
    return 0;
}

void ActiveDicts::reset(const std::string& learningOsPath)
{
    m_dicts.clear();
    m_learning.reset();
    m_basicCode = 1;
    if (learningOsPath.empty())
        return;
    Dict d;
    d.osPath = learningOsPath;
    d.writable = true;
    d.code = 2;
    UserDictError error;
    readUserDict(learningOsPath, &d.data, &error);  // a missing or damaged file starts empty
    m_learning = std::move(d);
}

std::vector<Candidate> ActiveDicts::lookup(const std::string& key) const
{
    std::vector<Candidate> out;
    for (const Dict& d : m_dicts)
        for (Candidate& c : d.data.lookup(key)) {
            c.dict = d.code;
            out.push_back(std::move(c));
        }
    return out;
}

bool ActiveDicts::knows(const std::string& key) const
{
    for (const Dict& d : m_dicts)
        if (d.data.contains(key))
            return true;
    return false;
}

size_t ActiveDicts::entryCount() const
{
    size_t n = 0;
    for (const Dict& d : m_dicts)
        n += d.data.entries().size();
    return n;
}

ActiveDicts::Dict* ActiveDicts::writable()
{
    for (Dict& d : m_dicts)
        if (d.writable)
            return &d;
    return nullptr;
}

int ActiveDicts::replace(Dict* dict, UserDict changed)
{
    if (int r = writeUserDict(dict->osPath, changed))
        return r;
    dict->data = std::move(changed);
    return 0;
}

void ActiveDicts::describe(const std::string& osPath, const std::string& description)
{
    for (Dict& d : m_dicts)
        if (d.osPath == osPath)
            d.data.description = description;
}

std::string ActiveDicts::learnt(const std::string& key) const
{
    if (!m_learning)
        return {};
    const std::vector<Candidate> c = m_learning->data.lookup(key);
    return c.empty() ? std::string() : c.front().text;
}

int ActiveDicts::learn(const std::string& key, const Candidate& choice)
{
    if (!learningWritable())
        return EG_ERR_NO_WRITABLE_DICT;
    if (entryFault({key, choice.pos, choice.text}))
        return EG_ERR_ARG;  // a word kept untranslated or with blanks in its key: nothing to learn
    UserDict changed = m_learning->data;
    changed.remove(key);  // one choice a word, whatever its part of speech
    changed.set({key, choice.pos, choice.text});
    return replace(&*m_learning, std::move(changed));
}

int ActiveDicts::forget(const std::string& key)
{
    if (!learningWritable())
        return EG_ERR_NO_WRITABLE_DICT;
    // Forgetting everything is no release of a word: a caller that lost its
    // word must not wipe what was learnt for every other one.
    if (key.empty())
        return EG_ERR_ARG;
    UserDict changed = m_learning->data;
    if (!changed.remove(key))
        return 0;
    return replace(&*m_learning, std::move(changed));
}

}  // namespace ejeg
