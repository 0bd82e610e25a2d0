// Fuzzes the user-dictionary reader on its own: whatever it takes must write
// back to bytes that read the same, and every entry taken must be found.
#include "userDict.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ejeg::UserDict dict;
    ejeg::UserDictError error;
    if (!ejeg::parseUserDict(text, &dict, &error)) {
        if (error.reason.empty())
            std::abort();  // a refusal always says why
        return 0;
    }
    for (const ejeg::UserDictEntry& e : dict.entries())
        if (ejeg::entryFault(e) || dict.lookup(ejeg::lowerAscii(e.headword)).empty())
            std::abort();
    const std::string written = ejeg::formatUserDict(dict);
    ejeg::UserDict back;
    if (!ejeg::parseUserDict(written, &back, &error) || ejeg::formatUserDict(back) != written)
        std::abort();
    return 0;
}
