// Fuzzes the DTD scanner and parser on arbitrary bytes, as a DTD file and as
// a document's prolog; every fatal condition must end the parse, not the process.
#include "fuzzSupport.h"
#include "client/modules/sgml/sgmlDtd.h"
#include "client/modules/segment/sgmlSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput("in.dtd", data, size);
    DsgmlReportTarget target;
    target.errorFile = std::fopen("/dev/null", "wb");
    SgmlSetReportTarget(&target);
    for (bool prolog : {false, true}) {
        CSgmlDtdModel model;
        model.entityFolders = {fuzz::scratchFolder()};
        FILE* f = std::fopen(path.c_str(), "rb");
        DsgmlDtdRun run;
        run.model = &model;
        run.prolog = prolog;
        run.inputFolder = fuzz::scratchFolder().c_str();
        SgmlParseDtd(f, &run);
        std::fclose(f);
        if (run.instanceStart < -1 || run.instanceStart > long(size))
            __builtin_trap();
    }
    SgmlClearReportTarget();
    std::fclose(target.errorFile);
    return 0;
}
