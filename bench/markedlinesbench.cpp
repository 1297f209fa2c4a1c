// What marks cost at their worst, a million of them: marking a million lines at once (Select all,
// Ctrl+Shift+M), marking and unmarking one line among them, going to the next mark, and the drop of
// the oldest marked line as the store drops its oldest line.
#include "log/markedlines.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{

constexpr std::uint64_t kMarks = 1'000'000;

// Every other line of two million marked: no range is whole, each toggle of one line merges.
MarkedLines everyOtherLine()
{
    MarkedLines marks;
    for (std::uint64_t id = 0; id < 2 * kMarks; id += 2)
        marks.toggle(id, id);
    return marks;
}

void BM_markAMillionLinesAtOnce(benchmark::State& state)
{
    for (auto _ : state) {
        MarkedLines marks;
        marks.toggle(0, kMarks - 1);
        benchmark::DoNotOptimize(marks.ids().data());
    }
}

void BM_markAndUnmarkOneAmongAMillion(benchmark::State& state)
{
    MarkedLines marks = everyOtherLine();
    for (auto _ : state) {
        marks.toggle(kMarks + 1, kMarks + 1);
        marks.toggle(kMarks + 1, kMarks + 1);
    }
}

void BM_nextAmongAMillion(benchmark::State& state)
{
    const MarkedLines marks = everyOtherLine();
    std::uint64_t from = 0;
    for (auto _ : state) {
        from = *marks.next(from);
        benchmark::DoNotOptimize(from);
    }
}

// Each iteration drops one more of the million, as the store drops its oldest lines one by one.
void BM_dropTheOldestOfAMillion(benchmark::State& state)
{
    MarkedLines marks = everyOtherLine();
    std::uint64_t firstId = 0;
    for (auto _ : state) {
        firstId += 2;
        marks.dropBefore(firstId);
    }
}

} // namespace

BENCHMARK(BM_markAMillionLinesAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_markAndUnmarkOneAmongAMillion)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_nextAmongAMillion);
BENCHMARK(BM_dropTheOldestOfAMillion)->Iterations(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
