// Translation-memory look-ups on a large generated memory: registration,
// exact and fuzzy search in English and Japanese, and the same fuzzy queries
// through translate-toolkit's TM database on a thousand of the units.
// QUILLON_TM_BENCH_UNITS sets the size of the memory (default 1,000,000).
#include "tmStore.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates a large bilingual memory once, registers it in a store and times exact and fuzzy
// look-ups on it, with an outside tool for comparison. Generator makes the sentences and the near
// queries, and memory() builds the units and the store on first use and shares them with each
// benchmark. Units at even positions have an English source and those at odd positions a Japanese
// one; the benchmarks choose a language by starting at 0 or 1 and moving in even steps.
std::string utf8(char32_t c)
{
    std::string out;
    // Works for U+0080 to U+FFFF, which covers the characters used here. U+3042, for instance,
    // takes the second branch and becomes E3 81 82. Those from U+0800 up take exactly three bytes,
    // and nearOf counts on that.
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Deterministic sentences: English from a vocabulary of made-up words,
// Japanese from kana and a few hundred kanji.
class Generator {
public:
    // The fixed seed and the fixed order of draws give the same vocabulary and sentences for each
    // new Generator. Adding a draw anywhere changes all the text after it.
    Generator() : m_rng(18)
    {
        // Words of random letters, drawn by a skewed distribution as in text.
        std::uniform_int_distribution<int> len(2, 9), letter('a', 'z');
        for (int i = 0; i < 20000; ++i) {
            std::string w;
            for (int k = len(m_rng); k > 0; --k)
                w += static_cast<char>(letter(m_rng));
            m_words.push_back(w);
        }
    }
    std::string english()
    {
        std::uniform_int_distribution<int> len(8, 14);
        // Low indexes come up most often; the mean is about 499 out of 20,000 words. The
        // distribution has no upper limit, so the remainder below keeps the index inside the
        // vocabulary.
        std::geometric_distribution<int> w(0.002);
        std::string out;
        for (int i = len(m_rng); i > 0; --i)
            out += (out.empty() ? "" : " ") + m_words[w(m_rng) % m_words.size()];
        return out + ".";
    }
    std::string japanese()
    {
        std::uniform_int_distribution<int> len(15, 30), kana(0x3041, 0x3093), kanji(0x4E00, 0x4F00), pick(0, 2);
        std::string out;
        // pick gives 0, 1 or 2, and two of these choose kana, so about a third of the characters
        // are kanji.
        for (int i = len(m_rng); i > 0; --i)
            out += utf8(pick(m_rng) ? kana(m_rng) : kanji(m_rng));
        return out + utf8(0x3002);
    }
    // One word (English) or one character (Japanese) replaced.
    std::string nearOf(const std::string& s, bool japanese)
    {
        // Cuts off the first character, three bytes in generated text, and puts a katakana letter
        // in its place. That letter lies outside both ranges japanese() draws from, so the query
        // differs from its source.
        if (japanese)
            return utf8(0x30A2) + s.substr(3);
        size_t space = s.find(' ');
        // The first word is replaced and the rest kept from the blank on. This needs a sentence
        // with a blank, which english() provides with its 8 to 14 words.
        return "zzq" + s.substr(space);
    }

private:
    std::mt19937 m_rng;
    std::vector<std::string> m_words;
};

struct Memory {
    // Declared before store and so destroyed after it: the store lets go of its file before the
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<tmlib::Store> store;
    std::vector<tmlib::Unit> units;
    double registerSeconds = 0;

    Memory()
    {
        const char* env = std::getenv("QUILLON_TM_BENCH_UNITS");
        int count = env ? std::atoi(env) : 1000000;
        Generator g;
        for (int i = 0; i < count; ++i)
            units.push_back(i % 2 ? tmlib::Unit{g.japanese(), g.english(), 0, false}
                                  : tmlib::Unit{g.english(), g.japanese(), 0, false});
        store = std::make_unique<tmlib::Store>();
        store->setWritablePath(dir.path().toStdString() + "/bench.qtm");
        store->open();
        // Only addMany is timed; making the units and opening the store come before the clock
        // starts.
        auto start = std::chrono::steady_clock::now();
        store->writable()->addMany(units);
        registerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

Memory& memory()
{
    static Memory m;
    return m;
}

void BM_Register(benchmark::State& state)
{
    // Registration happens once, while memory() is built, and cannot be repeated on the same
    // store. The stored duration is therefore reported as manual time for a single iteration.
    for (auto _ : state)
        state.SetIterationTime(memory().registerSeconds);
    state.counters["units"] = static_cast<double>(memory().units.size());
}
BENCHMARK(BM_Register)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Exact(benchmark::State& state)
{
    auto& m = memory();
    bool japanese = state.range(0) == 1;
    size_t i = japanese ? 1 : 0;
    for (auto _ : state) {
        auto hits = m.store->exact(m.units[i].source, m.store->beginSearch());
        benchmark::DoNotOptimize(hits);
        // The even step of 15838 spreads the look-ups over the memory and keeps to one language.
        // The wrap keeps it too as long as the number of units is even: with 1,000,000 units,
        // 997795 is followed by 13633, again odd.
        i = (i + 7919 * 2) % m.units.size();
    }
}
BENCHMARK(BM_Exact)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Fuzzy(benchmark::State& state)
{
    auto& m = memory();
    bool japanese = state.range(0) == 1;
    Generator g;
    std::vector<std::string> queries;
    // Steps of 9998 keep the language and spread the queries over the memory. A million units give
    // 101 queries; the limit of 200 is reached only at about two million.
    for (size_t i = japanese ? 1 : 0; i < m.units.size() && queries.size() < 200; i += 4999 * 2)
        queries.push_back(g.nearOf(m.units[i].source, japanese));
    size_t q = 0, found = 0;
    for (auto _ : state) {
        auto hits = m.store->fuzzy(queries[q], 70, 200, m.store->beginSearch());
        found += !hits.empty();
        q = (q + 1) % queries.size();
    }
    // found counts look-ups with at least one hit, so the quotient is a share between 0 and 1.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}
BENCHMARK(BM_Fuzzy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// translate-toolkit's TM database on the first thousand English units with
// the same kind of near queries; skipped when the toolkit is missing.
void BM_TranslateToolkitFuzzy(benchmark::State& state)
{
    auto& m = memory();
    Generator g;
    std::string folder = m.dir.path().toStdString();
    std::ofstream units(folder + "/units.txt"), queries(folder + "/queries.txt");
    int n = 0;
    for (size_t i = 0; i < m.units.size() && n < 1000; i += 2, ++n) {
        units << m.units[i].source << '\t' << m.units[i].translation << '\n';
        // Every fiftieth of the thousand units also yields a query, which makes 20.
        if (n % 50 == 0)
            queries << g.nearOf(m.units[i].source, false) << '\n';
    }
    // Both files are closed here so that buffered lines are on disk before the script opens them.
    units.close();
    queries.close();
    std::string command = "/usr/bin/python3 " QUILLON_SOURCE_DIR "/bench/tmlib/translate_toolkit_tmdb.py " + folder +
                          "/units.txt " + folder + "/queries.txt";
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        double seconds = -1;
        // The script prints its own measured seconds, and that number is what gets reported, not
        // the life of the process. Output that does not begin with a number, or a negative value,
        // is treated as a missing toolkit.
        if (!p || std::fscanf(p, "%lf", &seconds) != 1 || seconds < 0) {
            if (p)
                pclose(p);
            state.SkipWithError("translate-toolkit is not installed (scripts/setup.sh translate-toolkit)");
            break;
        }
        pclose(p);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_TranslateToolkitFuzzy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
