// Fuzzes the catalog reader and the tag tables it builds: arbitrary bytes
// as a ".cat" file, its lines naming tables relative to the scratch folder.
#include "fuzzSupport.h"
#include "client/modules/data/dataNIo.h"
#include "client/modules/sgml/sgmlTagTable.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string table = [] {
        const char text[] = "<B></B>\n# comment\nBR\n<p></P>\n";
        return fuzz::writeInput("t.tbl", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    }();
    (void)table;
    const std::string path = fuzz::writeInput("in.cat", data, size);
    CdataNIo io;
    char translate[DATAN_IO_PATH_MAX], ignore[DATAN_IO_PATH_MAX], remove[DATAN_IO_PATH_MAX];
    const short rc = io.ReadCatalog(path.c_str(), translate, ignore, remove);
    for (const char* p : {translate, ignore, remove})
        if (std::strlen(p) >= size_t(DATAN_IO_PATH_MAX))
            __builtin_trap();
    if (rc == 1 && io.GetTagTables() && io.GetTagTables()->m_pTranslate)
        io.GetTagTables()->m_pTranslate->FindName("b", nullptr);
    return 0;
}
