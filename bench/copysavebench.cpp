// Copy and save of a full log (1 M lines, as text, as text with each line's time, and as hex rows),
// the way the window did them before (the whole text built, and the file written, on the window
// thread) and the way it does now (a snapshot on the window thread, the rest on a thread of the
// pool). Prints for each the window thread's longest block (the call itself, and the longest a 4 ms
// timer waited from the call until the snapshot is given back), the time until the clipboard or the
// file holds the text, for a copy how much the process grew while the clipboard holds it, against
// the size of the UTF-8 text it holds, and how far above where it started the process peaked
// meanwhile (now only). Asserts nothing.
//   build/bench/copy_save_bench [rounds, 3]
#include "bench/framewatch.h"
#include "bench/median.h"
#include "window/log/logactions.h"
#include "window/log/logcopier.h"
#include "window/log/logsaver.h"
#include "window/log/logview.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace
{

double rssMb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The resident set's high-water mark, from the last resetPeak on.
double peakRssMb()
{
    double peak = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long kb = 0;
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                peak = double(kb) * 1024 / 1e6;
        }
        std::fclose(status);
    }
    return peak;
}

void resetPeak()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void forgetClipboard()
{
    QApplication::clipboard()->clear();
    QApplication::processEvents();
    malloc_trim(0);
}

struct Figures {
    double blockMs = 0, readyMs = 0, grownMb = 0, gapMs = 0, textMb = 0, peakMb = 0;
};

// Runs the window's event loop, as the program does, until the loop is quit or a minute passes.
void runLoop(QEventLoop& loop, const char* what)
{
    QTimer::singleShot(60'000, &loop, [&loop] { loop.exit(1); });
    if (loop.exec() != 0)
        std::fprintf(stderr, "copy_save_bench: the %s did not end within 60 s\n", what);
}

// What the machine's load alone makes the window wait, to hold the gaps against.
double idleGapMs()
{
    const FrameWatch watch;
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(watch.longestMs());
}

double clipboardMb()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? double(data->data(QStringLiteral("text/plain;charset=utf-8")).size()) / 1e6 : 0;
}

// Before: the text built on the window thread and given to the clipboard as a QString.
Figures copyBefore(LogView& view)
{
    forgetClipboard();
    const double base = rssMb();
    QElapsedTimer timer;
    timer.start();
    QApplication::clipboard()->setText(view.shownText(view.store().start(), view.store().end()));
    const double block = ms(timer);
    return {block, block, rssMb() - base, block, clipboardMb()};
}

Figures copyNow(LogView& view)
{
    forgetClipboard();
    const double base = rssMb();
    resetPeak();
    QEventLoop loop;
    QObject::connect(&view.copier(), &LogCopier::buildFinished, &loop, &QEventLoop::quit);
    const FrameWatch watch;
    QElapsedTimer timer;
    timer.start();
    view.copier().copy(view.store(), view.store().start(), view.store().end(), view.lineTimes(),
                       view.coloursShown());
    const double block = ms(timer);
    runLoop(loop, "copy");
    const double ready = ms(timer);
    const double grown = rssMb() - base;
    const double peak = peakRssMb() - base;
    // The snapshot goes back to the store.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {block, ready, grown, double(watch.longestMs()), clipboardMb(), peak};
}

Figures saveBefore(LogView& view, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    saveLog(view.store(), path, view.lineTimes());
    const double block = ms(timer);
    return {block, block, 0, block};
}

// As the log panel does: the snapshot on the window thread, the save on another.
Figures saveNow(LogView& view, const QString& path)
{
    malloc_trim(0);
    const double base = rssMb();
    resetPeak();
    const FrameWatch watch;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<const LineStore> snapshot =
        view.store().snapshot(view.store().start(), view.store().end());
    const double block = ms(timer);
    QEventLoop loop;
    std::thread saver([&] {
        saveLog(*snapshot, path, view.lineTimes());
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit);
    });
    runLoop(loop, "save");
    saver.join();
    const double ready = ms(timer);
    const double peak = peakRssMb() - base;
    snapshot.reset();
    return {block, ready, 0, double(watch.longestMs()), 0, peak};
}

void fill(LogView& view, bool hex)
{
    view.beginBatch();
    for (int i = 0; i < 1'000'000; ++i) {
        if (hex)
            view.addLines("0D 0A 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E ", 0);
        else
            view.appendText(QByteArray(54, char('a' + i % 26)) + "\xF1\xF2\xF0 " +
                                QByteArray::number(i % 100000) + "\r\n",
                            0);
    }
    view.endBatch();
}

void print(const char* what, const char* form, const std::vector<Figures>& before,
           const std::vector<Figures>& now)
{
    const auto mid = [](const std::vector<Figures>& runs, double Figures::*field) {
        std::vector<double> values;
        for (const Figures& run : runs)
            values.push_back(run.*field);
        return median(values);
    };
    const double blockBefore = mid(before, &Figures::blockMs),
                 blockNow = mid(now, &Figures::blockMs);
    std::printf("%-4s %-4s window block %8.1f ms -> %6.1f ms (%5.1fx), longest gap %4.0f ms   "
                "held after %8.1f ms -> %8.1f ms",
                what, form, blockBefore, blockNow, blockBefore / blockNow,
                mid(now, &Figures::gapMs), mid(before, &Figures::readyMs),
                mid(now, &Figures::readyMs));
    if (std::string(what) == "copy")
        std::printf("   RSS grown %6.1f MB -> %6.1f MB (UTF-8 text %5.1f MB)",
                    mid(before, &Figures::grownMb), mid(now, &Figures::grownMb),
                    mid(now, &Figures::textMb));
    std::printf("   peak now +%6.1f MB", mid(now, &Figures::peakMb));
    std::printf("\n");
}

void measure(LogView& view, const char* form, int rounds, const QString& path)
{
    std::vector<Figures> copyOld, copyNew, saveOld, saveNew;
    for (int round = 0; round < rounds; ++round) {
        copyNew.push_back(copyNow(view));
        copyOld.push_back(copyBefore(view));
        saveNew.push_back(saveNow(view, path));
        saveOld.push_back(saveBefore(view, path));
    }
    forgetClipboard();
    print("copy", form, copyOld, copyNew);
    print("save", form, saveOld, saveNew);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    double load[3] = {};
    for (const bool hex : {false, true}) {
        LogView view;
        view.resize(800, 600);
        view.show();
        fill(view, hex);
        std::printf(
            "%s: %zu lines, %.1f MB of bytes, process %.0f MB; an idle window's longest gap "
            "over a second %.0f ms\n",
            hex ? "hex" : "text", view.store().lineCount(), double(view.store().byteCount()) / 1e6,
            rssMb(), idleGapMs());
        measure(view, hex ? "hex" : "text", rounds, path);
        // Each line's time before it: a prefix a line, as copy and save give them.
        if (!hex) {
            view.logActions().lineTimes()->setChecked(true);
            measure(view, "time", rounds, path);
        }
    }
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
