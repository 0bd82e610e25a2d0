// The workbook: tabs kept together by kind, painted in the flat or the 3-D
// style, moved by dragging one onto another; the tool bar's length limit.
#include "expWorkbook.h"

#include "dataAppParam.h"
#include "msgApi.h"
#include "veltoApp.h"
#include "veltoResources.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/mbctype.h"
#include "platform/menu.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Searched for at each call and not kept. The result is null for a null frame, before the client
// area exists, or when the area has no tab bar, and callers must allow for that.
QTabBar* tabBarOf(const CMDIFrameWnd* frame)
{
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    return area ? area->findChild<QTabBar*>() : nullptr;
}

QColor sysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPoint qpoint(const POINT& p) { return QPoint(p.x, p.y); }

// Translates a sheet into its tab number through the area's window list. Sheet indexes and tab
// numbers are not interchangeable, since the area may also list windows that are no longer sheets.
// Gives -1 when the sheet has no tab.
int tabOfSheet(const CexpWorkbook* book, CMDIChildWnd* sheet)
{
    QMdiArea* area = book->mdiArea();
    return area && sheet ? static_cast<int>(area->subWindowList(QMdiArea::CreationOrder)
                                                .indexOf(qobject_cast<QMdiSubWindow*>(sheet->widget())))
                         : -1;
}

// The workbook's tabs: each the client width shared among them, at most the
// widest tab; the label cut to its tab and bold on the active tab; the tab's
// outline filled, edged and labelled in the colours of the flat or the 3-D
// style, the drop highlight on the tab a dragged tab is over; the strip in
// the colour of the frame's free area.
class TabStyle : public QProxyStyle {
public:
    // Keeps the frame's handle and not a pointer; workbook() looks the frame up at each use and
    // gives null once the handle no longer leads to a workbook.
    explicit TabStyle(HWND frame) : m_hFrame(frame) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        // The test for an empty bar also protects the division below.
        if (type != CT_TabBarTab || !bar || bar->count() == 0)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const int client = bar->parentWidget() ? bar->parentWidget()->width() : bar->width();
        // The width is taken from the bar's parent, so it does not depend on the tabs it
        // determines. With a client of 795 and 4 tabs, (795 + 5) / 4 gives 200 for each, unless
        // kMaxTabWidth is smaller.
        return QSize(std::min((client + 5) / bar->count(), CexpWorkbook::kMaxTabWidth), CexpWorkbook::kTabHeight);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameTabBarBase || !widget) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const CexpWorkbook* book = workbook();
        const BOOL flat = book && book->m_bFlatTabs;
        // The whole bar is painted, not just the option's rectangle, so the area beside the last
        // tab gets the strip's colour too.
        const QRect r = widget->rect();
        painter->fillRect(r, sysColour(CexpWorkbook::GetPaneAreaColour(flat)));
        if (flat) {
            // The strip's two edges: beside the documents and along its far side.
            painter->setPen(sysColor(COLOR_BTNSHADOW));
            painter->drawLine(r.left(), r.top(), r.right(), r.top());
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        const CexpWorkbook* book = workbook();
        if (!tab || !book || (element != CE_TabBarTabLabel && element != CE_TabBarTabShape)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const BOOL flat = book->m_bFlatTabs, above = book->m_nTabAlign != 16;
        // A pressed tab is drawn raised like the selected one, but the bold font further down goes
        // to the selected tab alone.
        const BOOL raised = (tab->state & (State_Selected | State_Sunken)) != 0;
        const CexpWorkbook::TabColours colours =
            CexpWorkbook::GetTabColours(flat, above, raised, dropHighlighted(book, widget, tab->rect));
        if (element == CE_TabBarTabShape) {
            drawShape(tab->rect, flat, above, raised, colours, painter);
            return;
        }
        // The option is const, so the colours, text and metrics are changed in a copy. Both text
        // roles are set, so that the colour holds whichever of them the base style reads.
        QStyleOptionTab label(*tab);
        label.palette.setColor(QPalette::WindowText, sysColor(colours.text));
        label.palette.setColor(QPalette::ButtonText, sysColor(colours.text));
        QFont font = painter->font();
        font.setBold(tab->state & State_Selected);
        painter->save();
        painter->setFont(font);
        const QFontMetrics metrics(font);
        // Room for the text is the tab less 6 px, and less another 19 for an icon and its gap: a
        // tab of 120 px with an icon leaves 95.
        const int width = tab->rect.width() - 6 - (tab->icon.isNull() ? 0 : 16 + 3);
        // The label is cut as CP932 bytes, but each trial is converted back and measured in the
        // font it will be drawn with, so a bold label is cut sooner than a plain one.
        label.text = platform::fromCp932(CexpWorkbook::FitTabLabel(
            platform::toCp932(tab->text).c_str(), width,
            [&](const CString& text) { return metrics.horizontalAdvance(platform::fromCp932(text.GetString())); }));
        label.fontMetrics = metrics;
        QProxyStyle::drawControl(element, &label, painter, widget);
        painter->restore();
    }

private:
    // Takes a colour value, unlike the sysColor function above, which takes a system colour index.
    // Mixing the two up compiles without an error.
    static QColor sysColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
    const CexpWorkbook* workbook() const { return dynamic_cast<CexpWorkbook*>(CWnd::FromHandle(m_hFrame)); }
    static BOOL dropHighlighted(const CexpWorkbook* book, const QWidget* widget, const QRect& rect)
    {
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        // The option is not asked for a tab number, so the tab is found again from the centre of
        // its rectangle.
        const int tab = bar ? bar->tabAt(rect.center()) : -1;
        for (CMDIChildWnd* sheet : book->GetSheets())
            if (auto* ws = dynamic_cast<CexpWorksheet*>(sheet); ws && tab >= 0 && tabOfSheet(book, sheet) == tab)
                return ws->m_bDropHighlight;
        return FALSE;
    }
    // The tab's outline stands on the strip's edge next to the documents: the
    // client's edge 4 px beyond it, as on the kit's frame.
    void drawShape(const QRect& r, BOOL flat, BOOL above, BOOL raised, const CexpWorkbook::TabColours& colours,
                   QPainter* painter) const
    {
        // Position, hiddenBefore and pinned stay zero, so GetTabOutline starts the tab at the
        // client's left edge, which is set to the tab's own.
        CexpWorkbook::TabPlace place{};
        // A client rectangle is made up so that the 4 px gap in GetTabOutline cancels out. For a
        // tab with bottom() 19 above the documents, client.top is 24 and the outline's base comes
        // to 24 - 4 = 20, just under the tab. The 100 only gives the rectangle some height and is
        // not read.
        place.client = above ? RECT{r.left(), r.bottom() + 1 + 4, r.right(), r.bottom() + 100}
                             : RECT{r.left(), r.top() - 100, r.right(), r.top() - 4};
        place.width = r.width();
        place.raised = raised;
        place.flat = flat;
        place.above = above;
        const std::array<POINT, 7> p = CexpWorkbook::GetTabOutline(place);
        const QColor light = sysColor(COLOR_BTNHIGHLIGHT), shadow = sysColor(COLOR_BTNSHADOW);
        // Lines run away from the tab's base: up with tabs above, down below.
        const int away = above ? -1 : 1;
        painter->save();
        if (flat) {
            if (raised) {
                // Normalized because the corner p[4] lies above the base p[0] with tabs above and
                // below it with tabs below.
                painter->fillRect(QRect(qpoint(p[0]), QPoint(p[4].x - 1, p[4].y)).normalized(),
                                  sysColor(COLOR_BTNFACE));
                painter->setPen(light);
                painter->drawLine(p[0].x, p[0].y - away, p[0].x, p[4].y + away);
                painter->setPen(sysColor(COLOR_3DDKSHADOW));
                painter->drawLine(p[4].x - 1, p[4].y, p[4].x - 1, p[0].y - 2 * away);
                const COLORREF lighter = CexpWorkbook::LightenHighlight(GetSysColor(COLOR_BTNHIGHLIGHT));
                painter->setPen(sysColour(lighter));
                painter->drawLine(p[0].x - 1, p[0].y + 3 * away, p[0].x - 1, p[4].y - 3 * away);
            } else {
                // A flat tab that is not raised gets no fill, only a separator at its right side,
                // which stops 3 px short at both ends.
                painter->setPen(shadow);
                painter->drawLine(p[4].x - 1, p[0].y + 3 * away, p[4].x - 1, p[4].y - 3 * away);
            }
            painter->restore();
            return;
        }
        QPolygon outline;
        for (const POINT& point : p)
            outline << qpoint(point);
        // The fill is drawn without a pen; the edges follow one by one, since their colours differ
        // with the side the light falls on.
        painter->setPen(Qt::NoPen);
        painter->setBrush(sysColor(colours.fill));
        painter->drawPolygon(outline);
        if (above && raised) {
            painter->setPen(light);
            painter->drawLine(p[0].x, p[0].y - 1, p[1].x, p[1].y + 1);
            painter->drawLine(p[2].x + 1, p[2].y + 1, p[3].x, p[3].y + 1);
        } else if (!above) {
            painter->setPen(shadow);
            painter->drawPolyline(QPolygon{QPoint(p[1].x + 1, p[1].y - 1), QPoint(p[2].x, p[2].y - 2),
                                           QPoint(p[3].x, p[3].y - 2), QPoint(p[4].x - 2, p[4].y - 1),
                                           QPoint(p[5].x - 2, p[5].y), qpoint(p[5])});
            painter->setPen(light);
            painter->drawLine(p[0].x, p[0].y + 1, p[1].x, p[1].y - 1);
            painter->setPen(Qt::black);
            painter->drawPolyline(QPolygon{QPoint(p[2].x + 1, p[2].y - 1), QPoint(p[3].x, p[3].y - 1),
                                           QPoint(p[4].x - 1, p[4].y - 1), QPoint(p[5].x - 1, p[5].y)});
        }
        // Each 3-D tab gets this dark right edge; with tabs above, a tab that is not raised has no
        // other edge line.
        painter->setPen(Qt::black);
        painter->drawLine(p[4].x - 1, p[4].y + 1, p[5].x - 1, p[5].y);
        painter->restore();
    }

    HWND m_hFrame;
};

// Sheets that are not a CexpWorksheet, and null, all count as kind -1.
int kindOf(CMDIChildWnd* sheet)
{
    auto* ws = dynamic_cast<CexpWorksheet*>(sheet);
    return ws ? ws->m_nKind : -1;
}

// The mouse on the tab strip, taken to the workbook: the right and middle
// buttons, a drag of the active tab started once the mouse moved with the
// left button down, and a dragged tab over the strip (the frame's drop target).
class TabClicks : public QObject {
public:
    // The tab bar is the parent and so deletes the filter. The frame is kept as a handle and
    // looked up again for each event.
    TabClicks(QTabBar* tabs, HWND frame) : QObject(tabs), m_tabs(tabs), m_frame(frame) {}

protected:
    // Returning true keeps the event from the tab bar. That is done with all the drag events,
    // while most mouse events are passed on so that the bar still switches tabs itself.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* book = dynamic_cast<CexpWorkbook*>(CWnd::FromHandle(m_frame));
        if (watched != m_tabs || !book)
            return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(e);
            // The data is only a tab index: from another window or another
            // running workbench it would name one of our sheets nobody dragged.
            if (drag->source() != m_tabs) {
                drag->ignore();
                return true;
            }
            const QPoint at = drag->position().toPoint();
            const DROPEFFECT effect = e->type() == QEvent::DragEnter
                                          ? book->m_dropTarget.OnDragEnter(drag->mimeData(), POINT{at.x(), at.y()})
                                          : book->m_dropTarget.OnDragOver(POINT{at.x(), at.y()});
            // The strip keeps taking the drag while it is over no tab, so
            // that it hears where it goes next.
            if (e->type() == QEvent::DragEnter && book->m_dropTarget.m_nDragIndex >= 0)
                drag->accept();
            // Over a tab that can take the drop, the move is accepted. A move over none is
            // ignored, which refuses a drop at that spot, though the drag as a whole stays
            // accepted from its entry.
            if (effect == DROPEFFECT_MOVE) {
                drag->setDropAction(Qt::MoveAction);
                drag->accept();
            } else if (e->type() == QEvent::DragMove) {
                drag->ignore();
            }
            return true;
        }
        case QEvent::DragLeave: book->m_dropTarget.OnDragLeave(); return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            // OnDrop says FALSE when there is no target tab, and the drag then ends without an
            // action.
            if (drop->source() == m_tabs && book->m_dropTarget.OnDrop()) {
                drop->setDropAction(Qt::MoveAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return mouse(book, static_cast<QMouseEvent*>(e));
        default: return false;
        }
    }

private:
    bool mouse(CexpWorkbook* book, QMouseEvent* mouse)
    {
        const QPoint at = mouse->position().toPoint();
        if (mouse->type() == QEvent::MouseMove) {
            // The index is not reset when the button is released, so the test for the left button
            // is what keeps a later plain mouse move from starting a drag.
            if ((mouse->buttons() & Qt::LeftButton) && m_dragFrom >= 0 &&
                (at - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                const int index = m_dragFrom;
                // Cleared before exec, which runs its own event loop until the drop: moves
                // arriving meanwhile, or after it, must not start a second drag from the same
                // press.
                m_dragFrom = -1;
                // The bar is named as the drag's source, and the drag events are checked against
                // it.
                auto* drag = new QDrag(m_tabs);
                drag->setMimeData(CexpDropTarget::MakeDragData(index));
                drag->exec(Qt::CopyAction | Qt::MoveAction);
            }
            return false;
        }
        const bool press = mouse->type() == QEvent::MouseButtonPress;
        CMDIChildWnd* sheet = sheetOfTab(book, m_tabs->tabAt(at));
        // The filter sees the press before the tab bar does, so a tab that this press is about to
        // activate still counts as inactive and cannot be dragged until it is pressed again. What
        // is stored is a sheet index, not a tab number.
        if (press && mouse->button() == Qt::LeftButton) {
            // Only the active tab is dragged.
            m_dragFrom = sheet && sheet == book->MDIGetActive() ? book->GetActiveSheetIndex() : -1;
            m_pressedAt = at;
            return false;
        }
        // The right button acts when pressed, the middle one when released. Anything else, or a
        // click beside the tabs, goes on to the bar.
        const bool right = press && mouse->button() == Qt::RightButton;
        const bool middle = !press && mouse->button() == Qt::MiddleButton;
        if ((!right && !middle) || !sheet)
            return false;
        const QPoint screen = mouse->globalPosition().toPoint();
        if (right)
            book->OnTabRButtonDown(sheet, POINT{screen.x(), screen.y()});
        else
            book->OnTabMButtonUp(sheet);
        return true;
    }
    // The area lists its windows in tab order.
    static CMDIChildWnd* sheetOfTab(CexpWorkbook* book, int tab)
    {
        for (CMDIChildWnd* sheet : book->GetSheets())
            if (tab >= 0 && tabOfSheet(book, sheet) == tab)
                return sheet;
        return nullptr;
    }

    QTabBar* m_tabs;
    HWND m_frame;
    int m_dragFrom = -1;
    QPoint m_pressedAt;
};

const char* tabDragFormat()
{
    // Registered on first use and kept for the process, so that MakeDragData and OnDragEnter name
    // the same format.
    static const UINT format = RegisterClipboardFormatA("ClipbordFromatWorkBook");
    return platform::clipboardMimeType(format);
}

// The drop highlight's sheet index, one for the process as the frames come and go.
int g_nDropHighlight = -1;

}  // namespace

BOOL CexpWorksheet::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // Done after the base class has created the window, since AddSheet looks for it among the
    // frame's sheets. m_nKind must be set before LoadFrame is called, or the sheet is grouped
    // under the wrong kind.
    if (auto* book = dynamic_cast<CexpWorkbook*>(GetMDIFrame()))
        book->AddSheet(this);
    return TRUE;
}

BOOL CexpWorksheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only the close command is handled here, and a caller that passes pHandlerInfo to ask for a
    // handler is told there is none.
    if (nID != EXP_CMD_CLOSE || pHandlerInfo)
        return FALSE;
    // pExtra is a CCmdUI only with the update code, so the code is tested before the cast. The
    // close is posted, which lets the command routing finish before the window goes.
    if (nCode == CN_UPDATE_COMMAND_UI)
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
    else if (nCode == CN_COMMAND)
        PostMessage(WM_CLOSE);
    return nCode == CN_UPDATE_COMMAND_UI || nCode == CN_COMMAND;
}

CexpWorkbook::CexpWorkbook() = default;

QWidget* CexpWorkbook::createClient()
{
    QWidget* client = CMDIFrameWnd::createClient();
    if (auto* area = qobject_cast<QMdiArea*>(client)) {
        // A tab dropped on another moves there (our drag, not the bar's own
        // moving tabs); the area keeps its window list in tab order, which is
        // the sheet order.
        area->setTabsMovable(false);
        area->setTabsClosable(false);
        area->setDocumentMode(true);
        CveltoApp* app = dynamic_cast<CveltoApp*>(AfxGetApp());
        const CdataAppParam* param = app ? app->m_pAppParam : nullptr;
        // 16 means tabs below the documents and 32 above. Without parameters the tabs go above, in
        // the 3-D style.
        m_nTabAlign = !param || param->m_nTabTop ? 32 : 16;
        area->setTabPosition(m_nTabAlign == 16 ? QTabWidget::South : QTabWidget::North);
        m_bFlatTabs = param && param->m_nTabFlat;
        if (QTabBar* tabs = area->findChild<QTabBar*>()) {
            tabs->installEventFilter(new TabClicks(tabs, m_hWnd));
            tabs->setAcceptDrops(true);
            auto* style = new TabStyle(m_hWnd);
            // setStyle does not take ownership, so the tab bar is made the style's parent to have
            // it deleted along with the bar.
            style->setParent(tabs);
            tabs->setStyle(style);
            // Expanding tabs would be stretched beyond the width worked out in sizeFromContents,
            // and Qt's own eliding would compete with the cut made by FitTabLabel.
            tabs->setExpanding(false);
            tabs->setElideMode(Qt::ElideNone);
            // Needed for the strip's background: the bar asks for PE_FrameTabBarBase, which
            // TabStyle paints, only while the base is drawn.
            tabs->setDrawBase(true);
        }
    }
    return client;
}

CexpWorkbook::TabColours CexpWorkbook::GetTabColours(BOOL flat, BOOL tabsAbove, BOOL raised, BOOL dropHighlighted)
{
    // The fill of -1 is no system colour but means no fill. drawShape never looks it up, as its
    // flat branch returns before the fill colour is used.
    if (flat)
        return raised ? TabColours{COLOR_BTNFACE, COLOR_BTNTEXT} : TabColours{-1, COLOR_BTNSHADOW};
    if (raised)
        return {tabsAbove ? COLOR_WINDOW : COLOR_BTNFACE, COLOR_BTNTEXT};
    // The drop highlight shows only here, on a 3-D tab that is not raised; the flat style gives it
    // no colour of its own.
    return {dropHighlighted ? COLOR_INACTIVEBORDER : COLOR_BTNSHADOW, COLOR_MENU};
}

COLORREF CexpWorkbook::GetPaneAreaColour(BOOL flat)
{
    return flat ? LightenHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)) : GetSysColor(COLOR_BTNFACE);
}

// The points run from the foot of the left side round to the foot of the right side, and the last
// repeats the first to close the outline. TabStyle uses them by number, so their order is fixed.
std::array<POINT, 7> CexpWorkbook::GetTabOutline(const TabPlace& t)
{
    const int W = t.width, H = kTabHeight, S = kCornerStep, A = kActiveWiden, R = kActiveRaise;
    const int raised = t.raised ? 1 : 0;
    // A raised 3-D tab is wider by kActiveWiden, half of it on each side; a flat one keeps its
    // width.
    const int e = t.flat ? 0 : raised * A / 2;
    // A pinned tab ends at the client's right edge. Others count the tabs before them less the
    // hidden ones: position 3 with 1 hidden and a width of 100 starts 200 px from the left.
    const int x0 = t.pinned ? t.client.right - W - e : (t.position - t.hiddenBefore) * W + t.client.left - e;
    std::array<POINT, 7> p{};
    if (t.above) {
        p[0] = {x0, t.client.top - 4};
        p[1] = {x0, p[0].y - H + S};
        p[2] = {p[1].x + S, p[1].y - raised * R + S};
    } else {
        p[0] = {x0, t.client.bottom + 4};
        p[1] = {x0, p[0].y + H - S};
        p[2] = {p[1].x + S, p[1].y + raised * R + S};
    }
    // The corner steps cancel out over p[2] to p[4], so the right side lies exactly one width from
    // the left, plus the widening: with x0 = 0 and W = 100, p[4].x is 100.
    p[3] = {p[2].x - 2 * S + W + (t.flat ? 0 : raised * A), p[2].y};
    p[4] = {p[3].x + S, p[1].y};
    p[5] = {p[4].x, p[0].y};
    p[6] = p[0];
    return p;
}

// Takes a point in the tab bar's coordinates and gives a sheet index, not a tab number. With
// onSheet set only the given sheet's tab is tested, without it every tab but that one; hidden
// sheets are passed over.
int CexpWorkbook::HitTestTab(POINT point, CMDIChildWnd* sheet, BOOL onSheet) const
{
    QTabBar* tabs = tabBarOf(this);
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    for (size_t i = 0; tabs && i < sheets.size(); ++i) {
        if (!sheets[i]->IsWindowVisible() || (sheets[i] == sheet) != (onSheet != 0))
            continue;
        const int tab = tabOfSheet(this, sheets[i]);
        if (tab >= 0 && tabs->tabRect(tab).contains(point.x, point.y))
            return static_cast<int>(i);
    }
    return -1;
}

void CexpWorkbook::SetDropHighlight(int index)
{
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    const int count = static_cast<int>(sheets.size());
    const int last = g_nDropHighlight;
    // Spares a repaint at every mouse move over the same tab. The range check lets a stale index
    // from before some sheets closed go through to be replaced.
    if (last >= 0 && last < count && last == index)
        return;
    // An index of -1, or one past the end, marks nothing, so passing -1 just takes the highlight
    // away.
    auto mark = [&](int i, int on) {
        if (auto* ws = i >= 0 && i < count ? dynamic_cast<CexpWorksheet*>(sheets[i]) : nullptr)
            ws->m_bDropHighlight = on;
    };
    mark(last, 0);
    mark(index, 1);
    g_nDropHighlight = index;
    if (QTabBar* tabs = tabBarOf(this))
        tabs->update();
}

int CexpWorkbook::GetDropHighlight() { return g_nDropHighlight; }

void CexpWorkbook::SetFlatTabs(BOOL flat)
{
    // TabStyle reads this flag each time it paints, so a repaint is enough to change the style.
    m_bFlatTabs = flat;
    if (QTabBar* tabs = tabBarOf(this))
        tabs->update();
}

void CexpWorkbook::SetTabAlignment(int align)
{
    // Every value but 16 becomes 32, so the member holds one of the two that the drawing code
    // tells apart.
    m_nTabAlign = align == 16 ? 16 : 32;
    if (QMdiArea* area = mdiArea())
        area->setTabPosition(m_nTabAlign == 16 ? QTabWidget::South : QTabWidget::North);
}

QMimeData* CexpDropTarget::MakeDragData(int index)
{
    auto* data = new QMimeData;
    const std::string text = std::to_string(index);
    // The terminating zero is part of the data: index 12 is stored as three bytes, and OnDragEnter
    // reads it back with atoi.
    data->setData(QString::fromLatin1(tabDragFormat()), QByteArray(text.c_str(), static_cast<int>(text.size()) + 1));
    return data;
}

DROPEFFECT CexpDropTarget::OnDragEnter(const QMimeData* data, POINT point)
{
    // Both are reset before the format is checked, so a refused drag leaves nothing of the
    // previous one. The event filter accepts the entry only if m_nDragIndex is then 0 or more.
    m_nDragIndex = m_nDropIndex = -1;
    const QString format = QString::fromLatin1(tabDragFormat());
    if (!m_pFrame || !data || !data->hasFormat(format))
        return DROPEFFECT_NONE;
    m_nDragIndex = atoi(data->data(format).constData());
    return OnDragOver(point);
}

DROPEFFECT CexpDropTarget::OnDragOver(POINT point)
{
    if (!m_pFrame || m_nDragIndex < 0)
        return DROPEFFECT_NONE;
    // The sheets are fetched anew at each move, since one may close during the drag. The dragged
    // sheet's own tab is left out of the hit test, so hovering over it offers no move.
    const std::vector<CMDIChildWnd*> sheets = m_pFrame->GetSheets();
    CMDIChildWnd* dragged =
        m_nDragIndex < static_cast<int>(sheets.size()) ? sheets[static_cast<size_t>(m_nDragIndex)] : nullptr;
    // Over no tab the drop index goes too: a drop there moves nothing, even
    // when the tab hovered before would have taken it.
    const int d = m_pFrame->HitTestTab(point, dragged, FALSE);
    m_nDropIndex = d;
    m_pFrame->SetDropHighlight(d);
    return d >= 0 ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

void CexpDropTarget::OnDragLeave()
{
    // Only the highlight goes; the two indexes stay until the next OnDragEnter resets them.
    if (m_pFrame)
        m_pFrame->SetDropHighlight(-1);
}

BOOL CexpDropTarget::OnDrop()
{
    if (!m_pFrame || m_nDropIndex < 0 || m_nDropIndex == m_nDragIndex)
        return FALSE;
    // The highlight is kept as a sheet index, so it is removed while the index still names the
    // marked sheet. After the move another sheet may stand there.
    m_pFrame->SetDropHighlight(-1);
    m_pFrame->MoveSheet(m_nDragIndex, m_nDropIndex);
    return TRUE;
}

COLORREF CexpWorkbook::LightenHighlight(COLORREF highlight)
{
    const QColor c(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight));
    // Lightness is counted on a scale of 240, raised by 100 and capped. Mid grey 128 has 120 and
    // becomes 220, a grey of about 234; white stays at 240.
    const int luminance = std::min(240, static_cast<int>(std::lround(c.lightnessF() * 240)) + 100);
    // For a grey the hue is -1, which fromHslF accepts as having no hue.
    const QColor light = QColor::fromHslF(c.hslHueF(), c.hslSaturationF(), luminance / 240.0);
    return RGB(light.red(), light.green(), light.blue());
}

// Shortens the label byte by byte until it fits: "abcdef" becomes "abc..", then "ab..", "a.." and
// at last "..". A label of fewer than three bytes is returned as it is, even if too wide.
CString CexpWorkbook::FitTabLabel(LPCSTR label, int width, const std::function<int(const CString&)>& extent)
{
    std::string text(label ? label : "");
    bool cut = false;
    // Each pass turns the last three bytes into "." "." and the end, one byte shorter.
    while (text.size() >= 3 && extent(CString(text)) > width) {
        text.pop_back();
        text[text.size() - 1] = text[text.size() - 2] = '.';
        cut = true;
    }
    if (cut && text.size() >= 3) {
        // Whether the byte before the dots starts a character is known only
        // from the start: a trail byte may look like a lead byte.
        size_t i = 0;
        // Ends on size - 3 if a character starts there, or one past it if that byte is the trail
        // of the character before. Only in the first case can a lead byte be left without its
        // trail, and it is turned into a third dot.
        while (i < text.size() - 3)
            i += _ismbblead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i == text.size() - 3 && _ismbblead(static_cast<unsigned char>(text[i])))
            text[i] = '.';
    }
    return CString(text);
}

void CexpWorkbook::OnTabRButtonDown(CMDIChildWnd* sheet, POINT screen)
{
    // The first right click on an inactive tab only activates it; the menu comes with the next
    // one.
    if (sheet != MDIGetActive()) {
        MDIActivate(sheet);
        return;
    }
    CMenu menu;
    // The kind doubles as the position of the submenu, so the order of the popups in the menu
    // resource has to follow the numbering of the kinds.
    CMenu* popup = menu.LoadMenu(IDR_WORKBOOK_TAB) ? menu.GetSubMenu(kindOf(sheet)) : nullptr;
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CexpWorkbook::OnTabMButtonUp(CMDIChildWnd* sheet)
{
    if (sheet != MDIGetActive())
        MDIActivate(sheet);
    else
        sheet->PostMessage(WM_COMMAND, EXP_CMD_CLOSE, 0);
}

// Returns a vector of its own, so a caller can go through it while the frame's order changes. The
// indexes used throughout the workbook are positions in this list at the time of the call.
std::vector<CMDIChildWnd*> CexpWorkbook::GetSheets() const { return MDIChildren(); }

// The sheet itself is left out, so -1 means it is the only one of its kind.
int CexpWorkbook::FindLastSheetOfKind(CMDIChildWnd* sheet) const
{
    if (!sheet)
        return -1;
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    for (int i = static_cast<int>(sheets.size()) - 1; i >= 0; --i)
        if (sheets[i] != sheet && kindOf(sheets[i]) == kindOf(sheet))
            return i;
    return -1;
}

int CexpWorkbook::GetActiveSheetIndex() const
{
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    CMDIChildWnd* active = MDIGetActive();
    // An active sheet that is hidden counts as none and gives -1.
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i] == active && active->IsWindowVisible())
            return static_cast<int>(i);
    return -1;
}

int CexpWorkbook::GetFirstVisibleSheetIndex() const
{
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i]->IsWindowVisible())
            return static_cast<int>(i);
    return -1;
}

// The only condition is that the sheet is visible.
int CexpWorkbook::GetLastMovableSheetIndex() const
{
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    for (int i = static_cast<int>(sheets.size()) - 1; i >= 0; --i)
        if (sheets[i]->IsWindowVisible())
            return i;
    return -1;
}

// Takes sheet indexes. With A B C D, moving 0 to 2 gives B C A D and moving 3 to 1 gives A D B C.
// The result is TRUE even when an index is out of range and nothing moves, so it does not tell
// whether a move took place.
BOOL CexpWorkbook::MoveSheet(int from, int to)
{
    QTabBar* tabs = tabBarOf(this);
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    const int count = static_cast<int>(sheets.size());
    if (!tabs || from < 0 || to < 0 || from >= count || to >= count || from == to)
        return TRUE;
    // The tab bar also counts windows on their way out: the sheets' own tabs
    // are found through the area's list, which runs in tab order.
    const QList<QMdiSubWindow*> subs = mdiArea()->subWindowList(QMdiArea::CreationOrder);
    const int tabFrom = static_cast<int>(subs.indexOf(qobject_cast<QMdiSubWindow*>(sheets[from]->widget())));
    const int tabTo = static_cast<int>(subs.indexOf(qobject_cast<QMdiSubWindow*>(sheets[to]->widget())));
    // Inserting the sheet after `to` (before it when moving left) and taking
    // out its old entry leaves it at position `to`: the tab bar's own move.
    if (tabFrom >= 0 && tabTo >= 0)
        tabs->moveTab(tabFrom, tabTo);
    return TRUE;
}

void CexpWorkbook::CloseAllSheets()
{
    // The commands are posted, so no sheet is destroyed during the loop, and the sheets still
    // exist when this returns.
    for (CMDIChildWnd* sheet : GetSheets())
        sheet->PostMessage(WM_COMMAND, EXP_CMD_CLOSE, 0);
}

void CexpWorkbook::AddSheet(CMDIChildWnd* sheet)
{
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    int at = -1;
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i] == sheet)
            at = static_cast<int>(i);
    const int last = FindLastSheetOfKind(sheet);
    // Brings a new sheet up behind the last one of its kind. With kinds 1 1 2 and a new 1 at index
    // 3, last is 1 and the sheet moves to 2, giving 1 1 1 2. The first of a kind, or one already
    // in place, stays where it is.
    if (at >= 0 && last >= 0 && last + 1 < at)
        MoveSheet(at, last + 1);
}

int CexpToolBar::LimitLength(int requested, BOOL sharesRow, int widestButton) const
{
    // The limit applies only in a shared row; a request of 0xFFFF or more is passed through
    // unchanged.
    if (!sharesRow || m_nMaxButtonSpans <= 0 || requested >= 0xFFFF || widestButton <= 0)
        return requested;
    // Rounds down to whole widths of the widest button, up to m_nMaxButtonSpans of them. With 5
    // spans of 40, a request of 130 gives 120. A request below 40 still gets 40, more than was
    // asked for, so that one button always fits.
    for (int n = m_nMaxButtonSpans; n >= 1; --n)
        if (n * widestButton <= requested)
            return n * widestButton;
    return widestButton;
}

BOOL CexpToolBar::SharesRow() const
{
    if (m_nMaxButtonSpans <= 0 || IsFloating() || !m_nDockBarId || GetDockBarId() != m_nDockBarId || !GetSafeHwnd())
        return FALSE;
    const QWidget* bar = widget();
    const int top = bar ? bar->geometry().top() : 0;
    for (const RECT& other : GetDockBarNeighbours())
        if (std::abs(other.top - top) < 4)
            return TRUE;
    return FALSE;
}

int CexpToolBar::LimitedLength(int requested) { return LimitLength(requested, SharesRow(), GetWidestButton()); }

// Sets no width itself; the new layout asks TabStyle::sizeFromContents, which divides the client
// width anew.
void CexpWorkbook::RecalcTabWidth()
{
    QTabBar* tabs = tabBarOf(this);
    if (!tabs)
        return;
    // The area keeps each tab's text on its sheet's title; the bar sizes its
    // tabs from their texts when it is laid out again.
    tabs->updateGeometry();
    tabs->update();
    if (QMainWindow* window = mainWindow())
        window->update();
}

BOOL CexpWorkbook::OnDDEExecute(LPCSTR command)
{
    constexpr size_t kCommandBuffer = 520;
    // OnDDECommand is given this copy, so the caller's string is not altered. A long command is
    // cut to 519 bytes, which with the terminating zero fills the 520.
    std::string text(command ? command : "");
    if (text.size() >= kCommandBuffer)
        text.resize(kCommandBuffer - 1);
    QUILLON_TRACE(4, "CexpWorkbook::OnDDEExecute() szCommand=\"%s\"\n", text.c_str());
    if (!IsWindowEnabled()) {
        QUILLON_TRACE(2, "Warning: DDE command '%s' ignored because window is disabled.\n", text.c_str());
        // The command is still passed on while the window is disabled, but in another form:
        // "[open]" becomes "0open". The trace above comes first and so shows it as received.
        if (text.size() > 2) {
            text[0] = '0';
            text.pop_back();
        }
    }
    auto* app = dynamic_cast<CveltoApp*>(AfxGetApp());
    const BOOL done = app && app->OnDDECommand(text.data());
    if (!done) {
        QUILLON_TRACE(1, "Error: failed to execute DDE command '%s'.\n", text.c_str());
    }
    return done;
}

namespace {

// The busy icon (resource 705) in the tab's small size: an hourglass with
// its sand running.
QIcon busyIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.drawLine(QPointF(3.5, 1.5), QPointF(12.5, 1.5));
    p.drawLine(QPointF(3.5, 14.5), QPointF(12.5, 14.5));
    const QPointF glass[] = {{4.5, 2}, {11.5, 2}, {8.8, 8}, {11.5, 14}, {4.5, 14}, {7.2, 8}};
    // The glass is painted before the sand, which has to lie on top of it.
    p.setBrush(QColor(250, 250, 240));
    p.drawPolygon(glass, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 160, 40));
    const QPointF top[] = {{6, 4}, {10, 4}, {8, 7.5}};
    const QPointF bottom[] = {{8, 10.5}, {10.6, 13.5}, {5.4, 13.5}};
    p.drawPolygon(top, 3);
    p.drawPolygon(bottom, 3);
    return QIcon(pixmap);
}

}  // namespace

void CexpWorkbook::ShowSheetIcon(CWnd* sheet, int icon)
{
    auto* window = sheet ? qobject_cast<QMdiSubWindow*>(sheet->widget()) : nullptr;
    if (!window)
        return;
    // A new icon is announced to every widget inside the window, and each
    // run's start sets the one already shown again (a batch: once per file,
    // some 2.5 % of its time): only a change is made.
    const bool busy = icon == 705;
    // Qt sets this attribute when a window gets an icon of its own and clears it for an empty one,
    // so it serves as the record of the busy state. Setting another icon on the sheet's window
    // elsewhere would make it look busy here.
    if (busy == window->testAttribute(Qt::WA_SetWindowIcon))
        return;
    // The tabs of the documents area show their windows' icons.
    window->setWindowIcon(busy ? busyIcon() : QIcon());
    if (QTabBar* tabs = tabBarOf(this))
        tabs->update();
}
