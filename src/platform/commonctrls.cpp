// The list view and the progress bar on Qt widgets.
#include "platform/commonctrls.h"

#include "platform/codepage.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// The list view's widget: reports double and right clicks to its control.
class ListWidget : public QTreeWidget {
public:
    std::function<void(UINT)> notify;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTreeWidget::mouseDoubleClickEvent(e);
        if (notify)
            notify(NM_DBLCLK);
    }
    void contextMenuEvent(QContextMenuEvent*) override
    {
        if (notify)
            notify(NM_RCLICK);
    }
};

}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new ListWidget;
    w->setRootIsDecorated(false);
    w->setUniformRowHeights(true);
    w->setSelectionMode(QAbstractItemView::ExtendedSelection);
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    w->setColumnCount(0);
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    w->notify = [this](UINT code) { NotifyParent(code); };
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [this] { NotifyParent(LVN_ITEMCHANGED); });
    return TRUE;
}

QTreeWidget* CListCtrl::tree() const { return qobject_cast<QTreeWidget*>(widget()); }

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int, int nWidth)
{
    QTreeWidget* t = tree();
    if (!t)
        return -1;
    QStringList labels;
    for (int c = 0; c < t->columnCount(); ++c)
        labels << t->headerItem()->text(c);
    nCol = std::clamp(nCol, 0, int(labels.size()));
    labels.insert(nCol, platform::fromCp932(lpszColumnHeading ? lpszColumnHeading : ""));
    t->setColumnCount(int(labels.size()));
    t->setHeaderLabels(labels);
    if (nWidth >= 0)
        t->setColumnWidth(nCol, nWidth);
    ++m_nColumns;
    return nCol;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD old = m_dwExStyle;
    m_dwExStyle = dwNewStyle;
    if (QTreeWidget* t = tree())
        t->setStyleSheet(dwNewStyle & LVS_EX_GRIDLINES ? "QTreeView::item { border: 1px solid palette(mid); }" : "");
    return old;
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    QTreeWidget* t = tree();
    if (!t)
        return -1;
    nItem = std::clamp(nItem, 0, int(m_rows.size()));
    m_rows.insert(m_rows.begin() + nItem, std::vector<std::string>(size_t(std::max(m_nColumns, 1))));
    auto* item = new QTreeWidgetItem;
    t->insertTopLevelItem(nItem, item);
    SetItemText(nItem, 0, lpszItem);
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    QTreeWidget* t = tree();
    if (!t || nItem < 0 || nItem >= int(m_rows.size()) || nSubItem < 0)
        return FALSE;
    auto& row = m_rows[size_t(nItem)];
    if (size_t(nSubItem) >= row.size())
        row.resize(size_t(nSubItem) + 1);
    row[size_t(nSubItem)] = lpszText ? lpszText : "";
    t->topLevelItem(nItem)->setText(nSubItem, platform::fromCp932(row[size_t(nSubItem)]));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    if (nItem < 0 || nItem >= int(m_rows.size()) || nSubItem < 0 || size_t(nSubItem) >= m_rows[size_t(nItem)].size())
        return CString();
    return CString(m_rows[size_t(nItem)][size_t(nSubItem)]);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    QTreeWidget* t = tree();
    if (!t || nItem < 0 || nItem >= int(m_rows.size()))
        return FALSE;
    m_rows.erase(m_rows.begin() + nItem);
    delete t->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* t = tree();
    if (!t)
        return FALSE;
    m_rows.clear();
    t->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const { return int(m_rows.size()); }

std::vector<int> CListCtrl::GetSelectedItems() const
{
    std::vector<int> out;
    if (QTreeWidget* t = tree())
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            if (t->topLevelItem(i)->isSelected())
                out.push_back(i);
    return out;
}

UINT CListCtrl::GetSelectedCount() const { return UINT(GetSelectedItems().size()); }

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    QTreeWidget* t = tree();
    if (!t)
        return FALSE;
    auto apply = [&](int i) {
        QTreeWidgetItem* item = t->topLevelItem(i);
        if (!item)
            return;
        if (nMask & LVIS_SELECTED)
            item->setSelected((nState & LVIS_SELECTED) != 0);
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
            t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    };
    if (nItem < 0)
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            apply(i);
    else
        apply(nItem);
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item)
        return 0;
    UINT state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    if (t->currentItem() == item)
        state |= LVIS_FOCUSED;
    return state & nMask;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item)
        return FALSE;
    t->scrollToItem(item);
    return TRUE;
}

void CListCtrl::SetRedraw(BOOL bRedraw)
{
    if (QTreeWidget* t = tree())
        t->setUpdatesEnabled(bRedraw != FALSE);
}

// ---- progress bar

BOOL CProgressCtrl::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new QProgressBar;
    w->setRange(0, 100);
    w->setValue(0);
    w->setTextVisible(false);
    return place(w, dwStyle, rect, pParentWnd, nID);
}

QProgressBar* CProgressCtrl::bar() const { return qobject_cast<QProgressBar*>(widget()); }

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    if (QProgressBar* b = bar())
        b->setRange(nLower, nUpper);
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* b = bar();
    if (!b)
        return 0;
    const int old = b->value();
    b->setValue(nPos);
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* b = bar();
    return b ? b->value() : 0;
}
