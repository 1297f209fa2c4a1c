// A paste through the whole terminal: the real window, its worker and the send queue, against the
// emulated device (umockdev) and against a device that takes every byte at once. Prints the bytes
// per second the device got and the window's longest frame while the paste ran, beside its
// longest frame over a quiet time in the same window. Asserts nothing. Under umockdev's preload:
//   umockdev-wrapper build/bench/paste_bench [kilobytes, 100] [rounds, 1]
#include "bench/framewatch.h"
#include "bench/instantusbapi.h"
#include "bench/median.h"
#include "terminal/statustexts.h"
#include "tests/e2e/emulatedterminal.h"
#include "tests/e2e/terminalrequests.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace
{

struct Figures {
    double bytesPerSecond = 0;
    double seconds = 0;
    qint64 pasteFrameMs = 0;
    qint64 quietFrameMs = 0;
};

// Lines of 63 characters: with its line break, each is 64 bytes on the wire.
QString pasteText(qint64 bytes)
{
    QString text;
    for (qint64 line = 0; line < bytes / 64; ++line)
        text += QString(63, QChar(char16_t(u'a' + line % 26))) + u'\n';
    return text;
}

std::optional<Figures> measure(UsbConnection& connection, const std::function<qint64()>& received,
                               qint64 bytes)
{
    MainWindow window(connection);
    window.show();
    auto* status = window.findChild<QLabel*>(QStringLiteral("statusText"));
    if (!QTest::qWaitFor([&] { return status->text() == statustexts::connected(); }, 15'000))
        return std::nullopt;
    QTest::qWait(500);
    QApplication::clipboard()->setText(pasteText(bytes));
    const qint64 before = received();

    QElapsedTimer took;
    took.start();
    std::optional<FrameWatch> pasting(std::in_place);
    QTest::keyClick(window.findChild<QWidget*>(QStringLiteral("logView")), Qt::Key_V,
                    Qt::ControlModifier | Qt::ShiftModifier);
    if (!QTest::qWaitFor([&] { return received() - before >= bytes; }, 3'600'000))
        return std::nullopt;
    Figures figures;
    figures.seconds = double(took.elapsed()) / 1000;
    figures.bytesPerSecond = double(bytes) / figures.seconds;
    figures.pasteFrameMs = pasting->longestMs();
    pasting.reset();

    // The same window with nothing sent, for as long (at most 10 s).
    FrameWatch quiet;
    QTest::qWait(int(std::min(figures.seconds, 10.0) * 1000));
    figures.quietFrameMs = quiet.longestMs();
    window.close();
    return figures;
}

class SilentTone : public Tone
{
public:
    bool beep() override { return true; }
};

std::optional<Figures> againstInstantDevice(qint64 bytes)
{
    // A quiet device: ten 64-byte blocks a second come in while the paste goes out.
    InstantUsbApi api(QByteArray(62, 'r') + "\r\n", 640);
    std::atomic<qint64> taken{0};
    api.setWriteHook([&](InstantUsbApi::Clock::time_point) { ++taken; });
    SilentTone tone;
    UsbConnection connection(api, tone);
    return measure(
        connection, [&] { return taken.load(); }, bytes);
}

std::optional<Figures> againstEmulatedDevice(qint64 bytes)
{
    EmulatedTerminal terminal;
    std::atomic<qint64> taken{0};
    terminal.device.setOutListener(
        [&](const std::vector<std::uint8_t>& out) { taken += qint64(out.size()); });
    terminal.device.plugIn();
    const std::optional<Figures> figures = measure(
        terminal.connection, [&] { return taken.load(); }, bytes);
    // The key request's 1 ms time-out is short for the emulator's socket trips.
    const auto cancelled = terminal.device.record().events(WireEvent::Kind::Cancelled);
    const auto timedOut = std::count_if(cancelled.begin(), cancelled.end(), [](const auto& event) {
        return event.setup == terminalrequests::kKeySetup;
    });
    std::printf("  (emulated: %lld of %lld key requests timed out)\n",
                static_cast<long long>(timedOut), static_cast<long long>(bytes));
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!EmulatedDevice::preloadActive()) {
        std::fprintf(stderr,
                     "run under umockdev's preload: umockdev-wrapper %s [kilobytes] [rounds]\n",
                     argv[0]);
        return 1;
    }
    // The user's own pauses must not slow the paste.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    const qint64 bytes = (argc > 1 ? std::max(1, std::atoi(argv[1])) : 100) * 1024;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    const struct {
        const char* label;
        std::optional<Figures> (*run)(qint64);
    } devices[] = {{"instant", againstInstantDevice}, {"emulated", againstEmulatedDevice}};
    std::printf("a paste of %lld bytes in lines of 64, no pauses; medians of %d round(s)\n",
                static_cast<long long>(bytes), rounds);
    std::printf("%-10s %12s %10s %18s %18s\n", "device", "bytes/s", "took s", "longest frame ms",
                "quiet frame ms");
    for (const auto& device : devices) {
        std::vector<double> rate, took, pasteFrame, quietFrame;
        for (int round = 0; round < rounds; ++round) {
            const std::optional<Figures> figures = device.run(bytes);
            if (!figures) {
                std::fprintf(stderr, "%s: the paste did not reach the device\n", device.label);
                return 1;
            }
            rate.push_back(figures->bytesPerSecond);
            took.push_back(figures->seconds);
            pasteFrame.push_back(double(figures->pasteFrameMs));
            quietFrame.push_back(double(figures->quietFrameMs));
        }
        std::printf("%-10s %12.0f %10.2f %18.0f %18.0f\n", device.label, median(rate), median(took),
                    median(pasteFrame), median(quietFrame));
    }
    return 0;
}
