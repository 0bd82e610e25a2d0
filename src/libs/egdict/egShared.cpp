// The engines' shared byte forms and user-dictionary operations.
#include "egShared.h"

#include "ejeglib.h"
#include "platform/files.h"
#include "userDict.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ejeg {

void readPhrases(const char* arr, std::vector<int16_t>& out)
{
    out.clear();
    if (!arr)
        return;
    int16_t count;
    std::memcpy(&count, arr, 2);
    if (count <= 0)
        return;
    count = int16_t(std::min<int>(count, EG_PHRASE_MAX));
    out.resize(size_t(3 * count));
    std::memcpy(out.data(), arr + 2, out.size() * 2);
}

void writePhrases(char* arr, const std::vector<int16_t>& values)
{
    if (!arr)
        return;
    int16_t count = int16_t(std::min<size_t>(values.size() / 3, EG_PHRASE_MAX));
    std::memcpy(arr, &count, 2);
    // A sentence without phrases has an empty vector, whose data() may be null:
    // memcpy from null is undefined even for no bytes.
    if (count > 0)
        std::memcpy(arr + 2, values.data(), size_t(count) * 6);
}

int copyText(const std::string& text, long capacity, char* out)
{
    if (!out || capacity <= 0)
        return EG_ERR_ARG;
    if (long(text.size()) + 1 > capacity) {
        out[0] = 0;
        return EG_ERR_SPACE;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

int writeList(const std::vector<std::string>& items, long* length, char* buf, const std::vector<int>& dicts)
{
    if (!length || !buf || *length <= 0)
        return EG_ERR_ARG;
    long cap = *length, used = 0;
    int n = 0;
    for (const std::string& s : items) {
        if (used + long(s.size()) + 2 > cap)
            break;
        std::memcpy(buf + used, s.c_str(), s.size() + 1);
        used += long(s.size()) + 1;
        ++n;
    }
    buf[used++] = 0;
    if (!dicts.empty() && used + 2 * long(n) + 1 <= cap) {
        for (int i = 0; i < n; ++i) {
            const int id = std::clamp(dicts[size_t(i)], 0, 99);
            buf[used++] = char('0' + id / 10);
            buf[used++] = char('0' + id % 10);
        }
        buf[used++] = 0;
    }
    *length = used;
    return n;
}

std::vector<std::string> splitTabs(const std::string& s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t tab; (tab = s.find('\t', pos)) != std::string::npos; pos = tab + 1)
        out.push_back(s.substr(pos, tab - pos));
    out.push_back(s.substr(pos));
    return out;
}

std::string folderOf(const std::string& osPath)
{
    const size_t slash = osPath.rfind('/');
    return slash == std::string::npos ? std::string(".") : osPath.substr(0, slash ? slash : 1);
}

int dictKind(const char* path)
{
    if (!path || !*path)
        return EG_ERR_ARG;
    const std::string os = platform::toOsPath(path);
    UserDict d;
    UserDictError error;
    switch (readUserDict(os, &d, &error)) {
    case UserDictRead::Ok:
        return d.description.empty() ? DICT_KIND_NO_DESC
               : isReadOnlyFile(os)    ? DICT_KIND_USER_READONLY
                                       : DICT_KIND_USER;
    case UserDictRead::Missing: {
        // A user dictionary still to be made: writing its description makes it.
        std::error_code ec;
        return std::filesystem::is_directory(folderOf(os), ec) ? int(DICT_KIND_NO_DESC) : int(EG_ERR_DICT);
    }
    case UserDictRead::NotOurs: {
        std::ifstream f(os, std::ios::binary);
        std::string first;
        std::getline(f, first);
        return first.find(" /") != std::string::npos ? DICT_KIND_BASIC : DICT_KIND_NONE;
    }
    default:
        return DICT_KIND_NONE;  // damaged or unreadable: nothing the engine can open
    }
}

int checkEntryText(const char* text)
{
    if (!text)
        return EG_ERR_ARG;
    const char* t = std::strchr(text, '\t');
    return (t && t != text && t[1] && t[1] != '\t') ? 0 : EG_ERR_ARG;
}

int setEntry(ActiveDicts& dicts, const char* text, char* buf, long* length)
{
    if (int r = checkEntryText(text))
        return r;
    const std::vector<std::string> f = splitTabs(text);
    const UserDictEntry entry{f[0], f.size() > 2 ? std::atoi(f[2].c_str()) : EG_POS_NOUN, f[1]};
    if (entryFault(entry))
        return EG_ERR_ARG;
    ActiveDicts::Dict* d = dicts.writable();
    if (!d)
        return EG_ERR_NO_WRITABLE_DICT;
    UserDict changed = d->data;
    changed.set(entry);
    if (int r = dicts.replace(d, std::move(changed)))
        return r;
    const std::string key = lowerAscii(entry.headword);
    if (buf && length && *length > 0)
        return copyText(key, *length, buf) == 0 ? (*length = long(key.size()) + 1, 0) : EG_ERR_SPACE;
    return 0;
}

int deleteEntry(ActiveDicts& dicts, const char* text)
{
    if (!text)
        return EG_ERR_ARG;
    const std::string head = splitTabs(text)[0];
    ActiveDicts::Dict* d = dicts.writable();
    if (!d)
        return EG_ERR_NO_WRITABLE_DICT;
    UserDict changed = d->data;
    if (!changed.remove(head))
        return EG_ERR_RANGE;
    return dicts.replace(d, std::move(changed));
}

int getEntry(const ActiveDicts& dicts, const char* text, long* length, char* buf)
{
    if (!text)
        return EG_ERR_ARG;
    const std::string key = lowerAscii(text);
    const std::vector<Candidate> found = dicts.lookup(key);
    if (found.empty())
        return EG_ERR_NO_EQUIV;
    const std::string line = key + "\t" + found[0].text + "\t" + std::to_string(found[0].pos);
    if (!length || copyText(line, *length, buf))
        return EG_ERR_SPACE;
    *length = long(line.size()) + 1;
    return 0;
}

int setDescription(ActiveDicts& dicts, const char* file, const char* desc)
{
    if (!file || !*file || !desc)
        return EG_ERR_ARG;
    const std::string os = platform::toOsPath(file);
    UserDict d;
    UserDictError error;
    switch (readUserDict(os, &d, &error)) {
    case UserDictRead::Ok:
    case UserDictRead::Missing:
        break;
    case UserDictRead::NotOurs:
        return EG_ERR_DICT;
    default:
        return EG_ERR_DICT_DAMAGED;
    }
    d.description = desc;
    if (int r = writeUserDict(os, d))
        return r;
    dicts.describe(os, desc);
    return 0;
}

int getDescription(const char* file, long size, char* buf)
{
    if (!file)
        return EG_ERR_ARG;
    UserDict d;
    UserDictError error;
    switch (readUserDict(platform::toOsPath(file), &d, &error)) {
    case UserDictRead::Ok:
        return copyText(d.description, size, buf);
    case UserDictRead::NotOurs:
        return copyText(std::string(), size, buf);  // EDICT and other files carry none
    case UserDictRead::Missing:
        return EG_ERR_DICT;
    default:
        return EG_ERR_DICT_DAMAGED;
    }
}

}  // namespace ejeg
