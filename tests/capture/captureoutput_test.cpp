#include "capture/captureoutput.h"
#include "record/recordfile.h"
#include "terminal/logformatter.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The capture's output fed by the formatter as the worker feeds it: a prompt without a line
// break, a pause, a line; a line a pause cuts. The separator stands on a line of its own and the
// text after it starts a line, so a script's grep '^Reading' finds it.
TEST(CaptureOutputTest, ASeparatorStandsAloneAndTheTextAfterItStartsALine)
{
    const QTemporaryDir dir;
    const LineTime wall = QDateTime(QDate(2024, 3, 11), QTime(4, 29, 44, 5)).toMSecsSinceEpoch();
    const QByteArray separator = "________________04:29:44________________";
    const QByteArray blocks[] = {"abc", "Reading 24: ok\r\n", "DONE PA", "SSED\r\n"};
    for (const RecordFormat format :
         {RecordFormat::Text, RecordFormat::TextWithTimes, RecordFormat::Raw}) {
        const QString path = dir.filePath(QString::number(int(format)));
        int error = 0;
        std::unique_ptr<RecordFile> file = RecordFile::open(path, {}, &error);
        ASSERT_TRUE(file) << error;
        {
            CaptureOutput output(*file, format, wall);
            std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
            LogFormatter formatter(
                output, [&] { return now; }, [](LineTime) { return QStringLiteral("04:29:44"); },
                [&] { return wall; });
            for (const QByteArray& block : blocks) {
                output.received(block);
                formatter.showAsText(block);
                now += 500ms;
            }
        }
        file->close();
        const QByteArray written = contents(path);
        if (format == RecordFormat::Raw) {
            EXPECT_EQ(written, "abcReading 24: ok\r\nDONE PASSED\r\n");
            continue;
        }
        const QByteArray time = format == RecordFormat::TextWithTimes ? "04:29:44.005 " : "";
        ASSERT_TRUE(written.startsWith("==== Запись начата 2024-03-11 04:29:44.005 UTC"))
            << written.toStdString();
        EXPECT_EQ(written.sliced(written.indexOf('\n') + 1).toStdString(),
                  (time + separator + '\n' + time + "abc\n" + time + separator + '\n' + time +
                   "Reading 24: ok\n" + time + separator + '\n' + time + "DONE PA\n" + time +
                   separator + '\n' + time + "SSED\n")
                      .toStdString());
    }
}

// With --grep the header still says when the capture started; of the log's lines only those that
// match are written, whole, the separators among the rest; the line left open goes out at the end,
// and --until still sees the lines left out.
TEST(CaptureOutputTest, KeepsTheMatchingLinesWholeAndStillWatchesTheRest)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grep"));
    const LineTime wall = QDateTime(QDate(2024, 3, 11), QTime(4, 29, 44)).toMSecsSinceEpoch();
    int error = 0;
    std::unique_ptr<RecordFile> file = RecordFile::open(path, {}, &error);
    ASSERT_TRUE(file) << error;
    bool bootSeen = false;
    {
        CaptureOutput output(*file, RecordFormat::Text, wall);
        output.watchFor("boot", [&] { bootSeen = true; });
        output.keepOnly(
            std::make_unique<LineGrep>(QStringList{"S P", "^DONE"}, false, [](const QString&) {}));
        const std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
        LogFormatter formatter(
            output, [&] { return now; }, [](LineTime) { return QStringLiteral("04:29:44"); },
            [&] { return wall; });
        for (const QByteArray block : {"boot\r\nTESTS PA", "SSED\r\nok\r\n", "DONE"}) {
            output.received(block);
            formatter.showAsText(block);
        }
        output.finish();
    }
    file->close();
    const QByteArray written = contents(path);
    EXPECT_TRUE(bootSeen);
    ASSERT_TRUE(written.startsWith("==== Запись начата 2024-03-11 04:29:44.000 UTC"))
        << written.toStdString();
    EXPECT_EQ(written.sliced(written.indexOf('\n') + 1).toStdString(), "TESTS PASSED\nDONE");
}

} // namespace
