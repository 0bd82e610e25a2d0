// Sentences per second through qlnej2A (asynchronous, one client) against the same
// sentences through the engine in-process, and the engine's start. Run under
// dbus-run-session with the installed EDICT.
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
#include <cstdio>
#include <vector>

namespace {

const char* const kSentences[] = {
    "This is a pen.",
    "The children were reading books in the library.",
    "We walked to the station and took the train.",
    "She wrote a long letter to her mother.",
    "Dogs and cats are running in the garden.",
    "The government announced a new policy on energy.",
    "I bought three apples at the market yesterday.",
    "They have finished the difficult work.",
};
constexpr int kCount = sizeof kSentences / sizeof *kSentences;

double g_parts[3] = {};
int64_t g_serverCount = 0;
double g_inProcessMs = 0, g_serverMs = 0, g_startMs = 0, g_connectMs = 0;
CengineAccessManage g_manage;
CengineAccessBase* g_access = nullptr;
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x100));
UINT g_done = 0;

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

void BM_ServerAsync(benchmark::State& state)
{
    if (!g_access) {
        state.SkipWithError("no server connection");
        return;
    }
    int i = 0;
    UINT cmd = 36023;
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        CengineAccessParam p;
        p.SetTranslateOriginalText(0, kSentences[i++ % kCount]);
        p.SetTranslateCmdID(cmd);
        g_done = 0;
        auto a = std::chrono::steady_clock::now();
        if (!g_access->Request(eRequestTypeTranslate, &p)) {
            state.SkipWithError("request 9 failed");
            return;
        }
        auto b = std::chrono::steady_clock::now();
        while (g_done != cmd)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        auto c = std::chrono::steady_clock::now();
        CengineAccessParam r;
        r.SetTranslateBufferSize(4096);
        if (!g_access->Request(eRequestTypeTranslateResult, &r)) {
            state.SkipWithError("request 10 failed");
            return;
        }
        benchmark::DoNotOptimize(r.GetTranslateText());
        auto d = std::chrono::steady_clock::now();
        g_parts[0] += std::chrono::duration<double, std::milli>(b - a).count();
        g_parts[1] += std::chrono::duration<double, std::milli>(c - b).count();
        g_parts[2] += std::chrono::duration<double, std::milli>(d - c).count();
        ++n;
    }
    g_serverMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / double(n);
    g_serverCount += n;
    state.SetItemsProcessed(n);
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
BENCHMARK(BM_ServerAsync);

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
    DengineSet table[1] = {{0, const_cast<char*>("TrnSrvEJ.DocumentA.qln2"), const_cast<char*>("ej\\bin\\qlnej2A.srv")}};
    const std::string stage = platform::utf8ToCp932(QUILLON_STAGE_DIR "/");
    t.restart();
    if (g_manage.Init(stage.c_str(), 60000, FALSE, 1, table))
        g_access = g_manage.Connect(0, kWindow, 60000, FALSE);
    g_connectMs = double(t.nsecsElapsed()) / 1e6;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("engine start (dictionary load, in-process): %.1f ms\n", g_startMs);
    std::printf("server start and first connection (includes its dictionary load): %.1f ms\n", g_connectMs);
    std::printf("in-process: %.3f ms per sentence (%.0f sentences/s)\n", g_inProcessMs, 1000.0 / g_inProcessMs);
    std::printf("server, asynchronous: %.3f ms per sentence (%.0f sentences/s)\n", g_serverMs, 1000.0 / g_serverMs);
    std::printf("server overhead per sentence: %.3f ms\n", g_serverMs - g_inProcessMs);
    if (g_serverCount)
        std::printf("  of which: request 9 %.3f ms, waiting for the completion %.3f ms, request 10 %.3f ms\n",
                    g_parts[0] / double(g_serverCount), g_parts[1] / double(g_serverCount),
                    g_parts[2] / double(g_serverCount));
    g_manage.Term();
    return 0;
}
