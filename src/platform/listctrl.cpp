// The list control's report view on QTreeWidget. Owner-drawn lists paint each
// row through DrawItem into an image, one cell's share at a time.
#include "platform/listctrl.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Looks the control up at the moment of use and gives null when the handle leads to no control of
// type T. The delegate, the focus handler and the signal handlers keep handles instead of pointers
// for this reason, and test the result.
template <class T>
T* controlOf(HWND h)
{
    return dynamic_cast<T*>(CWnd::FromHandle(h));
}

QString qtText(LPCSTR text)
{
    return text ? platform::fromCp932(text) : QString();
}

// Paints an owner-drawn list's cells from the row its owner draws.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QObject* parent, HWND owner) : QStyledItemDelegate(parent), m_owner(owner) {}

    // The owner knows only how to draw a whole row, so each cell has the full row drawn into an
    // image and copies out its own strip. A row of three columns thus calls DrawItem three times
    // per repaint; DrawItem should give the same picture each time, or the strips will not fit
    // together.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CListCtrl* list = controlOf<CListCtrl>(m_owner);
        if (!list) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QTreeWidget* tree = list->tree();
        const int row = index.row();
        int width = 0;
        // The row is as wide as its columns together, not as the viewport; space to the right of
        // the last column is not the owner's to draw.
        for (int c = 0; c < tree->columnCount(); ++c)
            width += tree->columnWidth(c);
        const int height = option.rect.height();
        if (width <= 0 || height <= 0)
            return;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The device context lives only in this block, so that it has finished with the image
            // before the image is copied to the screen.
            CDC dc(&image);
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_LISTVIEW;
            dis.CtlID = UINT(list->GetDlgCtrlID());
            dis.itemID = UINT(row);
            // Selection and focus come from the list's state, not from the cell's option, so the
            // strips of a row agree on them.
            dis.itemState = (list->GetItemState(row, LVIS_SELECTED) ? ODS_SELECTED : 0) |
                            (list->GetItemState(row, LVIS_FOCUSED) ? ODS_FOCUS : 0);
            dis.hwndItem = list->GetSafeHwnd();
            dis.pDC = &dc;
            // In the image's coordinates: the row starts at 0, 0 wherever it stands in the view.
            dis.rcItem = RECT{0, 0, width, height};
            dis.itemData = list->GetItemData(row);
            list->DrawItem(&dis);
        }
        // The cell's share of the row: columns start after those before them.
        int x = 0;
        // With columns of 100, 60 and 40 pixels, column 2 starts at 160 and shows the image from
        // 160 to 200. This adds widths in index order, which is the order on screen because
        // CreateControl forbids moving columns.
        for (int c = 0; c < index.column(); ++c)
            x += tree->columnWidth(c);
        painter->drawImage(option.rect.topLeft(), image, QRect(x, 0, option.rect.width(), height));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A measured height replaces Qt's own; with none measured yet, or the control gone, Qt's
        // stands.
        if (CListCtrl* list = controlOf<CListCtrl>(m_owner))
            if (list->rowHeight() > 0)
                size.setHeight(list->rowHeight());
        return size;
    }

private:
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

// Keyboard focus reaches the parent as NM_SETFOCUS.
class ListTree : public QTreeWidget {
public:
    // Set by CreateControl once the window has its handle.
    HWND owner = nullptr;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // A Windows list that takes the focus selects nothing; the view would
        // select its first row as it makes that row current.
        if (!currentIndex().isValid() && topLevelItemCount() > 0)
            setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        // Qt's handling comes first, so the parent gets NM_SETFOCUS when the view has already
        // dealt with the focus. SendMessageA returns only after the parent has handled it.
        QTreeWidget::focusInEvent(event);
        if (CListCtrl* list = controlOf<CListCtrl>(owner))
            ::SendMessageA(::GetParent(list->GetSafeHwnd()), WM_COMMAND,
                           MAKEWPARAM(list->GetDlgCtrlID(), NM_SETFOCUS), LPARAM(list->GetSafeHwnd()));
    }
};

}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* t = new ListTree;
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    // The view takes one row's height for all rows, which fits the single height that remeasure
    // stores.
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    // A new QTreeWidget has one column of its own; without this the first InsertColumn would leave
    // a stray one beside it.
    t->setColumnCount(0);
    if (!place(t, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The handle exists only after place has succeeded, so the owner, the delegate and the signal
    // handlers that need it are set up from here on.
    t->owner = m_hWnd;
    if (dwStyle & LVS_OWNERDRAWFIXED) {
        t->setItemDelegate(new OwnerDrawDelegate(t, m_hWnd));
        auto* style = new OwnerDrawStyle;
        // setStyle does not take ownership; as a child of the tree the style is deleted with it.
        style->setParent(t);
        t->setStyle(style);
    }
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [h = m_hWnd] {
        if (CListCtrl* self = controlOf<CListCtrl>(h))
            if (self->m_notifying)
                self->NotifyParent(LVN_ITEMCHANGED);
    });
    // A change of the focused row alone does not alter the selection, so it needs its own
    // connection. A click that changes both can send LVN_ITEMCHANGED twice.
    QObject::connect(t, &QTreeWidget::currentItemChanged, t, [h = m_hWnd] {
        if (CListCtrl* self = controlOf<CListCtrl>(h))
            if (self->m_notifying)
                self->NotifyParent(LVN_ITEMCHANGED);
    });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [h = m_hWnd] {
        if (CListCtrl* self = controlOf<CListCtrl>(h))
            self->NotifyParent(NM_DBLCLK);
    });
    return TRUE;
}

QTreeWidget* CListCtrl::tree() const
{
    return qobject_cast<QTreeWidget*>(widget());
}

// Replaces the whole style and returns the former one, so a caller adding one bit must pass the
// old bits too. The checkbox bit is read by InsertItem: rows already in the list get no box from
// setting it here.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    const DWORD old = m_dwExStyle;
    m_dwExStyle = dwNewStyle;
    if (QTreeWidget* t = tree()) {
        // Rows are selected whole after creation, but a call here without LVS_EX_FULLROWSELECT
        // switches to single cells.
        t->setSelectionBehavior((dwNewStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                   : QAbstractItemView::SelectItems);
        // Grid lines: a thin line under each row and between the columns.
        // An owner-drawn list draws its rows whole, grid lines and all.
        const bool ownerDrawn = (m_dwStyle & LVS_OWNERDRAWFIXED) != 0;
        t->setStyleSheet((dwNewStyle & LVS_EX_GRIDLINES) && !ownerDrawn
                             ? "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                             : QString());
    }
    return old;
}

// Returns the index the column got: a position past the end appends, a negative one is refused
// with -1.
int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth)
{
    QTreeWidget* t = tree();
    if (!t || nCol < 0)
        return -1;
    const int count = t->columnCount();
    const int at = std::min(nCol, count);
    QStringList labels;
    // Qt adds new columns at the end, so the labels are gathered and set again in their new order:
    // "Type" put at 1 into "Size", "Date" gives "Size", "Type", "Date".
    for (int c = 0; c < count; ++c)
        labels << t->headerItem()->text(c);
    labels.insert(at, qtText(lpszColumnHeading));
    t->setColumnCount(count + 1);
    t->setHeaderLabels(labels);
    // Runs parallel to the columns; InsertItem aligns the cells of new rows by it.
    m_formats.insert(m_formats.begin() + at, nFormat);
    const Qt::Alignment align = nFormat == LVCFMT_RIGHT    ? Qt::AlignRight
                                : nFormat == LVCFMT_CENTER ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    t->headerItem()->setTextAlignment(at, align | Qt::AlignVCenter);
    // A negative width leaves Qt's default in place.
    if (nWidth >= 0)
        t->setColumnWidth(at, nWidth);
    return at;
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

int CListCtrl::GetColumnCount() const
{
    QTreeWidget* t = tree();
    return t ? t->columnCount() : 0;
}

int CListCtrl::GetColumnFormat(int nCol) const
{
    return nCol >= 0 && nCol < static_cast<int>(m_formats.size()) ? m_formats[size_t(nCol)] : LVCFMT_LEFT;
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* t = tree();
    return t ? t->topLevelItemCount() : 0;
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    QTreeWidget* t = tree();
    if (!t || nItem < 0)
        return -1;
    const int at = std::min(nItem, t->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, qtText(lpszItem));
    // The caller's item data lives in the user role of column 0, so it moves with its row. It
    // starts as 0, which GetItemData also returns for a missing row. The 64-bit type holds a
    // pointer-sized value.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    if (m_dwExStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    // Alignment is fixed per cell when the row is inserted. Left is Qt's default for text and
    // needs no call.
    for (int c = 0; c < static_cast<int>(m_formats.size()); ++c)
        if (m_formats[size_t(c)] != LVCFMT_LEFT)
            item->setTextAlignment(c, (m_formats[size_t(c)] == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignHCenter) |
                                          Qt::AlignVCenter);
    // Inserting may change the current row or the selection; the parent is not told of it as
    // LVN_ITEMCHANGED.
    m_notifying = false;
    t->insertTopLevelItem(at, item);
    m_notifying = true;
    return at;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    QTreeWidget* t = tree();
    if (!t || nItem < 0 || nItem >= t->topLevelItemCount())
        return FALSE;
    // The taken item belongs to the caller, and deleting it frees its texts and data. A pointer
    // kept as item data is not freed.
    delete t->takeTopLevelItem(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* t = tree();
    if (!t)
        return FALSE;
    // Removes the rows but keeps the header and columns, so m_formats stays valid.
    t->clear();
    return TRUE;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    QTreeWidget* t = tree();
    // topLevelItem gives null for an index out of range, so one test covers a missing tree, a
    // negative row and one past the end. The other item methods rely on this too.
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item || nSubItem < 0 || nSubItem >= t->columnCount())
        return FALSE;
    item->setText(nSubItem, qtText(lpszText));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item)
        return CString();
    return CString(platform::toCp932(item->text(nSubItem)).c_str());
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item)
        return FALSE;
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    return item ? DWORD_PTR(item->data(0, Qt::UserRole).toULongLong()) : 0;
}

// Changes just the states named in nMask: a mask of LVIS_SELECTED with state 0 deselects the row
// and leaves the focus alone. m_notifying is not cleared here, so changes made by the program
// reach the parent as well.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item)
        return FALSE;
    if (nMask & LVIS_SELECTED) {
        const bool on = (nState & LVIS_SELECTED) != 0;
        // A single-selection list keeps one row selected at most.
        if (on && t->selectionMode() == QAbstractItemView::SingleSelection)
            t->clearSelection();
        item->setSelected(on);
    }
    // Focus can be given but not taken away: clearing LVIS_FOCUSED has no effect. NoUpdate keeps
    // the selection as the step above left it.
    if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
        t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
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

// Searches after nItem, so -1 starts at row 0 and passing each result back in walks the list until
// -1 comes. Without LVNI_SELECTED it returns simply the next row; other flags are ignored.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    QTreeWidget* t = tree();
    if (!t)
        return -1;
    for (int i = nItem + 1; i < t->topLevelItemCount(); ++i)
        if (!(nFlags & LVNI_SELECTED) || t->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    QTreeWidget* t = tree();
    // selectedItems lists a row once, however many of its cells are selected.
    return t ? static_cast<int>(t->selectedItems().size()) : 0;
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

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT) const
{
    return GetSubItemRect(nItem, 0, LVIR_BOUNDS, *lpRect);
}

BOOL CListCtrl::GetSubItemRect(int nItem, int nSubItem, int, RECT& rect) const
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* item = t ? t->topLevelItem(nItem) : nullptr;
    if (!item)
        return FALSE;
    const QRect r = t->visualItemRect(item);
    int x = 0;
    for (int c = 0; c < nSubItem && c < t->columnCount(); ++c)
        x += t->columnWidth(c);
    // Qt's bottom is the last pixel inside, a RECT's the first one outside, hence the + 1: a row
    // 20 high at 40 has a Qt bottom of 59 and gets 60. With columns of 100 and 60, subitem 1 runs
    // from 100 to 160.
    rect = RECT{x, r.top(), x + t->columnWidth(nSubItem), r.bottom() + 1};
    return TRUE;
}

void CListCtrl::GetClientRect(LPRECT lpRect) const
{
    // The inside of the frame: the viewport has its size only once laid out.
    QTreeWidget* t = tree();
    // Without a tree the empty QRect gives a rectangle of zero size.
    const QRect r = t ? t->contentsRect() : QRect();
    *lpRect = RECT{0, 0, r.width(), r.height()};
}

void CListCtrl::SetRedraw(BOOL bRedraw)
{
    // Switching updates off holds back painting only; items can still be changed, and switching
    // them on again repaints the view.
    if (QTreeWidget* t = tree())
        t->setUpdatesEnabled(bRedraw != FALSE);
}

void CListCtrl::SetFont(CFont* pFont)
{
    if (QTreeWidget* t = tree(); t && pFont)
        t->setFont(pFont->qfont());
    // The row height may depend on the font, so it is asked for again after the font is set.
    remeasure();
}

void CListCtrl::remeasure()
{
    QTreeWidget* t = tree();
    if (!t)
        return;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = UINT(GetDlgCtrlID());
    MeasureItem(&mis);
    // Must be stored before the layout below, in which the view asks the delegate for row sizes
    // again; the other way round the rows would keep their old height until the next layout.
    m_nRowHeight = int(mis.itemHeight);
    t->doItemsLayout();
}

BOOL CListCtrl::HasFocus() const
{
    QTreeWidget* t = tree();
    return t && t->hasFocus();
}
