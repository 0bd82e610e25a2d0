// Fuzzes the message catalog: each line of an arbitrary catalog parsed, and the
// texts the library would format with one int (the engine codes' path) formatted
// so; then the same bytes loaded as the catalog file and a few numbers looked up.
#include "fuzzSupport.h"
#include "libs/mrmsg/msgApi.h"
#include "libs/mrmsg/msgCatalog.h"

#include <cstdarg>
#include <string>

namespace {
std::string format(const char* text, ...)
{
    va_list args;
    va_start(args, text);
    std::string out = mrmsg::formatV(text, args);
    va_end(args);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        int number = 0;
        bool question = false;
        std::string text;
        if (mrmsg::parseCatalogLine(all.substr(start, end - start), number, question, text)
            && mrmsg::takesAtMostOneInt(text.c_str()))
            format(text.c_str(), -104);
        start = end + 1;
    }
    const std::string path = fuzz::writeInput("mrmsg.txt", data, size);
    mrmsg::setCatalogFile(path);
    for (int number : {0, 1, 40000, 40008, 40262})
        for (bool question : {false, true})
            mrmsg::catalogText(number, question);
    return 0;
}
