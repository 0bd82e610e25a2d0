// Message boxes (MessageBoxA, AfxMessageBox) and the non-interactive mode in
// which boxes are answered from a queue and recorded instead of shown.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows a box with CP932 text; returns the button (IDOK, IDYES, ...).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);

// For the libraries the program loads at run time (found by name, as the
// window layer's entry points): a box with CP932 text, from any thread; off
// the interface thread it is shown once that thread's loop runs.
extern "C" BOOL platformMessageBox(const char* text, UINT type);
// Whether someone can answer a modal dialog (platform::isInteractive).
extern "C" BOOL platformIsInteractive();

namespace platform {

struct BoxRecord {
    std::string text;     // CP932
    std::string caption;  // CP932
    UINT type = 0;
    int result = 0;
};

// Non-interactive when set, or by default when QUILLON_NONINTERACTIVE=1 or the
// Qt platform is offscreen/minimal (nobody could answer a modal box).
void setInteractive(bool interactive);
bool isInteractive();
// Next answer of a box in the non-interactive mode; with an empty queue a box
// is answered with its default button.
void queueAnswer(int result);
// The record keeps the latest kBoxRecordLimit boxes, oldest first, so that a
// long non-interactive session does not grow without end.
constexpr size_t kBoxRecordLimit = 1024;
std::vector<BoxRecord> recordedBoxes();
void clearRecordedBoxes();

// Title used by AfxMessageBox (the application's name).
void setAppTitle(const std::string& title);
std::string appTitle();

}  // namespace platform
