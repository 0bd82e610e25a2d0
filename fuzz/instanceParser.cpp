// Fuzzes the document-instance scanner and parser, the tree build and the
// chunks, against a small DTD with omissible tags; every chunk must lie
// inside the document.
#include "fuzzSupport.h"
#include "client/modules/sgml/sgmlInstance.h"
#include "client/modules/sgml/sgmlParser.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The DTD is written on the first run only and its path is reused afterwards, so that only the
    // document changes from one input to the next.
    static const std::string dtd = [] {
        const char text[] = "<!ELEMENT DOC O O (HEAD, BODY)>\n<!ELEMENT HEAD O O (TITLE)>\n<!ELEMENT TITLE - - (#PCDATA)>\n"
                            "<!ELEMENT BODY O O (P|UL)* +(B)>\n<!ELEMENT P - O (#PCDATA|B)*>\n<!ELEMENT B - - (#PCDATA)>\n"
                            "<!ELEMENT UL - - (LI)+>\n<!ELEMENT LI - O (#PCDATA|P)* -(UL)>\n<!ELEMENT BR - O EMPTY>\n";
        // The length leaves out the array's closing NUL, which would otherwise end up in the DTD
        // file.
        return fuzz::writeInput("doc.dtd", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    }();
    const std::string document = fuzz::writeInput("doc.sgm", data, size);
    CSgmlParseRequest request;
    // Zeroed first, so that every field not set below reads as zero.
    std::memset(&request, 0, sizeof request);
    std::snprintf(request.document, sizeof request.document, "%s", document.c_str());
    std::snprintf(request.dtd[0], sizeof request.dtd[0], "%s", dtd.c_str());
    std::snprintf(request.errorFile, sizeof request.errorFile, "%s", (fuzz::scratchFolder() + "err.txt").c_str());
    CSgmlParser parser;
    parser.Parse(&request, [](int) { return 0; }, 0);
    // Both numbers are tested for a negative value before the casts to size_t, as a negative one
    // would turn into a huge unsigned number.
    if (const CSgmlInstance* instance = parser.Instance())
        for (const auto& [offset, length] : instance->CollectChunks())
            if (offset < 0 || length < 0 || size_t(offset) + size_t(length) > size)
                __builtin_trap();
    return 0;
}
