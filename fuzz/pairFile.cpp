// Fuzzes the native pair-file reader on a file of arbitrary bytes (the first
// byte picks the EJ or JE document, and whether the rows are decoded in
// ranges on threads, which must give the row-by-row result); what it accepts
// is written back and read again, which must give the same number of rows.
#include "modelFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int direction = data[0] & 1;
    const std::string path = fuzz::writeInput(direction ? "fuzz.jdh" : "fuzz.edh", data + 1, size - 1);
    fuzz::QuietPane pane(direction);
    CdataNPairFile reader(&pane);
    const bool ranges = data[0] & 2;
    if (ranges)
        reader.SetReadRanges(3, 1 + (data[0] >> 2 & 7));
    const int rows = reader.ReadPairFile(path.c_str());
    if (ranges) {
        fuzz::QuietPane rowByRow(direction);
        CdataNPairFile one(&rowByRow);
        one.SetReadRanges(1, 0);
        if (one.ReadPairFile(path.c_str()) != rows
            || rowByRow.GetModel()->GetRowCount() != pane.GetModel()->GetRowCount())
            __builtin_trap();
    }
    if (rows < 0)
        return 0;
    const std::string copy = fuzz::scratchFolder() + (direction ? "copy.jdh" : "copy.edh");
    if (CdataNPairFile(&pane).WritePairFile(copy.c_str(), 1) != 0)
        return 0;
    fuzz::QuietPane again(direction);
    if (CdataNPairFile(&again).ReadPairFile(copy.c_str()) < 0 ||
        again.GetModel()->GetRowCount() != pane.GetModel()->GetRowCount())
        __builtin_trap();
    return 0;
}
