// The main of a benchmark whose cases need widgets: offscreen unless the
// caller chose a platform, and no message box waits for a user.
#pragma once

#include "libs/mrmsg/msgApi.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

// atEnd runs after the benchmarks, while the application still stands (to
// drop widgets the cases kept).
template <class AtEnd>
int runWidgetBenchmarks(int argc, char** argv, AtEnd atEnd)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CmsgApi::SetInteractive(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    atEnd();
    return 0;
}

inline int runWidgetBenchmarks(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv, [] {});
}
