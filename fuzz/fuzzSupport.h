// What the fuzz targets share: a scratch folder of the process and the input
// written to a file there, for the readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// A folder of this process under $TMPDIR, made on first use and kept: the
// fuzzer's many runs reuse it.
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillon-fuzz-XXXXXX";
        return mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
    }();
    return folder;
}

// Writes the bytes to name in the scratch folder (replacing it whole, so that
// readers which cache by file identity see a new file); returns the path.
inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratchFolder() + name, temp = path + ".new";
    if (FILE* f = std::fopen(temp.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
        std::rename(temp.c_str(), path.c_str());
    }
    return path;
}

// Reads the input a byte at a time; zeros once it is used up.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    int32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return int32_t(v);
    }
};

}  // namespace fuzz
