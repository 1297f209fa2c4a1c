/*
 * Runs a Recorder between a LogFormatter and a LogModel and compares the recorded file with the
 * log. Raw bytes enter through received, while the formatter's output passes through the recorder
 * on its way to the log, so a block takes both paths. Recording lies between start and stop, yet
 * the log is fed whether or not a record runs. Clocks are fixed or moved by hand, which makes
 * times and separators predictable. The last tests cover a missing folder, a deleted file and a
 * writer that is blocked.
 */
#include "log/logmodel.h"
#include "record/recorder.h"
#include "record/recordmessages.h"
#include "terminal/logformatter.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

// A file that cannot be opened reads as empty, so comparisons with expected contents fail instead
// of stopping the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The recorder between a formatter and the log model, fed as the worker feeds it.
class RecorderTest : public testing::Test
{
protected:
    // The raw bytes go to the recorder first and then, as text or hex, through the formatter,
    // which writes its result back into the same recorder. A raw record takes the first path and
    // the text forms take the second.
    void receive(const QByteArray& block, bool hex = false)
    {
        recorder_.received(block);
        if (hex)
            formatter_.showAsHex(block);
        else
            formatter_.showAsText(block);
        now_ += 300ms; // every block after a gap, so separators are part of the record
    }
    // Mixes the cases that tell the formats apart: a line left open by Cyrillic bytes, an error
    // line that was never received as bytes, a very long line and a hex block with a NUL.
    void receiveSample()
    {
        receive("line one\r\n\xCF\xF0\xE8");
        recorder_.addLine(QStringLiteral("-32"), wall_); // an error line
        receive(QByteArray(1000, 'L') + "\n");
        receive(QByteArray("\x00\x01\xFE\xFF", 4), true);
    }
    QString logTextWithLf() const
    {
        return log_.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // The order of these members matters: the recorder refers to the log and the formatter to the
    // recorder, so each is built after what it uses and destroyed before it. The directory comes
    // first and so outlives the recorder that writes into it.
    QTemporaryDir dir_;
    LogModel log_;
    const LineTime wall_ = QDateTime(QDate(2024, 3, 11), QTime(12, 4, 5, 123)).toMSecsSinceEpoch();
    Recorder recorder_{log_, [this] { return wall_; }};
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    LogFormatter formatter_{recorder_, [this] { return now_; },
                            [](LineTime) { return QStringLiteral("12:00:00"); },
                            [this] { return wall_; }};
};

// The text forms start with a line that says when the record started and with what.
TEST_F(RecorderTest, TextRecordsAreTheLogsTextAndRawRecordTheBytesReceived)
{
    const QString header = QStringLiteral("==== Запись начата 2024-03-11 12:04:05.123 UTC");
    ASSERT_TRUE(recorder_.start({path("text.log"), RecordFormat::Text}));
    // Created after the first start, so it sees only the two later ones.
    QSignalSpy started(&recorder_, &Recorder::started);
    receiveSample();
    recorder_.stop();
    const QString text = QString::fromUtf8(contents(path("text.log")));
    EXPECT_TRUE(text.startsWith(header)) << text.left(100).toStdString();
    // Section 1 onwards is everything after the first line feed, which leaves out the header line.
    EXPECT_EQ(text.section(u'\n', 1), logTextWithLf());
    EXPECT_TRUE(log_.text().contains(QString(1000, u'L')));

    // The log must hold only what this record gets, as the two are compared in full. The raw
    // record below is not compared with the log and needs no clearing.
    log_.clear();
    ASSERT_TRUE(recorder_.start({path("times.log"), RecordFormat::TextWithTimes}));
    receiveSample();
    recorder_.stop();
    const QString timed = QString::fromUtf8(contents(path("times.log")));
    EXPECT_TRUE(timed.startsWith(header)) << timed.left(100).toStdString();
    QStringList lines = logTextWithLf().split(u'\n');
    // The last element is what follows the final break, and it gets no time.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i].prepend(QStringLiteral("12:04:05.123 "));
    EXPECT_EQ(timed.section(u'\n', 1), lines.join(u'\n'));

    ASSERT_TRUE(recorder_.start({path("raw.bin"), RecordFormat::Raw}));
    receiveSample();
    recorder_.stop();
    // Neither the separators nor the error line appear here, since they did not come in through
    // received.
    EXPECT_EQ(contents(path("raw.bin")), QByteArray("line one\r\n\xCF\xF0\xE8") +
                                             QByteArray(1000, 'L') + "\n" +
                                             QByteArray("\x00\x01\xFE\xFF", 4));
    EXPECT_EQ(started.size(), 2);
}

// While the log shows colours, a text record leaves the sequences out, also one split between
// blocks and a switch in the middle of a record; the raw record keeps every byte.
TEST_F(RecorderTest, TextRecordsLeaveSequencesOutWhileColoursAreShown)
{
    recorder_.setSequencesHidden(true);
    ASSERT_TRUE(recorder_.start({path("text.log"), RecordFormat::Text}));
    // Calls the recorder directly, so no separators come in between. The block ends inside a
    // sequence, "\x1b[3", and the next begins with its rest, "1m"; neither part may reach the
    // file.
    recorder_.appendText("\x1b[0;32mI (1) ok\x1b[0m\r\n\x1b[3", wall_);
    recorder_.appendText("1mE\r\n", wall_);
    recorder_.setSequencesHidden(false);
    recorder_.appendText("\x1b[33mW\r\n", wall_);
    recorder_.stop();
    const QString text = QString::fromUtf8(contents(path("text.log")));
    EXPECT_EQ(text.section(u'\n', 1), QStringLiteral("I (1) ok\nE\n\x1b[33mW\n"));
}

// After a pause the separator stands on a line of its own and the next text starts a line, in
// the log and in both text forms; each follows its own end: this record starts while the log is
// mid-line, and the file it appends to ends mid-line.
TEST_F(RecorderTest, ASeparatorStandsAloneInTheLogAndInBothTextForms)
{
    const QString separator = QStringLiteral("________________12:00:00________________");
    for (const RecordFormat format : {RecordFormat::Text, RecordFormat::TextWithTimes}) {
        log_.clear();
        const QString file = path(format == RecordFormat::Text ? "text.log" : "times.log");
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        // Leaves the log in mid-line before the record starts. The log therefore needs a break
        // before the next separator, while the file, which has just had its header line, does not.
        receive("prompt> ");
        ASSERT_TRUE(recorder_.start({file, format}));
        receive("Reading 24\r\n");
        receive("DONE PA");
        receive("SSED\r\n");
        recorder_.stop();

        EXPECT_EQ(log_.text(), separator + QStringLiteral("\r\nprompt> \r\n") + separator +
                                   QStringLiteral("\r\nReading 24\r\n") + separator +
                                   QStringLiteral("\r\nDONE PA\r\n") + separator +
                                   QStringLiteral("\r\nSSED\r\n"));
        const QString time =
            format == RecordFormat::TextWithTimes ? QStringLiteral("12:04:05.123 ") : QString();
        const QStringList lines = QString::fromUtf8(contents(file)).split(u'\n');
        // The nine are the earlier text, the header, three separators each with one line of text,
        // and the empty piece after the last line feed.
        ASSERT_EQ(lines.size(), 9) << contents(file).toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("earlier"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("==== Запись начата ")));
        EXPECT_EQ(lines.sliced(2),
                  QStringList({time + separator, time + "Reading 24", time + separator,
                               time + "DONE PA", time + separator, time + "SSED", QString()}));
    }
}

TEST_F(RecorderTest, StoppedAndRestartedItAppendsOnlyWhatCameWhileRunning)
{
    QSignalSpy stopped(&recorder_, &Recorder::stopped);
    receive("before ");
    ASSERT_TRUE(recorder_.start({path("r.log"), RecordFormat::Raw}));
    EXPECT_TRUE(recorder_.isRecording());
    receive("one ");
    recorder_.stop();
    EXPECT_FALSE(recorder_.isRecording());
    receive("between ");
    ASSERT_TRUE(recorder_.start({path("r.log"), RecordFormat::Raw}));
    receive("two");
    recorder_.stop();
    // The second start appends to the file, and what arrived before and between the two runs is
    // only in the log.
    EXPECT_EQ(contents(path("r.log")), "one two");
    EXPECT_EQ(stopped.size(), 2);
    EXPECT_TRUE(log_.text().contains(QStringLiteral("before ")));
}

TEST_F(RecorderTest, AFileThatCannotBeOpenedIsReportedAndNothingStarts)
{
    QSignalSpy failed(&recorder_, &Recorder::failed);
    // The parent folder does not exist, and start does not create it.
    EXPECT_FALSE(recorder_.start({path("missing/r.log"), RecordFormat::Text}));
    EXPECT_FALSE(recorder_.isRecording());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("путь не найден"));
    EXPECT_FALSE(failed[0][2].toBool()) << "reported as a running record that stopped";
}

TEST_F(RecorderTest, AWriteErrorStopsTheRecordAndTheLogGoesOn)
{
    QSignalSpy failed(&recorder_, &Recorder::failed);
    ASSERT_TRUE(recorder_.start({path("r.log"), RecordFormat::Text}));
    receive("kept");
    // Nothing more is received before the wait, so the recorder has to notice the deletion without
    // a new block to write.
    ASSERT_TRUE(QFile::remove(path("r.log")));
    ASSERT_TRUE(failed.wait(5000)) << "no write error reported";
    EXPECT_EQ(failed[0][0].toString(), path("r.log"));
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("файл удалён"));
    // True here means that a running record was stopped, unlike a failed start, which reports
    // false.
    EXPECT_TRUE(failed[0][2].toBool());
    EXPECT_FALSE(recorder_.isRecording());
    receive("after");
    EXPECT_TRUE(log_.text().endsWith(QStringLiteral("after")));
    EXPECT_FALSE(QFile::exists(path("r.log"))) << "the stopped record wrote on";
}

// Behind a pipe that nobody reads the writer waits in a write that does not return; what the
// record drops meanwhile is still reported, and the count grows.
TEST_F(RecorderTest, DropsAreReportedWhileTheWriterWaitsForTheDisk)
{
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // The reading end is opened before the record starts, because opening a FIFO for writing can
    // wait for a reader. O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QSignalSpy lost(&recorder_, &Recorder::lostBytes);
    recorder_.setQueueLimit(64 * 1024);
    ASSERT_TRUE(recorder_.start({path("fifo"), RecordFormat::Raw}));
    const QByteArray block(64, 'b');
    // Well past what the pipe and the queue hold.
    for (int i = 0; i < 4096; ++i)
        recorder_.received(block);
    ASSERT_TRUE(lost.wait(3000)) << "no drop reported";
    const qint64 first = lost.last()[0].toLongLong();
    EXPECT_GT(first, 0);
    // Drops are counted in whole blocks, so the total must be a multiple of 64.
    EXPECT_EQ(first % block.size(), 0) << "a block was cut";
    for (int i = 0; i < 4096; ++i)
        recorder_.received(block);
    ASSERT_TRUE(lost.wait(3000)) << "the count did not grow";
    // The signal carries a running total, not the loss since the last report.
    EXPECT_GT(lost.last()[0].toLongLong(), first);
    // Clears O_NONBLOCK. Otherwise a read from a pipe that is empty for a moment would fail and
    // end the drainer too early.
    fcntl(reader, F_SETFL, 0);
    // Has to run before stop is called, so that the blocked write can go through. The loop ends
    // when read returns 0, which happens once the writing end is closed; that is why join comes
    // after stop.
    std::thread drainer([reader] {
        char chunk[65536];
        while (read(reader, chunk, sizeof chunk) > 0) {
        }
    });
    recorder_.stop();
    drainer.join();
    ::close(reader);
}

} // namespace
