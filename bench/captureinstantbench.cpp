// The capture against the terminal on a device that answers at once (no emulator to set the
// pace): each in turn in this process, reading 64-byte text blocks as fast as it goes and at
// the full-speed USB rate, 1.2 MB/s. The capture writes the text to /dev/null, so that no disk
// weighs on it; the terminal shows it in its window (offscreen unless QT_QPA_PLATFORM says
// otherwise). Prints the rate each took and
// the CPU the process used meanwhile, and the capture's figures over the terminal's. Asserts
// nothing.
//
//   capture_instant_bench [seconds] [rounds]
#include "bench/instantusbapi.h"
#include "bench/median.h"
#include "capture/capturesession.h"
#include "capture/quiettone.h"
#include "device/usbconnection.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

struct Figures {
    double megabytesPerSecond = 0;
    double cpuShare = 0; // of one core
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return double(time.tv_sec) + double(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QByteArray lineBlock()
{
    QByteArray block;
    for (int i = 0; i < 62; ++i)
        block += char('!' + i % 90);
    return block + "\r\n";
}

// Runs the event loop for a second to settle, then for seconds measured; then stop().
Figures measure(InstantUsbApi& api, int seconds, const std::function<void()>& stop)
{
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();

    const std::uint64_t bytesAtStart = api.bytesRead();
    const double cpuAtStart = cpuSeconds();
    const auto started = Clock::now();
    QEventLoop run;
    QTimer::singleShot(seconds * 1000, &run, &QEventLoop::quit);
    run.exec();
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    const Figures figures{double(api.bytesRead() - bytesAtStart) / took / 1e6,
                          (cpuSeconds() - cpuAtStart) / took};
    stop();
    return figures;
}

Figures terminal(double rate, int seconds)
{
    InstantUsbApi api(lineBlock(), rate);
    QuietTone tone;
    UsbConnection connection(api, tone);
    MainWindow window(connection);
    window.show();
    return measure(api, seconds, [&] { window.close(); });
}

Figures capture(double rate, int seconds, const QString& output)
{
    InstantUsbApi api(lineBlock(), rate);
    QuietTone tone;
    UsbConnection connection(api, tone);
    CaptureOptions options;
    options.outputPath = output;
    const int noInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    CaptureSession session(connection, options, noInput, STDOUT_FILENO);
    session.start();
    const Figures figures = measure(api, seconds, [&] { session.interrupt(); });
    ::close(noInput);
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString output = QStringLiteral("/dev/null");

    std::printf("%d rounds of %d s each, 64-byte text blocks; medians\n", rounds, seconds);
    // CPU a megabyte: what the program spends on the data, whatever share of the machine it got.
    std::printf("%-22s %12s %16s %14s\n", "", "MB/s taken", "CPU % of a core", "CPU ms a MB");
    for (const double rate : {0.0, 1.2e6}) {
        std::vector<double> taken[2];
        std::vector<double> cpu[2];
        std::vector<double> cpuPerMegabyte[2];
        // The two take turns, so that a machine busy with something else weighs on both alike.
        for (int round = 0; round < rounds; ++round) {
            const Figures window = terminal(rate, seconds);
            const Figures file = capture(rate, seconds, output);
            for (const auto& [run, figures] : {std::pair{0, window}, std::pair{1, file}}) {
                taken[run].push_back(figures.megabytesPerSecond);
                cpu[run].push_back(figures.cpuShare);
                cpuPerMegabyte[run].push_back(figures.cpuShare / figures.megabytesPerSecond * 1e3);
            }
        }
        const char* pace = rate > 0 ? "at 1.2 MB/s" : "unpaced";
        for (const int run : {0, 1})
            std::printf("%-10s %-11s %12.2f %16.1f %14.1f\n", run == 0 ? "terminal" : "capture",
                        pace, median(taken[run]), median(cpu[run]) * 100,
                        median(cpuPerMegabyte[run]));
        std::printf("capture / terminal %-11s: MB/s %.3f, CPU %.3f, CPU a MB %.3f\n", pace,
                    median(taken[1]) / median(taken[0]), median(cpu[1]) / median(cpu[0]),
                    median(cpuPerMegabyte[1]) / median(cpuPerMegabyte[0]));
    }
    return 0;
}
