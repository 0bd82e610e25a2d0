// Fuzzes the tag filter: the first line of the input is a REMOVE table, the
// rest the document; without a listed tag the output equals the input, and
// the filter into an output agrees with the copying one.
#include "fuzzSupport.h"
#include "client/modules/sgml/sgmlTagTable.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\n');
    const std::string table = cut == std::string::npos ? all : all.substr(0, cut + 1);
    const std::string text = cut == std::string::npos ? std::string() : all.substr(cut + 1);
    const std::string tablePath = fuzz::writeInput("remove.tbl", reinterpret_cast<const uint8_t*>(table.data()), table.size());
    CTagFilter filter;
    filter.Load(tablePath.c_str());
    const std::string out = filter.FilterText(text);
    if (filter.count == 0 && out != text)
        __builtin_trap();
    if (out.size() > text.size())
        __builtin_trap();
    std::string into;
    const bool changed = filter.FilterText(text, &into);
    if ((changed ? into : text) != out || (changed && into == text) || (!filter.MayRemove(text) && out != text))
        __builtin_trap();
    return 0;
}
