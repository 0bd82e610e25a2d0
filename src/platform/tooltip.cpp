// The tool tip as a frameless tip window of its own: Qt's tool tips show text
// only, and this one carries a title with its icon and keeps to a width.
#include "platform/tooltip.h"
#include "platform/codepage.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

// Holds the tip's settings and acts as the event filter that shows and hides it. AddTool installs
// this object on the tool, a ToolTip event there makes show() build a fresh top-level widget from
// the stored values, and the timer or a later event takes it away. The setters just store, so a
// change made while a tip is up appears with the next one.
struct CToolTipCtrl::Impl : QObject {
    // Both turn null when Qt destroys the widget, so AddTool can take the filter off the former
    // tool without touching a dead one.
    QPointer<QWidget> tool, area;  // the tool and, for a scrolled one, its viewport
    QString text, title;
    UINT icon = TTI_NONE;
    int maxWidth = -1;
    // Zero or less starts no timer: the tip then stays until an event hides it.
    int displayMs = 5000;
    QPointer<QWidget> shown;
    QTimer timer;

    Impl()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { hide(); });
    }
    // The tip has no parent widget to delete it, so it must be let go here.
    ~Impl() override { hide(); }

    void hide()
    {
        timer.stop();
        // Deletion is deferred because hide() can run inside event handling. The pointer is
        // cleared at once, so balloon() answers null before the widget is really gone.
        if (shown)
            shown->deleteLater();
        shown = nullptr;
    }

    void show(const QPoint& globalPos)
    {
        // Keeps to one tip at a time and stops the old timer, which would otherwise cut the new
        // tip short.
        hide();
        auto* tip = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        tip->setObjectName("quillon-tooltip");
        tip->setAttribute(Qt::WA_DeleteOnClose);
        tip->setBackgroundRole(QPalette::ToolTipBase);
        tip->setForegroundRole(QPalette::ToolTipText);
        tip->setAutoFillBackground(true);
        auto* rows = new QVBoxLayout(tip);
        rows->setContentsMargins(8, 6, 8, 6);
        if (!title.isEmpty()) {
            auto* head = new QHBoxLayout;
            // Indexed by the TTI_ value; the first entry fills the place of TTI_NONE, which the
            // range check below keeps out.
            static const QStyle::StandardPixmap kIcons[] = {QStyle::SP_CustomBase, QStyle::SP_MessageBoxInformation,
                                                           QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
            if (icon >= TTI_INFO && icon <= TTI_ERROR) {
                auto* picture = new QLabel(tip);
                picture->setObjectName("icon");
                picture->setPixmap(tip->style()->standardIcon(kIcons[icon]).pixmap(16, 16));
                head->addWidget(picture);
            }
            auto* heading = new QLabel(title, tip);
            heading->setObjectName("title");
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            head->addWidget(heading, 1);
            rows->addLayout(head);
        }
        auto* body = new QLabel(text, tip);
        body->setObjectName("text");
        // Markup in the text is shown as typed.
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        if (maxWidth > 0)
            body->setMaximumWidth(maxWidth);
        rows->addWidget(body);
        // The size must be settled here, since the placing below reads width and height.
        tip->adjustSize();
        // Starts below the pointer and is pulled back at the right and bottom edges: with the
        // pointer at x 1900, a right edge of 1919 and a tip 200 wide, 1902 becomes 1719.
        QPoint at = globalPos + QPoint(2, 20);
        if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
            const QRect area = screen->availableGeometry();
            at.setX(std::min(at.x(), area.right() - tip->width()));
            at.setY(std::min(at.y(), area.bottom() - tip->height()));
        }
        tip->move(at);
        tip->show();
        shown = tip;
        if (displayMs > 0)
            timer.start(displayMs);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == tool || (area && watched == area)) {
            switch (e->type()) {
            case QEvent::ToolTip:
                if (!text.isEmpty())
                    show(static_cast<QHelpEvent*>(e)->globalPos());
                // Taken even when the text is empty, so Qt shows no tool tip of its own for the
                // tool.
                return true;
            case QEvent::Leave:
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::Hide: hide(); break;
            default: break;
            }
        }
        return QObject::eventFilter(watched, e);
    }
};

CToolTipCtrl::CToolTipCtrl() : m(std::make_unique<Impl>()) {}
CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd*, DWORD) { return TRUE; }

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText)
{
    QWidget* w = pWnd ? pWnd->widget() : nullptr;
    if (!w)
        return FALSE;
    // One tool is served at a time: a new call replaces the former tool and its text, and a call
    // without a widget has already returned, leaving them as they were.
    for (QWidget* old : {m->tool.data(), m->area.data()})
        if (old)
            old->removeEventFilter(m.get());
    m->tool = w;
    // A scrolled control gets the pointer's events on its viewport.
    auto* scrolled = qobject_cast<QAbstractScrollArea*>(w);
    m->area = scrolled ? scrolled->viewport() : nullptr;
    m->text = platform::fromCp932(lpszText ? lpszText : "");
    w->installEventFilter(m.get());
    if (m->area)
        m->area->installEventFilter(m.get());
    return TRUE;
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    const int before = m->maxWidth;
    m->maxWidth = width;
    return before;
}

BOOL CToolTipCtrl::SetTitle(UINT icon, LPCSTR lpszTitle)
{
    m->icon = icon;
    m->title = platform::fromCp932(lpszTitle ? lpszTitle : "");
    return TRUE;
}

void CToolTipCtrl::SetDelayTime(DWORD kind, int ms)
{
    if (kind == TTDT_AUTOPOP)
        m->displayMs = ms;
}

QWidget* CToolTipCtrl::balloon() const { return m->shown; }

int CToolTipCtrl::GetDisplayTime() const { return m->displayMs; }
