// Property sheets: a QTabWidget whose tabs hold the pages' dialogs.
#include "platform/propsheet.h"

#include "platform/codepage.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <QDialog>
#include <QTabWidget>
#include <QVBoxLayout>

// No window is made here. The sheet creates it from the template when the page is first shown.
CPropertyPage::CPropertyPage(UINT nIDTemplate, LPCSTR caption)
    : CDialog(nIDTemplate, nullptr), m_strCaption(caption ? caption : "")
{
}

// The slot is set to null rather than erased, so page indexes keep matching tab indexes: with A,
// B, C and B gone, C is still page 2 and GetPage(1) returns null.
CPropertyPage::~CPropertyPage()
{
    // A page that is a member of a sheet's class goes before the sheet's own
    // destructor runs: the sheet must not reach it afterwards.
    if (m_pSheet)
        std::replace(m_pSheet->m_pages.begin(), m_pSheet->m_pages.end(), this, static_cast<CPropertyPage*>(nullptr));
}

BOOL CPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Enter and Esc inside a page end the sheet, not the page.
    if (message == WM_COMMAND && lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
        m_pSheet) {
        *pResult = m_pSheet->SendMessage(WM_COMMAND, LOWORD(wParam), 0);
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// Template 0 stands for no dialog resource; CreateControls builds the tabs and buttons in code.
CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* pParentWnd, UINT iSelectPage)
    : CDialog(0, pParentWnd), m_nStartPage(iSelectPage), m_strCaption(caption ? caption : "")
{
}

CPropertySheet::~CPropertySheet()
{
    // The pages' windows live inside the sheet's: they go first.
    for (CPropertyPage* page : m_pages)
        if (page) {
            page->DestroyWindow();
            // A page that outlives the sheet must not reach back into its page list from its own
            // destructor.
            page->m_pSheet = nullptr;
        }
}

// The sheet keeps the bare pointer and does not delete the page, so the caller must keep the page
// alive while the sheet uses it.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    page->m_pSheet = this;
    // The page is listed before its tab is added, because Qt makes the first tab of an empty tab
    // widget current at once and tabChanged then looks the page up.
    m_pages.push_back(page);
    if (m_tabs)
        m_tabs->addTab(new QWidget, platform::fromCp932(page->GetCaption().GetString()));
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == page)
            return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    // Until a page has been shown, the start page counts as the active one.
    return GetPage(m_nShown >= 0 ? m_nShown : static_cast<int>(m_nStartPage));
}

int CPropertySheet::GetActiveIndex() const
{
    return m_nShown >= 0 ? m_nShown : static_cast<int>(m_nStartPage);
}

void CPropertySheet::SetTitle(LPCSTR title)
{
    m_strCaption = title ? title : "";
    // Before the window exists the title is just stored; OnInitDialog applies it.
    if (m_hWnd)
        SetWindowText(m_strCaption);
}

void CPropertySheet::CreateControls()
{
    const int tabHeight = kPageHeight + 30;
    m_tabs = new QTabWidget(widget());
    m_tabs->setGeometry(8, 8, kPageWidth + 4, tabHeight);
    // Each tab starts with an empty holder widget, which showPage fills on the first visit.
    for (CPropertyPage* page : m_pages)
        m_tabs->addTab(new QWidget, platform::fromCp932(page->GetCaption().GetString()));
    const int y = 8 + tabHeight + 10;
    // Both buttons are placed back from this edge: Cancel ends on it and OK ends 8 pixels before
    // Cancel begins.
    const int right = 8 + kPageWidth + 4;
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK",
                        RECT{right - 2 * kButtonWidth - 8, y, right - kButtonWidth - 8, y + kButtonHeight});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, platform::utf8ToCp932("キャンセル").c_str(),
                        RECT{right - kButtonWidth, y, right, y + kButtonHeight});
    widget()->resize(right + 8, y + kButtonHeight + 10);
    // Connected after the tabs are added, so the change Qt signals for the first tab does not
    // create a page too early. With m_tabs as context, the connection ends with the tab widget.
    QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this](int index) { tabChanged(index); });
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    int start = static_cast<int>(m_nStartPage);
    // An index outside the list falls back to the first page: 5 in a sheet of three pages opens
    // page 0.
    if (start < 0 || start >= GetPageCount())
        start = 0;
    m_nShown = -1;
    if (GetPageCount() > 0) {
        // The flag silences tabChanged, and showPage is called directly, because setCurrentIndex
        // gives no signal when the start tab is already current.
        m_switching = true;
        m_tabs->setCurrentIndex(start);
        m_switching = false;
        showPage(start);
    }
    return TRUE;
}

// Creates the page's window on the first visit and reuses it later, so its controls keep their
// state between tabs. If creation fails, m_nShown still names the previous page.
BOOL CPropertySheet::showPage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || !m_tabs)
        return FALSE;
    if (!page->IsPageCreated()) {
        if (!page->Create(page->m_nIDHelp, this))
            return FALSE;
        QWidget* w = page->widget();
        QWidget* holder = m_tabs->widget(index);
        // The page was created as a window of its own; it has to become a plain child widget to
        // sit inside the tab.
        w->setWindowFlags(Qt::Widget);
        w->setParent(holder);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w);
        w->setMinimumSize(kPageWidth, kPageHeight);
        // setParent leaves a widget hidden, so it must be shown again.
        w->show();
    }
    m_nShown = index;
    // Called on every visit, not just the one that creates the page.
    page->OnSetActive();
    return TRUE;
}

void CPropertySheet::tabChanged(int index)
{
    if (m_switching)
        return;
    // Qt has already switched the tab by now. If the old page refuses to be left, the tab is put
    // back: going from 0 to 2, m_nShown is still 0 and the tabs return to it, with the flag
    // stopping a second round.
    if (CPropertyPage* old = GetPage(m_nShown); old && old->IsPageCreated() && !old->OnKillActive()) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_nShown);
        m_switching = false;
        return;
    }
    showPage(index);
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    // Before the tabs exist, the choice is kept as the start page for OnInitDialog.
    if (!m_tabs) {
        m_nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    if (index == m_nShown)
        return TRUE;
    m_tabs->setCurrentIndex(index);
    // The signal runs tabChanged before setCurrentIndex returns, so m_nShown already tells whether
    // the switch held; it differs when the old page refused or the new one could not be created.
    return m_nShown == index;
}

void CPropertySheet::OnOK()
{
    // Just the visible page is asked, since the others had to agree when they were left. A refusal
    // keeps the sheet open before any page's OnOK has run.
    if (CPropertyPage* shown = GetPage(m_nShown); shown && !shown->OnKillActive())
        return;
    // Pages never visited have no window and are skipped.
    for (CPropertyPage* page : m_pages)
        if (page->IsPageCreated())
            page->OnOK();
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    for (CPropertyPage* page : m_pages)
        if (page->IsPageCreated())
            page->OnCancel();
    // The sheet ends after its pages have handled the cancel, while their windows still exist.
    EndDialog(IDCANCEL);
}
