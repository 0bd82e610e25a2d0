// J(): a Japanese text written in UTF-8 in a source file, as the CP932 bytes
// that every string of the program holds.
#pragma once

#include "platform/codepage.h"

#include <string>

inline std::string J(const char* utf8)
{
    return platform::utf8ToCp932(utf8);
}
