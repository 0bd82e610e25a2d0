// Fuzzes the engine's user dictionary: an arbitrary file named as a user
// dictionary, then a translation of its own first words and of a fixed sentence.
#include "engineFixture.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput("user.dic", data, size);
    EG_DICT_T record{};
    record.kind = 2;
    std::strncpy(record.name, path.c_str(), sizeof record.name - 1);
    eg_setdictname(1, &record);
    eg_get_dic_kind(path.c_str());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string words = text.substr(0, std::min<size_t>(text.find_first_of("\t\r\n"), 64));
    std::vector<char> out(4096), info(64000), phrOrg(EG_PHRASE_BYTES, 0), phrTrs(EG_PHRASE_BYTES, 0);
    for (const std::string& source : {words, words + " is a red pen.", std::string("The cat eats a book.")}) {
        if (eg_translate_one(0, source.c_str(), "", long(out.size()), out.data(), phrOrg.data(), phrTrs.data()) == 0)
            eg_getinfo(info.data(), long(info.size()), phrOrg.data(), phrTrs.data());
        long length = long(out.size());
        eg_referdict(source.c_str(), &length, out.data(), 0);
    }
    eg_setdictname(0, nullptr);
    return 0;
}
