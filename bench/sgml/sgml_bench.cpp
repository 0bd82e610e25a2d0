// Importing a generated 10 MB HTML 4.01 document (paragraphs with inline bold
// and links) through the catalog, beside onsgmls validating the same file.
#include "client/modules/data/dataNBase.h"
#include "dataNPane.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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
    // Registered once the path is whole, so it runs before the path goes.
    static const bool removed = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)removed;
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
    auto childCpu = [] {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    const double before = childCpu();
    for (auto _ : state) {
        // A failed fork or a shell that could not start onsgmls costs next to
        // nothing and would pass for a fast validation; such a run is refused.
        // Exit code 1 only means the document has validation errors.
        const int status = std::system(cmd.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            state.SkipWithError("onsgmls did not run to its end");
            return;
        }
    }
    // The CPU column counts this process only: onsgmls's own time, beside
    // the import's CPU time, is the fair figure on a loaded machine.
    state.counters["onsgmls_cpu_ms"] = (childCpu() - before) / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK(BM_ImportTagged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnsgmlsValidate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
