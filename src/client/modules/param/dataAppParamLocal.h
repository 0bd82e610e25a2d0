// Helpers shared by the application parameters' source files.
#pragma once

#include "platform/cstring.h"
#include "platform/literal.h"
#include "platform/wintypes.h"

#include <string>

namespace appparam {
// A string resource, or the built-in text when the table has none.
CString Resource(UINT id, const char* fallback);
// "%d,%d,%d" of red, green, blue; black unless three numbers.
COLORREF ScanColor(const std::string& text);
CString FormatColor(COLORREF color);
void CopyFace(LOGFONT& font, const char* face);
// The part of a path after its last backslash (the whole path without one).
CString fileTitleOfPath(const CString& path);
}  // namespace appparam
