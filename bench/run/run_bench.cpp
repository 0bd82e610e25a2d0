// 1,000 sentences through the translation run of an EJ window in the headless
// workbench against the same 1,000 sent straight to qlnej2A through engine
// access, side by side in one process. Run under dbus-run-session with the
// installed EDICT.
#include "client/app/veltoApp.h"
#include "client/app/veltoChildFrm.h"
#include "client/app/veltoMainFrm.h"
#include "client/app/veltoView.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNIo.h"
#include "client/modules/edit/veltoEdit.h"
#include "client/app/veltoResources.h"
#include "../benchSentences.h"
#include "engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include "../../tests/testPump.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// Times one fixed set of sentences over two routes and prints the difference. The entry point
// builds one Bench, start() brings up the application, a document window and an import file, and
// the two benchmarks reach all of it through g_bench. One sends each sentence as its own request
// and waits for the sink; the other imports the file and posts the menu command, pumping events
// until the view reports idle. Both add their milliseconds and rounds to the Bench, from which the
// closing comparison takes its averages.
constexpr int kCount = sizeof kSentences / sizeof *kSentences;
constexpr int kTotal = 1000;
constexpr UINT kDirectCmd = 36029;

// Wraps around the fixture, so both routes get the same text for the same index however few
// sentences the fixture holds.
const char* sentence(int i) { return kSentences[i % kCount]; }

// Receives the server's completions for the direct requests.
class CompletionSink : public CWnd {
public:
    CompletionSink() { CWnd::Create(new QWidget); }
    ~CompletionSink() override { DestroyWindow(); }
    // The low 16 bits of wParam carry the command id given with the request, so a waiting loop can
    // compare done with kDirectCmd.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        done = UINT(wParam & 0xFFFF);
        return TRUE;
    }
    UINT done = 0;
};

// Must be created after the QApplication, since the sink makes a QWidget in its constructor.
struct Bench {
    CveltoApp app;
    QTemporaryDir dir;
    CveltoChildFrame* frame = nullptr;
    CveltoView* view = nullptr;
    CveltoEdit* pane = nullptr;
    CdataNBase* model = nullptr;
    std::string text;
    CengineAccessBase* directAccess = nullptr;
    CompletionSink sink;
    double directMs = 0, runMs = 0;
    int directRounds = 0, runRounds = 0;
};
// Benchmark functions receive only their State, so the shared objects reach them through this
// pointer, set before the benchmarks run.
Bench* g_bench = nullptr;

bool start(Bench& b)
{
    platform::setInteractive(false);
    CmsgApi::SetInteractive(false);
    b.app.m_EngineAccess.SetMultiServer(FALSE);
    // The process id in the instance name keeps it different from that of another run going on at
    // the same time.
    SetResourceString(IDS_INSTANCE_NAME, ("QuillonRunBench" + std::to_string(getpid())).c_str());
    std::string folder = QUILLON_STAGE_DIR "/bin/";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    b.app.SetProgramFolder(folder.c_str());
    if (!b.app.InitInstance())
        return false;
    if (CveltoMainFrame* main = b.app.GetMainFrame())
        main->mainWindow()->show();
    if (!b.app.CreateDocument(0, nullptr, TRUE))
        return false;
    // The cast gives null for another kind of child frame; the checks below turn that into a
    // failed start before the pane and model are fetched.
    b.frame = dynamic_cast<CveltoChildFrame*>(b.app.GetActiveChildFrame());
    b.view = b.frame ? b.frame->GetPairView() : nullptr;
    if (!b.view || !b.frame->GetEngineAccess())
        return false;
    b.pane = b.view->GetEdit();
    b.model = b.pane->GetModel();
    b.text = b.dir.path().toStdString() + "/thousand.txt";
    std::ofstream out(b.text, std::ios::binary);
    for (int i = 0; i < kTotal; ++i)
        out << sentence(i) << "\r\n";
    // Closing flushes the text to disk, so the later import by path reads all 1,000 lines.
    out.close();
    return true;
}

// The 1,000 sentences as the run sends them: one asynchronous request, its
// completion, its result.
void BM_DirectEngineAccess(benchmark::State& state)
{
    Bench& b = *g_bench;
    // A connection of its own to the same shared server, as a second client
    // window of the workbench's engine access.
    b.directAccess = b.app.m_EngineAccess.Connect(0, b.sink.GetSafeHwnd(), 60000, FALSE);
    if (!b.directAccess) {
        state.SkipWithError("no direct connection");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        b.app.m_EngineAccess.SetActivate(0, b.sink.GetSafeHwnd(), TRUE);
        for (int i = 0; i < kTotal; ++i) {
            CengineAccessParam p;
            p.SetTranslateOriginalText(0, sentence(i));
            p.SetTranslateCmdID(kDirectCmd);
            // Every request carries the same command id, so done has to be cleared before each
            // one; otherwise the previous sentence's completion would end this wait at once.
            b.sink.done = 0;
            if (!b.directAccess->Request(eRequestTypeTranslate, &p) ||
                !pumpUntil([&] { return b.sink.done == kDirectCmd; }, 60000)) {
                state.SkipWithError("a direct translation failed");
                return;
            }
            // The completion brings only the id. The translation is fetched by a second request,
            // with the buffer size set beforehand, and that fetch counts in the measured time.
            CengineAccessParam r;
            r.SetTranslateBufferSize(4096);
            if (!b.directAccess->Request(eRequestTypeTranslateResult, &r)) {
                state.SkipWithError("a direct result failed");
                return;
            }
            benchmark::DoNotOptimize(r.GetTranslateText());
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // Manual time is expected in seconds: 250 ms is reported as 0.25. The sum kept in the
        // Bench stays in milliseconds.
        state.SetIterationTime(ms / 1000.0);
        b.directMs += ms;
        ++b.directRounds;
    }
}

// The same sentences imported into the EJ window and translated by its
// translate-all command, as the menu sends it.
void BM_TranslationRun(benchmark::State& state)
{
    Bench& b = *g_bench;
    for (auto _ : state) {
        state.PauseTiming();
        b.model->ResetDocument(0, 1);
        // Takes rows from the end and asks for the count again each time, so the import starts
        // from an empty document in every round.
        while (b.model->GetSentenceCount() > 0)
            b.model->DeleteSentence(b.model->GetSentenceCount(), 1);
        // Each line must become exactly one sentence; a different count would make the two routes
        // translate different amounts of work.
        if (b.model->GetIo()->ImportText(0, b.text.c_str(), 0, 0, 1) != kTotal) {
            state.SkipWithError("the text did not import");
            return;
        }
        b.pane->Redraw(1, 1, -1, 6);
        state.ResumeTiming();
        // The timer starts after clearing, import and redraw. With manual time, this timer and not
        // the pause above keeps them out of the reported figure.
        QElapsedTimer t;
        t.start();
        b.view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        // The run goes on through the event loop after the command returns, so events are pumped
        // until the view has no run and the pane is no longer translating.
        if (!pumpUntil([&] { return b.view->m_runInfo.nKind == 0 && !b.pane->IsTranslating(); }, 600000)) {
            state.SkipWithError("the run did not end");
            return;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        b.runMs += ms;
        ++b.runRounds;
        // An idle view alone doesn't prove success; a run that stopped early would leave the last
        // row's translation side empty.
        if (std::string(b.model->GetText(kTotal, 1, 1)).empty()) {
            state.SkipWithError("the last sentence has no translation");
            return;
        }
    }
}

BENCHMARK(BM_DirectEngineAccess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    auto* b = new Bench;
    g_bench = b;
    if (!start(*b)) {
        std::fprintf(stderr, "the workbench or the direct connection did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter or an early failure can leave a side without rounds; the test then avoids
    // a division by zero. With averages of 200 ms direct and 250 ms through the run, the line
    // reports 25 % added.
    if (b->directRounds && b->runRounds) {
        const double direct = b->directMs / b->directRounds, run = b->runMs / b->runRounds;
        std::printf("1,000 sentences: straight to the server %.1f ms, through the run %.1f ms; the run adds %.1f %%\n",
                    direct, run, (run - direct) * 100.0 / direct);
    }
    // The sink's window handle identifies the direct connection, which is given up while the
    // application and the sink still exist.
    b->app.m_EngineAccess.DisConnect(b->sink.GetSafeHwnd());
    if (CveltoMainFrame* main = b->app.GetMainFrame())
        main->SendMessage(WM_CLOSE);
    b->app.ExitInstance();
    return 0;
}
