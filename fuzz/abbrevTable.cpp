// Fuzzes the abbreviation table's reader on an arbitrary table file, then looks
// up each blank-separated word of the same input.
#include "client/modules/segment/abbrevTable.h"
#include "fuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput("abbrev.txt", data, size);
    CAbbrevTable table;
    table.Load(path.c_str());
    table.Sort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            table.FindText(text.data() + start, int(end - start));
        start = end + 1;
    }
    return 0;
}
