// A font change (Ctrl+=) in a log view whose size is kept in a large settings file (42 MB by
// default), the way the window kept it before (QSettings set and synced on the window thread) and
// the way it does now (Settings: kept in memory, written by a thread of its own). Prints for each
// the window thread's longest block from the key press until the file holds the new size (a 4 ms
// timer's longest wait) and how long that took, beside an idle window's longest wait over as
// long; and how long each read the file at start. Asserts nothing.
//   build/bench/settings_bench [rounds, 3] [megabytes, 42]
#include "bench/framewatch.h"
#include "bench/median.h"
#include "window/common/settings.h"
#include "window/log/logview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace
{

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lines of about 100 bytes in a section of their own, as a long history would be kept.
void writeLargeFile(const QString& path, int megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write("[log]\nfontSize=8\n[history]\n");
    const QByteArray text(88, 'x');
    for (qint64 i = 0; file.size() < qint64(megabytes) * 1'000'000; ++i)
        file.write("entry" + QByteArray::number(i).rightJustified(7, '0') + '=' + text + '\n');
}

// Which file is at path: a write replaces it with a new one (QSaveFile).
ino_t fileAt(const QString& path)
{
    struct stat status {
    };
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

struct Figures {
    double blockMs = 0;
    double writtenMs = 0;
};

// One Ctrl+= in view, whose fontSizeChanged is connected to what keeps the size.
Figures fontChange(LogView& view, const QString& path)
{
    const int points = view.fontSize() + 1;
    const ino_t before = fileAt(path);
    QElapsedTimer since;
    since.start();
    Figures figures;
    {
        FrameWatch watch;
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
        if (!QTest::qWaitFor([&] { return fileAt(path) != before; }, 120'000)) {
            std::fprintf(stderr, "settings_bench: the file was not written within 120 s\n");
            std::exit(1);
        }
        figures.writtenMs = ms(since);
        // The timer's last wait, up to the moment the file was found written.
        QTest::qWait(10);
        figures.blockMs = double(watch.longestMs());
    }
    if (Settings(path).fontSize() != points) {
        std::fprintf(stderr, "settings_bench: the file does not hold the new size\n");
        std::exit(1);
    }
    return figures;
}

// How the size was kept before: set and synced at once, on the window thread.
std::unique_ptr<QObject> keepAsBefore(LogView& view, const QString& path)
{
    QElapsedTimer reading;
    reading.start();
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    std::printf("  before: read at start %7.1f ms\n", ms(reading));
    QObject::connect(&view, &LogView::fontSizeChanged, settings.get(), [s = settings.get()](int p) {
        s->setValue(QStringLiteral("log/fontSize"), p);
        s->sync();
    });
    return settings;
}

void measure(int rounds, const QString& path)
{
    LogView view;
    view.resize(800, 600);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        std::abort();
    std::vector<double> block[2], written[2], idle;
    for (int round = 0; round < rounds; ++round) {
        {
            const std::unique_ptr<QObject> before = keepAsBefore(view, path);
            const Figures figures = fontChange(view, path);
            block[0].push_back(figures.blockMs);
            written[0].push_back(figures.writtenMs);
        }
        QElapsedTimer reading;
        reading.start();
        Settings now(path);
        std::printf("  now:    read at start %7.1f ms\n", ms(reading));
        const QMetaObject::Connection keeping =
            QObject::connect(&view, &LogView::fontSizeChanged, &view,
                             [&now](int points) { now.setFontSize(points); });
        const Figures figures = fontChange(view, path);
        block[1].push_back(figures.blockMs);
        written[1].push_back(figures.writtenMs);
        QObject::disconnect(keeping);
        // What the machine's load alone costs the window thread over as long a time.
        const FrameWatch watch;
        QTest::qWait(int(figures.writtenMs));
        idle.push_back(double(watch.longestMs()));
    }
    std::printf("font change, median of %d: window's longest block %7.1f ms -> %5.1f ms (an idle "
                "window's over as long: %5.1f ms); in the file after %7.1f ms -> %7.1f ms\n",
                rounds, median(block[0]), median(block[1]), median(idle), median(written[0]),
                median(written[1]));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 42;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quellon-debug-terminal.conf"));
    writeLargeFile(path, megabytes);
    std::printf("settings file %.1f MB\n", double(QFile(path).size()) / 1e6);
    measure(rounds, path);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
