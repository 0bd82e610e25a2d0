// Fuzzes the readers of the engines' information blobs: the EJ decoder (and the
// parser under it) and the JE packed code list, read by the workbench's
// expander and by the JE engine when the information comes back to it; the
// first byte picks the reader and the output room.
#include "client/modules/util/utilSjis.h"
#include "infoFormat.h"
#include "jeInfo.h"
#include "zavido.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    td_init_ej("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    ++data, --size;
    // Small rooms as well as the callers' 26640 bytes, to reach the space checks.
    const int room = pick & 0x80 ? 26640 : 1 + (pick & 0x7E) * 8;
    if (pick & 1) {
        std::vector<WORD> words(size_t(room) / 2 + 1);
        ExpandCodeList(data, int(size), words.data(), room);
        jeeg::Info info;
        if (info.unpack(reinterpret_cast<const char*>(data), size))
            info.pack();
    } else {
        std::vector<char> buf(static_cast<size_t>(room));
        td_get_data_ej(reinterpret_cast<const char*>(data), int(size), buf.data(), room);
        ejeg::InfoBuilder b;
        if (b.parse(reinterpret_cast<const char*>(data), size))
            b.build();
    }
    return 0;
}
