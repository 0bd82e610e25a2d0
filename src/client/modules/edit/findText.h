// The find options word and the text helpers of the find and replace dialogs.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <vector>

// Bits of the find options word; one word per direction, program-wide.
enum : WORD {
    FIND_OPT_REPLACE = 0x0001,  // replace the selection (the pane's FindText only)
    FIND_OPT_FORWARD = 0x0002,  // clear: backward
    FIND_OPT_CASE = 0x0004,
    FIND_OPT_WRAP = 0x0008,
    FIND_OPT_REGEXP = 0x0010,  // forward searches only
    FIND_OPT_WORD = 0x0020,    // the web-browser view's search only
    FIND_OPT_STORED = 0x8000,  // as a flags argument: the pane's stored options instead
};

// Find and status message numbers of the find commands.
enum : int {
    FIND_MSG_FOUND = 40028,
    FIND_MSG_TOP_REACHED = 40029,
    FIND_MSG_END_REACHED = 40032,
    FIND_MSG_UNKNOWN_END = 40260,
    FIND_MSG_UNKNOWN_ENGINE = 40262,
};

// The longest side of a sentence a replacement may leave, in bytes: the edit
// and engine work buffers take 4096 bytes with their terminator.
constexpr int FIND_SIDE_MAX = 4095;

// Splits at each "\n", dropping a "\r" just before it; empty parts are kept,
// what follows the last "\n" only when it is not empty. Returns the count.
int splitTextLines(const char* text, std::vector<CString>& list);
// The entries joined with "\r\n"; returns the count.
int joinTextLines(const std::vector<CString>& list, CString& text);

// Where the find and replace dialogs of a pair view go, in screen coordinates:
// with the caret on the source side (0) the corner is at half the view's right
// edge, else at the view's left, both 2 caption heights above the view's top.
// False (the dialog stays where it is) unless the corner and the corner plus
// the dialog's size both lie on the desktop.
bool findDialogCorner(const RECT& view, const RECT& desktop, SIZE dialog, int captionHeight, int side,
                      POINT* corner);
