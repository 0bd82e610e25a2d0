// Fuzzes the translation memory's importers: TMX documents (fuzz_tmx) and
// tab-separated text (fuzz_tsv), then writes what was read back out.
#include "tmExchange.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<tmlib::Unit> units;
#ifdef QUILLON_FUZZ_TSV
    tmlib::readTsv(input, units);
    std::vector<tmlib::Unit> again;
    tmlib::readTsv(tmlib::writeTsv(units), again);
#else
    if (tmlib::readTmx(input, units)) {
        std::vector<tmlib::Unit> again;
        tmlib::readTmx(tmlib::writeTmx(units, "en", "ja"), again);
    }
#endif
    return 0;
}
