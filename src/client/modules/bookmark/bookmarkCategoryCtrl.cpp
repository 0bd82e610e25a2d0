// Drawing of the category list and combo box, and the colour button.
#include "bookmarkCategoryCtrl.h"

#include "client/modules/util/utilDlg.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <cstring>

namespace {

// Looks the control up at the moment of use, so the Qt objects below keep a window handle and no
// pointer to the control. The result is null when the handle has no window or one of another
// class, and every caller tests it.
template <class T>
T* controlOf(HWND h)
{
    return dynamic_cast<T*>(CWnd::FromHandle(h));
}

// A COLORREF keeps red in its lowest byte, so the channels are taken apart and passed by name:
// 0x0000FF becomes QColor(255, 0, 0), pure red.
QColor qcolor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The text cut at the last character that still fits with "..." after it.
std::string fitText(CDC* pDC, const std::string& text, int width)
{
    // Text that fits is returned as it is, without dots.
    if (pDC->GetTextExtent(text.c_str(), int(text.size())).cx <= width)
        return text;
    std::string cut = text;
    // Each pass takes one character off and measures again with the dots on. When nothing is left
    // the dots are returned even if they are wider than the column.
    while (!cut.empty()) {
        // Drop one character, two bytes for a double-byte one.
        size_t at = 0, last = 0;
        // The walk starts at the front because a trail byte can have the value of a lead byte or
        // of an ASCII letter, so the last character cannot be told from the end. For the bytes 41
        // 83 5C, last stops at 1 and the cut leaves "A", not a lone 83.
        while (at < cut.size()) {
            last = at;
            const auto b = static_cast<unsigned char>(cut[at]);
            at += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        }
        cut.resize(last);
        const std::string shown = cut + "...";
        if (pDC->GetTextExtent(shown.c_str(), int(shown.size())).cx <= width)
            return shown;
    }
    return "...";
}

// Draws a combo item through its owner into an image the size of the item.
void paintComboItem(CbookmarkCategoryComboBox* box, QPainter* painter, const QRect& rect, int index, bool selected)
{
    // An image of no size could not be painted on.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // DrawItem() draws on a CDC while Qt hands out a QPainter, so the item is drawn into an image
    // with its corner at 0,0 and the image is then painted at the item's place.
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the device context before the image is read below.
        CDC dc(&image);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(box->GetDlgCtrlID());
        // An index of -1 turns into the largest UINT here; DrawItem() casts it back to int and
        // sees a negative item.
        dis.itemID = UINT(index);
        dis.itemState = selected ? (ODS_SELECTED | ODS_FOCUS) : 0;
        dis.hwndItem = box->GetSafeHwnd();
        dis.pDC = &dc;
        dis.rcItem = RECT{0, 0, rect.width(), rect.height()};
        dis.itemData = index >= 0 ? box->GetItemData(index) : 0;
        box->DrawItem(&dis);
    }
    painter->drawImage(rect.topLeft(), image);
}

// Paints and measures the rows of the popup through the combo box behind the handle. When that box
// cannot be found a row stays unpainted and keeps Qt's own size.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    ComboItemDelegate(QObject* parent, HWND owner) : QStyledItemDelegate(parent), m_owner(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (auto* box = controlOf<CbookmarkCategoryComboBox>(m_owner))
            paintComboItem(box, painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Qt decides the width; the height is replaced by what MeasureItem() answers, at least one
        // pixel.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (auto* box = controlOf<CbookmarkCategoryComboBox>(m_owner)) {
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_COMBOBOX;
            mis.itemID = UINT(index.row());
            box->MeasureItem(&mis);
            size.setHeight(std::max<int>(int(mis.itemHeight), 1));
        }
        return size;
    }

private:
    HWND m_owner;
};

// The closed box: its frame and arrow by the style, its current item by the
// owner. The box is the plain control's, so its painting is taken over here.
class ComboPaintFilter : public QObject {
public:
    ComboPaintFilter(QObject* parent, HWND owner) : QObject(parent), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Events other than painting go on to the combo box unchanged.
        if (!combo || event->type() != QEvent::Paint)
            return false;
        QStylePainter painter(combo);
        QStyleOptionComboBox opt;
        // initFrom() fills in only the general widget state, so the combo box fields are set by
        // hand for a list without an edit field.
        opt.initFrom(combo);
        opt.editable = false;
        opt.frame = true;
        opt.subControls = QStyle::SC_All;
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        auto* box = controlOf<CbookmarkCategoryComboBox>(m_owner);
        // With no current item only the frame and the arrow are drawn.
        if (box && combo->currentIndex() >= 0) {
            // The edit field rectangle leaves out the arrow, which the item's background would
            // otherwise paint over. The item is passed as not selected, so the closed box shows it
            // in window colours even when it has the focus.
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            paintComboItem(box, &painter, field, combo->currentIndex(), false);
        }
        // Returning true stops the event here; otherwise the combo box would paint itself over
        // this drawing.
        return true;
    }

private:
    HWND m_owner;
};

}  // namespace

void BookmarkDrawSwatch(CDC* pDC, const RECT& rect, COLORREF color)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, RGB(80, 80, 80));
    CBrush brush(color);
    // The earlier pen and brush go back in at the end, because the local ones are destroyed on
    // return and must not still be selected in the device context then.
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

// ------------------------------------------------------------ category list

BOOL CbookmarkCategoryList::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd,
                                          UINT nID)
{
    // The report style gives the columns that DrawItem() walks through, and the owner-draw style
    // has each row drawn by it.
    return CListCtrl::CreateControl(dwStyle | LVS_REPORT | LVS_OWNERDRAWFIXED, lpszText, rect, pParentWnd, nID);
}

// Draws a whole row, cell by cell. The left edge of a cell is the sum of the widths before it,
// starting at 0: columns of 207 and 69 pixels give cells 0 to 207 and 207 to 276.
void CbookmarkCategoryList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = lpDrawItemStruct->pDC;
    const int item = int(lpDrawItemStruct->itemID);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const bool focused = HasFocus();
    int x = 0;
    for (int column = 0; column < GetColumnCount(); ++column) {
        const int width = GetColumnWidth(column);
        RECT cell{x, lpDrawItemStruct->rcItem.top, x + width, lpDrawItemStruct->rcItem.bottom};
        x += width;
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        // A selected row is highlighted while the list has the focus; without it the row gets a
        // quieter background and keeps the normal text colour.
        if (selected && focused) {
            pDC->FillSolidRect(cell.left, cell.top, width, cell.bottom - cell.top, GetSysColor(COLOR_HIGHLIGHT));
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (selected) {
            pDC->FillSolidRect(cell.left, cell.top, width, cell.bottom - cell.top,
                               GetSysColor(COLOR_INACTIVEBORDER));
        } else {
            pDC->FillSolidRect(cell.left, cell.top, width, cell.bottom - cell.top, GetSysColor(COLOR_WINDOW));
        }
        const CString content = GetItemText(item, column);
        const int height = cell.bottom - cell.top;
        if (column == m_nColorColumn && !content.IsEmpty()) {
            // At most 32 pixels wide and centred, with 3 pixels free on either side in a narrower
            // column: 69 gives 32, 20 gives 14, and below 7 the swatch takes the full width. The
            // height follows the same limit of 7, below which the margins are dropped.
            const int swatchWidth = width >= 32 ? 32 : width < 7 ? width : width - 6;
            RECT swatch;
            swatch.left = cell.left + (width - swatchWidth) / 2;
            swatch.right = swatch.left + swatchWidth;
            swatch.top = cell.top + (height < 7 ? 0 : 3);
            swatch.bottom = cell.bottom - (height < 7 ? 0 : 3);
            // The cell holds its colour as text, which is parsed here and not shown.
            BookmarkDrawSwatch(pDC, swatch, ParseRgb(content.GetString()));
        } else if (!content.IsEmpty()) {
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(text);
            // The 4 pixels are the margin of 2 on each side that the positions below keep.
            const std::string shown = fitText(pDC, content.GetString(), width - 4);
            const int textWidth = pDC->GetTextExtent(shown.c_str(), int(shown.size())).cx;
            const int format = GetColumnFormat(column);
            const int left = format == LVCFMT_RIGHT    ? cell.right - 2 - textWidth
                             : format == LVCFMT_CENTER ? cell.left + (width - textWidth) / 2
                                                       : cell.left + 2;
            pDC->TextOut(left, cell.top + 2, shown.c_str(), int(shown.size()));
        }
    }
}

void CbookmarkCategoryList::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // The text height of the control's font, with the two pixels above the
    // text and as many below.
    QWidget* w = widget();
    // Without a widget there is no font to measure, so 13 stands in and a row becomes 17 pixels
    // high.
    const int height = w ? QFontMetrics(w->font()).height() : 13;
    lpMeasureItemStruct->itemHeight = UINT(height + 4);
}

// -------------------------------------------------------- category combo box

BOOL CbookmarkCategoryComboBox::CreateControl(DWORD dwStyle, LPCSTR lpszText, const RECT& rect, CWnd* pParentWnd,
                                              UINT nID)
{
    // The box is made as the plain one is, then given the owner's drawing.
    if (!CComboBox::CreateControl((dwStyle & ~0x3u) | CBS_DROPDOWNLIST, lpszText, rect, pParentWnd, nID))
        return FALSE;
    // The drawing hooks need a real QComboBox, so any other widget makes the creation fail.
    auto* old = qobject_cast<QComboBox*>(widget());
    if (!old)
        return FALSE;
    // The item views of the popup and the closed box both draw through DrawItem.
    old->setItemDelegate(new ComboItemDelegate(old, m_hWnd));
    // The filter and the delegate have the combo box as their Qt parent and are deleted with it.
    old->installEventFilter(new ComboPaintFilter(old, m_hWnd));
    return TRUE;
}

void CbookmarkCategoryComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = lpDrawItemStruct->pDC;
    const RECT r = lpDrawItemStruct->rcItem;
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    // The background is filled before the item is tested, so a box without an item is still
    // cleared.
    pDC->FillSolidRect(r.left, r.top, r.right - r.left, r.bottom - r.top,
                       GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (int(lpDrawItemStruct->itemID) < 0)
        return;
    // The swatch is a square with 3 pixels above and below: a row of 15 gives a side of 9, from x
    // 3 to 12, and the name starts at 16. In a row lower than 6 the side is 0.
    const int side = std::max<int>(0, (r.bottom - r.top) - 6);
    RECT swatch{r.left + 3, r.top + 3, r.left + 3 + side, r.top + 3 + side};
    BookmarkDrawSwatch(pDC, swatch, COLORREF(lpDrawItemStruct->itemData));
    CString name;
    GetLBText(int(lpDrawItemStruct->itemID), name);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int y = r.top + ((r.bottom - r.top) - int(tm.tmHeight)) / 2;
    pDC->TextOut(swatch.right + 4, y, name.GetString(), name.GetLength());
}

void CbookmarkCategoryComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = UINT(m_nItemHeight);
}

// The value is stored in the Qt item itself, as the 64-bit type that GetItemData() reads back.
// Returns 0, or CB_ERR for an index outside the list.
int CbookmarkCategoryComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    auto* c = qobject_cast<QComboBox*>(widget());
    if (!c || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData));
    return 0;
}

// An index outside the list gives CB_ERR as an unsigned value, that is all bits set. An item that
// was never given data reads as 0, which as a colour is black.
DWORD_PTR CbookmarkCategoryComboBox::GetItemData(int nIndex) const
{
    auto* c = qobject_cast<QComboBox*>(widget());
    if (!c || nIndex < 0 || nIndex >= c->count())
        return DWORD_PTR(CB_ERR);
    return DWORD_PTR(c->itemData(nIndex).toULongLong());
}

// The colour goes to the index AddString() returned, and a negative result is passed on without
// storing anything.
int CbookmarkCategoryComboBox::AddCategory(LPCSTR name, COLORREF color)
{
    const int index = AddString(name);
    if (index >= 0)
        SetItemData(index, color);
    return index;
}

// The colours live in the items, so this class has no list of its own to clear along with them.
void CbookmarkCategoryComboBox::ResetContent()
{
    CComboBox::ResetContent();
}

// ------------------------------------------------------------- colour button

BOOL CbookmarkColorButton::CreateControl(DWORD dwStyle, LPCSTR, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* b = new QPushButton;
    if (!place(b, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The handle is captured by value after place(), and the control is looked up again at each
    // click, so a click that finds no control does nothing.
    QObject::connect(b, &QPushButton::clicked, b, [h = m_hWnd] {
        if (auto* self = controlOf<CbookmarkColorButton>(h))
            self->choose();
    });
    // Shows a colour that was set before the button existed, when SetColor() could only record it.
    SetColor(m_crColor, TRUE);
    return TRUE;
}

// The colour is recorded in every case; the icon follows only with bRedraw and an existing button.
// After a call without redraw GetColor() is therefore ahead of what the button shows.
void CbookmarkColorButton::SetColor(COLORREF color, BOOL bRedraw)
{
    m_crColor = color;
    auto* b = qobject_cast<QPushButton*>(widget());
    if (!b || !bRedraw)
        return;
    QPixmap swatch(40, 14);
    swatch.fill(qcolor(color));
    QPainter p(&swatch);
    p.setPen(QColor(80, 80, 80));
    // Qt draws a one-pixel outline one pixel further than the given width and height, so 39 by 13
    // reaches the last column and row of the 40 by 14 pixmap.
    p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    // The painter has to let go of the pixmap before the icon takes a copy of it.
    p.end();
    b->setIcon(QIcon(swatch));
    b->setIconSize(swatch.size());
}

void CbookmarkColorButton::choose()
{
    // Nobody could answer the colour dialog: the colour stays.
    if (!platform::isInteractive())
        return;
    const QColor picked = QColorDialog::getColor(qcolor(m_crColor), widget());
    // A cancelled dialog returns an invalid colour, and the button then keeps the one it has.
    if (picked.isValid())
        SetColor(RGB(picked.red(), picked.green(), picked.blue()), TRUE);
}
