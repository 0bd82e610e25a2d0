// Fuzzes a text importer of the model on a file of arbitrary bytes: plain or
// analysed text (QUILLON_FUZZ_TEXT; the first byte picks the side, the
// direction, plain or analysed, and a file or the bytes in memory),
// pair-text blocks (QUILLON_FUZZ_PAIR_TEXT), tagged text through the
// shipped HTML catalog (QUILLON_FUZZ_TAGGED, into an empty model) or CSV
// pairs (QUILLON_FUZZ_CSV), into an empty model or after its first row.
#include "client/modules/data/dataNIo.h"
#include "modelFixture.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const std::string path = fuzz::writeInput("fuzz.txt", data + 1, size - 1);
    fuzz::QuietPane pane(pick & 1);
    CdataNBase* model = pane.GetModel();
    CdataNIo* io = model->GetIo();
#if defined(QUILLON_FUZZ_TAGGED)
    io->SetImportMode(DATAN_IMPORT_SGML);
    io->ImportTagged(path.c_str(), QUILLON_SOURCE_DIR "/data/common/DTD/html.cat", 0, 0);
#else
    const int position = (pick & 2) ? 1 : 0;
    if (position)
        model->InsertSentence(0, "A.", "B.", 0, 0, 0, "A.", 1, 0, 0);
#if defined(QUILLON_FUZZ_TEXT)
    const int side = (pick >> 2) & 1;
    // 0x20: the bytes as a text in memory, which ends without a NUL.
    const bool inMemory = (pick & 0x20) && size > 1;
    const int length = inMemory ? int(size - 1) : 0;
    const char* source = inMemory ? reinterpret_cast<const char*>(data + 1) : path.c_str();
    if (pick & 8)
        io->ImportAnalyzedText(length, source, position, 0, side, (pick >> 4) & 1);
    else
        io->ImportText(length, source, position, side, 0);
#elif defined(QUILLON_FUZZ_PAIR_TEXT)
    io->ImportPairText(0, path.c_str(), position, 0, 0, 0);
#else
    io->ImportPairText(0, path.c_str(), position, 0, 0, 1);
#endif
#endif
    // Every row the import left must be readable whole.
    for (int row = 1; row <= model->GetRowCount(); ++row)
        for (int s = 0; s < 2; ++s)
            if (const char* text = model->GetText(row, s, 0))
                (void)std::strlen(text);
    return 0;
}
