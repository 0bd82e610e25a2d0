// The print preview window. The layout pass runs on an image shaped like the
// printer's page (its memory is never touched: only its measures are read);
// each page in sight is painted into an image of its size on the screen,
// whose resolution is the printer's so that text measures as on paper, under
// a scale from printer pixels to screen pixels.
#include "platform/preview.h"

#include "platform/desktop.h"
#include "platform/msgbox.h"
#include "platform/print.h"
#include "platform/window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {
namespace {

// Shows a print job page by page in a dialog. A layout pass through the caller's callback yields
// the page count; the setters for page, pages side by side and zoom then all end in showState,
// which brings the widgets in line and schedules a repaint. Painting asks for an image per visible
// page, made on first need and cached by page number for one size at a time. The callbacks belong
// in place before Run, since a null layout gives zero pages.
struct Handler {
    std::mutex mutex;
    std::function<void(CPreviewView&)> handler;
};

Handler& handler()
{
    static Handler h;
    return h;
}

// Zoom steps in percent of the paper's size.
constexpr int kZoomSteps[] = {50, 75, 100, 150, 200, 300};
// Grey around the pages and between two of them, in screen pixels.
constexpr int kGap = 12;

QString onePageText() { return QString::fromUtf8("1ページ(&T)"); }
QString twoPageText() { return QString::fromUtf8("2ページ(&T)"); }

}  // namespace

void setPreviewHandler(std::function<void(CPreviewView&)> h)
{
    std::lock_guard<std::mutex> lock(handler().mutex);
    handler().handler = std::move(h);
}

// The area the pages are painted in: the scroll area's widget.
class CPreviewView::Pages : public QWidget {
public:
    explicit Pages(CPreviewView* owner) : m_owner(owner)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(p);
    }

    // One page's size on the screen: fitted into the viewport, or the zoom's.
    QSize pageSize(QSize viewport) const
    {
        const CPreviewView& v = *m_owner;
        const double aspect = double(v.m_pagePixels.height()) / std::max(1, v.m_pagePixels.width());
        if (v.m_zoom > 0) {
            // Printer pixels become inches by the printer's dpi, then screen pixels by the
            // screen's: 2480 pixels at 300 dpi on a 96 dpi screen at zoom 50 give 396.8, so 397.
            const double w = v.m_pagePixels.width() * double(screenLogPixelsY()) / v.m_dpi * v.m_zoom / 100.0;
            return QSize(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(w * aspect))));
        }
        const int shown = v.m_pages;
        // Pages side by side need one gap more than their number: a viewport 800 wide with two
        // pages leaves (800 - 36) / 2 = 382 for each.
        const int roomW = std::max(1, (viewport.width() - kGap * (shown + 1)) / shown);
        const int roomH = std::max(1, viewport.height() - 2 * kGap);
        int w = roomW, h = int(std::lround(roomW * aspect));
        // The width is tried first; if the height it implies does not fit, the height becomes the
        // limit. With room for 382 by 300 and an aspect of 1.4, the height 535 is cut to 300 and
        // the width becomes 214.
        if (h > roomH) {
            h = roomH;
            w = std::max(1, int(std::lround(roomH / aspect)));
        }
        return QSize(w, h);
    }
    // The area's size for the zoom: the pages and their gaps.
    QSize contentSize(QSize page) const
    {
        return QSize(page.width() * m_owner->m_pages + kGap * (m_owner->m_pages + 1), page.height() + 2 * kGap);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        CPreviewView& v = *m_owner;
        if (v.m_pageCount <= 0)
            return;
        const QSize page = pageSize(v.m_scroll->viewport()->size());
        QPainter p(this);
        const QSize content = contentSize(page);
        const int x0 = std::max(0, (width() - content.width()) / 2) + kGap;
        const int y0 = std::max(0, (height() - content.height()) / 2) + kGap;
        for (int i = 0; i < v.m_pages; ++i) {
            const int n = v.m_page + i;
            // With two pages side by side the last view may hold just one, such as page 5 of 5;
            // the right half then stays grey.
            if (n > v.m_pageCount)
                break;
            const QPoint at(x0 + i * (page.width() + kGap), y0);
            p.fillRect(QRect(at + QPoint(3, 3), page), QColor(64, 64, 64));
            p.drawImage(at, v.pageImage(n, page));
            p.setPen(Qt::black);
            p.drawRect(QRect(at, page).adjusted(0, 0, -1, -1));
        }
    }
    void resizeEvent(QResizeEvent*) override { update(); }

private:
    CPreviewView* m_owner;
};

CPreviewView::CPreviewView(CWnd* parent) : QDialog(parent ? platformWidgetOf(parent->GetSafeHwnd()) : nullptr)
{
    setWindowTitle(QString::fromUtf8("印刷プレビュー"));
    resize(900, 760);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    const std::pair<ButtonId, const char*> buttons[] = {
        {IdPrint, "印刷(&P)..."},      {IdNext, "次ページ(&N)"}, {IdPrevious, "前ページ(&V)"},
        {IdNumPage, "2ページ(&T)"},    {IdZoomIn, "拡大(&I)"},   {IdZoomOut, "縮小(&O)"},
        {IdClose, "閉じる(&C)"},       {IdPageSetup, "ページ設定(&S)..."},
    };
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(text), bar);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        m_buttons[id] = b;
    }
    row->addStretch(1);
    m_status = new QLabel(bar);
    row->addWidget(m_status);
    column->addWidget(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_area = new Pages(this);
    m_scroll->setWidget(m_area);
    column->addWidget(m_scroll, 1);

    connect(m_buttons[IdNext], &QPushButton::clicked, this, [this] { setCurrentPage(m_page + m_pages); });
    connect(m_buttons[IdPrevious], &QPushButton::clicked, this, [this] { setCurrentPage(m_page - m_pages); });
    connect(m_buttons[IdNumPage], &QPushButton::clicked, this, [this] { setPagesShown(m_pages == 1 ? 2 : 1); });
    connect(m_buttons[IdZoomIn], &QPushButton::clicked, this, [this] { zoomBy(1); });
    connect(m_buttons[IdZoomOut], &QPushButton::clicked, this, [this] { zoomBy(-1); });
    connect(m_buttons[IdClose], &QPushButton::clicked, this, [this] { reject(); });
    // The flag is set before accept ends exec, so that the code after Run can tell printing from
    // closing through printRequested.
    connect(m_buttons[IdPrint], &QPushButton::clicked, this, [this] {
        m_print = true;
        accept();
    });
    connect(m_buttons[IdPageSetup], &QPushButton::clicked, this, [this] {
        if (pageSetup)
            pageSetup();
    });
}

CPreviewView::~CPreviewView() = default;

QPushButton* CPreviewView::button(ButtonId id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CPreviewView::relayout()
{
    // The cache knows pages by number and size only; a new layout can change what a page holds at
    // the same size, so the images must go.
    m_images.clear();
    QPrinter& printer = applicationPrinter();
    m_dpi = std::max(1, printer.resolution());
    m_pagePixels = QSize(std::max(1, printer.width()), std::max(1, printer.height()));
    // Never filled nor painted on: the layout only measures.
    QImage measure(m_pagePixels, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(m_dpi / 0.0254));
    measure.setDotsPerMeterX(dotsPerMeter);
    measure.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&measure);
    // A missing layout callback, a painter that could not start and a negative result all count as
    // an empty job.
    m_pageCount = layout && painter.isActive() ? std::max(0, layout(painter)) : 0;
}

void CPreviewView::Run()
{
    // The layout comes first because setCurrentPage clamps against the page count it produces;
    // before it, the count is 0 and a start page of 4 would become 1.
    relayout();
    setCurrentPage(firstPage ? firstPage() : 1);
    std::function<void(CPreviewView&)> h;
    {
        std::lock_guard<std::mutex> lock(handler().mutex);
        // Copied out so that the handler runs without the lock: it could otherwise not call
        // setPreviewHandler, as one thread cannot lock a std::mutex twice.
        h = handler().handler;
    }
    if (isInteractive())
        exec();
    else if (h)
        h(*this);
}

void CPreviewView::Refresh()
{
    relayout();
    setCurrentPage(m_page);
}

void CPreviewView::setCurrentPage(int page)
{
    const int last = std::max(1, m_pageCount);
    m_page = std::clamp(page, 1, last);
    showState();
}

void CPreviewView::setPagesShown(int pages)
{
    m_pages = pages == 2 ? 2 : 1;
    showState();
}

void CPreviewView::setZoom(int percent)
{
    m_zoom = std::max(0, percent);
    showState();
}

void CPreviewView::zoomBy(int direction)
{
    // The zoom the page is shown at now, also when it is fitted.
    int now = m_zoom;
    if (now == 0) {
        const QSize page = m_area->pageSize(m_scroll->viewport()->size());
        // The inverse of pageSize's formula: a fitted page 397 pixels wide, from 2480 printer
        // pixels at 300 dpi on a 96 dpi screen, counts as 50 percent, so zooming in goes to 75.
        now = int(std::lround(page.width() * 100.0 * m_dpi / (m_pagePixels.width() * double(screenLogPixelsY()))));
    }
    int next = m_zoom;
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > now) {
                next = step;
                break;
            }
    } else {
        // The loop runs on to the last smaller step, so 100 goes to 75, not 50. From 50 there is
        // no smaller step and the page is fitted again; a fitted page stays fitted.
        next = 0;
        for (int step : kZoomSteps)
            if (step < now && m_zoom != 0)
                next = step;
    }
    setZoom(next);
}

void CPreviewView::showState()
{
    // Fitted, the area follows the viewport. At a zoom it must keep its own size for the scroll
    // bars to work, so automatic resizing is switched off before the resize below.
    m_scroll->setWidgetResizable(m_zoom == 0);
    if (m_zoom > 0)
        m_area->resize(m_area->contentSize(m_area->pageSize(m_scroll->viewport()->size())));
    const bool any = m_pageCount > 0;
    // The first page of the next view has to exist: with two pages shown out of 5, page 3 can go
    // on to 5, but page 4 cannot go to 6.
    m_buttons[IdNext]->setEnabled(any && m_page + m_pages <= m_pageCount);
    m_buttons[IdPrevious]->setEnabled(any && m_page > 1);
    m_buttons[IdPrint]->setEnabled(any);
    m_buttons[IdNumPage]->setText(m_pages == 1 ? twoPageText() : onePageText());
    m_buttons[IdZoomIn]->setEnabled(any && m_zoom < kZoomSteps[std::size(kZoomSteps) - 1]);
    m_buttons[IdZoomOut]->setEnabled(any && m_zoom > 0);
    if (!any)
        m_status->setText(QString());
    else if (m_pages == 2 && m_page < m_pageCount)
        m_status->setText(QString::fromUtf8("ページ %1-%2 / %3").arg(m_page).arg(m_page + 1).arg(m_pageCount));
    else
        m_status->setText(QString::fromUtf8("ページ %1 / %2").arg(m_page).arg(m_pageCount));
    m_area->update();
}

const QImage& CPreviewView::pageImage(int page, QSize size)
{
    if (size != m_imageSize) {
        m_images.clear();
        m_imageSize = size;
    }
    auto it = m_images.find(page);
    if (it != m_images.end())
        return it->second;
    // Only the pages in sight are kept: a document of many pages turned
    // through holds two images, not all of them.
    for (auto i = m_images.begin(); i != m_images.end();)
        i = (i->first < m_page || i->first >= m_page + m_pages) ? m_images.erase(i) : std::next(i);
    QImage image(size, QImage::Format_RGB32);
    // Lets paintPage draw in printer pixels: 397 over 2480 shrinks by about 0.16. The height gets
    // its own factor, because rounding to whole pixels can make the two differ slightly.
    const double scale = double(size.width()) / m_pagePixels.width();
    // The printer's resolution, so that fonts measure as they do on paper.
    const int dotsPerMeter = int(std::lround(m_dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        // The painter has its own block so that it is finished with the image before the image is
        // moved into the map.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, double(size.height()) / m_pagePixels.height());
        if (paintPage)
            paintPage(painter, page);
    }
    ++m_painted;
    // The reference points into the map and holds only until the page is evicted or the cache is
    // cleared; paintEvent draws from it at once.
    return m_images.emplace(page, std::move(image)).first->second;
}

}  // namespace platform
