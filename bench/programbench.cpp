// The whole terminal at speed: the real window and worker against a device that answers at once,
// as text or hex, as fast as the link goes or at a given rate. Prints the rate the log took, the
// gaps in the window thread's work (frame times), how long a typed key takes to reach the wire
// while the stream runs, and the peak memory. Asserts nothing.
//
//   program_bench [text|hex] [bytes per second, 0 = as fast as it goes] [seconds]
#include "bench/instantusbapi.h"
#include "device/tone.h"
#include "device/usbconnection.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

class SilentTone : public Tone
{
public:
    bool beep() override { return true; }
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

double peakRssMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// 62 printable characters and CR LF, as a chatty device sends a line.
QByteArray lineBlock()
{
    QByteArray block;
    for (int i = 0; i < 62; ++i)
        block += char('!' + i % 90);
    return block + "\r\n";
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool hex = args.value(1) == QLatin1String("hex");
    const double rate = args.value(2, QStringLiteral("0")).toDouble();
    const int seconds = args.value(3, QStringLiteral("10")).toInt();

    InstantUsbApi api(lineBlock(), rate);
    SilentTone tone;
    UsbConnection connection(api, tone);

    // The window thread's frames, seen from a 1 ms timer: each gap between its ticks is as long
    // as the longest thing the thread did in between (a batch, a paint, a key).
    std::vector<double> busy;
    Clock::time_point lastTick = Clock::now();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        busy.push_back(milliseconds(now - lastTick));
        lastTick = now;
    });
    probe.start(1);

    std::mutex keyMutex;
    Clock::time_point keySent;
    std::vector<double> keyToWire;
    api.setWriteHook([&](Clock::time_point at) {
        std::lock_guard lock(keyMutex);
        keyToWire.push_back(milliseconds(at - keySent));
    });

    MainWindow window(connection);
    window.resize(441, 399);
    window.show();
    window.findChild<QCheckBox*>(QStringLiteral("hexSwitch"))->setChecked(hex);
    QWidget* log = window.findChild<QWidget*>(QStringLiteral("logView"));

    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        {
            std::lock_guard lock(keyMutex);
            keySent = Clock::now();
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
        QCoreApplication::sendEvent(log, &press);
    });
    typing.start(100);

    const auto started = Clock::now();
    std::uint64_t readAtStart = 0;
    QTimer::singleShot(1000, [&] {
        readAtStart = api.bytesRead();
        busy.clear();
    });
    QTimer::singleShot((seconds + 1) * 1000, &application, &QApplication::quit);
    application.exec();
    const double measured = std::chrono::duration<double>(Clock::now() - started).count() - 1;
    window.close();

    std::printf("mode %s, asked %s\n", hex ? "hex" : "text",
                rate > 0 ? qPrintable(QStringLiteral("%1 MB/s").arg(rate / 1e6))
                         : "as fast as it goes");
    std::printf("delivered        %.2f MB/s\n",
                double(api.bytesRead() - readAtStart) / measured / 1e6);
    std::printf("frame gap ms     p50 %.2f  p99 %.2f  max %.2f  (%zu ticks of a 1 ms timer)\n",
                percentile(busy, 0.5), percentile(busy, 0.99), percentile(busy, 1.0), busy.size());
    std::printf("key to wire ms   p50 %.2f  p99 %.2f  (%zu keys)\n", percentile(keyToWire, 0.5),
                percentile(keyToWire, 0.99), keyToWire.size());
    std::printf("peak RSS         %.0f MB\n", peakRssMegabytes());
    return 0;
}
