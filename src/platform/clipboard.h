// The Windows clipboard calls over the desktop's clipboard: CF_TEXT is CP932
// inside and Unicode text for other programs; registered formats are private
// MIME types; global memory blocks carry the data as the calls expect.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

typedef HANDLE HGLOBAL;
typedef size_t SIZE_T;

#define CF_TEXT 1
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null on success, the block when it cannot be freed (a block the clipboard owns).
HGLOBAL GlobalFree(HGLOBAL block);

// Ids from 0xC000, the same for the same name (compared without case).
UINT RegisterClipboardFormatA(LPCSTR name);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block; null when it is not open or the format unknown.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A block the clipboard owns until it is closed; null when absent.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace platform {
// The MIME type of a registered clipboard format.
const char* clipboardMimeType(UINT format);
}  // namespace platform
