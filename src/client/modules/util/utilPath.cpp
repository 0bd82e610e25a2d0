// Path helpers on standard strings. A backslash is a single-byte '\' only:
// the trail byte 0x5C of a double-byte character (as in "\x95\x5c") is
// part of a name, so the scans step over double-byte characters.
#include "utilPath.h"

#include "platform/cstring.h"
#include "platform/files.h"

#include <vector>

namespace {

// Positions of the separators, in order.
std::vector<size_t> backslashes(const std::string& path)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            at.push_back(i);
    }
    return at;
}

bool endsWithBackslash(const std::string& path)
{
    const std::vector<size_t> at = backslashes(path);
    return !at.empty() && at.back() == path.size() - 1;
}

}  // namespace

bool IsRootPath(const std::string& path)
{
    if (path == "\\")
        return true;
    return path.size() == 3 && path[0] != '\\' && path[1] == ':' && path[2] == '\\';
}

std::string AddBackslash(const std::string& path)
{
    if (path.empty() || endsWithBackslash(path))
        return path;
    return path + '\\';
}

std::string GetParentPath(const std::string& path, int levels)
{
    if (path.empty() || IsRootPath(path))
        return path;
    const std::vector<size_t> separators = backslashes(path);
    size_t length = path.size();
    if (endsWithBackslash(path))
        --length;
    if (levels < 1)
        levels = 1;
    const bool driveForm = path[0] != '\\' && path.size() > 1 && path[1] == ':';
    for (int level = 0; level < levels && length >= 1; ++level) {
        // The last separator before the current length.
        size_t found = std::string::npos;
        for (size_t at : separators)
            if (at < length)
                found = at;
        if (found == std::string::npos)
            break;
        if (found == 0) {
            length = 1;  // the root "\" remains
            break;
        }
        if (found == 2 && driveForm) {
            length = 3;  // the drive root remains
            break;
        }
        length = found;
    }
    return path.substr(0, length);
}

std::string GetParentFolder(const std::string& path) { return GetParentPath(path, 1); }

std::string GetModulePath(HMODULE module)
{
    char buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();  // failed, or truncated to a wrong name
    return std::string(buffer, n);
}

std::string GetModuleFolder(HMODULE module) { return GetParentFolder(GetModulePath(module)); }

std::string JoinPath(const std::string& base, const std::string& p1, const std::string& p2,
                     const std::string& p3, const std::string& p4)
{
    if (p1.empty())
        return base;
    return JoinPath(AddBackslash(base) + p1, p2, p3, p4, std::string());
}
