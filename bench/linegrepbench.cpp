// What --grep costs the capture's worker: lines of a test run through three patterns, and the
// time the matcher takes to give up on a line that backtracks without end, 100,000 a's and a '!'
// against (a+)+$.
#include "capture/linegrep.h"

#include <benchmark/benchmark.h>

namespace
{

const QStringList kPatterns{QStringLiteral("^Тест \\d+: ошибка"), QStringLiteral("FAIL"),
                            QStringLiteral("TESTS PASSED$")};

void ordinaryLines(benchmark::State& state)
{
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("Тест %1: ok, 24 измерения, 0 отклонений\n").arg(i).toUtf8();
    LineGrep grep(kPatterns, false, [](const QString&) {});
    for (auto _ : state)
        benchmark::DoNotOptimize(grep.feed(text));
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(ordinaryLines)->Unit(benchmark::kMicrosecond);

void givingUp(benchmark::State& state)
{
    const QByteArray line = QByteArray(state.range(0), 'a') + "!\n";
    LineGrep grep({QStringLiteral("(a+)+$")}, false, [](const QString&) {});
    for (auto _ : state)
        benchmark::DoNotOptimize(grep.feed(line));
}
BENCHMARK(givingUp)->Arg(30)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
