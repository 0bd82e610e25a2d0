// The Windows profile functions on INI files: case-insensitive section and
// key names, NUL-separated name lists, CP932 bytes kept as they are.
#pragma once

#include "platform/wintypes.h"

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// section null: the section names; key null: the section's key names. Lists
// are NUL-separated and end with a second NUL; a truncated list returns
// size - 2, a truncated value size - 1.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR file);
// The section's "key=value" lines, NUL-separated, double NUL at the end.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file);
// key null deletes the section, value null deletes the key.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Replaces the section's lines with the NUL-separated "key=value" list
// (ended by an empty string); data null deletes the section.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file);

