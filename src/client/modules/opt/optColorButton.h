// CoptColorButton: a push button that shows a colour swatch; a click opens
// the colour dialog on it. CoptSamplePreview: a sample text in a given font.
#pragma once

#include "platform/controls.h"

class CoptColorButton : public CButton {
public:
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    virtual COLORREF GetColor() const { return m_crColor; }
    virtual void SetColor(COLORREF color, BOOL redraw = TRUE);
    // The click: the colour dialog; on OK the new colour and the parent's
    // notice (0x54AF, 0x10, the id). FALSE when cancelled.
    BOOL Pick();

private:
    void paintSwatch();
    COLORREF m_crColor = 0;
};

class CoptSamplePreview : public CStatic {
public:
    BOOL CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void SetSample(const LOGFONT& font, const char* text);
    const LOGFONT& GetSampleFont() const { return m_lf; }

private:
    LOGFONT m_lf{};
    CString m_strText;
};
