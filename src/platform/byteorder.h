// The little-endian fields of the stored formats (pair file, work file,
// parameter blocks, engine tables), read and written byte by byte so that they
// hold on any host and at any alignment.
#pragma once

#include <cstdint>

namespace platform {

inline uint16_t getLe16(const void* at)
{
    const auto* p = static_cast<const unsigned char*>(at);
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t getLe32(const void* at)
{
    const auto* p = static_cast<const unsigned char*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void putLe16(void* at, uint32_t v)
{
    auto* p = static_cast<unsigned char*>(at);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void putLe32(void* at, uint32_t v)
{
    auto* p = static_cast<unsigned char*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace platform
