// Fuzzes the file-kind detection on a file of arbitrary content; the first byte
// picks the name's extension (PDF is left out: its reader is the outside library).
#include "dataFileKind.h"
#include "fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"fuzz.txt", "fuzz.csv", "fuzz.htm", "fuzz.html", "fuzz.xml",
                                        "fuzz.dat", "fuzz",     "fuzz.out", "fuzz.tmx", "fuzz.sgm"};
    const std::string path = fuzz::writeInput(names[data[0] % 10], data + 1, size - 1);
    CdataFileKind kinds;
    int direction = 0, subKind = 0;
    kinds.GetFileKind(path.c_str(), &direction, &subKind);
    kinds.DetectFileKind(path.c_str());
    return 0;
}
