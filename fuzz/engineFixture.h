// The small EDICT dictionary the engine's fuzz targets start the engine on.
#pragma once

#include "edictIndex.h"
#include "ejeglib.h"
#include "fuzzSupport.h"
#include "platform/codepage.h"

namespace fuzz {

// Writes the dictionary (UTF-8 here, EUC-JP on disk like the real file) and
// starts the engine on it with the scratch folder as its home.
inline void startEngine()
{
    const char* lines =
        "　？？？ /EDICT fixture/\n"
        "ペン /(n) pen/(P)/\n"
        "猫 [ねこ] /(n) cat/(P)/\n"
        "食べる [たべる] /(v1,vt) to eat/(P)/\n"
        "走る [はしる] /(v5r,vi) to run/(P)/\n"
        "本 [ほん] /(n) book/volume/(P)/\n"
        "赤い [あかい] /(adj-i) red/(P)/\n"
        "速く [はやく] /(adv) quickly/fast/\n";
    const std::string edict = ejeg::cp932ToEuc(platform::utf8ToCp932(lines));
    const std::string path =
        writeInput("engine-edict", reinterpret_cast<const uint8_t*>(edict.data()), edict.size());
    setenv("QUILLON_EDICT", path.c_str(), 1);
    if (eg_init2(scratchFolder().c_str(), nullptr) != 0)
        std::abort();
}

}  // namespace fuzz
