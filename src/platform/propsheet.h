// CPropertySheet and CPropertyPage: a modal dialog of tabbed pages. A page is
// a dialog of its own, built the first time it is shown, inside its tab.
#pragma once

#include "platform/dialog.h"

#include <vector>

class CPropertySheet;
class QTabWidget;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT nIDTemplate, LPCSTR caption = nullptr);
    ~CPropertyPage() override;

    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCSTR caption) { m_strCaption = caption ? caption : ""; }
    CPropertySheet* GetSheet() const { return m_pSheet; }
    // The page's window exists: it has been shown once.
    BOOL IsPageCreated() const { return m_hWnd != nullptr; }

    // The page becomes the shown one; FALSE keeps the previous one.
    virtual BOOL OnSetActive() { return TRUE; }
    // The page is about to be left (another tab, or the sheet's OK); FALSE keeps it.
    virtual BOOL OnKillActive() { return TRUE; }
    // The sheet's OK or Cancel, for a page that has been created.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    friend class CPropertySheet;
    CString m_strCaption;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CDialog {
public:
    CPropertySheet(LPCSTR caption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // Pages are owned by the caller and shown in the order added.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Leaves the shown page (its kill-active may refuse) and shows another.
    BOOL SetActivePage(int index);
    void SetTitle(LPCSTR title);
    CString GetTitle() const { return m_strCaption; }

    // Size of the page area; pages lay out their controls within it.
    static constexpr int kPageWidth = 560;
    static constexpr int kPageHeight = 430;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 26;

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    // OK: the shown page's kill-active, then every created page's OK.
    void OnOK() override;
    void OnCancel() override;

    UINT m_nStartPage;

private:
    BOOL showPage(int index);
    void tabChanged(int index);

    CString m_strCaption;
    friend class CPropertyPage;  // a page leaves the list when it goes
    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    int m_nShown = -1;
    bool m_switching = false;
};
