// CListBox on QListWidget: only the user's changes of the selection notify.
#include "platform/listbox.h"

#include "platform/codepage.h"
#include "platform/dc.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cctype>

namespace {

// A wrapped item: its text wrapped 4 pixels inside, framed, the selected one
// in the highlight colours; its height is its text's lines and 8 pixels, at
// most 255.
class WrappedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Measures against the viewport, since the row's own rectangle is what is being worked out. In
    // a viewport 200 wide the text wraps at 192; three lines of 16 pixels give 48 + 8 = 56, while
    // twenty lines would give 328 and are held at 255. The width is kept at 1 or more for a list
    // not yet laid out.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QListWidget*>(option.widget);
        const int width = view ? view->viewport()->width() : option.rect.width();
        const QRect text = option.fontMetrics.boundingRect(QRect(0, 0, std::max(1, width - 8), 100000),
                                                            Qt::TextWordWrap, index.data().toString());
        return QSize(width, std::min(text.height() + 8, 255));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter->setFont(option.font);
        // The 4 pixels on each side are the 8 that sizeHint takes off the width and adds to the
        // height; change both together, or the text wraps differently from how it was measured.
        painter->drawText(option.rect.adjusted(4, 4, -4, -4), Qt::TextWordWrap, index.data().toString());
        painter->setPen(pal.windowText().color());
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so the frame is
        // shrunk by one to stay within the item.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

}  // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(dwStyle, nullptr, rect, pParentWnd, nID);
}

BOOL CListBox::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new QListWidget;
    w->setSelectionMode((dwStyle & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    if (dwStyle & LBS_OWNERDRAWVARIABLE) {
        w->setWordWrap(true);
        // Items differ in height here; with uniform sizes the view would apply one item's size to
        // the rest.
        w->setUniformItemSizes(false);
        w->setResizeMode(QListView::Adjust);
        // A bar that came and went would change the viewport width, and with it the wrapping and
        // height of the items.
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The view does not own its delegate; as a child of the list it is deleted along with it.
        w->setItemDelegate(new WrappedItemDelegate(w));
    }
    if (!place(w, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [this, h = m_hWnd] {
        // The handle is looked up when the signal arrives: if it no longer leads to this object,
        // nothing is sent.
        if (dynamic_cast<CListBox*>(CWnd::FromHandle(h)) == this)
            NotifyParent(LBN_DBLCLK);
    });
    QObject::connect(w, &QListWidget::itemSelectionChanged, w, [this, h = m_hWnd] {
        if (!m_setting && dynamic_cast<CListBox*>(CWnd::FromHandle(h)) == this)
            NotifyParent(LBN_SELCHANGE);
    });
    return TRUE;
}

QListWidget* CListBox::list() const { return qobject_cast<QListWidget*>(widget()); }

// Adds the line to m_items, m_data and the widget at the same position, which the index-based
// methods rely on. A negative or too large index appends: with 3 lines, both -1 and 7 insert at 3.
int CListBox::InsertString(int nIndex, LPCSTR lpszItem)
{
    QListWidget* w = list();
    if (!w)
        return LB_ERR;
    const int at = nIndex < 0 || nIndex > int(m_items.size()) ? int(m_items.size()) : nIndex;
    m_items.insert(m_items.begin() + at, lpszItem ? lpszItem : "");
    m_data.insert(m_data.begin() + at, nullptr);
    // Qt may alter the selection while items come and go; the flag keeps such changes from
    // reaching the parent as LBN_SELCHANGE.
    m_setting = true;
    w->insertItem(at, platform::fromCp932(m_items[size_t(at)]));
    m_setting = false;
    return at;
}

int CListBox::AddString(LPCSTR lpszItem) { return InsertString(-1, lpszItem); }

// Returns the number of lines left. The index is unsigned, so a -1 passed in becomes a huge number
// and is refused. The line's data pointer is dropped without being freed, as it belongs to the
// caller.
int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* w = list();
    if (!w || nIndex >= m_items.size())
        return LB_ERR;
    m_items.erase(m_items.begin() + nIndex);
    m_data.erase(m_data.begin() + nIndex);
    m_setting = true;
    // takeItem only detaches the item and hands over its ownership, hence the delete.
    delete w->takeItem(int(nIndex));
    m_setting = false;
    return int(m_items.size());
}

void CListBox::ResetContent()
{
    m_items.clear();
    m_data.clear();
    m_setting = true;
    if (QListWidget* w = list())
        w->clear();
    m_setting = false;
}

int CListBox::GetCount() const { return int(m_items.size()); }

int CListBox::GetText(int nIndex, CString& rString) const
{
    if (nIndex < 0 || nIndex >= int(m_items.size()))
        return LB_ERR;
    // The length returned counts CP932 bytes, so a double-byte character counts as two.
    rString = m_items[size_t(nIndex)].c_str();
    return rString.GetLength();
}

int CListBox::FindString(int nStartAfter, LPCSTR lpszItem) const
{
    const std::string prefix = lpszItem ? lpszItem : "";
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const std::string want = lower(prefix);
    const int n = int(m_items.size());
    for (int k = 0; k < n; ++k) {
        const int i = (nStartAfter + 1 + k) % n;
        if (lower(m_items[size_t(i)].substr(0, want.size())) == want)
            return i;
    }
    return LB_ERR;
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    QListWidget* w = list();
    if (!w || nIndex >= int(m_items.size()))
        return LB_ERR;
    m_setting = true;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (nIndex < 0 || i == nIndex)
            w->item(i)->setSelected(bSelect != FALSE);
    m_setting = false;
    return 0;
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* w = list();
    if (!w || nIndex < 0 || nIndex >= int(m_items.size()))
        return LB_ERR;
    return w->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* w = list();
    return w ? int(w->selectedItems().size()) : LB_ERR;
}

int CListBox::SetCaretIndex(int nIndex, BOOL)
{
    QListWidget* w = list();
    if (!w || nIndex < 0 || nIndex >= int(m_items.size()))
        return LB_ERR;
    m_setting = true;
    // NoUpdate moves the current item without touching the selection, which in an extended list
    // would otherwise be replaced.
    w->setCurrentItem(w->item(nIndex), QItemSelectionModel::NoUpdate);
    w->scrollToItem(w->item(nIndex));
    m_setting = false;
    return 0;
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* w = list();
    if (!w)
        return LB_ERR;
    m_setting = true;
    // Clearing first makes -1 a way to select nothing; that case returns LB_ERR although the list
    // was changed as asked.
    w->clearSelection();
    if (nSelect >= 0 && nSelect < int(m_items.size()))
        w->setCurrentRow(nSelect);
    m_setting = false;
    return nSelect >= 0 && nSelect < int(m_items.size()) ? nSelect : LB_ERR;
}

int CListBox::GetCurSel() const
{
    QListWidget* w = list();
    // Clearing the selection leaves Qt's current item in place, so being current is not enough:
    // the item must be selected too.
    return w && w->currentItem() && w->currentItem()->isSelected() ? w->currentRow() : LB_ERR;
}

void* CListBox::GetItemDataPtr(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_data.size()) ? m_data[size_t(nIndex)] : nullptr;
}

// Works on m_data alone, so it needs no widget; the pointer is stored, not owned.
int CListBox::SetItemDataPtr(int nIndex, void* pData)
{
    if (nIndex < 0 || nIndex >= int(m_data.size()))
        return LB_ERR;
    m_data[size_t(nIndex)] = pData;
    return 0;
}

void CListBox::SetFont(CFont* pFont)
{
    if (QListWidget* w = list(); w && pFont)
        w->setFont(pFont->qfont());
}
