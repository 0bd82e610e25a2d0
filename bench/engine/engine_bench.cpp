// Sentences per second through qlnej2A and qlnej2M (asynchronous, one client each)
// against the same sentences through the engine in-process, each server's start
// to its first translation in a new process, and Japanese sentences through the
// JE server qlnje2A beside them. Run under dbus-run-session with the installed
// EDICT (and MeCab's dictionary for the JE server).
#include "../benchSentences.h"
#include "engineAccess.h"
#include "ejeglib.h"
#include "platform/automation.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCount = sizeof kSentences / sizeof *kSentences;

// One engine server as the workbench's engine-server list names it.
struct ServerCase {
    const char* name;
    const char* progId;
    const char* path;
    bool multi;
    int direction;
    CengineAccessManage manage;
    CengineAccessBase* access = nullptr;
    double parts[3] = {};  // request 9, waiting for the completion, request 10
    int64_t count = 0;
    double perSentenceMs = 0;
    double connectMs = 0;  // the run's first start and connection
    double firstTranslationMs = 0;  // of the start benchmark, on average
};
ServerCase g_single{"qlnej2A", "TrnSrvEJ.DocumentA.qln2", "ej\\bin\\qlnej2A.srv", false, 0, {}};
ServerCase g_multi{"qlnej2M", "TrnSrvEJ.DocumentM.qln2", "ej\\bin\\qlnej2M.exe", true, 0, {}};
ServerCase g_singleJE{"qlnje2A", "TrnSrvJE.DocumentA.qln2", "je\\bin\\qlnje2A.srv", false, 1, {}};

// Japanese sentences of about the English ones' byte length (CP932), made at start.
const char* const kJapaneseUtf8[] = {
    "私は毎朝駅まで歩いて、電車で会社に行きます。",
    "この本は図書館で借りたものです。",
    "彼女は新しい車を買いました。",
    "明日の会議は午後三時に始まります。",
    "猫は窓のそばで静かに眠っている。",
    "私たちは来週京都を訪れる予定です。",
    "このプログラムはファイルを自動的に保存しません。",
    "あなたはその手紙を読みましたか。",
};
std::vector<std::string> g_japanese;
// The sentences a server of the case translates.
const char* sentenceOf(const ServerCase& server, int i)
{
    return server.direction == 1 ? g_japanese[size_t(i) % g_japanese.size()].c_str() : kSentences[i % kCount];
}
double meanBytes(const ServerCase& server)
{
    const int n = server.direction == 1 ? int(g_japanese.size()) : kCount;
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += double(std::strlen(sentenceOf(server, i)));
    return total / n;
}

double g_inProcessMs = 0, g_startMs = 0;
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x100));
HWND const kStartWindow = reinterpret_cast<HWND>(uintptr_t(0x101));
UINT g_done = 0;
std::string g_stage;

BOOL initManage(CengineAccessManage& manage, const ServerCase& server)
{
    DengineSet table[1] = {{server.direction, const_cast<char*>(server.progId), const_cast<char*>(server.path)}};
    manage.SetMultiServer(server.multi);
    return manage.Init(g_stage.c_str(), 60000, FALSE, 1, table);
}

// One asynchronous translation with its result; false when a request fails.
bool translate(CengineAccessBase* access, const char* text, UINT cmd, double parts[3])
{
    CengineAccessParam p;
    p.SetTranslateOriginalText(0, text);
    p.SetTranslateCmdID(cmd);
    g_done = 0;
    auto a = std::chrono::steady_clock::now();
    if (!access->Request(eRequestTypeTranslate, &p))
        return false;
    auto b = std::chrono::steady_clock::now();
    while (g_done != cmd)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    auto c = std::chrono::steady_clock::now();
    CengineAccessParam r;
    r.SetTranslateBufferSize(4096);
    if (!access->Request(eRequestTypeTranslateResult, &r))
        return false;
    benchmark::DoNotOptimize(r.GetTranslateText());
    auto d = std::chrono::steady_clock::now();
    if (parts) {
        parts[0] += std::chrono::duration<double, std::milli>(b - a).count();
        parts[1] += std::chrono::duration<double, std::milli>(c - b).count();
        parts[2] += std::chrono::duration<double, std::milli>(d - c).count();
    }
    return true;
}

void waitGone(const QString& progId)
{
    QElapsedTimer t;
    t.start();
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    while (t.elapsed() < 10000 && bus->isServiceRegistered(platform::busNameOf(progId)).value())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Ends the server that owns progId's name: a server this run started.
void endServer(const QString& progId)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const auto owner = bus->serviceOwner(platform::busNameOf(progId));
    if (!owner.isValid())
        return;
    const auto pid = bus->servicePid(owner.value());
    if (pid.isValid() && pid.value() > 0)
        kill(pid_t(pid.value()), SIGTERM);
    waitGone(progId);
}

void BM_EngineInProcess(benchmark::State& state)
{
    char out[4096];
    int i = 0;
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eg_translate_one(0, kSentences[i++ % kCount], "", sizeof out, out, nullptr, nullptr));
        ++n;
    }
    g_inProcessMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / double(n);
    state.SetItemsProcessed(n);
}

void BM_ServerAsync(benchmark::State& state, ServerCase* server)
{
    if (!server->access) {
        state.SkipWithError("no server connection");
        return;
    }
    int i = 0;
    const UINT cmd = server->multi ? 36042 : 36023;
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        if (!translate(server->access, sentenceOf(*server, i++), cmd, server->parts)) {
            state.SkipWithError("a translation request failed");
            return;
        }
        ++n;
    }
    server->perSentenceMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / double(n);
    server->count += n;
    state.SetItemsProcessed(n);
}

// A new server process to its first translation: started, initialised (its
// dictionary load included), connected and one sentence translated. qlnej2A
// outlives its clients, so each round ends it; qlnej2M ends with its window.
void BM_StartToFirstTranslation(benchmark::State& state, ServerCase* server)
{
    const UINT cmd = server->multi ? 36042 : 36024;
    const QString shared = QString::fromLatin1(server->progId);
    // The shared server that the per-sentence run started goes first.
    if (!server->multi) {
        server->manage.Term();
        server->access = nullptr;
    }
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (!server->multi)
            endServer(shared);
        // A manager of its own each round: none remembers a server that has gone.
        CengineAccessManage manage;
        if (!initManage(manage, *server)) {
            state.SkipWithError("engine access did not start");
            break;
        }
        auto t0 = std::chrono::steady_clock::now();
        CengineAccessBase* access = manage.Connect(0, kStartWindow, 60000, FALSE);
        if (!access || !translate(access, kSentences[0], cmd, nullptr)) {
            std::fprintf(stderr, "%s: %s, result %d\n", server->name, access ? "no translation" : "no connection",
                         access ? access->GetResultCode() : manage.GetResultCode());
            state.SkipWithError("no first translation");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++n;
        const uint32_t pid = manage.GetServerProcessId(kStartWindow);
        manage.Term();
        if (server->multi)
            waitGone(platform::instanceProgId(shared, pid));
    }
    if (!server->multi)
        endServer(shared);
    if (n)
        server->firstTranslationMs = total / double(n);
}

// One empty round trip to the server (IsBusy): the floor under every request.
void BM_ServerCall(benchmark::State& state)
{
    platform::AutomationProxy proxy;
    if (!proxy.attach(QStringLiteral("TrnSrvEJ.DocumentA.qln2"))) {
        state.SkipWithError("no server");
        return;
    }
    std::vector<platform::Variant> none;
    platform::Variant r;
    for (auto _ : state)
        proxy.invoke(68, none, &r, 5000);
}

// One round trip to the bus daemon itself, for comparison.
void BM_DaemonCall(benchmark::State& state)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    for (auto _ : state)
        benchmark::DoNotOptimize(bus->isServiceRegistered(QStringLiteral("TrnSrvEJ.DocumentA.qln2")).value());
}

BENCHMARK(BM_EngineInProcess);
BENCHMARK(BM_DaemonCall);
BENCHMARK(BM_ServerCall);
BENCHMARK_CAPTURE(BM_ServerAsync, qlnej2A, &g_single);
BENCHMARK_CAPTURE(BM_ServerAsync, qlnej2M, &g_multi);
BENCHMARK_CAPTURE(BM_ServerAsync, qlnje2A, &g_singleJE);
// After the per-sentence runs, so that qlnej2A's own start above is not disturbed.
BENCHMARK_CAPTURE(BM_StartToFirstTranslation, qlnej2A, &g_single)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToFirstTranslation, qlnej2M, &g_multi)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    if (eg_init2("", nullptr) < 0) {
        std::fprintf(stderr, "engine start failed\n");
        return 1;
    }
    g_startMs = double(t.nsecsElapsed()) / 1e6;

    CengineAccessManage::SetPoster([](HWND, UINT msg, WPARAM wp, LPARAM) {
        if (msg == 0x0111)
            g_done = UINT(wp);
    });
    g_stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
    for (const char* s : kJapaneseUtf8)
        g_japanese.push_back(platform::utf8ToCp932(s));
    for (ServerCase* server : {&g_single, &g_multi, &g_singleJE}) {
        t.restart();
        if (initManage(server->manage, *server))
            server->access = server->manage.Connect(server->direction, kWindow, 60000, FALSE);
        server->connectMs = double(t.nsecsElapsed()) / 1e6;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("engine start (dictionary load, in-process): %.1f ms\n", g_startMs);
    std::printf("in-process: %.3f ms per sentence (%.0f sentences/s)\n", g_inProcessMs, 1000.0 / g_inProcessMs);
    for (ServerCase* server : {&g_single, &g_multi, &g_singleJE}) {
        std::printf("%s: sentences of %.0f bytes on average\n", server->name, meanBytes(*server));
        std::printf("%s: first start and connection %.1f ms; new process to first translation %.1f ms\n",
                    server->name, server->connectMs, server->firstTranslationMs);
        // The in-process figure is the EJ engine's: an overhead only for the EJ servers.
        if (server->direction == 0)
            std::printf("%s, asynchronous: %.3f ms per sentence (%.0f sentences/s), overhead %.3f ms\n", server->name,
                        server->perSentenceMs, 1000.0 / server->perSentenceMs, server->perSentenceMs - g_inProcessMs);
        else
            std::printf("%s, asynchronous: %.3f ms per sentence (%.0f sentences/s), %.2f times qlnej2A's\n",
                        server->name, server->perSentenceMs, 1000.0 / server->perSentenceMs,
                        server->perSentenceMs / g_single.perSentenceMs);
        if (server->count)
            std::printf("  of which: request 9 %.3f ms, waiting for the completion %.3f ms, request 10 %.3f ms\n",
                        server->parts[0] / double(server->count), server->parts[1] / double(server->count),
                        server->parts[2] / double(server->count));
        server->manage.Term();
    }
    return 0;
}
