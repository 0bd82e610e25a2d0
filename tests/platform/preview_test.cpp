// The print preview window over a job of many pages: only the pages in sight
// are painted, the tool bar turns pages one or two at a time within the job,
// zooms in steps and back to the whole page, and the job is laid out and
// painted on devices that measure as the printer does.
#include "platform/preview.h"

#include "platform/print.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Preview = platform::CPreviewView;

struct Job {
    int pages = 1000;
    int layouts = 0;
    std::vector<int> painted;
    int layoutWidth = 0, layoutDpi = 0, paintDpi = 0;

    void attach(Preview& p)
    {
        p.layout = [this](QPainter& painter) {
            ++layouts;
            layoutWidth = painter.device()->width();
            layoutDpi = painter.device()->logicalDpiX();
            return pages;
        };
        p.paintPage = [this](QPainter& painter, int page) {
            painted.push_back(page);
            paintDpi = painter.device()->logicalDpiX();
            painter.fillRect(0, 0, 100, 100, Qt::black);
        };
    }
};

void settle(Preview& p)
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    p.repaint();
}

// Runs the preview with the handler standing in for the user.
void run(Preview& preview, std::function<void(Preview&)> user)
{
    platform::setPreviewHandler(std::move(user));
    preview.Run();
    platform::setPreviewHandler({});
}

TEST(PrintPreview, OnlyThePagesInSightArePaintedAndTurningStaysWithinTheJob)
{
    Job job;
    Preview preview(nullptr);
    job.attach(preview);
    preview.firstPage = [] { return 999; };
    run(preview, [&](Preview& p) {
        p.show();
        settle(p);
        EXPECT_EQ(job.layouts, 1);
        EXPECT_EQ(job.painted, std::vector<int>{999});
        // The last page cannot be passed; two pages from 999 are 999 and 1000.
        EXPECT_TRUE(p.button(Preview::IdNext)->isEnabled());
        p.button(Preview::IdNext)->click();
        settle(p);
        EXPECT_EQ(p.currentPage(), 1000);
        EXPECT_FALSE(p.button(Preview::IdNext)->isEnabled());
        p.button(Preview::IdNumPage)->click();
        p.setCurrentPage(1);
        settle(p);
        EXPECT_EQ(p.pagesShown(), 2);
        EXPECT_FALSE(p.button(Preview::IdPrevious)->isEnabled());
        p.button(Preview::IdNext)->click();
        settle(p);
        EXPECT_EQ(p.currentPage(), 3);
        EXPECT_TRUE(p.button(Preview::IdPrevious)->isEnabled());
        // Pages 1 to 4 were in sight; none of the other 996 was drawn.
        std::vector<int> seen = job.painted;
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 999, 1000}));
        p.setCurrentPage(5000);
        EXPECT_EQ(p.currentPage(), 1000);
        p.setCurrentPage(-3);
        EXPECT_EQ(p.currentPage(), 1);
    });
    EXPECT_EQ(job.layouts, 1);
}

TEST(PrintPreview, TheJobMeasuresAsThePrintersPageWhenLaidOutAndWhenPainted)
{
    Job job;
    Preview preview(nullptr);
    job.attach(preview);
    run(preview, [&](Preview& p) {
        p.show();
        settle(p);
    });
    const QPrinter& printer = platform::applicationPrinter();
    EXPECT_EQ(job.layoutWidth, printer.width());
    EXPECT_EQ(job.layoutDpi, printer.resolution());
    ASSERT_FALSE(job.painted.empty());
    EXPECT_EQ(job.paintDpi, printer.resolution());
}

TEST(PrintPreview, ZoomStepsInFromTheWholePageAndOutBackToIt)
{
    Job job;
    Preview preview(nullptr);
    job.attach(preview);
    run(preview, [&](Preview& p) {
        p.resize(600, 500);
        p.show();
        settle(p);
        EXPECT_EQ(p.zoom(), 0);
        EXPECT_FALSE(p.button(Preview::IdZoomOut)->isEnabled());
        std::vector<int> in;
        while (p.button(Preview::IdZoomIn)->isEnabled() && in.size() < 10) {
            p.button(Preview::IdZoomIn)->click();
            in.push_back(p.zoom());
        }
        // A small window fits the page below half its size: every step follows.
        EXPECT_EQ(in, (std::vector<int>{50, 75, 100, 150, 200, 300}));
        std::vector<int> out;
        while (p.button(Preview::IdZoomOut)->isEnabled() && out.size() < 10) {
            p.button(Preview::IdZoomOut)->click();
            out.push_back(p.zoom());
        }
        EXPECT_EQ(out, (std::vector<int>{200, 150, 100, 75, 50, 0}));
    });
}

TEST(PrintPreview, AJobWithNoPagesShowsNothingAndOffersNoPrinting)
{
    Job job;
    job.pages = 0;
    Preview preview(nullptr);
    job.attach(preview);
    run(preview, [&](Preview& p) {
        p.show();
        settle(p);
        EXPECT_EQ(p.pageCount(), 0);
        EXPECT_FALSE(p.button(Preview::IdPrint)->isEnabled());
        EXPECT_FALSE(p.button(Preview::IdNext)->isEnabled());
    });
    EXPECT_TRUE(job.painted.empty());
}

}  // namespace
