// Fuzzes the native pair-file reader on a file of arbitrary bytes (the first
// byte picks the EJ or JE document); what it accepts is written back and read
// again, which must give the same number of rows.
#include "modelFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int direction = data[0] & 1;
    const std::string path = fuzz::writeInput(direction ? "fuzz.jdh" : "fuzz.edh", data + 1, size - 1);
    fuzz::QuietPane pane(direction);
    const int rows = CdataNPairFile(&pane).ReadPairFile(path.c_str());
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
