// Fuzzes the model's import of tagged text on a file of arbitrary bytes,
// through the shipped HTML catalog; the first byte picks the direction.
#include "client/modules/data/dataNIo.h"
#include "modelFixture.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const std::string path = fuzz::writeInput("fuzz.html", data + 1, size - 1);
    fuzz::QuietPane pane(pick & 1);
    CdataNBase* model = pane.GetModel();
    CdataNIo* io = model->GetIo();
    io->SetImportMode(DATAN_IMPORT_SGML);
    io->ImportTagged(path.c_str(), QUILLON_SOURCE_DIR "/data/common/DTD/html.cat", 0, 0);
    // Every row the import left must be readable whole.
    for (int row = 1; row <= model->GetRowCount(); ++row)
        for (int s = 0; s < 2; ++s)
            if (const char* text = model->GetText(row, s, 0))
                (void)std::strlen(text);
    return 0;
}
