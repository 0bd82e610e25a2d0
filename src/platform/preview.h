// The print preview window: the pages of a job laid out once on the
// application's printer and painted only when they come into sight, one or
// two side by side, the whole page or at a zoom, under the preview tool bar
// (print, next and previous page, one or two pages, zoom in and out, close,
// page set-up). A document of thousands of pages opens as fast as one page:
// nothing but the layout pass and the pages shown is done.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class CWnd;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;

namespace platform {

class CPreviewView : public QDialog {
public:
    // The buttons of the preview tool bar, by the ids of their commands.
    enum ButtonId : int {
        IdClose = 58112,
        IdNumPage = 58113,
        IdNext = 58114,
        IdPrevious = 58115,
        IdPrint = 58116,
        IdZoomIn = 58117,
        IdZoomOut = 58118,
        IdPageSetup = 57605,
    };

    explicit CPreviewView(CWnd* parent);
    ~CPreviewView() override;

    // Lays the job out on a painter whose device measures as the printer's
    // page (size, resolution); the page count, 0 when nothing fits.
    std::function<int(QPainter&)> layout;
    // Paints page n (from 1) in the printer's device units.
    std::function<void(QPainter&, int)> paintPage;
    // The tool bar's page set-up; the preview is laid out again after it.
    std::function<void()> pageSetup;

    // The page shown first, asked once the job is laid out.
    std::function<int()> firstPage;

    // Lays the job out and shows the pages until the window is closed (without a user: hands the window to
    // the test's handler).
    void Run();
    // Lays the job out again and repaints (after a page set-up).
    void Refresh();

    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    // Pages side by side: 1 or 2.
    int pagesShown() const { return m_pages; }
    void setPagesShown(int pages);
    // Percent of the paper's own size on the screen; 0 fits the whole page.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // The print button was pressed: the preview closed to print.
    bool printRequested() const { return m_print; }
    QPushButton* button(ButtonId id) const;
    // Pages painted since the window was made (a page is painted once for
    // each size it is shown at).
    int paintedPages() const { return m_painted; }

private:
    class Pages;
    friend class Pages;
    void relayout();
    void showState();
    void zoomBy(int direction);
    // The page image at the given size, painted on first use.
    const QImage& pageImage(int page, QSize size);

    QScrollArea* m_scroll = nullptr;
    Pages* m_area = nullptr;
    QLabel* m_status = nullptr;
    std::map<ButtonId, QPushButton*> m_buttons;
    std::map<int, QImage> m_images;
    QSize m_imageSize;
    int m_pageCount = 0;
    int m_page = 1;
    int m_pages = 1;
    int m_zoom = 0;
    int m_painted = 0;
    bool m_print = false;
    // The printer's page in device pixels and its resolution.
    QSize m_pagePixels;
    int m_dpi = 300;
};

// Called with the preview window where nobody can use it (tests): it may
// read and drive the window; the preview ends when it returns.
void setPreviewHandler(std::function<void(CPreviewView&)> handler);

}  // namespace platform
