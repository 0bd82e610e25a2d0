// The list view and the progress bar on Qt widgets.
#include "platform/commonctrls.h"

#include "platform/codepage.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// The list view's widget: reports double and right clicks and the focus to
// its control.
class ListWidget : public QTreeWidget {
public:
    // Takes a notification code. Empty until CListCtrl::CreateControl has placed the widget, so
    // each handler tests it before the call.
    std::function<void(UINT)> notify;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // A Windows list that takes the focus selects nothing; the view would
        // select its first row as it makes that row current.
        if (!currentIndex().isValid() && topLevelItemCount() > 0)
            setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        QTreeWidget::focusInEvent(e);
        if (notify)
            notify(NM_SETFOCUS);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The view handles the click first and the parent hears of it afterwards. A double click
        // below the last row is reported too, as no row is looked up here.
        QTreeWidget::mouseDoubleClickEvent(e);
        if (notify)
            notify(NM_DBLCLK);
    }
    // The menu key raises this event as well as the right button, so both reach the parent as
    // NM_RCLICK. The base is not called, which leaves the menu to the parent.
    void contextMenuEvent(QContextMenuEvent*) override
    {
        if (notify)
            notify(NM_RCLICK);
    }
};

// Null unless the handle's window is a T, so callers test the result before use.
template <class T>
T* controlOf(HWND h)
{
    return dynamic_cast<T*>(CWnd::FromHandle(h));
}

// Paints an owner-drawn list's cells from the row its owner draws into an
// image, each cell its own share of it.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QObject* parent, HWND owner) : QStyledItemDelegate(parent), m_owner(owner) {}

    // Qt paints cell by cell, but DrawItem draws a whole row. Each call therefore has the owner
    // draw the full row into an image and copies out the one cell asked for, so DrawItem runs once
    // for every cell painted and must not count on being called once per row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CListCtrl* list = controlOf<CListCtrl>(m_owner);
        if (!list) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QTreeWidget* tree = list->tree();
        const int row = index.row();
        int width = 0, x = 0;
        // Adds up the row's full width and the left edge of this cell. With columns 100, 50 and 80
        // wide, painting column 1 gives width 230 and x 100.
        for (int c = 0; c < tree->columnCount(); ++c) {
            if (c < index.column())
                x += tree->columnWidth(c);
            width += tree->columnWidth(c);
        }
        const int height = option.rect.height();
        // Nothing can be drawn into an image without an area.
        if (width <= 0 || height <= 0)
            return;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the device context before the image is copied to the screen.
            CDC dc(&image);
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_LISTVIEW;
            dis.CtlID = UINT(list->GetDlgCtrlID());
            dis.itemID = UINT(row);
            dis.itemState = (list->GetItemState(row, LVIS_SELECTED) ? ODS_SELECTED : 0) |
                            (list->GetItemState(row, LVIS_FOCUSED) ? ODS_FOCUS : 0);
            dis.hwndItem = list->GetSafeHwnd();
            dis.pDC = &dc;
            // The rectangle starts at 0, 0 because the owner draws in the image's coordinates, not
            // the view's.
            dis.rcItem = RECT{0, 0, width, height};
            dis.itemData = list->GetItemData(row);
            list->DrawItem(&dis);
        }
        // Copies this cell's share only: in the example above, the 50 pixels from x 100.
        painter->drawImage(option.rect.topLeft(), image, QRect(x, 0, option.rect.width(), height));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced, and only once MeasureItem has given one above 0. Until then
        // the style's own height stands.
        if (CListCtrl* list = controlOf<CListCtrl>(m_owner))
            if (list->RowHeight() > 0)
                size.setHeight(list->RowHeight());
        return size;
    }

private:
    // Kept as a handle and looked up at each use, so no pointer to the control is held here.
    HWND m_owner;
};

// An owner-drawn list draws its own focus rectangle: the view's would cover
// the row the owner drew.
class OwnerDrawStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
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
    // The view takes one row's height for the whole list, so rows of different heights are not
    // possible.
    w->setUniformRowHeights(true);
    w->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A new QTreeWidget already has one column. Without this, InsertColumn would count it and the
    // first real column would get a second one beside it.
    w->setColumnCount(0);
    if (dwStyle & LVS_SHOWSELALWAYS) {
        // A list without the focus still shows its selection, greyed as
        // Windows does, and legible.
        QPalette palette = w->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Button));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
        w->setPalette(palette);
    }
    // On failure place has deleted the widget, so w must not be touched after this return.
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    w->notify = [this](UINT code) { NotifyParent(code); };
    if (dwStyle & LVS_OWNERDRAWFIXED) {
        // Needs m_hWnd, so it comes after place. The view does not own its delegate; the parent
        // passed here frees it with the widget.
        w->setItemDelegate(new OwnerDrawDelegate(w, m_hWnd));
        auto* style = new OwnerDrawStyle;
        // A widget does not take ownership of the style set on it, so the style is made its child.
        style->setParent(w);
        w->setStyle(style);
    }
    // Fires for selection changes made by the program through SetItemState as well as for the
    // user's.
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [this] { NotifyParent(LVN_ITEMCHANGED); });
    return TRUE;
}

// Null while there is no widget, or when the widget is not a tree, so callers test it.
QTreeWidget* CListCtrl::tree() const { return qobject_cast<QTreeWidget*>(widget()); }

// Reads the present labels, puts the new one among them and writes the whole header back. Returns
// the index really used, which can differ from nCol.
int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth)
{
    QTreeWidget* t = tree();
    if (!t)
        return -1;
    QStringList labels;
    for (int c = 0; c < t->columnCount(); ++c)
        labels << t->headerItem()->text(c);
    // Out-of-range positions are moved to the nearest end: with two columns, -1 becomes 0 and 9
    // becomes 2.
    nCol = std::clamp(nCol, 0, int(labels.size()));
    labels.insert(nCol, platform::fromCp932(lpszColumnHeading ? lpszColumnHeading : ""));
    t->setColumnCount(int(labels.size()));
    t->setHeaderLabels(labels);
    const Qt::Alignment align = nFormat == LVCFMT_RIGHT    ? Qt::AlignRight
                                : nFormat == LVCFMT_CENTER ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    t->headerItem()->setTextAlignment(nCol, align | Qt::AlignVCenter);
    // A negative width, the default argument, leaves the column at the view's own width.
    if (nWidth >= 0)
        t->setColumnWidth(nCol, nWidth);
    // InsertItem reads these formats when it makes a row, and rows already in the list are not
    // realigned. Columns should therefore be added before rows.
    m_formats.insert(m_formats.begin() + std::min<size_t>(size_t(nCol), m_formats.size()), nFormat);
    ++m_nColumns;
    return nCol;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    QTreeWidget* t = tree();
    if (!t || nCol < 0 || nCol >= t->columnCount())
        return FALSE;
    t->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    QTreeWidget* t = tree();
    return t && nCol >= 0 && nCol < t->columnCount() ? t->columnWidth(nCol) : 0;
}

int CListCtrl::GetColumnFormat(int nCol) const
{
    return nCol >= 0 && size_t(nCol) < m_formats.size() ? m_formats[size_t(nCol)] : LVCFMT_LEFT;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD old = m_dwExStyle;
    // The check box bit is read only when InsertItem makes a row, so it has to be set before the
    // rows that need a box.
    m_dwExStyle = dwNewStyle;
    if (QTreeWidget* t = tree()) {
        // With full-row selection a click selects the whole row and the focus frame spans all
        // columns; otherwise both belong to a single cell.
        t->setSelectionBehavior((dwNewStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                   : QAbstractItemView::SelectItems);
        t->setAllColumnsShowFocus((dwNewStyle & LVS_EX_FULLROWSELECT) != 0);
        // An owner-drawn list draws its rows whole, lines and all.
        const bool ownerDrawn = (m_dwStyle & LVS_OWNERDRAWFIXED) != 0;
        t->setStyleSheet((dwNewStyle & LVS_EX_GRIDLINES) && !ownerDrawn
                             ? "QTreeView::item { border: 1px solid palette(mid); }"
                             : "");
    }
    return old;
}

// A row lives in three places that share one index: its texts in m_rows, its data in m_data and
// its item in the tree. All three must grow and shrink together.
int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    QTreeWidget* t = tree();
    if (!t)
        return -1;
    // A position past the end appends: 99 in a list of three rows becomes 3, which is also what is
    // returned.
    nItem = std::clamp(nItem, 0, int(m_rows.size()));
    // Even a list without columns gets one cell, for the text of column 0.
    m_rows.insert(m_rows.begin() + nItem, std::vector<std::string>(size_t(std::max(m_nColumns, 1))));
    m_data.insert(m_data.begin() + nItem, 0);
    auto* item = new QTreeWidgetItem;
    if (m_dwExStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    // Left is Qt's default, so only the other formats need setting.
    for (size_t col = 0; col < m_formats.size(); ++col)
        if (m_formats[col] != LVCFMT_LEFT)
            item->setTextAlignment(int(col), (m_formats[col] == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignHCenter) |
                                                 Qt::AlignVCenter);
    t->insertTopLevelItem(nItem, item);
    // Comes last because SetItemText looks for the row both in m_rows and in the tree.
    SetItemText(nItem, 0, lpszItem);
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    QTreeWidget* t = tree();
    if (!t || nItem < 0 || nItem >= int(m_rows.size()) || nSubItem < 0)
        return FALSE;
    auto& row = m_rows[size_t(nItem)];
    // A text may be set beyond the row's cells: setting cell 4 of a row with two cells makes it
    // five, the ones between being empty.
    if (size_t(nSubItem) >= row.size())
        row.resize(size_t(nSubItem) + 1);
    row[size_t(nSubItem)] = lpszText ? lpszText : "";
    t->topLevelItem(nItem)->setText(nSubItem, platform::fromCp932(row[size_t(nSubItem)]));
    return TRUE;
}

// Answers from m_rows and not from the tree, so the caller gets back the bytes it set, without a
// trip through UTF-16.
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
    m_data.erase(m_data.begin() + nItem);
    // takeTopLevelItem only detaches the item and hands it over, so it is deleted here. The rows
    // below move up by one; deleting several rows by index has to go from the last to the first.
    delete t->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* t = tree();
    if (!t)
        return FALSE;
    m_rows.clear();
    m_data.clear();
    // Removes the rows only; the columns, their formats and m_nColumns stay.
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
    // Changes one row by the bits in nMask and leaves its other state alone. A row that does not
    // exist is passed over, and the call still returns TRUE.
    auto apply = [&](int i) {
        QTreeWidgetItem* item = t->topLevelItem(i);
        if (!item)
            return;
        if (nMask & LVIS_SELECTED) {
            const bool on = (nState & LVIS_SELECTED) != 0;
            // A single-selection list keeps one row selected at most.
            if (on && t->selectionMode() == QAbstractItemView::SingleSelection)
                t->clearSelection();
            // Selecting from the program does not deselect other rows by itself, hence the
            // clearing above. In a single-selection list a change of row thus passes through a
            // moment with nothing selected, which LVN_ITEMCHANGED can report.
            item->setSelected(on);
        }
        // The focus can be given but not taken away: LVIS_FOCUSED in the mask with the state bit
        // clear does nothing. NoUpdate moves it without touching the selection.
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
            t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    };
    // In a single-selection list, selecting every row leaves the last one selected, as each step
    // clears the one before.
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
    // The focused row is the tree's current item, whether or not the list itself has the keyboard
    // focus.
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
    // Scrolls only as far as needed, and not at all for a row already in view.
    t->scrollToItem(item);
    return TRUE;
}

void CListCtrl::SetRedraw(BOOL bRedraw)
{
    if (QTreeWidget* t = tree())
        t->setUpdatesEnabled(bRedraw != FALSE);
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    QTreeWidget* t = tree();
    if (!t)
        return -1;
    // Starts one past nItem, so feeding each result back in until -1 visits the matching rows once
    // each. Without LVNI_SELECTED each row matches.
    for (int i = std::max(nItem + 1, 0); i < t->topLevelItemCount(); ++i)
        if (!(nFlags & LVNI_SELECTED) || t->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    if (nItem < 0 || size_t(nItem) >= m_data.size())
        return FALSE;
    m_data[size_t(nItem)] = dwData;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    // A bad index and a row whose data was never set both give 0.
    return nItem >= 0 && size_t(nItem) < m_data.size() ? m_data[size_t(nItem)] : 0;
}

BOOL CListCtrl::GetSubItemRect(int nItem, int nSubItem, int, RECT& rect) const
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item || nSubItem < 0 || nSubItem >= t->columnCount())
        return FALSE;
    const QRect r = t->visualItemRect(item);
    int x = 0;
    for (int c = 0; c < nSubItem; ++c)
        x += t->columnWidth(c);
    // QRect's bottom is the last pixel inside, RECT's is one past it: a row 20 high at top 40 has
    // bottom() 59 and gives 40 to 60.
    rect = RECT{x, r.top(), x + t->columnWidth(nSubItem), r.bottom() + 1};
    return TRUE;
}

void CListCtrl::GetClientRect(LPRECT lpRect) const
{
    // The frame's inside: the viewport has its size only once laid out.
    QTreeWidget* t = tree();
    // Without a widget the empty rectangle gives a size of 0 by 0.
    const QRect r = t ? t->contentsRect() : QRect();
    *lpRect = RECT{0, 0, r.width(), r.height()};
}

void CListCtrl::SetFont(CFont* pFont)
{
    // A null font leaves the present one in place; the rows are measured again either way.
    if (QTreeWidget* t = tree(); t && pFont)
        t->setFont(pFont->qfont());
    Remeasure();
}

// CreateControl does not call this, so RowHeight stays 0 until the first SetFont or Remeasure.
void CListCtrl::Remeasure()
{
    QTreeWidget* t = tree();
    if (!t)
        return;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = UINT(GetDlgCtrlID());
    // An override fills in itemHeight. The base version leaves it 0, which sizeHint reads as no
    // height given.
    MeasureItem(&mis);
    m_nRowHeight = int(mis.itemHeight);
    // Makes the view ask the delegate for its size hints again; without it the rows would keep
    // their old height.
    t->doItemsLayout();
}

BOOL CListCtrl::HasFocus() const
{
    QTreeWidget* t = tree();
    return t && t->hasFocus();
}

// ---- progress bar

BOOL CProgressCtrl::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new QProgressBar;
    w->setRange(0, 100);
    // A new QProgressBar stands below its minimum, at -1, which GetPos would otherwise return.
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
    // Read before the change, as the caller is given the previous position.
    const int old = b->value();
    b->setValue(nPos);
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* b = bar();
    return b ? b->value() : 0;
}
