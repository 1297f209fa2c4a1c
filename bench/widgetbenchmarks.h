#pragma once

#include "bench/ratioreporter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

// The main of a benchmark of widgets: an offscreen application unless a platform is chosen, the
// benchmarks registerAll registers, and the ratios after their table.
template <typename Register>
int runWidgetBenchmarks(int argc, char* argv[], Register registerAll,
                        std::vector<RatioReporter::Pair> ratios)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
