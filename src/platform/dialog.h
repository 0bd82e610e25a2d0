// CDialog: a dialog on a QDialog whose controls are created in code by id.
#pragma once

#include "platform/controls.h"

#include <functional>
#include <memory>
#include <vector>

class CDialog;

namespace platform {

// Where nobody can answer a modal dialog (tests, automation): called by
// DoModal after OnInitDialog with the dialog, which it may drive through its
// controls' messages and end with EndDialog. An empty function removes it.
void setModalHandler(std::function<void(CDialog&)> handler);

}  // namespace platform

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: builds the dialog, its controls and runs OnInitDialog; the
    // dialog stays hidden until shown.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Modal: builds the dialog, runs it until EndDialog and destroys the
    // window; returns the EndDialog code (-1 when the dialog cannot be made).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // A control of type T (CEdit, CButton, ...) owned by the dialog.
    template <class T>
    T* AddControl(UINT nID, DWORD dwStyle = WS_VISIBLE | WS_TABSTOP, LPCSTR lpszText = nullptr,
                  const RECT& rect = RECT{})
    {
        auto control = std::make_unique<T>();
        T* raw = control.get();
        if (!raw->CreateControl(dwStyle | WS_CHILD, lpszText, rect, this, nID))
            return nullptr;
        m_controls.push_back(std::move(control));
        return raw;
    }

    UINT m_nIDHelp = 0;

protected:
    // Creates the dialog's controls (AddControl or each control's Create);
    // runs before OnInitDialog, in place of a dialog template.
    virtual void CreateControls() {}
    // TRUE: the first enabled tab stop takes the focus afterwards.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;

private:
    BOOL build(CWnd* pParentWnd);

    std::vector<std::unique_ptr<CWnd>> m_controls;
    int m_nModalResult = -1;
    bool m_ended = false;

    DECLARE_MESSAGE_MAP()
};
