// A saved command repeated while the log streams: the real window and worker against a device
// that answers at once and sends text at a given rate, and a repeat of a one-byte command through
// a send queue on the same connection. Prints how far apart the command reached the wire: the
// median and spread of the period against the one asked. Asserts nothing.
//
//   command_repeat_bench [period ms, 10] [seconds, 10] [bytes per second the device sends, 1.2e6]
#include "bench/instantusbapi.h"
#include "bench/streamparts.h"
#include "device/usbconnection.h"
#include "send/commandrepeat.h"
#include "send/sendqueue.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <mutex>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int period = args.value(1, QStringLiteral("10")).toInt();
    const int seconds = args.value(2, QStringLiteral("10")).toInt();
    const double rate = args.value(3, QStringLiteral("1.2e6")).toDouble();

    InstantUsbApi api(lineBlock(), rate);
    SilentTone tone;
    UsbConnection connection(api, tone);
    std::mutex mutex;
    std::vector<Clock::time_point> writes;
    api.setWriteHook([&](Clock::time_point at) {
        std::lock_guard lock(mutex);
        writes.push_back(at);
    });

    MainWindow window(connection);
    window.show();
    SendQueue queue(connection);
    CommandRepeat repeat(queue, connection);
    // Once the worker has found the device and the stream runs.
    QTimer::singleShot(1000, [&] {
        repeat.start(QStringLiteral("bench"), "p", std::chrono::milliseconds(period));
    });
    QTimer::singleShot((seconds + 1) * 1000, &application, &QApplication::quit);
    application.exec();
    repeat.stop();
    const std::uint64_t read = api.bytesRead();
    window.close();

    std::vector<double> periods;
    {
        std::lock_guard lock(mutex);
        for (std::size_t i = 1; i < writes.size(); ++i)
            periods.push_back(
                std::chrono::duration<double, std::milli>(writes[i] - writes[i - 1]).count());
    }
    std::vector<double> deviations;
    for (const double each : periods)
        deviations.push_back(std::abs(each - period));
    std::printf("asked every %d ms for %d s, the device sending %.2f MB/s (took %.2f MB/s)\n",
                period, seconds, rate / 1e6, double(read) / (seconds + 1) / 1e6);
    std::printf("sends            %zu (%.1f a second)\n", writes.size(),
                double(writes.size()) / seconds);
    std::printf("period ms        p1 %.2f  p10 %.2f  median %.2f  p90 %.2f  p99 %.2f  max %.2f\n",
                percentile(periods, 0.01), percentile(periods, 0.1), percentile(periods, 0.5),
                percentile(periods, 0.9), percentile(periods, 0.99), percentile(periods, 1.0));
    std::printf("off by ms        median %.2f  p90 %.2f  p99 %.2f\n", percentile(deviations, 0.5),
                percentile(deviations, 0.9), percentile(deviations, 0.99));
    return 0;
}
