// The dictionary-selection index: building the field dictionaries and their
// index over the installed EDICT (aim: under 10 s), and scoring a document of
// 10,000 sentences against them (aim: under 500 ms).
#include "../benchSentences.h"
#include "dicSelIndex.h"
#include "fieldDicts.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

const char* const kSoftware[] = {
    "The compiler translates the source code into an executable file.",
    "Save the file, then run the debugger on the main program.",
    "A software bug in the operating system crashed the computer.",
    "The programmer wrote a new function and a new variable name.",
};

void BM_BuildOverEdict(benchmark::State& state)
{
    QTemporaryDir dir;
    // Registered with one iteration, so the build writes into an empty folder; further rounds
    // would meet the files of the one before.
    for (auto _ : state) {
        const fielddic::BuildResult r =
            fielddic::build("/usr/share/edict/edict", "/usr/share/edict/compdic", dir.path().toStdString());
        if (!r.error.empty())
            state.SkipWithError(r.error.c_str());
        state.counters["dictionaries"] = r.dictionaries;
        state.counters["entries"] = double(r.entries);
    }
}
BENCHMARK(BM_BuildOverEdict)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Score10000Sentences(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Open is tried only when the build reported no error, since || stops at the first failure.
    // All of this is setup and stays outside the timing.
    if (!fielddic::build("/usr/share/edict/edict", "/usr/share/edict/compdic", folder).error.empty() ||
        !CdicSelIndex::Open(folder, 'E')) {
        state.SkipWithError("no index");
        return;
    }
    std::vector<std::string> sentences;
    // Two sentences a pass, so i runs from 0 to 4999 and the count lands on exactly 10000. The 4
    // is the length of kSoftware and must follow it if sentences are added.
    for (size_t i = 0; sentences.size() < 10000; ++i) {
        sentences.push_back(kSoftware[i % 4]);
        sentences.push_back(kSentences[i % (sizeof kSentences / sizeof *kSentences)]);
    }
    const std::vector<std::string> names{"comp", "compdic", "med", "law", "food", "math", "music", "chem"};
    for (auto _ : state) {
        // Score gets a pointer to the list and may change it, so each round starts from a new
        // copy, whose small cost is timed.
        std::vector<std::string> chosen = names;
        benchmark::DoNotOptimize(CdicSelIndex::Score(sentences, 'E', &chosen, -1));
    }
    // Closes the index while its folder still exists; dir deletes the folder when the function
    // returns.
    CdicSelIndex::CloseAll();
}
BENCHMARK(BM_Score10000Sentences)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
