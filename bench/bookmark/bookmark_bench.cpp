// The bookmark pane's figures on a document of 100,000 sentences with 10,000
// bookmarks: a whole pass (the snapshot on the caller's thread, the worker's
// pass and its publishing), the rows of the list written from it, and the
// next-bookmark question the pair editor asks.
#include "bookmarkWorker.h"

#include "client/modules/data/dataNBase.h"
#include "dataNQuietPane.h"
#include "platform/commonctrls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSentences = 100000;
constexpr int kEvery = 10;  // every tenth sentence bookmarked

CdataNQuietPane g_pane;

CdataNBase& document()
{
    static std::unique_ptr<CdataNBase> model = [] {
        auto m = std::make_unique<CdataNBase>();
        const std::string work = QDir::tempPath().toStdString() + "/";
        m->Init(&g_pane, 0x0100, "/sys/", work.c_str(), int(::getpid()));
        for (int i = 1; i <= kSentences; ++i)
            m->InsertSentence(m->GetRowCount(), "A sentence of the bench document, with words.", "", 0, 0, 0, nullptr,
                              1, i % kEvery == 0 ? 1 : 0, 0);
        return m;
    }();
    return *model;
}

// The whole pass a refresh makes: aim under 50 ms.
void BM_WholePass(benchmark::State& state)
{
    CdataNBase& model = document();
    CbookmarkWorker worker;
    size_t found = 0;
    for (auto _ : state) {
        worker.Start(&model, -1, -1);
        found = worker.Collect().list.size();
    }
    state.counters["bookmarks"] = double(found);
}
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond);

// The rows of the pane's list written from a whole pass: number and text.
void BM_WriteRows(benchmark::State& state)
{
    CdataNBase& model = document();
    CbookmarkWorker worker;
    worker.Start(&model, -1, -1);
    const std::vector<int> list = worker.Collect().list;
    for (auto _ : state) {
        CListCtrl rows;
        rows.Create(LVS_REPORT | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 1);
        rows.InsertColumn(0, "n", LVCFMT_LEFT, 60);
        rows.InsertColumn(1, "text", LVCFMT_LEFT, 240);
        rows.SetRedraw(FALSE);
        int row = 0;
        for (int s : list) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", s);
            rows.InsertItem(row, number);
            rows.SetItemText(row, 1, model.GetText(s, 0, 1));
            ++row;
        }
        rows.SetRedraw(TRUE);
        benchmark::DoNotOptimize(rows.GetItemCount());
    }
}
BENCHMARK(BM_WriteRows)->Unit(benchmark::kMillisecond);

// A refresh that finds the rows as they stand: each row's texts are compared,
// none is written.
void BM_RefreshStandingRows(benchmark::State& state)
{
    CdataNBase& model = document();
    CbookmarkWorker worker;
    worker.Start(&model, -1, -1);
    const std::vector<int> list = worker.Collect().list;
    CListCtrl rows;
    rows.Create(LVS_REPORT | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 1);
    rows.InsertColumn(0, "n", LVCFMT_LEFT, 60);
    rows.InsertColumn(1, "text", LVCFMT_LEFT, 240);
    for (size_t i = 0; i < list.size(); ++i) {
        rows.InsertItem(int(i), std::to_string(list[i]).c_str());
        rows.SetItemText(int(i), 1, model.GetText(list[i], 0, 1));
    }
    int written = 0;
    for (auto _ : state) {
        worker.Start(&model, -1, -1);
        const std::vector<int> again = worker.Collect().list;
        rows.SetRedraw(FALSE);
        for (size_t i = 0; i < again.size(); ++i) {
            const std::string number = std::to_string(again[i]);
            if (rows.GetItemText(int(i), 0) != number.c_str()) {
                rows.SetItemText(int(i), 0, number.c_str());
                ++written;
            }
            const char* text = model.GetText(again[i], 0, 1);
            if (rows.GetItemText(int(i), 1) != text) {
                rows.SetItemText(int(i), 1, text);
                ++written;
            }
        }
        rows.SetRedraw(TRUE);
    }
    state.counters["written"] = double(written);
}
BENCHMARK(BM_RefreshStandingRows)->Unit(benchmark::kMillisecond);

// Next bookmark as the manager answers it, under the list's lock: aim under 1 ms.
void BM_NextBookmark(benchmark::State& state)
{
    CdataNBase& model = document();
    CbookmarkWorker worker;
    worker.Start(&model, -1, -1);
    worker.Collect();
    int from = 1;
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(CbookmarkWorker::s_csBookmarkList);
        from = BookmarkGetNext(CbookmarkWorker::s_bookmarkList, from, TRUE);
        benchmark::DoNotOptimize(from);
    }
}
BENCHMARK(BM_NextBookmark)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
