// What a running record adds to each 64-byte block on the worker's thread: the block shown as
// text or hex through the recorder, with no record, a text record (with and without the times of
// the lines) and a raw record. The writing itself happens on the record's own thread. And what a
// record holds in memory behind a pipe whose reader is slow: the bound is 32 MB, with what is
// being written.
#include "bench/ratioreporter.h"
#include "record/recorder.h"
#include "terminal/logformatter.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// The window's side costs nothing here, so only the recorder's share is measured.
class NullLog : public LogSink
{
public:
    void addLine(const QString&, LineTime) override {}
    void appendText(const QByteArray&, LineTime) override {}
    void endLine() override {}
    void scrollToEnd() override {}
    void clear() override {}
};

QByteArray lineBlock()
{
    QByteArray block;
    for (int i = 0; i < 62; ++i)
        block += char('!' + i % 90);
    return block + "\r\n";
}

// In the order of RecordFormat after None.
enum class Mode { None, Text, Times, Raw };

void block(benchmark::State& state, Mode mode, bool hex)
{
    QTemporaryDir dir;
    NullLog log;
    Recorder recorder(log);
    if (mode != Mode::None)
        recorder.start({dir.filePath(QStringLiteral("r")), RecordFormat(int(mode) - 1)});
    // A clock that moves 1 ms per block: blocks follow each other without separators.
    auto now = std::chrono::steady_clock::time_point();
    LogFormatter formatter(
        recorder, [&now] { return now += std::chrono::milliseconds(1); },
        [](LineTime) { return QStringLiteral("12:00:00"); });
    const QByteArray data = lineBlock();
    for (auto _ : state) {
        recorder.received(data);
        if (hex)
            formatter.showAsHex(data);
        else
            formatter.showAsText(data);
    }
    recorder.stop();
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_text_noRecord(benchmark::State& state)
{
    block(state, Mode::None, false);
}
void BM_text_textRecord(benchmark::State& state)
{
    block(state, Mode::Text, false);
}
void BM_text_timesRecord(benchmark::State& state)
{
    block(state, Mode::Times, false);
}
void BM_text_rawRecord(benchmark::State& state)
{
    block(state, Mode::Raw, false);
}
void BM_hex_noRecord(benchmark::State& state)
{
    block(state, Mode::None, true);
}
void BM_hex_textRecord(benchmark::State& state)
{
    block(state, Mode::Text, true);
}

// The process's resident memory now, from /proc, in bytes.
double residentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    }
    return 0;
}

// A raw record at 20 MB/s into a FIFO whose reader takes 1.3 MB/s, for 5 s: the most memory
// the process held above what it held before, sampled every 10 ms.
void BM_raw_slowReader(benchmark::State& state)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    mkfifo(fifo.constData(), 0600);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    fcntl(reader, F_SETFL, 0);
    NullLog log;
    Recorder recorder(log);
    recorder.start({QFile::decodeName(fifo), RecordFormat::Raw});
    const QByteArray data = lineBlock();
    std::atomic<bool> running{true};
    std::thread slowReader([&] {
        char buffer[65536];
        while (running && read(reader, buffer, sizeof buffer) > 0)
            std::this_thread::sleep_for(50ms);
        while (read(reader, buffer, sizeof buffer) > 0) {
        }
    });
    const double before = residentBytes();
    std::atomic<double> peak{0};
    std::thread sampler([&] {
        while (running) {
            peak = std::max(peak.load(), residentBytes() - before);
            std::this_thread::sleep_for(10ms);
        }
    });
    for (auto _ : state) {
        for (int step = 0; step < 100; ++step) {
            for (int i = 0; i < 1024 * 1024 / 64; ++i)
                recorder.received(data);
            std::this_thread::sleep_for(50ms);
        }
    }
    running = false;
    sampler.join();
    state.counters["peak_MB"] = peak / (1024 * 1024);
    recorder.stop();
    slowReader.join();
    ::close(reader);
}

// Fixed counts: a run long enough to fill the 32 MB queue would measure dropping, not writing.
BENCHMARK(BM_text_noRecord)->Iterations(200'000);
BENCHMARK(BM_text_textRecord)->Iterations(200'000);
BENCHMARK(BM_text_timesRecord)->Iterations(200'000);
BENCHMARK(BM_text_rawRecord)->Iterations(200'000);
BENCHMARK(BM_hex_noRecord)->Iterations(100'000);
BENCHMARK(BM_hex_textRecord)->Iterations(100'000);
BENCHMARK(BM_raw_slowReader)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"text block, text record / none", "BM_text_textRecord", "BM_text_noRecord"},
         {"text block, record with times / none", "BM_text_timesRecord", "BM_text_noRecord"},
         {"text block, raw record / none", "BM_text_rawRecord", "BM_text_noRecord"},
         {"hex block, text record / none", "BM_hex_textRecord", "BM_hex_noRecord"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
