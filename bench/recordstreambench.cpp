// The whole terminal against the emulated device streaming at its top rate, with no record, a
// text record and a raw record: the worker's poll rate and the window's longest frame for each.
// Run it under umockdev's preload:
//   umockdev-wrapper build/bench/record_stream_bench [seconds] [rounds]
#include "bench/framewatch.h"
#include "bench/median.h"
#include "tests/e2e/emulatedterminal.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{

struct Figures {
    double pollsPerSecond = 0;
    qint64 longestFrameMs = 0;
};

// Adds up the payload of the bulk reads the device has on record so far, so a stretch of time is
// measured as the difference between two calls.
qsizetype bytesRead(EmulatedDevice& device)
{
    qsizetype total = 0;
    for (const WireEvent& event : device.record().events(WireEvent::Kind::BulkIn))
        total += qsizetype(event.bytes.size());
    return total;
}

// Builds a terminal, device and window of its own for each call; nullopt means that no byte was
// read within 10 s of the streaming being set.
std::optional<Figures> measure(const RecordTarget& record, int seconds)
{
    EmulatedTerminal terminal;
    EmulatedDevice& device = terminal.device;
    MainWindow window(terminal.connection, record);
    window.show();
    device.plugIn();
    // 62 characters with CR LF make 64 bytes, the block size the rate below divides by.
    const std::string packet = std::string(62, 's') + "\r\n";
    device.setStreaming({packet.begin(), packet.end()});
    if (!QTest::qWaitFor([&] { return bytesRead(device) > 0; }, 10'000))
        return std::nullopt;

    // Start-up stays out of the figures: the bytes read until now are subtracted, and the frame
    // watch begins only here.
    const qsizetype startBytes = bytesRead(device);
    QElapsedTimer elapsed;
    elapsed.start();
    FrameWatch frames;
    QTest::qWait(seconds * 1000);
    // The wait can last longer than asked, so the rate uses the time that really passed.
    const double took = double(elapsed.elapsed()) / 1000;
    const qsizetype bytes = bytesRead(device) - startBytes;
    window.close();
    // Counts one poll per 64 bytes: 1,920,000 bytes in 3 s are 30,000 blocks, or 10,000 polls/s.
    return Figures{double(bytes) / 64 / took, frames.longestMs()};
}

} // namespace

int main(int argc, char* argv[])
{
    if (!EmulatedDevice::preloadActive()) {
        std::fprintf(stderr,
                     "run under umockdev's preload: umockdev-wrapper %s [seconds] [rounds]\n",
                     argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument becomes 1, as do 0 and
    // negative ones; the default applies only when it is left out.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    // The run without a record has to stay first: the last column divides by the median of
    // polls[0].
    const struct {
        const char* label;
        RecordTarget record;
    } runs[] = {{"no record", {}},
                {"text record", {dir.filePath(QStringLiteral("r.log")), RecordFormat::Text}},
                {"raw record", {dir.filePath(QStringLiteral("r.bin")), RecordFormat::Raw}}};
    constexpr int kRuns = std::size(runs);

    // The three take turns, so that a machine busy with something else weighs on all alike.
    std::vector<double> polls[kRuns];
    std::vector<double> frames[kRuns];
    for (int round = 0; round < rounds; ++round) {
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<Figures> figures = measure(runs[run].record, seconds);
            // One failed run ends the benchmark, and the figures of earlier rounds are not
            // printed.
            if (!figures) {
                std::fprintf(stderr, "the terminal did not read from the emulated device\n");
                return 1;
            }
            polls[run].push_back(figures->pollsPerSecond);
            frames[run].push_back(double(figures->longestFrameMs));
        }
    }

    std::printf("%d rounds of %d s each, 64-byte blocks streamed back to back; medians\n", rounds,
                seconds);
    std::printf("%-12s %10s %10s %22s %20s\n", "", "polls/s", "KB/s", "longest frame ms",
                "poll rate / none");
    for (int run = 0; run < kRuns; ++run) {
        const double rate = median(polls[run]);
        // At 10,000 polls/s the row shows 625.0 KB/s; 9,500 against 10,000 without a record gives
        // 0.950.
        std::printf("%-12s %10.0f %10.1f %13.0f (max %3.0f) %20.3f\n", runs[run].label, rate,
                    rate * 64 / 1024, median(frames[run]),
                    *std::max_element(frames[run].begin(), frames[run].end()),
                    rate / median(polls[0]));
    }
    return 0;
}
