// The candidates of a word as the equivalents command asks for them through
// qlnej2A: the sentence's information handed back (request 12), the word at
// the caret (request 14) and its candidate list (request 15), with the
// dictionary list sent before and after the list request as the command does
// (aim: under 5 ms). Run under dbus-run-session with the installed EDICT.
#include "engineAccess.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x100));
CengineAccessManage g_manage;
CengineAccessBase* g_access = nullptr;

// The sentence and what its translation gave, as a pair view stores them.
struct Sentence {
    std::string source, translation, info, sourcePhrases, translationPhrases;
    int position = 0;  // inside the word whose candidates are asked
};
Sentence g_sentence;
std::string g_learning;  // in a folder of the run

bool translate(const char* text, int position)
{
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, text);
    if (!g_access->Request(eRequestTypeTranslate, &p))
        return false;
    int length = 0;
    const BYTE* info = p.GetTranslateInfo(&length);
    g_sentence.source = text;
    g_sentence.translation = p.GetTranslateText();
    g_sentence.info.assign(reinterpret_cast<const char*>(info), size_t(length));
    g_sentence.sourcePhrases = p.GetTranslatePhraseOrg();
    const BYTE* trs = p.GetTranslatePhraseTrs(&length);
    g_sentence.translationPhrases.assign(reinterpret_cast<const char*>(trs), size_t(length));
    g_sentence.position = position;
    return true;
}

// The window's dictionary list, sent before the list request (the learning
// dictionary writable) and after it (read-only), as the commands do.
bool sendDictList(int form)
{
    CengineAccessDataDictList list;
    CengineAccessDataDict basic;
    basic.SetKind(1);
    basic.SetID(1);
    basic.SetDictName("basic");
    basic.SetUsed(TRUE);
    list.Add(basic);
    CengineAccessDataDict learning;
    learning.SetKind(form == 0 ? 8 : 9);
    learning.SetID(form == 0 ? 2 : 9);
    learning.SetDictName("learning");
    learning.SetPathName(g_learning.c_str());
    learning.SetUsed(TRUE);
    list.Add(learning);
    CengineAccessParam p;
    p.SetDictList(&list);
    return g_access->Request(eRequestTypeSetDictList, &p);
}

int candidates()
{
    const Sentence& s = g_sentence;
    CengineAccessParam info;
    info.SetEquivText(s.source.c_str(), s.translation.c_str());
    info.SetEquivTranslateInfo(s.info.data(), int(s.info.size()));
    info.SetEquivPhraseOrg(s.sourcePhrases.data(), int(s.sourcePhrases.size()));
    info.SetEquivPhraseTrs(s.translationPhrases.data(), int(s.translationPhrases.size()));
    if (!g_access->Request(eRequestTypeSetEquivInfo, &info))
        return -1;
    CengineAccessParam equiv;
    equiv.SetEquivWhichStart(0, s.position);
    char block[44];
    int word = -1;
    if (!g_access->Request(eRequestTypeGetEquiv, &equiv) || !equiv.GetEquiv(block, &word))
        return -1;
    if (!sendDictList(0))
        return -1;
    CengineAccessParam words;
    words.SetWord(word, 0);
    if (!g_access->Request(eRequestTypeGetWordList, &words))
        return -1;
    if (!sendDictList(1))
        return -1;
    return words.GetWordList().GetCount();
}

void BM_CandidatesOfAWord(benchmark::State& state)
{
    if (!g_access || !translate("The engineer wrote the report with a pen in the office.", 38)) {
        state.SkipWithError("no server or no translation");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        count = candidates();
        if (count < 1) {
            state.SkipWithError("a word request failed");
            return;
        }
    }
    state.counters["candidates"] = count;
}
BENCHMARK(BM_CandidatesOfAWord)->Unit(benchmark::kMillisecond);

// The list request alone, the engine's share of the figure above.
void BM_WordListRequestOnly(benchmark::State& state)
{
    if (!g_access || !translate("The engineer wrote the report with a pen in the office.", 38)) {
        state.SkipWithError("no server or no translation");
        return;
    }
    CengineAccessParam equiv;
    equiv.SetEquivWhichStart(0, g_sentence.position);
    int word = -1;
    if (!g_access->Request(eRequestTypeGetEquiv, &equiv) || !equiv.GetEquiv(nullptr, &word)) {
        state.SkipWithError("no word");
        return;
    }
    for (auto _ : state) {
        CengineAccessParam words;
        words.SetWord(word, 0);
        if (!g_access->Request(eRequestTypeGetWordList, &words)) {
            state.SkipWithError("the list request failed");
            return;
        }
        benchmark::DoNotOptimize(words.GetWordList().GetCount());
    }
}
BENCHMARK(BM_WordListRequestOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    g_learning = platform::utf8ToCp932((folder.path() + QStringLiteral("/bench.ldc")).toStdString());
    const std::string stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
    DengineSet table[1] = {
        {0, const_cast<char*>("TrnSrvEJ.DocumentA.qln2"), const_cast<char*>("ej\\bin\\qlnej2A.srv")}};
    if (g_manage.Init(stage.c_str(), 60000, FALSE, 1, table))
        g_access = g_manage.Connect(0, kWindow, 60000, FALSE);
    if (!g_access)
        std::fprintf(stderr, "no connection to qlnej2A (result %d)\n", g_manage.GetResultCode());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_manage.Term();
    return 0;
}
