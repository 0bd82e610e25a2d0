// CveltoChildFrame: the document window of one direction (0 EJ, 1 JE, 2 the
// web browser).
#pragma once

#include "platform/frame.h"

class CveltoChildFrame : public CMDIChildWnd {
public:
    explicit CveltoChildFrame(int direction) : m_nDirection(direction) {}
    int GetDirection() const { return m_nDirection; }
    // No pane translates until the translation run is there.
    BOOL IsTranslating() const { return FALSE; }

    int m_nDirection;

protected:
    // The activated window becomes the parameters' current window.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
};

class CveltoChildFrameEJ : public CveltoChildFrame {
public:
    CveltoChildFrameEJ() : CveltoChildFrame(0) {}
};

class CveltoChildFrameJE : public CveltoChildFrame {
public:
    CveltoChildFrameJE() : CveltoChildFrame(1) {}
};

class CveltoChildFrameHtml : public CveltoChildFrame {
public:
    CveltoChildFrameHtml() : CveltoChildFrame(2) {}
};
