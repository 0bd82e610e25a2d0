// The input method of a window (the IMM calls) on Qt's input method: open
// state, composition position and font, kept per window handle.
#pragma once

#include "platform/wintypes.h"

namespace platform {

struct ImeState {
    bool open = false;
    bool hasPosition = false;
    POINT position;  // client coordinates
    bool hasFont = false;
    LOGFONT font;
};

// Each returns false, changing nothing, when the window does not exist.
// Opening enables input-method input on the window's widget; closing asks for
// direct input and leaves the input method reachable, so that the user can
// switch it on again.
bool setImeOpen(HWND hWnd, bool open);
// The user composes text in the window: its input method is open, whatever
// the program last set.
void noteComposing(HWND hWnd);
bool setImeCompositionPosition(HWND hWnd, POINT position);
bool setImeCompositionFont(HWND hWnd, const LOGFONT& font);
// The state of a window; the default state for one that does not exist.
// A widget that draws its own caret answers Qt's input-method queries
// (cursor rectangle, font) from it.
ImeState imeState(HWND hWnd);

}  // namespace platform
