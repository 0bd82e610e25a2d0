// Screen, task-bar, font-family, shell-folder and full-path queries asked by
// the application parameters; offscreen they give fixed answers.
#pragma once

#include "platform/wintypes.h"

#define LOGPIXELSY 90
#define CSIDL_PERSONAL 0x0005

// number * numerator / denominator rounded half away from zero; -1 when the
// denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);

// "My Documents": the XDG documents folder (XDG_DOCUMENTS_DIR from the
// environment or user-dirs.dirs), else ~/Documents, else the home folder;
// only existing folders are given. Other folder ids fail.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
// Relative names are taken against the current directory; "." and ".."
// components are folded; separators become "\". 0 on failure, the needed
// size when the buffer is too small.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
// The path as given when it exists (there are no short names); 0 otherwise.
DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size);

namespace platform {
// LOGPIXELSY of the screen: the primary screen's logical dots per inch, 96
// without a screen.
int screenLogPixelsY();
// The desktop window's rectangle: the primary screen, 1024 x 768 without one.
RECT desktopRect();
// The task bar's rectangle: the strip of the screen the desktop keeps for its
// panels (screen less available area, when that is one strip). False when
// there is none.
bool taskBarRect(RECT& bar);
// A font family of that name (CP932) is installed.
bool fontFamilyExists(const char* family);
}  // namespace platform
