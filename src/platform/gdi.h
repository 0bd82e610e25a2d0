// The device-independent part of the drawing floor: system colours and metrics,
// key state, mouse capture, carets, scroll bars and cursors of painted windows.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// System colour indexes of GetSysColor.
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_MENUTEXT 7
#define COLOR_INACTIVEBORDER 11
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22

#define SM_CXVSCROLL 2
#define SM_CYCAPTION 4

#define SPI_GETWHEELSCROLLLINES 0x0068
#define WHEEL_PAGESCROLL (~0u)
#define WHEEL_DELTA 120

// Virtual keys the panes read.
#ifndef VK_BACK
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_F1 0x70
#endif

// Mouse message flags.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// Scroll-bar request codes of WM_VSCROLL.
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_VERT 1

// Cursors: the system ones by their numbers; a program cursor by its resource id.
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#endif
#define IDC_ARROW ((LPCSTR)32512)
#define IDC_IBEAM ((LPCSTR)32513)
#define IDC_WAIT ((LPCSTR)32514)

COLORREF GetSysColor(int nIndex);
int GetSystemMetrics(int nIndex);
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
// High bit set while the key is held (Shift and Ctrl from the keyboard modifiers).
SHORT GetKeyState(int nVirtKey);

HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

// One caret per thread, as on Windows: it belongs to the window that created it
// and is drawn by that window's surface (blinking while shown).
BOOL CreateCaret(HWND hWnd, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);

// Scroll bars of windows created with WS_VSCROLL (surfaces only).
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);

// hInstance null and a number below 32512: a program cursor (drawn by the layer).
HCURSOR LoadCursorA(void* hInstance, LPCSTR lpCursorName);
// The cursor of the window under the mouse; the window's surface shows it.
HCURSOR SetCursor(HCURSOR hCursor);

#ifndef LoadCursor
#define LoadCursor LoadCursorA
#define SystemParametersInfo SystemParametersInfoA
#endif

#define WS_VSCROLL 0x00200000L

namespace platform {

// The caret as the layer keeps it (for surfaces and tests).
struct CaretState {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    POINT pos;
    int hideCount = 1;  // shown while 0
};
CaretState caretState();

// The system wheel setting that SystemParametersInfo reports (3 unless set).
void setWheelScrollLines(UINT lines);

}  // namespace platform
