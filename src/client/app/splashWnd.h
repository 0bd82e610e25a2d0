// CsplashWnd: the picture shown while the workbench starts.
#pragma once

#include "platform/window.h"

#include <QPixmap>

// Display flags of Create.
#define SPLASH_BLEND 0x0001
#define SPLASH_BLEND_ON_CLOSE 0x0002
#define SPLASH_SHADOW 0x0004
#define SPLASH_CENTER 0x0008

class CsplashWnd : public CWnd {
public:
    // The text is not shown; a time-out of 0 leaves the closing to the caller.
    BOOL Create(CWnd* pParent, LPCSTR lpszText, UINT nTimeOut, DWORD dwFlags);
    // Relative names are taken from the current folder; the colour arguments
    // (a transparent colour, -1 for none) are accepted as the start passes them.
    BOOL LoadBitmap(LPCSTR lpszFileName, int red, int green, int blue);
    void Show();
    void Hide();

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    POINT position() const { return m_pos; }
    BOOL hasBitmap() const { return !m_bitmap.isNull(); }
    DWORD flags() const { return m_dwFlags; }

private:
    CWnd* m_pParent = nullptr;
    QPixmap m_bitmap;
    DWORD m_dwFlags = 0;
    UINT m_nTimeOut = 0;
    POINT m_pos;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
