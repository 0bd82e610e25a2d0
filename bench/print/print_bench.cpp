// The print job of a 10,000-sentence pair document on a 300-dpi A4 page: the
// layout pass with the first page drawn (what a preview shows first), one
// further page drawn (turning a page), every page recorded as Qt's preview
// window records them before it shows anything, and that window itself;
// beside it the workbench's own preview window, which lays the job out and
// paints the pages in sight only: its first page shown and a page turned.
// Run offscreen.
#include "client/app/veltoPrint.h"
#include "../benchSentences.h"
#include "platform/literal.h"
#include "platform/preview.h"
#include "platform/print.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDocument = 10000;

class Document : public CveltoPrintText {
public:
    Document()
    {
        const int count = sizeof kSentences / sizeof *kSentences;
        const std::string japanese = J("子供たちは図書館で本を読んでいました。");
        for (int i = 0; i < kDocument; ++i)
            m_pairs.emplace_back(kSentences[i % count], japanese);
    }
    int GetSentenceCount() override { return kDocument; }
    std::string GetSentence(int s, int side) override
    {
        return side ? m_pairs[static_cast<size_t>(s - 1)].second : m_pairs[static_cast<size_t>(s - 1)].first;
    }
    std::string GetParagraph(int side, int* sentence, int) override { return GetSentence(*sentence, side); }
    bool IsSourceEnglish() override { return true; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

DdataAppParamPrint settings()
{
    DdataAppParamPrint p;
    p.m_strHeader = "&T||&d &m";
    p.m_strFooter = "||Page: &p/&P";
    p.m_lfFont = platform::logFont(J("ＭＳ ゴシック").c_str(), -16, SHIFTJIS_CHARSET);
    p.m_strDateFormat[0] = "yyyy/MM/dd";
    p.m_strDateFormat[2] = "HH:mm";
    return p;
}

QImage pageImage()
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    return image;
}

const LOGFONT kJapanese = platform::logFont(J("ＭＳ 明朝").c_str(), -14, SHIFTJIS_CHARSET);
const LOGFONT kEuropean = platform::logFont("Times New Roman", -14, ANSI_CHARSET);

void BM_PreviewFirstPage(benchmark::State& state)
{
    Document text;
    for (auto _ : state) {
        QImage image = pageImage();
        QPainter painter(&image);
        CDC dc(&painter);
        CveltoPrintJob job(settings(), kJapanese, kEuropean);
        if (!job.Layout(&dc, &text, 96, 96, "document.trf", ""))
            state.SkipWithError("layout failed");
        job.PrintPage(&dc, 1);
        state.counters["pages"] = job.GetPageCount();
    }
}

void BM_TurnPage(benchmark::State& state)
{
    Document text;
    QImage image = pageImage();
    QPainter painter(&image);
    CDC dc(&painter);
    CveltoPrintJob job(settings(), kJapanese, kEuropean);
    job.Layout(&dc, &text, 96, 96, "document.trf", "");
    int page = 1;
    for (auto _ : state) {
        image.fill(Qt::white);
        job.PrintPage(&dc, page);
        page = page % job.GetPageCount() + 1;
    }
}

void BM_RecordEveryPage(benchmark::State& state)
{
    Document text;
    for (auto _ : state) {
        QImage image = pageImage();
        QPainter measure(&image);
        CDC dc(&measure);
        CveltoPrintJob job(settings(), kJapanese, kEuropean);
        job.Layout(&dc, &text, 96, 96, "document.trf", "");
        for (int p = 1; p <= job.GetPageCount(); ++p) {
            QPicture picture;
            QPainter recorder(&picture);
            CDC pageDc(&recorder);
            job.PrintPage(&pageDc, p);
        }
    }
}

// Qt's preview window as the workbench opens it: every page painted before
// the first shows.
void BM_QtPreviewWindow(benchmark::State& state)
{
    Document text;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    for (auto _ : state) {
        QPrintPreviewDialog dialog(&printer);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
            QPainter painter(target);
            CDC dc(&painter);
            CveltoPrintJob job(settings(), kJapanese, kEuropean);
            job.Layout(&dc, &text, 96, 96, "document.trf", "");
            for (int p = 1; p <= job.GetPageCount(); ++p) {
                if (p > 1)
                    target->newPage();
                job.PrintPage(&dc, p);
            }
        });
        dialog.findChild<QPrintPreviewWidget*>()->updatePreview();
    }
}

// The workbench's preview window on the same job, from its making to the
// first page painted on the screen.
void BM_OwnPreviewWindow(benchmark::State& state)
{
    Document text;
    platform::applicationPrinter().setResolution(300);
    for (auto _ : state) {
        platform::CPreviewView preview(nullptr);
        std::unique_ptr<CveltoPrintJob> job;
        preview.layout = [&](QPainter& painter) {
            job = std::make_unique<CveltoPrintJob>(settings(), kJapanese, kEuropean);
            CDC dc(&painter);
            return job->Layout(&dc, &text, 96, 96, "document.trf", "") ? job->GetPageCount() : 0;
        };
        preview.paintPage = [&](QPainter& painter, int page) {
            CDC dc(&painter);
            job->PrintPage(&dc, page);
        };
        bool shown = false;
        platform::setPreviewHandler([&](platform::CPreviewView& p) {
            p.show();
            // Until the window is on the screen with its first page.
            for (int i = 0; i < 1000 && p.paintedPages() == 0; ++i)
                QCoreApplication::processEvents();
            shown = p.paintedPages() == 1;
            state.counters["pages"] = p.pageCount();
            state.PauseTiming();  // the window's end is not the preview's opening
        });
        preview.Run();
        state.ResumeTiming();
        if (!shown)
            state.SkipWithError("the first page was not painted");
    }
    platform::setPreviewHandler({});
}

// The workbench's preview window turning a page: the next page painted.
void BM_OwnPreviewTurnPage(benchmark::State& state)
{
    Document text;
    platform::CPreviewView preview(nullptr);
    std::unique_ptr<CveltoPrintJob> job;
    preview.layout = [&](QPainter& painter) {
        job = std::make_unique<CveltoPrintJob>(settings(), kJapanese, kEuropean);
        CDC dc(&painter);
        return job->Layout(&dc, &text, 96, 96, "document.trf", "") ? job->GetPageCount() : 0;
    };
    preview.paintPage = [&](QPainter& painter, int page) {
        CDC dc(&painter);
        job->PrintPage(&dc, page);
    };
    platform::setPreviewHandler([&](platform::CPreviewView& p) {
        p.show();
        for (int i = 0; i < 1000 && p.paintedPages() == 0; ++i)
            QCoreApplication::processEvents();
        for (auto _ : state) {
            if (p.currentPage() == p.pageCount())
                p.setCurrentPage(1);
            else
                p.button(platform::CPreviewView::IdNext)->click();
            p.repaint();
        }
    });
    preview.Run();
    platform::setPreviewHandler({});
}

}  // namespace

BENCHMARK(BM_OwnPreviewWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OwnPreviewTurnPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPreviewWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TurnPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordEveryPage)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
