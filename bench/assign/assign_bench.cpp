// The assignment's result page of 100 sentences, as the pane receives it: the
// HTML with its style sheet, without the render. Aim: under 50 ms.
#include "assignTranInfo.h"

#include "dataAppParam.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

std::u16string u(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

std::vector<CassignTranEquivInfo> hundredSentences()
{
    std::vector<CassignTranEquivInfo> infos(100);
    for (size_t i = 0; i < infos.size(); ++i) {
        CassignTranEquivInfo& info = infos[i];
        info.m_strSource = u("The quick brown fox jumps over the lazy dog near the “old” river bank & the mill.");
        info.m_strTranslation = u("速い茶色の狐が古い川岸と水車小屋の近くで怠けた犬を飛び越える。");
        // Every word its equivalent; one with two ranges apart.
        const uint16_t words[][4] = {{4, 5, 0, 2},   {10, 5, 2, 2},  {16, 3, 5, 1},  {20, 5, 20, 4},
                                     {31, 4, 16, 2}, {36, 3, 12, 2}, {40, 4, 14, 1}, {45, 4, 10, 2},
                                     {55, 5, 8, 2},  {61, 5, 9, 2},  {76, 4, 11, 3}};
        // Each row is start and length in the source, then start and length in the translation.
        // Both count UTF-16 units of the converted strings, not UTF-8 bytes: {4, 5, 0, 2} pairs
        // "quick" with the first two characters, 速い, which would be six bytes in UTF-8. Changing
        // either sentence means recounting the rows.
        for (const auto& w : words) {
            DassignTranEquiv e;
            e.nSrc = 1;
            e.nTrs = w[0] == 20 ? 2 : 1;
            e.range[0] = {w[0], w[1]};
            e.range[1] = {w[2], w[3]};
            // Filled for every word, but nTrs takes it in only for the word at 20, whose
            // translation is in two pieces.
            e.range[2] = {25, 3};
            info.AddEquiv(e);
        }
    }
    return infos;
}

void BM_ResultPageOfHundredSentences(benchmark::State& state)
{
    // Built once ahead of the loop, so the timing holds the making of the page and the freeing of
    // its string.
    const auto infos = hundredSentences();
    DdataAppParamRubi rubi;
    // strcpy checks no length: a longer name must still fit lfFaceName with its terminator.
    std::strcpy(rubi.m_lfOrgFont.lfFaceName, "Noto Serif CJK JP");
    std::strcpy(rubi.m_lfRubiFont.lfFaceName, "Noto Sans CJK JP");
    rubi.m_nOrgFontSize = 12;
    rubi.m_nRubiFontSize = 7;
    rubi.m_nRubiPos = 1;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = assignTranResultPage(infos, rubi);
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ResultPageOfHundredSentences)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
