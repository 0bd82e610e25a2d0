// The standard font dialog: a face and a size, nothing else.
#pragma once

#include "platform/wintypes.h"

#include <functional>

class CWnd;

namespace platform {

// Opens the font dialog on `font` (face name and height in pixels at the
// screen's resolution), offering sizes from minPoints to maxPoints. TRUE with
// the chosen face and height in `font`; FALSE (font unchanged) when cancelled.
BOOL chooseFont(CWnd* owner, LOGFONT& font, int minPoints, int maxPoints);
// Where nobody can answer (tests, automation): called in place of the dialog.
// An empty function removes it; without one a non-interactive run cancels.
void setFontChooser(std::function<BOOL(LOGFONT&)> chooser);

}  // namespace platform
