// Files by CP932 path: the name is converted to UTF-8 before its separators,
// so that a 0x5C trail byte of a double-byte character stays part of it.
#include "dataOsFile.h"

#include "platform/codepage.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace dataos {

std::string osPath(std::string_view path)
{
    std::string utf8 = platform::cp932ToUtf8(path);
    for (char& c : utf8)
        if (c == '\\')
            c = '/';
    return utf8;
}

FILE* openFile(std::string_view path, const char* mode)
{
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p == 'r' || *p == 'w' || *p == 'a' || *p == '+')
            m += *p;
    m += 'b';
    return std::fopen(osPath(path).c_str(), m.c_str());
}

bool exists(std::string_view path)
{
    struct stat st;
    return ::stat(osPath(path).c_str(), &st) == 0;
}

bool isDirectory(std::string_view path)
{
    struct stat st;
    return ::stat(osPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFile(std::string_view path) { return std::remove(osPath(path).c_str()) == 0; }

bool makeDirectory(std::string_view path) { return ::mkdir(osPath(path).c_str(), 0777) == 0; }

int causeOfErrno(int err)
{
    switch (err) {
    case ENOENT: return 2;   // fileNotFound
    case ENOTDIR: return 3;  // badPath
    case EMFILE: case ENFILE: return 4;  // tooManyOpenFiles
    case EACCES: case EPERM: case EROFS: return 5;  // accessDenied
    case EISDIR: return 6;   // invalidFile
    case ENOSPC: return 13;  // diskFull
    case EIO: return 11;     // hardIO
    default: return 1;       // generic
    }
}

}  // namespace dataos
