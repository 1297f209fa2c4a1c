// The capture against the terminal on the same stream: the emulated device sends 64-byte text
// blocks back to back, and quellon-capture (text to a file) and quellon-debug-terminal (its
// window, offscreen unless QT_QPA_PLATFORM says otherwise) take turns as its client, each a
// process of its own. Prints for each the rate it polled at and the CPU it used (its own process,
// not the emulator's), and the capture's figures over the terminal's. Asserts nothing.
// Run it under umockdev's preload:
//   umockdev-wrapper build/bench/capture_stream_bench [seconds] [rounds]
#include "bench/median.h"
#include "tests/e2e/builtprogram.h"
#include "tools/emulateddevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace
{

struct Figures {
    double pollsPerSecond = 0;
    double cpuShare = 0; // of one core
};

qsizetype bytesRead(EmulatedDevice& device)
{
    qsizetype total = 0;
    for (const WireEvent& event : device.record().events(WireEvent::Kind::BulkIn))
        total += qsizetype(event.bytes.size());
    return total;
}

// User and system time the process has used so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

std::optional<Figures> measure(const QString& program, const QStringList& arguments,
                               QProcessEnvironment environment, int seconds)
{
    EmulatedDevice device;
    device.plugIn();
    QProcess client;
    // Each device has a testbed of its own.
    environment.insert(QStringLiteral("UMOCKDEV_DIR"), QString::fromStdString(device.rootDir()));
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, arguments);
    const std::string packet = std::string(62, 's') + "\r\n";
    device.setStreaming({packet.begin(), packet.end()});
    if (!client.waitForStarted() || !waitFor([&] { return bytesRead(device) > 0; }, 10'000))
        return std::nullopt;

    const qsizetype startBytes = bytesRead(device);
    const double startCpu = cpuSeconds(client.processId());
    QElapsedTimer elapsed;
    elapsed.start();
    QThread::msleep(unsigned(seconds) * 1000);
    const double took = double(elapsed.elapsed()) / 1000;
    const Figures figures{double(bytesRead(device) - startBytes) / 64 / took,
                          (cpuSeconds(client.processId()) - startCpu) / took};
    client.terminate();
    client.waitForFinished(10'000);
    device.setStreaming({});
    return figures;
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
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    // The terminal's tone on ALSA's null device: no sound card is probed under the preload.
    QFile asoundrc(dir.filePath(QStringLiteral(".asoundrc")));
    asoundrc.open(QIODevice::WriteOnly);
    asoundrc.write("pcm.!default { type null }\n");
    asoundrc.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const struct {
        const char* label;
        QString program;
        QStringList arguments;
    } runs[] = {{"terminal", QString::fromStdString(builtProgram(QUELLON_TERMINAL)), {}},
                {"capture",
                 QString::fromStdString(builtProgram(QUELLON_CAPTURE)),
                 {QStringLiteral("--output"), dir.filePath(QStringLiteral("capture.log"))}}};
    constexpr int kRuns = std::size(runs);

    // The two take turns, so that a machine busy with something else weighs on both alike.
    std::vector<double> polls[kRuns];
    std::vector<double> cpu[kRuns];
    for (int round = 0; round < rounds; ++round) {
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<Figures> figures =
                measure(runs[run].program, runs[run].arguments, environment, seconds);
            if (!figures) {
                std::fprintf(stderr, "%s did not read from the emulated device\n", runs[run].label);
                return 1;
            }
            polls[run].push_back(figures->pollsPerSecond);
            cpu[run].push_back(figures->cpuShare);
        }
    }

    std::printf("%d rounds of %d s each, 64-byte text blocks streamed back to back; medians\n",
                rounds, seconds);
    // CPU a poll: what the program spends on each block, whatever rate the machine allowed.
    std::vector<double> cpuPerPoll[kRuns];
    for (int run = 0; run < kRuns; ++run)
        for (int round = 0; round < rounds; ++round)
            cpuPerPoll[run].push_back(cpu[run][round] / polls[run][round] * 1e6);
    std::printf("%-10s %10s %10s %16s %16s\n", "", "polls/s", "KB/s", "CPU % of a core",
                "CPU µs a poll");
    for (int run = 0; run < kRuns; ++run)
        std::printf("%-10s %10.0f %10.1f %16.1f %16.0f\n", runs[run].label, median(polls[run]),
                    median(polls[run]) * 64 / 1024, median(cpu[run]) * 100,
                    median(cpuPerPoll[run]));
    std::printf("capture / terminal: polls/s %.3f, CPU %.3f, CPU a poll %.3f\n",
                median(polls[1]) / median(polls[0]), median(cpu[1]) / median(cpu[0]),
                median(cpuPerPoll[1]) / median(cpuPerPoll[0]));
    return 0;
}
