// Fuzzes the reader of the dictionary-selection index: a file it refuses
// leaves the index as it was, and look-ups in a file it takes stay within it.
#include "dicSelIndex.h"
#include "fuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string known = [] {
        const std::string path = fuzz::scratchFolder() + "known.idp";
        CdicSelIndex::Write(path, {{"    compdic", 1u}, {"file", 1u}, {"server", 3u}});
        return path;
    }();
    CdicSelIndex index;
    if (!index.Load(known))
        std::abort();
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!index.Load(fuzz::writeInput("input.idp", data, size))) {
        // Refused: the index still answers as before.
        CdicSelIndex::Cursor cursor;
        if (index.Lookup("server", &cursor, true) != 3)
            std::abort();
        return 0;
    }
    // Taken: every key the input could hold is looked up, exact and by prefix.
    for (size_t at = 0; at < input.size() && at < 64; ++at) {
        const std::string key = input.substr(at, CdicSelIndex::MAX_KEY);
        for (bool exact : {true, false}) {
            CdicSelIndex::Cursor cursor;
            for (int n = 0; n < 1000 && index.Lookup(key, &cursor, exact) >= 0; ++n) {
            }
        }
    }
    return 0;
}
