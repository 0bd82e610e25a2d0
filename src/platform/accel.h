// Accelerator tables: the accelerator resources of the program, registered at
// start as the resource script would, and tables made from entries at run time.
#pragma once

#include "platform/wintypes.h"

#include <vector>

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

struct HACCEL__;
typedef HACCEL__* HACCEL;
struct MSG;

namespace platform {

// Registers (or replaces) the entries of accelerator resource `id`.
void setAcceleratorResource(UINT id, std::vector<ACCEL> entries);

}  // namespace platform

// The table of accelerator resource `id` of the program's one resource module;
// null when none is registered. As on Windows, a loaded table belongs to the
// module and is never destroyed.
HACCEL LoadAccelerators(UINT id);
// Copies up to `count` entries; with a null destination the number of entries.
int CopyAcceleratorTable(HACCEL hAccel, ACCEL* entries, int count);
// A table of its own of the entries; null for none.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// Only tables made by CreateAcceleratorTable are destroyed.
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// A key press (WM_KEYDOWN, WM_SYSKEYDOWN) that matches a virtual-key entry of
// the table, Shift, Ctrl and Alt exactly as the entry says, is sent to hWnd as
// WM_COMMAND with the entry's command and 1 in the high word (an accelerator);
// nonzero then. The program's tables hold virtual-key entries only.
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, MSG* lpMsg);
#define TranslateAccelerator TranslateAcceleratorA
