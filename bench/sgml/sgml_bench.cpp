// Importing a generated 10 MB HTML 4.01 document (paragraphs with inline bold
// and links) through the catalog, beside onsgmls validating the same file.
#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNPane.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kBytes = 10u << 20;

const std::string& document()
{
    static const std::string path = [] {
        const std::string p = QDir::tempPath().toStdString() + "/quillon-bench-" + std::to_string(::getpid()) + ".html";
        std::ofstream out(p, std::ios::binary);
        out << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>Bench</title>"
               "</head>\n<body>\n";
        size_t written = 0;
        for (int i = 0; written < kBytes; ++i) {
            const std::string p = "<p>Paragraph " + std::to_string(i) + " has <b>bold words</b> and a <a href=\"page" +
                                  std::to_string(i) + ".html\">link to a page</a>. It ends with a second sentence.\n";
            out << p;
            written += p.size();
        }
        out << "</body></html>\n";
        return p;
    }();
    return path;
}

void BM_ImportTagged(benchmark::State& state)
{
    const std::string catalog = QUILLON_SOURCE_DIR "/data/common/DTD/html.cat";
    const std::string work = QDir::tempPath().toStdString() + "/";
    int sentences = 0;
    for (auto _ : state) {
        auto model = std::make_unique<CdataNBase>();
        model->Init(nullptr, 0x0100, "/sys/", work.c_str(), int(::getpid() % 90000));
        model->GetIo()->SetImportMode(DATAN_IMPORT_SGML);
        sentences = model->GetIo()->ImportTagged(document().c_str(), catalog.c_str(), 0, 0);
    }
    state.counters["sentences"] = sentences;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_OnsgmlsValidate(benchmark::State& state)
{
    if (std::system("command -v onsgmls >/dev/null 2>&1") != 0) {
        state.SkipWithError("onsgmls (opensp) is not installed");
        return;
    }
    const std::string cmd = "onsgmls -s -c /usr/share/sgml/html/dtd/4.01/catalog " + document() + " >/dev/null 2>&1";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK(BM_ImportTagged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnsgmlsValidate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
