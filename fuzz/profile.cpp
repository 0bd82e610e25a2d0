// Fuzzes the INI reader: every section and key of an arbitrary file, then one write.
#include "fuzzSupport.h"
#include "platform/profile.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = fuzz::writeInput("fuzz.ini", data, size);
    std::vector<char> sections(32000), keys(32000), value(32000), section(32000);
    GetPrivateProfileSectionNamesA(sections.data(), DWORD(sections.size()), file.c_str());
    // The names come back one after another, closed by an empty one: with the sections "ab" and
    // "c" the loop stands at offsets 0 and 3 and stops at 5.
    for (const char* s = sections.data(); *s; s += std::strlen(s) + 1) {
        // A null key asks for the section's key names, in the same list form.
        GetPrivateProfileStringA(s, nullptr, "", keys.data(), DWORD(keys.size()), file.c_str());
        for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) {
            // The same value is read into 16 bytes and into the whole buffer, to run both the cut
            // and the full answer.
            GetPrivateProfileStringA(s, k, "default", value.data(), 16, file.c_str());
            GetPrivateProfileStringA(s, k, "default", value.data(), DWORD(value.size()), file.c_str());
            GetPrivateProfileIntA(s, k, -1, file.c_str());
        }
        GetPrivateProfileSectionA(s, section.data(), DWORD(section.size()), file.c_str());
    }
    // A file without sections still gets its write, under a fixed name.
    const char* first = sections[0] ? sections.data() : "Fuzz";
    WritePrivateProfileStringA(first, "FuzzKey", "value", file.c_str());
    GetPrivateProfileStringA(first, "FuzzKey", "", value.data(), DWORD(value.size()), file.c_str());
    WritePrivateProfileSectionA(first, nullptr, file.c_str());
    return 0;
}
