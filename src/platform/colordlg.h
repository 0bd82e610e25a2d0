// The standard colour dialog.
#pragma once

#include "platform/wintypes.h"

#include <functional>

class CWnd;

namespace platform {

// Opens the colour dialog on `color`; TRUE with the chosen colour in it, FALSE
// (colour unchanged) when cancelled.
BOOL chooseColor(CWnd* owner, COLORREF& color);
// Where nobody can answer (tests, automation): called in place of the dialog.
// An empty function removes it; without one a non-interactive run cancels.
void setColorChooser(std::function<BOOL(COLORREF&)> chooser);

}  // namespace platform
