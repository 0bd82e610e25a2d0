// Segmentation throughput (MB/s of Shift-JIS text) of the English and the
// Japanese segment manager, each beside ICU's sentence BreakIterator on the
// same text. The prose is generated at start from a small corpus, the same
// on every run.
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "segMgr.h"

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one English and one Japanese text of about 4 MiB and times how fast each is cut into
// sentences. makeProse strings sentences into wrapped paragraphs and numbered lists, makeCorpus
// adds the UTF-16 form that ICU reads, and corpus keeps both texts for the whole run, so text
// generation stays out of the timed loops. segmentWith and icuWith report the same Shift-JIS byte
// count per pass, which makes their rates comparable. A further case feeds one very long line to
// show how the time grows with line length.
const char* const kEnglish[] = {
    "The committee met on Tuesday to review the budget for the coming year.",
    "Mr. Tanaka presented the figures, and Dr. Brown asked several questions about them.",
    "Sales rose 3.5 percent in the first quarter, e.g. in the northern region.",
    "Is the forecast realistic?",
    "Nobody could say for certain!",
    "The report, which ran to 120 pages, was sent to every member of the board.",
    "See Fig. 4 and the notes at https://example.com/report/2024 for the details.",
    "\"We will decide next week,\" the chairman said.",
    "Several members wanted more time; others wanted a decision at once.",
    "The U.S. office had already approved the plan in principle.",
    "Costs were estimated at $1,250,000 for the whole project.",
    "After a short break, the discussion turned to the new schedule (which nobody liked.)",
    "Work on the second phase starts in Sept. and should end by Mar. of next year.",
    "Each team will report its progress at 10 a.m. on the first Monday of every month.",
};

// No item holds a full stop, and BM_English_LineWithoutFullStop relies on that when it repeats
// them. In the prose an item ends only at its line break.
const char* const kEnglishItems[] = {
    "Review the draft budget", "Confirm the schedule with every team", "Send the minutes to the board",
};

// Held as UTF-8 and converted by makeCorpus before use. Each sentence brings its own full-width
// end mark, since the Japanese text is joined without blanks.
const char* const kJapanese[] = {
    "委員会は火曜日に開かれ、来年度の予算について検討した。",
    "田中さんが数字を説明し、ブラウン博士がいくつか質問をした。",
    "第一四半期の売上は三・五パーセント伸びた。",
    "その予測は現実的でしょうか？",
    "誰にも確かなことは言えなかった！",
    "百二十ページに及ぶ報告書は、役員全員に送られた。",
    "詳しくは図４と添付資料（別紙）を参照してください。",
    "「来週決めます」と議長は述べた。",
    "もっと時間が欲しいという委員もいれば、すぐに決めたいという委員もいた。",
    "米国の事務所は、すでにその計画を原則として承認していた。",
    "事業全体の費用は百二十五万ドルと見積もられた。",
    "短い休憩の後、議論は新しい日程に移った。",
    "第二段階の作業は九月に始まり、翌年の三月までに終わる予定である。",
    "各チームは毎月第一月曜日の午前十時に進捗を報告する。",
};

const char* const kJapaneseItems[] = {
    "予算案を見直す", "各チームと日程を確認する", "議事録を役員に送る",
};

// A small deterministic generator (no dependence on the library's engines).
struct Lcg {
    // The seed is fixed and makeProse starts a new generator on each call, so a text does not
    // depend on which language was built before it.
    std::uint32_t state = 12345u;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly: multiplier and increment are both odd,
        // so bit 0 just alternates. The shift drops eight of them, because the callers take small
        // remainders such as % 4.
        return state >> 8;
    }
};

// Paragraphs of 3 to 7 sentences, wrapped at about `width` bytes, separated
// by empty lines, with a short item list now and then.
template <size_t N, size_t M>
std::string makeProse(const char* const (&sentences)[N], const char* const (&items)[M], const char* joiner,
                      size_t width, size_t size)
{
    Lcg rng;
    std::string out;
    // The loop ends with the paragraph that reaches size, so the result can run over by one
    // paragraph and one list. The extra room spares a reallocation for that.
    out.reserve(size + 1024);
    while (out.size() < size) {
        std::string para;
        const unsigned count = 3 + rng.next() % 5;
        for (unsigned i = 0; i < count; ++i) {
            if (i)
                para += joiner;
            para += sentences[rng.next() % N];
        }
        // Hard wrap at blanks (English) or at character boundaries (Japanese).
        size_t col = 0;
        for (size_t i = 0; i < para.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(para[i]);
            const bool lead = IsCp932LeadByte(c);
            // col counts bytes, and the line breaks at the first permitted place at or after
            // width, so English lines may run longer than 72. An empty joiner marks Japanese,
            // where a break may come before a two-byte character: at width 76, 38 such characters
            // fill the line and the 39th starts the next one.
            if (col >= width && (c == ' ' || (lead && *joiner == '\0'))) {
                out += "\n";
                col = 0;
                // A blank is replaced by the line break. A lead byte must not be dropped; it falls
                // through and opens the new line.
                if (c == ' ')
                    continue;
            }
            out += para[i];
            ++col;
            // The trail byte is copied along with its lead. Its value can lie in the lead byte
            // range too, so testing it on the next pass would pair the bytes wrongly and could
            // split a character.
            if (lead && i + 1 < para.size()) {
                out += para[++i];
                ++col;
            }
        }
        out += "\n\n";
        if (rng.next() % 4 == 0) {
            for (size_t k = 0; k < M; ++k)
                out += std::to_string(k + 1) + ". " + items[k] + "\n";
            out += "\n";
        }
    }
    return out;
}

constexpr size_t kSize = 4 * 1024 * 1024;

struct Corpus {
    std::string cp932;           // what the segment managers read
    icu::UnicodeString unicode;  // the same text for ICU
};

Corpus makeCorpus(bool japanese)
{
    Corpus c;
    if (japanese) {
        // The pointer arrays below point into these strings. Both vectors are therefore filled
        // completely before the first c_str() is taken, and they have to live until makeProse
        // returns.
        std::vector<std::string> sj, items;
        for (const char* s : kJapanese)
            sj.push_back(platform::utf8ToCp932(s));
        for (const char* s : kJapaneseItems)
            items.push_back(platform::utf8ToCp932(s));
        const char* sentences[std::size(kJapanese)];
        const char* itemPtrs[std::size(kJapaneseItems)];
        for (size_t i = 0; i < sj.size(); ++i)
            sentences[i] = sj[i].c_str();
        for (size_t i = 0; i < items.size(); ++i)
            itemPtrs[i] = items[i].c_str();
        c.cp932 = makeProse(sentences, itemPtrs, "", 76, kSize);
        // Converted back from the finished text rather than generated a second time, so that ICU
        // gets the same wraps, paragraphs and lists.
        c.unicode = icu::UnicodeString::fromUTF8(platform::cp932ToUtf8(c.cp932));
    } else {
        c.cp932 = makeProse(kEnglish, kEnglishItems, " ", 72, kSize);
        // The English sentences are plain ASCII, so the same bytes are valid as Shift-JIS and as
        // UTF-8.
        c.unicode = icu::UnicodeString::fromUTF8(c.cp932);
    }
    return c;
}

const Corpus& corpus(bool japanese)
{
    // The first call builds both texts, whichever language it asks for. Callers fetch the corpus
    // before their timed loop, so this cost is not measured.
    static const Corpus english = makeCorpus(false);
    static const Corpus japaneseText = makeCorpus(true);
    return japanese ? japaneseText : english;
}

std::string tablePath(const char* name) { return std::string(QUILLON_SOURCE_DIR) + "/data/ej/data/" + name; }

void segmentWith(benchmark::State& state, bool japanese)
{
    const Corpus& c = corpus(japanese);
    const std::string nonEnd = tablePath("non_end_abbrev.tbl");
    const std::string gen = tablePath("gen_abbrev.tbl");
    int64_t segments = 0;
    for (auto _ : state) {
        // A new manager for each pass: its construction from the table paths and its destruction
        // are part of the measured time, and no segments carry over from the pass before.
        std::unique_ptr<CSegMgrBase> mgr;
        if (japanese)
            mgr = std::make_unique<CSegmentMgr_J>();
        else
            mgr = std::make_unique<CSegmentMgr_E>(nonEnd.c_str(), gen.c_str());
        mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
        mgr->SegmentText(c.cp932.data(), static_cast<int>(c.cp932.size()), 1);
        segments = mgr->GetSegmentCount();
        benchmark::DoNotOptimize(segments);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.cp932.size()));
    state.counters["segments"] = static_cast<double>(segments);
}

void icuWith(benchmark::State& state, bool japanese)
{
    const Corpus& c = corpus(japanese);
    UErrorCode status = U_ZERO_ERROR;
    // Created once, outside the loop, so the ICU figure covers setText and the walk over the
    // boundaries but not the opening of the iterator.
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createSentenceInstance(japanese ? icu::Locale::getJapanese() : icu::Locale::getUS(), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU sentence iterator");
        return;
    }
    int64_t breaks = 0;
    for (auto _ : state) {
        it->setText(c.unicode);
        // Reset on each pass, so that the counter shows the segments of one pass and not a sum
        // over the iterations.
        breaks = 0;
        for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
            ++breaks;
        benchmark::DoNotOptimize(breaks);
    }
    // The same text, counted in its Shift-JIS bytes for a side-by-side figure.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.cp932.size()));
    // first() returns the start of the text, which the loop counts as well. Three sentences give
    // the start and three ends, four breaks in all, hence the one taken off.
    state.counters["segments"] = static_cast<double>(breaks - 1);
}

// One line of words with no sentence end, of the argument's megabytes: its
// time grows with its length, not with the square of it.
void BM_English_LineWithoutFullStop(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0)) * 1024 * 1024;
    std::string line;
    line.reserve(size + 16);
    // Whole items are appended until the size is reached, so the line can end slightly above it;
    // the rate below uses the real length.
    for (size_t i = 0; line.size() < size; ++i)
        line += kEnglishItems[i % (sizeof kEnglishItems / sizeof kEnglishItems[0])] + std::string(" and ");
    const std::string nonEnd = tablePath("non_end_abbrev.tbl");
    const std::string gen = tablePath("gen_abbrev.tbl");
    for (auto _ : state) {
        CSegmentMgr_E mgr(nonEnd.c_str(), gen.c_str());
        mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
        mgr.SegmentText(line.data(), static_cast<int>(line.size()), 1);
        benchmark::DoNotOptimize(mgr.GetSegmentCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}

void BM_English_Quillon(benchmark::State& state) { segmentWith(state, false); }
void BM_English_IcuSentence(benchmark::State& state) { icuWith(state, false); }
void BM_Japanese_Quillon(benchmark::State& state) { segmentWith(state, true); }
void BM_Japanese_IcuSentence(benchmark::State& state) { icuWith(state, true); }

}  // namespace

BENCHMARK(BM_English_Quillon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_English_IcuSentence)->Unit(benchmark::kMillisecond);
// From 2 to 20 megabytes the time should rise about tenfold; quadratic work would make it a
// hundredfold. One iteration is enough to tell these apart.
BENCHMARK(BM_English_LineWithoutFullStop)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Japanese_Quillon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Japanese_IcuSentence)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
