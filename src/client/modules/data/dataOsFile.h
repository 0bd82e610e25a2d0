// Files by CP932 path for this module until the platform file layer lands.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace dataos {

// CP932 path with "\" or "/" to a POSIX UTF-8 path.
std::string osPath(std::string_view path);
// fopen on a CP932 path (binary; callers handle line ends themselves).
FILE* openFile(std::string_view path, const char* mode);
bool exists(std::string_view path);
bool isDirectory(std::string_view path);
bool removeFile(std::string_view path);
bool makeDirectory(std::string_view path);
// CRT file-exception cause of an errno value (2 not found, 5 access denied...).
int causeOfErrno(int err);

}  // namespace dataos
