// Documents on disk, side by side with their yardsticks in one run: saving and
// opening a pair file of 100,000 sentences beside writing and reading as many
// bytes with plain file calls, and importing 10 MB of English and of Japanese
// text beside segmenting the same text alone.
#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNIo.h"
#include "client/modules/data/dataNPairFile.h"
#include "dataNQuietPane.h"
#include "client/modules/segment/segMgr.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSentences = 100000;
constexpr size_t kImportBytes = 10u << 20;

std::string workFolder() { return QDir::tempPath().toStdString() + "/"; }

// An EJ document, or a JE one whose source side is Japanese.
class Owner : public CdataNQuietPane, public CdataNPairFileOwner {
public:
    explicit Owner(bool ej = true) : m_ej(ej)
    {
        static int number = 0;
        m_model.Init(this, ej ? 0x0100 : 0, "/sys/", workFolder().c_str(), int(::getpid()) * 16 + ++number);
    }
    CdataNBase* GetModel() override { return &m_model; }
    int GetDirection() override { return m_ej ? 0 : 1; }
    CdataAppParam* GetAppParam() override { return nullptr; }
    CdataDocParam* GetDocParam() override { return nullptr; }
    CengineAccessManageDictID* GetDictIDManager() override { return nullptr; }
    WORD* GetPaletteCodes() override { return m_palette; }
    BOOL SaveDefwords(std::vector<BYTE>* block) override
    {
        block->clear();
        return TRUE;
    }
    BOOL LoadDefwords(const BYTE*, int) override { return TRUE; }

private:
    bool m_ej;
    CdataNBase m_model;
    WORD m_palette[DATAN_PAIR_PALETTE] = {};
};

std::string englishSentence(std::mt19937& rng)
{
    static const char* words[] = {"the", "document", "keeps", "every", "sentence", "of", "a", "file",
                                  "in", "column", "stores", "with", "its", "translation", "and", "notes"};
    std::string s = "The";
    while (s.size() < 110)
        s += std::string(" ") + words[rng() % 16];
    return s + ".";
}

std::string japaneseSentence(std::mt19937& rng)
{
    std::string j;
    while (j.size() < 120) {
        j += char(0x82);
        j += char(0x9F + rng() % 80);  // hiragana
    }
    return j + "\x81\x42";  // the ideographic full stop
}

// The bench's pair files, one for each number of sentences, made at their
// first use and removed when the run ends.
struct PairFile {
    std::string path;
    ~PairFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

const std::string& pairFilePath(int sentences = kSentences)
{
    static std::map<int, PairFile> files;
    PairFile& file = files[sentences];
    if (file.path.empty()) {
        Owner owner;
        std::mt19937 rng(42);
        CdataNBase* model = owner.GetModel();
        // Sentences with their translations, every hundredth bookmarked.
        for (int i = 0; i < sentences; ++i) {
            const std::string s = englishSentence(rng), j = japaneseSentence(rng);
            model->InsertSentence(model->GetRowCount(), s.c_str(), j.c_str(), DATAN_ST_TRANSLATED, 0, 0, s.c_str(),
                                  1, 0, 0);
            if (i % 100 == 0)
                model->SetBookmark(i + 1, 1, 1, 0);
            // Every tenth sentence carries translation information and a phrase of each side.
            if (i % 10 == 0) {
                static const short phrase[6] = {1, 0x01, 4, 11, 4, 11};
                const std::string info(200, char('a' + i % 26));
                model->SetTranslateInfo(i + 1, 1, int(info.size()), info.data(), nullptr, nullptr, 0);
                model->SetPhrases(i + 1, 0, 1, phrase, 0);
                model->SetPhrases(i + 1, 1, 1, phrase, 0);
            }
        }
        const std::string p =
            workFolder() + "docio-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sentences) + ".edh";
        CdataNPairFile(&owner).WritePairFile(p.c_str(), 1);
        file.path = p;
    }
    return file.path;
}

long fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

// Making and freeing the document's model are not the open's or the import's
// work: they stay outside the timing.
template <typename Work>
void withFreshOwner(benchmark::State& state, bool ej, Work work)
{
    state.PauseTiming();
    auto owner = std::make_unique<Owner>(ej);
    state.ResumeTiming();
    work(owner.get());
    state.PauseTiming();
    owner.reset();
    state.ResumeTiming();
}

// The open on threads threads (its argument; 1 reads row by row, 0 lets the
// reader choose for the machine, as the workbench does).
void BM_PairFileOpen100k(benchmark::State& state)
{
    const std::string& path = pairFilePath();
    const int threads = int(state.range(0));
    for (auto _ : state)
        withFreshOwner(state, true, [&](Owner* owner) {
            CdataNPairFile file(owner);
            if (threads > 0)
                file.SetReadRanges(threads, 0);
            benchmark::DoNotOptimize(file.ReadPairFile(path.c_str()));
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// The reader's choices side by side: a file of `rows` sentences opened on
// `threads` threads in ranges of `rowsPerRange` rows (threads 1: row by row;
// 0, 0: as the reader chooses by itself).
void BM_PairFileOpen(benchmark::State& state)
{
    const std::string& path = pairFilePath(int(state.range(0)));
    const int threads = int(state.range(1)), rowsPerRange = int(state.range(2));
    for (auto _ : state)
        withFreshOwner(state, true, [&](Owner* owner) {
            CdataNPairFile file(owner);
            if (threads > 0)
                file.SetReadRanges(threads, rowsPerRange);
            benchmark::DoNotOptimize(file.ReadPairFile(path.c_str()));
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

void pairFileOpenCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rows", "threads", "rowsPerRange"});
    // Small files, row by row against ranges of the fewest rows on the threads.
    for (int rows : {1024, 4096, 16384, 32768})
        for (const auto& [threads, perRange] : {std::pair{1, 0}, std::pair{12, 512}})
            b->Args({rows, threads, perRange});
    // The bench file on more and more threads, in four ranges a thread.
    for (int threads : {2, 4, 8, 12, 15})
        b->Args({kSentences, threads, (kSentences + 4 * threads - 1) / (4 * threads)});
    // On twelve threads: sixteen, four and one range a thread.
    for (int perRange : {521, 2084, 8334})
        b->Args({kSentences, 12, perRange});
}

void BM_PairFileSave100k(benchmark::State& state)
{
    Owner owner;
    CdataNPairFile(&owner).ReadPairFile(pairFilePath().c_str());
    const std::string out = pairFilePath() + ".save";
    for (auto _ : state)
        benchmark::DoNotOptimize(CdataNPairFile(&owner).WritePairFile(out.c_str(), 1));
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(out));
    std::remove(out.c_str());
}

// The yardsticks: the same number of bytes through stdio in 64 KB blocks; the
// write is flushed to the disk as the pair file's replacement is.
void BM_RawRead(benchmark::State& state)
{
    const std::string& path = pairFilePath();
    std::vector<char> block(65536);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        size_t total = 0;
        for (size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
            total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

void BM_RawWrite(benchmark::State& state)
{
    const long size = fileSize(pairFilePath());
    const std::string out = pairFilePath() + ".raw";
    std::vector<char> block(65536, 'x');
    for (auto _ : state) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        for (long left = size; left > 0; left -= long(block.size()))
            std::fwrite(block.data(), 1, size_t(std::min<long>(left, long(block.size()))), f);
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    std::remove(out.c_str());
}

// 10 MB of text, 40 sentences a line.
const std::string& importText(bool english)
{
    static std::string texts[2];
    std::string& t = texts[english ? 0 : 1];
    if (t.empty()) {
        std::mt19937 rng(7);
        int n = 0;
        while (t.size() < kImportBytes) {
            t += english ? englishSentence(rng) + " " : japaneseSentence(rng);
            if (++n % 40 == 0)
                t += "\n";
        }
    }
    return t;
}

// Argument 1: English into an EJ document, 0: Japanese into a JE one; both
// as the source side, so that the import segments as the yardstick does.
void BM_Import10MB(benchmark::State& state)
{
    const bool english = state.range(0) != 0;
    const std::string& text = importText(english);
    for (auto _ : state)
        withFreshOwner(state, english, [&](Owner* owner) {
            benchmark::DoNotOptimize(
                owner->GetModel()->GetIo()->ImportAnalyzedText(int(text.size()), text.c_str(), 0, 1, 0, 0));
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_SegmentOnly10MB(benchmark::State& state)
{
    const bool english = state.range(0) != 0;
    const std::string& text = importText(english);
    for (auto _ : state) {
        std::unique_ptr<CSegMgrBase> mgr;
        if (english)
            mgr = std::make_unique<CSegmentMgr_E>(nullptr, nullptr);
        else
            mgr = std::make_unique<CSegmentMgr_J>();
        // As the import sets its segmenter up.
        mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
        mgr->SetLineBreak(0);
        mgr->SegmentText(text.c_str(), int(text.size()), 1);
        benchmark::DoNotOptimize(mgr->GetSegmentCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The translation information of an open: 10,000 records of 200 bytes
// appended to a fresh work file, the argument's number a call (an open
// appends the records of each of its reading threads at once).
void BM_WorkFileAppend(benchmark::State& state)
{
    Owner owner;
    CdataNWio* wio = owner.GetModel()->GetWorkFile();
    const std::string data(10000 * 200, 'i');
    const std::vector<int> lengths(10000, 200);
    std::vector<int> offsets(lengths.size());
    const int each = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        wio->Open(nullptr);
        state.ResumeTiming();
        for (int k = 0; k < int(lengths.size()); k += each)
            benchmark::DoNotOptimize(wio->Append(data.data() + size_t(k) * 200, lengths.data() + k,
                                                 std::min(each, int(lengths.size()) - k), offsets.data() + k));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

BENCHMARK(BM_PairFileOpen100k)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairFileOpen)->Apply(pairFileOpenCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairFileSave100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkFileAppend)->Arg(10000)->Arg(1250)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Import10MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SegmentOnly10MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
