// Path helpers on standard strings (CP932 paths with backslashes), used by
// the settings stores and to join registry key paths.
#pragma once

#include "platform/wintypes.h"

#include <string>

// "\" or a drive root such as "D:\".
bool IsRootPath(const std::string& path);
// One "\" appended unless the path is empty or already ends in one.
std::string AddBackslash(const std::string& path);
// The path less its last components (levels below 1 count as 1); a root or
// an empty path comes back unchanged, and a root is never removed.
std::string GetParentPath(const std::string& path, int levels);
std::string GetParentFolder(const std::string& path);
// The module's full file name (null: the program); empty when unknown.
std::string GetModulePath(HMODULE module);
// The module's folder without a trailing backslash.
std::string GetModuleFolder(HMODULE module);
// base\p1\p2\p3\p4, stopping at the first empty part.
std::string JoinPath(const std::string& base, const std::string& p1 = std::string(),
                     const std::string& p2 = std::string(), const std::string& p3 = std::string(),
                     const std::string& p4 = std::string());
