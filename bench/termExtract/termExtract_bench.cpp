// Term extraction's engine work over 10,000 sentences, as the extraction
// dialog asks it per sentence: the sentence search of the term lists (34),
// the guess of their equivalents in the sentence's translation with its
// information (33) and the sentence handed back (12); through qlnej2A and,
// beside it, a window's own qlnej2M. Each the way the dialog sends them, the
// three at once ("together"), and one after another as three round trips
// ("separate"). Run under dbus-run-session with the installed EDICT.
#include "../benchSentences.h"
#include "engineAccess.h"
#include "engineTermStep.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times three engine requests per sentence against two servers, sent either as one joint step or
// one after another. main writes a small term list, fills the shared dictionary list and IDs, and
// only then calls prepare, which connects a server, hands it the list and stores a translation
// with its information for each sentence. BM_TermExtraction feeds these stored results back as
// input, so translating is not part of the measured time. The connections are shared by the
// benchmarks and closed after the last one.
constexpr int kCount = sizeof kSentences / sizeof *kSentences;
constexpr int kSentencesPerRun = 10000;
// An arbitrary handle value, not a window that was created. It only serves as the caller's
// identity in Connect, and main installs a poster that discards messages.
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x300));

struct ServerCase {
    const char* name;
    const char* progId;
    const char* path;
    bool multi;
    CengineAccessManage manage;
    // Set by prepare from manage.Connect and null until then; the benchmark tests it before
    // sending anything.
    CengineAccessBase* access = nullptr;
    // Each benchmark sentence's translation and information, made once.
    std::vector<std::string> translations, infos;
};
ServerCase g_single{"qlnej2A", "TrnSrvEJ.DocumentA.qln2", "ej\\bin\\qlnej2A.srv", false, {}, nullptr, {}, {}};
ServerCase g_multi{"qlnej2M", "TrnSrvEJ.DocumentM.qln2", "ej\\bin\\qlnej2M.exe", true, {}, nullptr, {}, {}};
CengineAccessDataDictList g_list;
CString g_ids;
std::string g_stage;

bool prepare(ServerCase& s)
{
    // A table with a single entry, so the engine index passed to Connect below is 0 for both
    // servers.
    DengineSet table[1] = {{0, const_cast<char*>(s.progId), const_cast<char*>(s.path)}};
    s.manage.SetMultiServer(s.multi);
    if (!s.manage.Init(g_stage.c_str(), 60000, FALSE, 1, table))
        return false;
    s.access = s.manage.Connect(0, kWindow, 60000, FALSE);
    if (!s.access)
        return false;
    // The dictionary list is sent before any translation, so the translations stored below are
    // made with the term list in force.
    CengineAccessParam set;
    set.SetDictList(&g_list);
    if (!s.access->Request(eRequestTypeSetDictList, &set))
        return false;
    for (int i = 0; i < kCount; ++i) {
        CengineAccessParam t;
        t.SetTranslateOriginalText(0, kSentences[i]);
        t.SetTranslateBufferSize(4096);
        if (!s.access->Request(eRequestTypeTranslate, &t))
            return false;
        int n = 0;
        const BYTE* info = t.GetTranslateInfo(&n);
        s.translations.push_back(t.GetTranslateText());
        // Built from pointer and length, because the information is binary and may hold zero bytes
        // that would cut a C string short. The copies also outlive t, which goes at the end of
        // each round.
        s.infos.emplace_back(reinterpret_cast<const char*>(info), size_t(n));
    }
    return true;
}

void BM_TermExtraction(benchmark::State& state, ServerCase* s, bool together)
{
    if (!s->access) {
        state.SkipWithError("no server");
        return;
    }
    int64_t terms = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSentencesPerRun; ++i) {
            // The few sentences are cycled through to reach 10,000 rounds. The same index picks
            // the translation and information that belong to the sentence.
            const int k = i % kCount;
            // The three parameter objects are built anew for each sentence in both modes, so the
            // two modes differ only in how the requests are sent.
            CengineAccessParam search;
            search.SetSentenceSearchDictionary(kSentences[k], g_ids.GetString(), 0);
            CengineAccessParam guess;
            guess.SetGuessAllEquiv(kSentences[k], s->translations[size_t(k)].c_str(), s->infos[size_t(k)].data(),
                                   int(s->infos[size_t(k)].size()), g_ids.GetString(), 0);
            CengineAccessParam restore;
            restore.SetEquivText(kSentences[k], s->translations[size_t(k)].c_str());
            restore.SetEquivTranslateInfo(s->infos[size_t(k)].data(), int(s->infos[size_t(k)].size()));
            int codes[3] = {};
            // The joint step counts as answered only when it returns 7. The separate form keeps
            // the order search, guess, restore and stops at the first request that is refused.
            const bool answered =
                together ? EngineTermStep(s->access, &search, &guess, &restore, codes) == 7
                         : s->access->Request(eRequestTypeSentenceSearchDict, &search)
                               && s->access->Request(eRequestTypeGuessAllEquiv, &guess)
                               && s->access->Request(eRequestTypeSetEquivInfo, &restore);
            if (!answered) {
                state.SkipWithError("a request failed");
                return;
            }
            // The array itself is not used; the call is made for the number of guessed equivalents
            // it puts into n.
            int n = 0;
            guess.GetEquivArray(&n);
            terms += n;
        }
    }
    // Averaged over the iterations, so the counter shows the terms of one run of 10,000 sentences.
    state.counters["terms"] = benchmark::Counter(double(terms), benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CengineAccessManage::SetPoster([](HWND, UINT, WPARAM, LPARAM) {});
    g_stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
    // Lives to the end of main, so the term list stays on disk until both servers have been
    // closed.
    QTemporaryDir dir;
    // A term list of words the benchmark sentences hold, and some they do not.
    std::ofstream(dir.path().toStdString() + "/terms.udc", std::ios::binary)
        << platform::utf8ToCp932("QUILLON-USERDICT 1\t用語集\npen\t1\tペン\nlibrary\t1\t図書館\ntrain\t1\t列車\n"
                                 "letter\t1\t手紙\ngarden\t1\t庭\nenergy policy\t1\tエネルギー政策\n"
                                 "government\t1\t政府\nmarket\t1\t市場\nhard disk\t1\tハードディスク\n");
    CengineAccessDataDict basic;
    basic.SetKind(1);
    basic.SetID(1);
    g_list.Add(basic);
    CengineAccessDataDict terms;
    terms.SetKind(3);
    // The path is given without the .udc ending that the file above was written with.
    terms.SetPathName(platform::utf8ToCp932((dir.path() + "/terms").toStdString()).c_str());
    terms.SetID(120);
    terms.SetYougo(TRUE);
    g_list.Add(terms);
    // Taken after both dictionaries have been added, as the IDs are derived from the list's
    // contents at this moment.
    g_ids = g_list.CreateYougoDicIDs();
    // A server that cannot be prepared is reported and the other one still runs. The benchmarks
    // are registered for both, and one without a connection is skipped with an error.
    for (ServerCase* s : {&g_single, &g_multi})
        if (!prepare(*s))
            std::fprintf(stderr, "%s: could not be prepared\n", s->name);

    for (bool together : {true, false})
        for (ServerCase* s : {&g_single, &g_multi})
            benchmark::RegisterBenchmark(
                (std::string("BM_TermExtraction/") + s->name + (together ? "/together" : "/separate")).c_str(),
                BM_TermExtraction, s, together)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (ServerCase* s : {&g_single, &g_multi})
        s->manage.Term();
    return 0;
}
