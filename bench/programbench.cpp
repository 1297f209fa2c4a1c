// The whole terminal at speed: the real window and worker against a device that answers at once,
// as text or hex, as fast as the link goes or at a given rate. Prints the rate the log took, the
// gaps in the window thread's work (frame times), how long a key takes to reach the wire while the
// stream runs (in turn a key typed in the log and Enter in the send line, which sends a command),
// the window thread's CPU time per frame and the peak memory. Asserts
// nothing. With "full" the log holds 1,000,000 lines before the stream starts, so that every line
// that comes drops the oldest. A size such as 1280x960 sizes the window (441x399 else).
//
//   program_bench [text|hex] [bytes per second, 0 = as fast as it goes] [seconds] [full] [WxH]
#include "bench/instantusbapi.h"
#include "bench/streamparts.h"
#include "device/usbconnection.h"
#include "window/log/logview.h"
#include "window/mainwindow.h"
#include "window/send/sendline.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <mutex>
#include <utility>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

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

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Fills the log with a million lines of the block's text, through the view as a batch takes it.
void fillLog(LogView& log)
{
    constexpr int kLines = 1'000'000;
    constexpr int kLinesAPiece = 1000;
    QByteArray piece;
    for (int i = 0; i < kLinesAPiece; ++i)
        piece += lineBlock();
    log.beginBatch();
    for (int i = 0; i < kLines / kLinesAPiece; ++i)
        log.appendText(piece, 0);
    log.endBatch();
}

// The waits for the X server that bench/xcbwaits.cpp counts, when it is preloaded.
struct XcbWaits {
    void (*reset)() = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "quellon_xcb_waits_reset"));
    void (*read)(long*, double*, double*, long*) =
        reinterpret_cast<void (*)(long*, double*, double*, long*)>(dlsym(RTLD_DEFAULT,
                                                                         "quellon_xcb_waits"));

    long count = 0;
    long over1ms = 0;
    double totalMs = 0;
    double longestMs = 0;

    void take()
    {
        if (read)
            read(&count, &totalMs, &longestMs, &over1ms);
    }

    void print(int frames) const
    {
        if (!read)
            return;
        std::printf(
            "X server waits   %.2f a frame, %.3f ms a frame, longest %.2f ms, %ld over 1 ms\n",
            frames > 0 ? double(count) / frames : 0.0, frames > 0 ? totalMs / frames : 0.0,
            longestMs, over1ms);
    }
};

// Counts the frames the log's viewport is painted, and those that paint all of it.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++frames;
        whole += static_cast<QPaintEvent*>(event)->rect() == static_cast<QWidget*>(watched)->rect();
        return false;
    }
    int frames = 0;
    int whole = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own: the user's look does not change the figures, nor the bench the user's
    // send line.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool hex = args.value(1) == QLatin1String("hex");
    const double rate = args.value(2, QStringLiteral("0")).toDouble();
    const int seconds = args.value(3, QStringLiteral("10")).toInt();
    const bool full = args.mid(4).contains(QLatin1String("full"));
    QSize size(441, 399);
    for (const QString& arg : args.mid(4)) {
        if (const QStringList sides = arg.split(u'x'); sides.size() == 2)
            size = QSize(sides[0].toInt(), sides[1].toInt());
    }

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

    // A key's first byte on the wire, by where the key was pressed: the log or the send line.
    enum From { Log, Line };
    std::mutex keyMutex;
    Clock::time_point keySent;
    From keyFrom = Log;
    bool keyWaits = false;
    std::vector<double> keyToWire[2];
    api.setWriteHook([&](Clock::time_point at) {
        std::lock_guard lock(keyMutex);
        // The command's line ending follows its first byte.
        if (!std::exchange(keyWaits, false))
            return;
        keyToWire[keyFrom].push_back(milliseconds(at - keySent));
    });

    MainWindow window(connection);
    window.resize(size);
    window.show();
    window.findChild<QCheckBox*>(QStringLiteral("hexSwitch"))->setChecked(hex);
    auto* log = window.findChild<LogView*>(QStringLiteral("logView"));
    if (full)
        fillLog(*log);
    PaintCounter paints;
    log->viewport()->installEventFilter(&paints);

    auto* line = window.findChild<SendLine*>(QStringLiteral("sendLine"));
    line->action()->setChecked(true);
    auto* field = line->findChild<QLineEdit*>(QStringLiteral("sendLineField"));
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        // In turn: k typed in the log, and the command k sent by Enter in the send line.
        const From from = keyFrom == Log ? Line : Log;
        QWidget* target = log;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        if (from == Line) {
            field->setText(QStringLiteral("k"));
            target = field;
        }
        {
            std::lock_guard lock(keyMutex);
            keySent = Clock::now();
            keyFrom = from;
            keyWaits = true;
        }
        QCoreApplication::sendEvent(target, from == Line ? &enter : &press);
    });
    typing.start(100);

    const auto started = Clock::now();
    std::uint64_t readAtStart = 0;
    double cpuAtStart = 0;
    XcbWaits xcbWaits;
    int framesAtStart = 0;
    int wholeAtStart = 0;
    QTimer::singleShot(1000, [&] {
        readAtStart = api.bytesRead();
        busy.clear();
        {
            std::lock_guard lock(keyMutex);
            keyToWire[Log].clear();
            keyToWire[Line].clear();
        }
        cpuAtStart = threadCpuMilliseconds();
        framesAtStart = paints.frames;
        wholeAtStart = paints.whole;
        if (xcbWaits.reset)
            xcbWaits.reset();
    });
    QTimer::singleShot((seconds + 1) * 1000, &application, &QApplication::quit);
    application.exec();
    const double measured = std::chrono::duration<double>(Clock::now() - started).count() - 1;
    const double cpu = threadCpuMilliseconds() - cpuAtStart;
    const int frames = paints.frames - framesAtStart;
    const int whole = paints.whole - wholeAtStart;
    xcbWaits.take();
    const std::size_t lines = log->store().endId() - log->store().firstId();
    window.close();

    std::printf("mode %s, asked %s, %zu lines in the log at the end\n", hex ? "hex" : "text",
                rate > 0 ? qPrintable(QStringLiteral("%1 MB/s").arg(rate / 1e6))
                         : "as fast as it goes",
                lines);
    std::printf("delivered        %.2f MB/s\n",
                double(api.bytesRead() - readAtStart) / measured / 1e6);
    std::printf("frame gap ms     p50 %.2f  p99 %.2f  max %.2f  (%zu ticks of a 1 ms timer)\n",
                percentile(busy, 0.5), percentile(busy, 0.99), percentile(busy, 1.0), busy.size());
    std::printf("key to wire ms   p50 %.2f  p99 %.2f  (%zu keys typed in the log)\n",
                percentile(keyToWire[Log], 0.5), percentile(keyToWire[Log], 0.99),
                keyToWire[Log].size());
    std::printf("                 p50 %.2f  p99 %.2f  (%zu commands sent from the send line)\n",
                percentile(keyToWire[Line], 0.5), percentile(keyToWire[Line], 0.99),
                keyToWire[Line].size());
    std::printf("window thread    %.2f ms CPU a frame, %.1f frames/s (%d %% drawn whole), %.0f %% "
                "of a core\n",
                frames > 0 ? cpu / frames : 0.0, frames / measured,
                frames > 0 ? 100 * whole / frames : 0, cpu / measured / 10);
    xcbWaits.print(frames);
    std::printf("peak RSS         %.0f MB\n", peakRssMegabytes());
    return 0;
}
