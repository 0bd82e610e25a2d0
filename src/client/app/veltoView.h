// The views of the three templates. The pair panes and the browser come with
// the editor and the web view; these views show their document's window.
#pragma once

#include "platform/docview.h"

class CveltoView : public CView {
public:
    explicit CveltoView(int direction) : m_nDirection(direction) {}
    int m_nDirection;
};

class CveltoViewEJ : public CveltoView {
public:
    CveltoViewEJ() : CveltoView(0) {}
};

class CveltoViewJE : public CveltoView {
public:
    CveltoViewJE() : CveltoView(1) {}
};

class CveltoViewHtml : public CView {
public:
    // Shows the address; the keyword, when given, is appended percent-encoded
    // in that code page. The address shown last is kept.
    void NavigateWithKeyword(LPCSTR address, LPCSTR keyword, UINT codePage);
    // The two hidden web-translation documents come with the web view.
    static void createWebDocuments() {}

    CString m_strAddress;
};
