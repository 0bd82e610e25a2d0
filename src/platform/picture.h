// Bitmaps from files and their display in static controls (the picture
// control's STM_SETIMAGE), and the user's login name.
#pragma once

#include "platform/wintypes.h"

struct HBITMAP__;
typedef HBITMAP__* HBITMAP;

// Any image format Qt reads ("\" or "/" path, CP932); null when unreadable.
HBITMAP LoadBitmapFromFile(LPCSTR lpszPath);
BOOL DeleteBitmap(HBITMAP hBitmap);
// The bitmap's size; FALSE for a null bitmap.
BOOL GetBitmapSize(HBITMAP hBitmap, int* width, int* height);
// Shows the bitmap in a static control (null clears it); the caller keeps it.
BOOL SetStaticBitmap(HWND hStatic, HBITMAP hBitmap);
// The picture a static control shows; null when none.
HBITMAP GetStaticBitmap(HWND hStatic);

// The login name of the user, at most *size - 1 bytes with its NUL; *size
// becomes the bytes written with the NUL.
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
