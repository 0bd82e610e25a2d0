// Fuzzes the CSV record reader over a whole stream, record after record.
#include "dataCsvLine.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* fp = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!fp)
        return 0;
    CdataCsvLine line;
    long pos = 0;
    for (int records = 0; records < 100000 && pos < long(size); ++records) {
        line.Clear();
        line.Read(fp, pos);
        if (line.m_nPos <= pos)
            break;
        pos = line.m_nPos;
    }
    std::fclose(fp);
    return 0;
}
