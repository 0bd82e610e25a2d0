// Fuzzes the memory's index tokenizer on any stored text: every term lies
// inside the text, in order, and a stored text's terms are among the query's.
#include "tmText.h"

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::set<std::string> query, stored;
    for (bool everyOther : {false, true}) {
        int last = 0;
        tmlib::scanIndexTerms(text, everyOther, [&](std::string_view term, int begin, int end) {
            if (term.empty() || begin < last || begin > end || end > static_cast<int>(size))
                std::abort();
            last = begin;
            (everyOther ? stored : query).emplace(term);
            return true;
        });
    }
    for (const std::string& term : stored)
        if (!query.count(term))
            std::abort();
    return 0;
}
