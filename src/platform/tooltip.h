// The tool tip control: a balloon of text, with a title and its icon, shown
// while the pointer rests on a tool window and gone after its display time.
#pragma once

#include "platform/window.h"

#include <memory>

// Title icons (TTM_SETTITLE).
#define TTI_NONE 0
#define TTI_INFO 1
#define TTI_WARNING 2
#define TTI_ERROR 3
// Delay kinds (TTM_SETDELAYTIME).
#define TTDT_AUTOPOP 2

class QWidget;

class CToolTipCtrl {
public:
    CToolTipCtrl();
    ~CToolTipCtrl();
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // The text shown for the tool window pWnd (CP932).
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText);
    int SetMaxTipWidth(int width);
    BOOL SetTitle(UINT icon, LPCSTR lpszTitle);
    void SetDelayTime(DWORD kind, int ms);
    // The tool tip follows the pointer itself; relayed messages change nothing.
    void RelayEvent(MSG*) {}

    // The balloon while shown, else null (for callers and tests).
    QWidget* balloon() const;
    int GetDisplayTime() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
