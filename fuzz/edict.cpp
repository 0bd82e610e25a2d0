// Fuzzes the EDICT index: an arbitrary dictionary file loaded, then the English
// and Japanese lookups of words taken from it.
#include "edictIndex.h"
#include "fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput("edict", data, size);
    ejeg::EdictIndex index;
    if (!index.load(path))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::string_view key : {"pen", "to eat", "cat", "a", ""})
        index.lookupEnglish(key);
    // Words of the file itself, as English keys and as CP932 headwords.
    size_t start = 0;
    for (int words = 0; words < 64 && start < text.size(); ++words) {
        size_t end = text.find_first_of(" /[]()\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        index.hasEnglish(word);
        index.lookupJapanese(ejeg::eucToCp932(word));
        start = end + 1;
    }
    return 0;
}
