// The bookmark page edits its rows with the category dialog's own row edits;
// the rows become the categories only on OK.
#include "optBookmarkPage.h"

#include "bookmarkDlg.h"
#include "platform/literal.h"
#include "utilDlg.h"

#include <QWidget>

namespace {

// Lets the user edit a list of named, coloured categories in a two-column list. ShowData turns the
// page's m_copy into rows, the buttons and a double click change those rows through shared helper
// functions, and StoreData builds a new category vector from them. Between the two, the list
// control itself holds the edited state. UpdateButtons runs after each change or list notice, so
// the buttons follow the row count and the selection.
constexpr int IDC_OPT_BM_CHANGE = 6651;
constexpr int IDC_OPT_BM_LIST = 6652;
constexpr int IDC_OPT_BM_ADD = 6653;
constexpr int IDC_OPT_BM_DELETE = 6654;

}  // namespace

CoptBookmarkPage::CoptBookmarkPage() : CoptGroupPage(845, "ブックマーク") {}

void CoptBookmarkPage::CreateControls()
{
    AddGroup("分類のデフォルト", 10, 8, 540, 390);
    AddLabel("ブックマークの分類の初期状態を設定します。", 26, 32, 500);
    AddLabel("（※ 次に開く新規文書から適用されます。）", 26, 54, 500);
    m_pList = AddControl<CbookmarkCategoryList>(IDC_OPT_BM_LIST, WS_VISIBLE | WS_TABSTOP | LVS_REPORT |
                                                                     LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                                nullptr, RECT{26, 84, 420, 384});
    AddButton(IDC_OPT_BM_ADD, "追加(&A)", 432, 84, 104);
    AddButton(IDC_OPT_BM_CHANGE, "変更(&M)", 432, 118, 104);
    AddButton(IDC_OPT_BM_DELETE, "削除(&D)", 432, 152, 104);
}

BOOL CoptBookmarkPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    RECT client{};
    m_pList->GetClientRect(&client);
    // A list with no client width yet falls back to 390, which gives columns of 312 and 78. The
    // second column takes the remainder, so the two add up to the full width whatever the
    // rounding.
    const int width = client.right > 0 ? client.right : 390;
    m_pList->InsertColumn(0, J("名称").c_str(), LVCFMT_LEFT, width * 4 / 5);
    m_pList->InsertColumn(1, J("カラー").c_str(), LVCFMT_LEFT, width - width * 4 / 5);
    m_pList->m_nColorColumn = 1;
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    ShowData();
    m_pList->Remeasure();
    UpdateButtons();
    m_bCreated = TRUE;
    return TRUE;
}

void CoptBookmarkPage::ShowData()
{
    if (!m_pList)
        return;
    // Rows from an earlier call go first, otherwise a second ShowData would append the categories
    // again.
    m_pList->DeleteAllItems();
    for (size_t i = 0; i < m_copy.m_categories.size(); ++i) {
        const int row = m_pList->InsertItem(int(i), m_copy.m_categories[i].m_strName.GetString());
        // The row keeps the colour as text, which StoreData turns back with ParseRgb; the two
        // formats must match.
        m_pList->SetItemText(row, 1, FormatRgb(m_copy.m_categories[i].m_crColor).GetString());
    }
    UpdateButtons();
}

void CoptBookmarkPage::StoreData()
{
    if (!m_pCurrent || !m_pList)
        return;
    // Rows are gathered in list order and then replace the old categories as a whole, so deleted
    // rows vanish and an empty list stores no categories.
    std::vector<DdataBookmarkCategory> rows;
    for (int i = 0; i < m_pList->GetItemCount(); ++i)
        rows.push_back({m_pList->GetItemText(i, 0), ParseRgb(m_pList->GetItemText(i, 1).GetString())});
    m_pCurrent->m_categories = rows;
}

void CoptBookmarkPage::UpdateButtons()
{
    if (!m_pList)
        return;
    // Adding stops when the list reaches BOOKMARK_CATEGORY_MAX; at one row fewer it is still
    // allowed.
    EnableItem(IDC_OPT_BM_ADD, m_pList->GetItemCount() < BOOKMARK_CATEGORY_MAX);
    const BOOL selected = m_pList->GetNextItem(-1, LVNI_SELECTED) >= 0;
    EnableItem(IDC_OPT_BM_CHANGE, selected);
    EnableItem(IDC_OPT_BM_DELETE, selected);
}

BOOL CoptBookmarkPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDC_OPT_BM_LIST:
        // A double click can land on empty space, so a row must be selected before the change
        // starts.
        if (code == NM_DBLCLK && m_pList->GetNextItem(-1, LVNI_SELECTED) >= 0)
            BookmarkCategoryChangeRow(m_pList, this);
        UpdateButtons();
        return TRUE;
    case IDC_OPT_BM_ADD: BookmarkCategoryAddRow(m_pList, this); break;
    case IDC_OPT_BM_CHANGE: BookmarkCategoryChangeRow(m_pList, this); break;
    case IDC_OPT_BM_DELETE:
        // The focus returns to the list only when a row was really deleted.
        if (BookmarkCategoryDeleteRow(m_pList, this))
            m_pList->SetFocus();
        break;
    default: return CoptOptionPage::OnCommand(wParam, lParam);
    }
    if (QWidget* list = m_pList->widget())
        list->update();
    UpdateButtons();
    return TRUE;
}
