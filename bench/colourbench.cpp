// What ANSI colours and TABs cost: appending a 64-byte line to a store of 1 M lines and a full
// repaint of the log at its end, with lines as plain firmware text and with the same number of
// bytes as coloured log lines with a TAB; and copying the whole log, coloured with its sequences
// left out against plain.
#include "bench/widgetbenchmarks.h"
#include "log/linestore.h"
#include "window/log/logview.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace
{

constexpr int kLines = 1'000'000;
constexpr int kBlockSize = 64;
constexpr QSize kViewSize(900, 600);

// One log line of 64 bytes with its CR LF, as a chatty device sends it.
QByteArray lineBlock(bool coloured)
{
    QByteArray line = coloured ? QByteArray("\x1b[0;32mI (12345) wifi:\tconnected, rssi -61\x1b[0m")
                               : QByteArray("I (12345) wifi: connected, rssi -61");
    while (line.size() < kBlockSize - 2)
        line += coloured ? '.' : '-';
    return line.left(kBlockSize - 2) + "\r\n";
}

template <typename Log> void preload(Log& log, bool coloured)
{
    constexpr int kChunk = 10'000;
    const QByteArray chunk = lineBlock(coloured).repeated(kChunk);
    for (int i = 0; i < kLines / kChunk + 1; ++i)
        log.appendText(chunk, 0);
}

void append(benchmark::State& state, bool coloured)
{
    LineStore store;
    preload(store, coloured);
    const QByteArray block = lineBlock(coloured);
    for (auto _ : state)
        store.appendText(block, 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * block.size());
}

void paint(benchmark::State& state, bool coloured)
{
    LogView view;
    view.resize(kViewSize);
    view.show();
    preload(view, coloured);
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        view.viewport()->render(&image);
    state.counters["lines"] = double(view.store().lineCount());
}

void copyAll(benchmark::State& state, bool coloured)
{
    LineStore store;
    preload(store, coloured);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.text(store.start(), store.end(), {}, true));
}

void registerAll()
{
    using benchmark::RegisterBenchmark;
    for (const bool coloured : {false, true}) {
        const std::string form = coloured ? "coloured" : "plain";
        RegisterBenchmark(("append/" + form).c_str(), append, coloured)
            ->Unit(benchmark::kNanosecond)
            ->Iterations(200'000);
        RegisterBenchmark(("paint/" + form).c_str(), paint, coloured)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(200);
        RegisterBenchmark(("copy_all/" + form).c_str(), copyAll, coloured)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    return runWidgetBenchmarks(
        argc, argv, registerAll,
        {
            {"append to 1M lines: coloured / plain", "append/coloured", "append/plain"},
            {"full repaint at 1M lines: coloured / plain", "paint/coloured", "paint/plain"},
            {"copy of 1M lines: coloured without sequences / plain", "copy_all/coloured",
             "copy_all/plain"},
        });
}
