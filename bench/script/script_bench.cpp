// Scripts and batch translation in the headless workbench: the script host
// started by the main frame up to its first automation call and its end, and
// 100 small files through the batch translation against the same sentences
// translated in one document. Run under dbus-run-session with the installed
// EDICT.
#include "client/app/veltoApp.h"
#include "client/app/veltoChildFrm.h"
#include "client/app/veltoMainFrm.h"
#include "client/app/veltoResources.h"
#include "client/app/veltoView.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/data/dataNIo.h"
#include "client/modules/param/dataAppParam.h"
#include "client/modules/edit/veltoEdit.h"
#include "../benchSentences.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "toolScript.h"
#include "toolTrsFileRunDlg.h"

#include "../../tests/testPump.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// Measures three jobs in one running application: a short script, a batch over many small files,
// and one document holding the same sentences. start() writes all input into a temporary folder
// and opens the window that the benchmarks share through g_bench. The script goes through the main
// frame, while the two translation jobs are sent to the view as menu commands, the batch filling
// in its dialog from a modal handler. Milliseconds and rounds gather in the Bench, and the entry
// point turns them into averages and a percentage.
constexpr int kCount = sizeof kSentences / sizeof *kSentences;
constexpr int kFiles = 100;
// With kFiles this fixes the total: 100 files of 2 sentences make the 200 that the single document
// must import.
constexpr int kPerFile = 2;

// Holds what must outlive a single benchmark: the application, the input paths and the sums for
// the closing report.
struct Bench {
    CveltoApp app;
    QTemporaryDir dir;
    CveltoMainFrame* main = nullptr;
    CveltoChildFrame* frame = nullptr;
    CveltoView* view = nullptr;
    std::string work, script, whole;
    std::vector<CString> files;
    double hostMs = 0, oneMs = 0;
    int hostRounds = 0, oneRounds = 0;
    // [0] with the automatic backup the workbench writes at every open, [1] with backups off.
    double batchMs[2] = {0, 0};
    int batchRounds[2] = {0, 0};
};
Bench* g_bench = nullptr;

bool start(Bench& b)
{
    platform::setInteractive(false);
    CmsgApi::SetInteractive(false);
    b.app.m_EngineAccess.SetMultiServer(FALSE);
    // Named by process id, so that two runs at the same time don't share an instance name.
    SetResourceString(IDS_INSTANCE_NAME, ("QuillonScriptBench" + std::to_string(getpid())).c_str());
    std::string folder = QUILLON_STAGE_DIR "/bin/";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    b.app.SetProgramFolder(folder.c_str());
    if (!b.app.InitInstance() || !(b.main = b.app.GetMainFrame()))
        return false;
    b.main->mainWindow()->show();
    if (!b.app.CreateDocument(0, nullptr, TRUE))
        return false;
    b.frame = dynamic_cast<CveltoChildFrame*>(b.app.GetActiveChildFrame());
    b.view = b.frame ? b.frame->GetPairView() : nullptr;
    if (!b.view)
        return false;
    b.work = b.dir.path().toStdString();
    b.script = b.work + "/first_call.js";
    // The script makes its automation object from the PID argument and exits with 0 only if the
    // version call gives a positive number, so a failed call shows in the exit code. The temporary
    // stream closes at the end of the statement, leaving the file complete.
    std::ofstream(b.script) << "var app = WScript.CreateObject(WScript.Arguments.Named(\"PID\"));\n"
                               "WScript.Quit(app.trmGetVersion() > 0 ? 0 : 1);\n";
    b.whole = b.work + "/whole.txt";
    std::ofstream whole(b.whole, std::ios::binary);
    QDir().mkpath(QString::fromStdString(b.work + "/in"));
    for (int f = 0; f < kFiles; ++f) {
        const std::string path = b.work + "/in/file" + std::to_string(f) + ".txt";
        std::ofstream one(path, std::ios::binary);
        for (int s = 0; s < kPerFile; ++s) {
            // The index runs on across files: file 3, sentence 1 takes number 7, wrapped at the
            // fixture's size. Writing the same sentence to both streams keeps the batch and the
            // single document equal in text and order.
            const char* sentence = kSentences[(f * kPerFile + s) % kCount];
            one << sentence << "\r\n";
            whole << sentence << "\r\n";
        }
        // The dialog takes its paths in the platform layer's form, so they are converted once here
        // and not in the timed part.
        b.files.emplace_back(platform::fromOsPath(path).c_str());
    }
    return true;
}

// From the start of the host to its end, with one automation call between.
void BM_HostFirstCall(benchmark::State& state)
{
    Bench& b = *g_bench;
    for (auto _ : state) {
        CtoolScriptData data;
        data.SetPath(platform::fromOsPath(b.script).c_str());
        // Preparing the script data stays outside the timer; the measured span is the RunScript
        // call alone.
        QElapsedTimer t;
        t.start();
        if (!b.main->RunScript(0, data, TRUE)) {
            state.SkipWithError("the script failed");
            return;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        b.hostMs += ms;
        ++b.hostRounds;
    }
}

// 100 files of two sentences, each opened, translated and saved beside itself;
// the argument is the backup interval in minutes (0: no backup copy at each open).
void BM_BatchOfFiles(benchmark::State& state)
{
    Bench& b = *g_bench;
    const int minutes = int(state.range(0));
    // An interval of 10 goes to slot 0 and 0 goes to slot 1, so the two variants are averaged
    // apart.
    const int slot = minutes > 0 ? 0 : 1;
    b.app.m_pAppParam->OverrideBackupIntervalForRun(minutes);
    // Runs when the command opens its dialog. The cast is unchecked, so no other kind of dialog
    // may open while this handler is installed. Files, output place and type are set before the
    // start button is clicked, as the batch works from them.
    platform::setModalHandler([&](CDialog& d) {
        static_cast<CtoolTrsFileRunDlg&>(d).AddFiles(b.files);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_BESIDE), BM_CLICK, 0, 0);
        // Combo box entries count from zero, so this selects the second file type.
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_TYPE), CB_SETCURSEL, 1, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_TRSFILE_START), BM_CLICK, 0, 0);
    });
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The timer spans the whole command, so opening the dialog and filling it in count as part
        // of the batch.
        b.view->SendMessage(WM_COMMAND, TRS_CMD_FILE_RUN, 0);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        b.batchMs[slot] += ms;
        ++b.batchRounds[slot];
        // file99 is the last of the files numbered 0 to 99; the name is written out and has to
        // change together with kFiles.
        if (!QFile::exists(QString::fromStdString(b.work + "/in/file99_ej.txt"))) {
            state.SkipWithError("the last output is missing");
            return;
        }
    }
    // The handler refers to locals of this function and must be removed before they go out of
    // scope. The interval override is then replaced by -1.
    platform::setModalHandler({});
    b.app.m_pAppParam->OverrideBackupIntervalForRun(-1);
}

// The same 200 sentences in one document, translated by translate-all.
void BM_OneDocument(benchmark::State& state)
{
    Bench& b = *g_bench;
    CveltoEdit* pane = b.view->GetEdit();
    CdataNBase* model = pane->GetModel();
    for (auto _ : state) {
        state.PauseTiming();
        model->ResetDocument(0, 1);
        // Empties the document from its last row upwards, so that each round imports into the same
        // starting state.
        while (model->GetSentenceCount() > 0)
            model->DeleteSentence(model->GetSentenceCount(), 1);
        // Anything but 200 imported sentences would spoil the comparison with the batch, so the
        // benchmark stops here.
        if (model->GetIo()->ImportText(0, b.whole.c_str(), 0, 0, 1) != kFiles * kPerFile) {
            state.SkipWithError("the text did not import");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        b.view->SendMessage(WM_COMMAND, TRS_CMD_RUN_ALL, 0);
        // Both conditions are needed to call the run finished: the view holds no active run and
        // the pane has stopped translating. Events must be pumped meanwhile, because the work
        // continues after the command returns.
        if (!pumpUntil([&] { return b.view->m_runInfo.nKind == 0 && !pane->IsTranslating(); }, 600000)) {
            state.SkipWithError("the run did not end");
            return;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        b.oneMs += ms;
        ++b.oneRounds;
    }
    // The batch benchmark and the closing of the main window come later in the same process;
    // resetting the document and clearing its modified flag keeps this text from counting as
    // unsaved work.
    model->ResetDocument(1, 1);
    b.view->GetDocument()->SetModifiedFlag(FALSE);
}

BENCHMARK(BM_HostFirstCall)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDocument)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// Registered last, so by default it runs after the single document, first with the interval of 10
// and then with 0.
BENCHMARK(BM_BatchOfFiles)->Arg(10)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    // Created once QApplication exists, since the application object and its windows rest on Qt.
    auto* b = new Bench;
    g_bench = b;
    if (!start(*b)) {
        std::fprintf(stderr, "the workbench did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (b->hostRounds)
        std::printf("script host, start to end with one automation call: %.1f ms\n", b->hostMs / b->hostRounds);
    // The percentage sets the batch with backups against the single document: 400 ms for one
    // document and 500 ms for the batch give 25 %. Both need at least one round, as either may
    // have been filtered out.
    if (b->batchRounds[0] && b->oneRounds) {
        const double one = b->oneMs / b->oneRounds, batch = b->batchMs[0] / b->batchRounds[0];
        std::printf("%d sentences: one document %.1f ms, %d files in a batch %.1f ms; the batch adds %.1f %%\n",
                    kFiles * kPerFile, one, kFiles, batch, (batch - one) * 100.0 / one);
        if (b->batchRounds[1])
            std::printf("the same batch without automatic backups: %.1f ms\n", b->batchMs[1] / b->batchRounds[1]);
    }
    // The frame is asked to close first, and ExitInstance follows as the application's last step.
    if (CveltoMainFrame* main = b->app.GetMainFrame())
        main->SendMessage(WM_CLOSE);
    b->app.ExitInstance();
    return 0;
}
