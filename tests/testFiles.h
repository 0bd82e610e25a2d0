// Whole files as bytes, for tests that check exactly what was written.
#pragma once

#include "platform/files.h"

#include <fstream>
#include <sstream>
#include <string>

// The bytes of the file at a POSIX path; empty when it cannot be read.
inline std::string fileBytes(const std::string& osPath)
{
    std::ifstream in(osPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The same for a program path ("\" separators, CP932 names).
inline std::string rawBytes(const std::string& path) { return fileBytes(platform::toOsPath(path)); }

inline void writeRaw(const std::string& path, const std::string& bytes)
{
    std::ofstream(platform::toOsPath(path), std::ios::binary) << bytes;
}
