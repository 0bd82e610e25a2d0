// Figures of the sentence-pair model on a document of 100,000 sentences:
// building, finding rows, the edit buffer, an edit in the middle, search, memory,
// and the bulk hand-over of batches an open makes.
#include "client/modules/data/dataNBase.h"
#include "dataNQuietPane.h"
#include "dataNSentList.h"
#include "libs/mrmsg/msgApi.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSentences = 100000;

using QuietPane = CdataNQuietPane;

// About 120 bytes a side: English words, and Japanese double-byte characters.
struct Texts {
    std::vector<std::string> source, translation;
    size_t bytes = 0;
};

const Texts& texts()
{
    static Texts t = [] {
        Texts t;
        static const char* words[] = {"the", "model", "keeps", "every", "sentence", "of", "a", "document",
                                      "in", "column", "stores", "with", "gap", "buffers", "and", "rows"};
        std::mt19937 rng(42);
        for (int i = 0; i < kSentences; ++i) {
            std::string s;
            while (s.size() < 114) {
                s += words[rng() % 16];
                s += ' ';
            }
            s.back() = '.';
            std::string j;
            while (j.size() < 120) {
                j += char(0x82);
                j += char(0x9F + rng() % 80);  // hiragana
            }
            t.bytes += s.size() + j.size();
            t.source.push_back(std::move(s));
            t.translation.push_back(std::move(j));
        }
        return t;
    }();
    return t;
}

// withNotes: the imports keep each sentence's text as its original text too.
std::unique_ptr<CdataNBase> build(QuietPane& pane, bool withNotes = true)
{
    auto model = std::make_unique<CdataNBase>();
    std::string work = QDir::tempPath().toStdString() + "/";
    model->Init(&pane, 0x0100, "/sys/", work.c_str(), int(::getpid()));
    const Texts& t = texts();
    for (int i = 0; i < kSentences; ++i)
        model->InsertSentence(model->GetRowCount(), t.source[i].c_str(), t.translation[i].c_str(),
                              DATAN_ST_TRANSLATED, 0, 0, withNotes ? t.source[i].c_str() : nullptr, 1, 0, 0);
    return model;
}

long residentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

QuietPane g_pane;
std::unique_ptr<CdataNBase> g_model;

CdataNBase& shared()
{
    if (!g_model)
        g_model = build(g_pane);
    return *g_model;
}

// Argument 1: with the original texts, 0: the two sides only.
void BM_Build100k(benchmark::State& state)
{
    texts();
    for (auto _ : state) {
        QuietPane pane;
        auto model = build(pane, state.range(0) != 0);
        benchmark::DoNotOptimize(model->GetRowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["sentences"] = kSentences;
}

void BM_FindRowRandom(benchmark::State& state)
{
    CdataNBase& m = shared();
    std::mt19937 rng(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.GetRowIndex(1 + int(rng() % kSentences)));
}

void BM_FindRowSequential(benchmark::State& state)
{
    CdataNBase& m = shared();
    int k = 0;
    for (auto _ : state) {
        k = k % kSentences + 1;
        benchmark::DoNotOptimize(m.GetText(k, 0, 1));
    }
}

void BM_LoadStoreEditBuffer(benchmark::State& state)
{
    CdataNBase& m = shared();
    std::mt19937 rng(2);
    for (auto _ : state) {
        m.MakeCurrent(1 + int(rng() % kSentences), 0, 0, 1, 0);
        benchmark::DoNotOptimize(m.CommitCurrent());
    }
}

// The middle sentence gets its text back after each split and join: an English
// join puts a blank between the halves, and the sentence would grow.
void restoreMiddle(CdataNBase& m)
{
    m.SetText(kSentences / 2, 0, texts().source[kSentences / 2].c_str(), 1, 0);
    m.CommitCurrent();
}

void BM_SplitMiddle(benchmark::State& state)
{
    CdataNBase& m = shared();
    for (auto _ : state) {
        m.SplitSentence(kSentences / 2, 60, 0, 1);
        state.PauseTiming();
        m.JoinSentence(kSentences / 2 + 1, 0, 1);
        restoreMiddle(m);
        state.ResumeTiming();
    }
}

void BM_JoinMiddle(benchmark::State& state)
{
    CdataNBase& m = shared();
    for (auto _ : state) {
        state.PauseTiming();
        m.SplitSentence(kSentences / 2, 60, 0, 1);
        state.ResumeTiming();
        m.JoinSentence(kSentences / 2 + 1, 0, 1);
        state.PauseTiming();
        restoreMiddle(m);
        state.ResumeTiming();
    }
}

// The same edit near the start and the end of the document: its cost does not
// follow the position or the document's size.
void BM_SplitJoinAt(benchmark::State& state)
{
    CdataNBase& m = shared();
    int at = int(state.range(0));
    for (auto _ : state) {
        m.SplitSentence(at, 60, 0, 1);
        m.JoinSentence(at + 1, 0, 1);
        state.PauseTiming();
        m.SetText(at, 0, texts().source[size_t(at - 1)].c_str(), 1, 0);
        m.CommitCurrent();
        state.ResumeTiming();
    }
}

void BM_SearchAll(benchmark::State& state)
{
    CdataNBase& m = shared();
    for (auto _ : state) {
        int key = 1, pos = 0;
        benchmark::DoNotOptimize(m.FindText(&key, &pos, 0, 1, "absent phrase", 0x0002));
    }
}

// The masks of a file with every hundredth sentence bookmarked, set as an
// open sets them, the last row loaded: 0 one by one, 1 in one call.
void BM_BookmarkMasks(benchmark::State& state)
{
    CdataNBase& m = shared();
    std::vector<std::pair<int32_t, uint64_t>> entries;
    for (int row = 1; row <= kSentences; row += 100)
        entries.emplace_back(row, 1);
    for (auto _ : state) {
        m.MakeCurrent(kSentences, 0, 0, 0, 0);
        m.ClearAllBookmarks();
        if (state.range(0))
            m.SetBookmarkMasks(entries);
        else
            for (const auto& [row, mask] : entries)
                m.SetBookmarkMask(row, mask, 0, 0);
        benchmark::DoNotOptimize(m.CommitCurrent());
    }
}

// The rows of a document handed over as an open hands them: 60 batches whose
// texts point into bytes kept elsewhere, appended on 8 threads to a fresh
// list. Filling the batches and freeing the list stay outside the timing.
void BM_AppendBatches100k(benchmark::State& state)
{
    const Texts& t = texts();
    // Each row's note, source text and translation lie end to end in one
    // buffer, as in a file.
    std::string bytes;
    for (int i = 0; i < kSentences; ++i)
        bytes += t.source[size_t(i)] + t.source[size_t(i)] + t.translation[size_t(i)];
    constexpr int kBatches = 60;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CdataNSentList>();
        list->Init(0x0100);
        std::vector<CdataNSentList::Batch> batches(kBatches);
        const char* at = bytes.data();
        for (int i = 0; i < kSentences; ++i) {
            const int s = int(t.source[size_t(i)].size()), j = int(t.translation[size_t(i)].size());
            list->AddGivenText(batches[size_t(i) * kBatches / kSentences], DATAN_ST_TRANSLATED, 0, -1, at, s,
                               at + s, s, nullptr, nullptr, at + 2 * s, j, nullptr, nullptr, 0, 0);
            at += 2 * s + j;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->AppendBatches(batches.data(), kBatches, 8));
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Build100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindRowRandom);
BENCHMARK(BM_FindRowSequential);
BENCHMARK(BM_LoadStoreEditBuffer);
BENCHMARK(BM_SplitMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JoinMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitJoinAt)->Arg(10)->Arg(kSentences / 2)->Arg(kSentences - 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookmarkMasks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendBatches100k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Memory first, in a process that has built nothing yet.
    const Texts& t = texts();
    long before = residentBytes();
    CdataNBase& m = shared();
    long after = residentBytes();
    std::printf("model of %d sentences with their original texts: text of both sides %.1f MB, resident growth %.1f MB (%.2f x text), stores %.1f MB\n",
                m.GetSentenceCount(), t.bytes / 1e6, (after - before) / 1e6, double(after - before) / double(t.bytes),
                m.GetList()->GetAllocatedBytes() / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_model.reset();
    return 0;
}
