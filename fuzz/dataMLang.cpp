// Fuzzes the workbench's code-page layer: detection of a buffer, the byte
// statistics, conversion of a string both ways and the boundary of a cut chunk.
#include "dataMLang.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const int n = int(size);
    CdataMLang lang;
    int codePage = 0, second = 0;
    lang.DetectCodePage(&codePage, &second, text, n);
    double binary = 0, ascii = 0, control = 0, japanese = 0, other = 0;
    AnalyzeTextBytes(text, n, &binary, &ascii, &control, &japanese, &other);
    if (n > 0) {
        for (int page : {codePage, second, 932, 65001, 50220, 51932, 1200}) {
            CdataMLang::GetLastCharBoundary(page, text, n - 1);
            if (lang.IsSupportedCodePage(page) && lang.ConvertString(page, 932, text, n))
                lang.ConvertString(932, page, lang.GetString(), lang.GetStringLength());
            lang.FreeString();
        }
    }
    return 0;
}
