// Tab order of the workbook: sheets kept together by kind, moved sheets, the
// tool bar's length limit.
#include "expWorkbook.h"

#include "dataAppParam.h"
#include "msgApi.h"
#include "veltoApp.h"
#include "veltoResources.h"

#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/mbctype.h"
#include "platform/menu.h"

#include <QMainWindow>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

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

// The workbook's tabs: each the client width shared among them, at most the
// widest tab; the label cut to its tab and bold on the active tab; the tab
// filled, edged and labelled in the colours of the flat or the 3-D style.
class TabStyle : public QProxyStyle {
public:
    TabStyle(BOOL flat, BOOL above) : m_bFlat(flat), m_bAbove(above) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        if (type != CT_TabBarTab || !bar || bar->count() == 0)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const int client = bar->parentWidget() ? bar->parentWidget()->width() : bar->width();
        return QSize(std::min((client + 5) / bar->count(), CexpWorkbook::kMaxTabWidth), CexpWorkbook::kTabHeight);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab || (element != CE_TabBarTabLabel && element != CE_TabBarTabShape)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const BOOL raised = (tab->state & (State_Selected | State_Sunken)) != 0;
        const CexpWorkbook::TabColours colours = CexpWorkbook::GetTabColours(m_bFlat, m_bAbove, raised, FALSE);
        if (element == CE_TabBarTabShape) {
            drawShape(*tab, raised, colours, painter);
            return;
        }
        QStyleOptionTab label(*tab);
        label.palette.setColor(QPalette::WindowText, sysColor(colours.text));
        label.palette.setColor(QPalette::ButtonText, sysColor(colours.text));
        QFont font = painter->font();
        font.setBold(tab->state & State_Selected);
        painter->save();
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const int width = tab->rect.width() - 6 - (tab->icon.isNull() ? 0 : 16 + 3);
        label.text = platform::fromCp932(CexpWorkbook::FitTabLabel(
            platform::toCp932(tab->text).c_str(), width,
            [&](const CString& text) { return metrics.horizontalAdvance(platform::fromCp932(text.GetString())); }));
        label.fontMetrics = metrics;
        QProxyStyle::drawControl(element, &label, painter, widget);
        painter->restore();
    }

private:
    void drawShape(const QStyleOptionTab& tab, BOOL raised, const CexpWorkbook::TabColours& colours,
                   QPainter* painter) const
    {
        const QRect r = tab.rect;
        painter->save();
        if (colours.fill >= 0)
            painter->fillRect(r, sysColor(colours.fill));
        if (m_bFlat) {
            if (raised) {
                painter->setPen(sysColor(COLOR_BTNHIGHLIGHT));
                painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
                painter->setPen(sysColor(COLOR_3DDKSHADOW));
                painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
            } else {
                // The separator stops 3 px short of both ends of the tab.
                painter->setPen(sysColor(COLOR_BTNSHADOW));
                painter->drawLine(r.right(), r.top() + 3, r.right(), r.bottom() - 3);
            }
        } else {
            painter->setPen(sysColor(COLOR_BTNHIGHLIGHT));
            painter->drawLine(r.left(), r.bottom(), r.left(), r.top());
            painter->drawLine(r.left(), r.top(), r.right() - 1, r.top());
            painter->setPen(Qt::black);
            painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
        }
        painter->restore();
    }

    BOOL m_bFlat;
    BOOL m_bAbove;
};

int kindOf(CMDIChildWnd* sheet)
{
    auto* ws = dynamic_cast<CexpWorksheet*>(sheet);
    return ws ? ws->m_nKind : -1;
}

// The right and middle buttons on the tab bar, taken to the workbook.
class TabClicks : public QObject {
public:
    TabClicks(QTabBar* tabs, HWND frame) : QObject(tabs), m_tabs(tabs), m_frame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const bool press = e->type() == QEvent::MouseButtonPress, release = e->type() == QEvent::MouseButtonRelease;
        if (watched != m_tabs || (!press && !release))
            return false;
        auto* mouse = static_cast<QMouseEvent*>(e);
        const bool right = press && mouse->button() == Qt::RightButton;
        const bool middle = release && mouse->button() == Qt::MiddleButton;
        auto* book = dynamic_cast<CexpWorkbook*>(CWnd::FromHandle(m_frame));
        if ((!right && !middle) || !book)
            return false;
        CMDIChildWnd* sheet = sheetOfTab(book, m_tabs->tabAt(mouse->position().toPoint()));
        if (!sheet)
            return false;
        const QPoint at = mouse->globalPosition().toPoint();
        if (right)
            book->OnTabRButtonDown(sheet, POINT{at.x(), at.y()});
        else
            book->OnTabMButtonUp(sheet);
        return true;
    }

private:
    // The area lists its windows in tab order.
    static CMDIChildWnd* sheetOfTab(CexpWorkbook* book, int tab)
    {
        const QList<QMdiSubWindow*> subs = book->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QMdiSubWindow* sub = tab >= 0 && tab < subs.size() ? subs[tab] : nullptr;
        for (CMDIChildWnd* sheet : book->GetSheets())
            if (sub && sheet->widget() == sub)
                return sheet;
        return nullptr;
    }

    QTabBar* m_tabs;
    HWND m_frame;
};

}  // namespace

BOOL CexpWorksheet::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    if (auto* book = dynamic_cast<CexpWorkbook*>(GetMDIFrame()))
        book->AddSheet(this);
    return TRUE;
}

BOOL CexpWorksheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (nID != EXP_CMD_CLOSE || pHandlerInfo)
        return FALSE;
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
        // A tab dropped on another moves there; the area keeps its window
        // list in tab order, which is the sheet order.
        area->setTabsMovable(true);
        area->setTabsClosable(false);
        area->setDocumentMode(true);
        if (QTabBar* tabs = area->findChild<QTabBar*>()) {
            tabs->installEventFilter(new TabClicks(tabs, m_hWnd));
            CveltoApp* app = dynamic_cast<CveltoApp*>(AfxGetApp());
            const CdataAppParam* param = app ? app->m_pAppParam : nullptr;
            auto* style = new TabStyle(param && param->m_nTabFlat, !param || param->m_nTabTop);
            style->setParent(tabs);
            tabs->setStyle(style);
            tabs->setExpanding(false);
            tabs->setElideMode(Qt::ElideNone);
        }
    }
    return client;
}

CexpWorkbook::TabColours CexpWorkbook::GetTabColours(BOOL flat, BOOL tabsAbove, BOOL raised, BOOL dropHighlighted)
{
    if (flat)
        return raised ? TabColours{COLOR_BTNFACE, COLOR_BTNTEXT} : TabColours{-1, COLOR_BTNSHADOW};
    if (raised)
        return {tabsAbove ? COLOR_WINDOW : COLOR_BTNFACE, COLOR_BTNTEXT};
    return {dropHighlighted ? COLOR_INACTIVEBORDER : COLOR_BTNSHADOW, COLOR_MENU};
}

COLORREF CexpWorkbook::LightenHighlight(COLORREF highlight)
{
    const QColor c(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight));
    const int luminance = std::min(240, static_cast<int>(std::lround(c.lightnessF() * 240)) + 100);
    const QColor light = QColor::fromHslF(c.hslHueF(), c.hslSaturationF(), luminance / 240.0);
    return RGB(light.red(), light.green(), light.blue());
}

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
        while (i < text.size() - 3)
            i += _ismbblead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i == text.size() - 3 && _ismbblead(static_cast<unsigned char>(text[i])))
            text[i] = '.';
    }
    return CString(text);
}

void CexpWorkbook::OnTabRButtonDown(CMDIChildWnd* sheet, POINT screen)
{
    if (sheet != MDIGetActive()) {
        MDIActivate(sheet);
        return;
    }
    CMenu menu;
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

std::vector<CMDIChildWnd*> CexpWorkbook::GetSheets() const { return MDIChildren(); }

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

int CexpWorkbook::GetLastMovableSheetIndex() const
{
    const std::vector<CMDIChildWnd*> sheets = GetSheets();
    for (int i = static_cast<int>(sheets.size()) - 1; i >= 0; --i)
        if (sheets[i]->IsWindowVisible())
            return i;
    return -1;
}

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
    if (at >= 0 && last >= 0 && last + 1 < at)
        MoveSheet(at, last + 1);
}

int CexpToolBar::LimitLength(int requested, BOOL sharesRow, int widestButton) const
{
    if (!sharesRow || m_nMaxButtonSpans <= 0 || requested >= 0xFFFF || widestButton <= 0)
        return requested;
    for (int n = m_nMaxButtonSpans; n >= 1; --n)
        if (n * widestButton <= requested)
            return n * widestButton;
    return widestButton;
}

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
    std::string text(command ? command : "");
    if (text.size() >= kCommandBuffer)
        text.resize(kCommandBuffer - 1);
    CtraceApi::TraceInfo("expWorkbook", __LINE__, 4);
    CtraceApi::TraceFile("CexpWorkbook::OnDDEExecute() szCommand=\"%s\"\n", text.c_str());
    if (!IsWindowEnabled()) {
        CtraceApi::TraceInfo("expWorkbook", __LINE__, 2);
        CtraceApi::TraceFile("Warning: DDE command '%s' ignored because window is disabled.\n", text.c_str());
        if (text.size() > 2) {
            text[0] = '0';
            text.pop_back();
        }
    }
    auto* app = dynamic_cast<CveltoApp*>(AfxGetApp());
    const BOOL done = app && app->OnDDECommand(text.data());
    if (!done) {
        CtraceApi::TraceInfo("expWorkbook", __LINE__, 1);
        CtraceApi::TraceFile("Error: failed to execute DDE command '%s'.\n", text.c_str());
    }
    return done;
}
