// The file layer: CP932 paths with "\" or "/" converted to POSIX UTF-8 at the
// OS call, CRT streams with the Windows text mode, and the Win32 file calls.
#pragma once

#include "platform/wintypes.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// "\a\b" or "/a/b" in CP932 to "/a/b" in UTF-8. Trail bytes 0x5C of
// double-byte characters are not separators.
std::string toOsPath(std::string_view path);
// A POSIX UTF-8 path to CP932 with backslashes.
std::string fromOsPath(std::string_view osPath);
// A path as messages show it: still CP932, with "/" for each separator, so the
// user can type or paste it in a shell or a file dialog.
std::string userPath(std::string_view path);
// The drive and folder part of a CP932 path with its last "\" or "/" (empty
// for a bare name): what a file named beside it is prefixed with.
std::string folderPart(std::string_view path);
// The folder a POSIX path's file is in, to check or create it: "." for a bare
// name, "/" for a file at the root.
std::string osFolderOf(std::string_view osPath);

// fopen with the CRT's mode letters: "r", "w", "a", "+", "b", "t", "x" (and the
// ignored "c", "n", "S", "R", "T", "D", ",ccs=..."). Without "b" the stream
// is in text mode as the Windows CRT's default: "\n" is written as "\r\n"
// and "\r\n" reads as "\n". Null on failure with errno set.
FILE* openFile(std::string_view path, std::string_view mode);

// Whole-file helpers on POSIX paths for the profile and registry stores.
// readAll: false when the file cannot be read (errno tells why, ENOENT for
// a missing file).
bool readAll(const std::string& osPath, std::string& bytes);
// Writes a temporary file beside the target, syncs it, renames it over the
// target and syncs the folder, so that a reader sees the old or the new
// file and never a part of one. New files get mode 0666 less the umask.
bool replaceFile(const std::string& osPath, std::string_view bytes);

}  // namespace platform

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

#define ERROR_NO_MORE_FILES 18L
#define ERROR_FILE_EXISTS 80L
#define ERROR_DIR_NOT_EMPTY 145L

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    CHAR cFileName[MAX_PATH] = {};
    CHAR cAlternateFileName[14] = {};
};
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

DWORD GetFileAttributesA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR buffer);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

// Wildcards "*" and "?" in the last component, matched without case as
// Windows does; "*.*" matches every name. "." and ".." are listed too.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

int _chdir(const char* path);
int _access(const char* path, int mode);
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

