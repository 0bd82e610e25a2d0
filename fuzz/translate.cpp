// Fuzzes translation of arbitrary text and everything read back from it: the
// information blob (through the decoder and eg_setinfo), equivalents, words and
// the search for unknown words. First byte: bit 0 Japanese to English, bit 1 a
// source phrase array from the next 8 bytes; the rest is the sentence.
#include "engineFixture.h"
#include "zavido.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startEngine();
    td_init_ej("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    ++data, --size;
    std::vector<char> phrOrg(EG_PHRASE_BYTES, 0), phrTrs(EG_PHRASE_BYTES, 0);
    if ((flags & 2) && size >= 8) {
        std::memcpy(phrOrg.data(), data, 8);
        data += 8, size -= 8;
    }
    const std::string source(reinterpret_cast<const char*>(data), size);
    eg_setmode(flags & 1 ? "JE" : "");
    std::vector<char> out(4096);
    if (eg_translate_one(0, source.c_str(), "", long(out.size()), out.data(), phrOrg.data(), phrTrs.data()) == 0) {
        std::vector<char> info(64000), decoded(26640), equiv(EG_EQUIV_BYTES), word(EG_WORD_MAX * 8);
        const int infoLen = eg_getinfo(info.data(), long(info.size()), phrOrg.data(), phrTrs.data());
        if (infoLen > 0) {
            td_get_data_ej(info.data(), infoLen, decoded.data(), int(decoded.size()));
            eg_setinfo(source.c_str(), out.data(), info.data(), infoLen, phrOrg.data(), phrTrs.data());
        }
        for (long at = 0; at < long(source.size()) && at < 64; at += 3)
            eg_getequiv(at % 2, at, equiv.data());
        for (long w = 0; w < 4; ++w) {
            long length = long(word.size());
            eg_getword(w, &length, word.data(), 0);
            length = long(word.size());
            eg_gethinshi(w, &length, word.data());
        }
        eg_gettrntxt(long(out.size()), out.data());
    }
    long start = 0, length = 0;
    std::vector<char> unknown(EG_WORD_MAX);
    eg_search_unreg(source.c_str(), &start, &length, unknown.data());
    long solutions = long(out.size()) - 1;
    eg_translate(3, 0, source.c_str(), &solutions, out.data(), phrTrs.data());
    return 0;
}
