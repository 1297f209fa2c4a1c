#include "record/recordformat.h"
#include "terminal/statustexts.h"
#include "tests/e2e/emulatedterminal.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/scratchmount.h"
#include "tests/e2e/terminalrequests.h"
#include "window/common/messagebar.h"
#include "window/log/logview.h"
#include "window/mainwindow.h"
#include "window/record/recordpanel.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Names the format in test lists.
void PrintTo(RecordFormat format, std::ostream* out)
{
    *out << (format == RecordFormat::Raw             ? "raw"
             : format == RecordFormat::TextWithTimes ? "textWithTimes"
                                                     : "text");
}

using namespace terminalrequests;
using Kind = WireEvent::Kind;

namespace
{

constexpr int kWaitMs = 10'000;
// A separator line as the record holds it: the fill, the time of day (any locale), the fill.
const QString kTextSeparator = QStringLiteral("_{16}[0-9: APM]+_{16}");
const QString kHexSeparator = QStringLiteral("\\*{16}[0-9: APM]+\\*{16}");
// A text record's first line.
const QString kHeader =
    QStringLiteral("==== Запись начата [0-9]{4}-[0-9]{2}-[0-9]{2} "
                   "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} UTC[+-][0-9]{2}:[0-9]{2}, "
                   "Quellon Debug Terminal [0-9.]+ ====");
// The time before every line of the form with times.
const QString kLineTime = QStringLiteral("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} ");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole terminal against the emulated device, recording from its first block.
class RecordE2ETest : public PreloadedTest
{
protected:
    void startWindow(const RecordTarget& record)
    {
        window_ = std::make_unique<MainWindow>(terminal_.connection, record);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        device_.plugIn();
        // Past its reset, the worker polls the device again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return polls() >= 1; }, kWaitMs));
    }
    void TearDown() override { window_.reset(); }

    std::ptrdiff_t polls()
    {
        const std::vector<WireEvent> events = device_.record().events(Kind::Control);
        return std::count_if(events.begin(), events.end(),
                             [](const WireEvent& event) { return event.setup == kPollSetup; });
    }
    // Every byte the device answered a read with, in order.
    QByteArray readBytes()
    {
        QByteArray read;
        for (const WireEvent& event : device_.record().events(Kind::BulkIn))
            read.append(reinterpret_cast<const char*>(event.bytes.data()), event.bytes.size());
        return read;
    }
    QString logText() const
    {
        return window_->findChild<LogView*>(QStringLiteral("logView"))->text();
    }
    RecordPanel* panel() const
    {
        return window_->findChild<RecordPanel*>(QStringLiteral("recordPanel"));
    }

    // Sends bytes, waits until the terminal has read them all and the log shows shown, then
    // lets the device keep silent for two polls: more than 0.2 s, so the next block comes under
    // a separator.
    void send(const QByteArray& bytes, const QString& shown)
    {
        device_.deliver(std::string_view(bytes.constData(), bytes.size()));
        sent_ += bytes;
        ASSERT_TRUE(QTest::qWaitFor([&] { return readBytes().size() == sent_.size(); }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(shown); }, kWaitMs))
            << shown.toStdString() << " not in " << logText().toStdString();
        const std::ptrdiff_t target = polls() + 2;
        ASSERT_TRUE(QTest::qWaitFor([&] { return polls() >= target; }, kWaitMs));
    }
    void setHex(bool on)
    {
        auto* hex = window_->findChild<QCheckBox*>(QStringLiteral("hexSwitch"));
        if (hex->isChecked() != on)
            hex->click();
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // received: numbered blocks of 64 bytes, as read holds them, but for one run left out.
    static void expectWholeBlocksAroundOneGap(const QByteArray& received, const QByteArray& read)
    {
        constexpr int kBlock = 64;
        ASSERT_EQ(received.size() % kBlock, 0) << "a block was cut";
        ASSERT_EQ(read.size() % kBlock, 0);
        int gaps = 0;
        qsizetype at = 0;
        for (qsizetype from = 0; from < received.size(); from += kBlock) {
            const QByteArray block = received.sliced(from, kBlock);
            if (read.sliced(at, kBlock) != block) {
                ++gaps;
                at = read.indexOf(block, at);
                ASSERT_GE(at, 0) << "a block not sent, or out of order, at " << from;
            }
            at += kBlock;
        }
        EXPECT_EQ(gaps, 1);
        EXPECT_EQ(at, read.size()) << "the stream after the gap is not all there";
    }

    QTemporaryDir dir_;
    EmulatedTerminal terminal_;
    EmulatedDevice& device_ = terminal_.device;
    std::unique_ptr<MainWindow> window_;
    QByteArray sent_;
};

class RecordFormatE2ETest : public RecordE2ETest, public testing::WithParamInterface<RecordFormat>
{
};

// A stream with pauses, Cyrillic, a line of 1,000 characters and a hex stretch, appended to a
// file that already holds an earlier record.
TEST_P(RecordFormatE2ETest, RecordsTheStreamAppendedToAnExistingFile)
{
    const QByteArray earlier = "earlier record, no line break at its end";
    QFile existing(path("r"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(earlier);
    existing.close();
    startWindow({path("r"), GetParam()});

    const QByteArray longLine(1000, 'L');
    QByteArray binary;
    for (int byte = 0; byte < 20; ++byte)
        binary += char(byte * 13);
    send("first line\r\n", QStringLiteral("first line"));
    send("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n", QStringLiteral("Привет, мир"));
    send(longLine + "\n", QString(200, u'L'));
    setHex(true);
    send(binary, QStringLiteral("00 0D 1A"));
    setHex(false);
    send("end", QStringLiteral("end"));
    const QString log = logText();
    window_->close();

    const QByteArray record = contents(path("r"));
    if (GetParam() == RecordFormat::Raw) {
        EXPECT_EQ(record, earlier + sent_);
        return;
    }
    // The earlier record ends mid-line: the header starts a line of its own. In the form with
    // times every line starts with one.
    const QString time = GetParam() == RecordFormat::TextWithTimes ? kLineTime : QString();
    const QStringList lines{kTextSeparator,
                            QStringLiteral("first line"),
                            kTextSeparator,
                            QStringLiteral("Привет, мир"),
                            kTextSeparator,
                            QString(1000, u'L'),
                            kHexSeparator,
                            QStringLiteral("00 0D 1A 27 34 41 4E 5B 68 75 82 8F 9C A9 B6 C3 "),
                            QStringLiteral("D0 DD EA F7 "),
                            kTextSeparator,
                            QStringLiteral("end")};
    const QString expected = QRegularExpression::escape(QString::fromUtf8(earlier)) + u'\n' +
                             kHeader + u'\n' + time + lines.join(u'\n' + time);
    const QString text = QString::fromUtf8(record);
    EXPECT_TRUE(QRegularExpression(u'^' + expected + u'$').match(text).hasMatch())
        << text.toStdString();
    // The log's text with the same separators; the view may break long lines for display.
    if (GetParam() == RecordFormat::Text) {
        EXPECT_EQ(text.section(u'\n', 2).remove(u'\n'), QString(log).remove(u'\n'));
    }
}

// A prompt without a line break, a pause, a line; then a pause inside a line. Each separator
// stands on a line of its own and the text after it starts a line, in the record and in the
// log, so that a script's grep '^Reading' finds the line (the described behaviour glued it to
// the separator).
TEST_P(RecordFormatE2ETest, ASeparatorNeverSwallowsTheTextAfterIt)
{
    startWindow({path("r"), GetParam()});
    send("prompt> ", QStringLiteral("prompt> "));
    send("Reading 24: 21.7 C\r\nDONE PA", QStringLiteral("DONE PA"));
    send("SSED\r\n", QStringLiteral("SSED"));
    const QString log = logText();
    window_->close();

    const QByteArray record = contents(path("r"));
    if (GetParam() == RecordFormat::Raw) {
        EXPECT_EQ(record, sent_);
        return;
    }
    const QString time = GetParam() == RecordFormat::TextWithTimes ? kLineTime : QString();
    const QStringList lines{kTextSeparator,
                            QStringLiteral("prompt> "),
                            kTextSeparator,
                            QStringLiteral("Reading 24: 21\\.7 C"),
                            QStringLiteral("DONE PA"),
                            kTextSeparator,
                            QStringLiteral("SSED"),
                            QString()};
    const QString text = QString::fromUtf8(record);
    const QString expected = kHeader + u'\n' + time + lines.join(u'\n' + time);
    EXPECT_TRUE(
        QRegularExpression(u'^' + expected.chopped(time.size()) + u'$').match(text).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(?m)^") + time + QStringLiteral("Reading 24"))
                    .match(text)
                    .hasMatch());
    // The view's text (what copy and save give) has the same lines.
    const QString viewLines = lines.join(u'\n');
    EXPECT_TRUE(QRegularExpression(u'^' + viewLines + u'$').match(log).hasMatch())
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordFormatE2ETest,
                         testing::Values(RecordFormat::Text, RecordFormat::TextWithTimes,
                                         RecordFormat::Raw),
                         testing::PrintToStringParamName());

// The file may not grow past a limit (EFBIG), as when the disk fills up mid-stream.
TEST_F(RecordE2ETest, AWriteErrorMidStreamStopsTheRecordAndTheLogGoesOn)
{
    startWindow({path("r.bin"), RecordFormat::Raw});
    send("before the limit", QStringLiteral("before the limit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents(path("r.bin")) == sent_; }, kWaitMs));

    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    const qsizetype limit = sent_.size() + 4;
    limited.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &limited);
    send(" beyond it", QStringLiteral("beyond it"));
    const bool stopped = QTest::qWaitFor(
        [&] {
            return panel()->fullText() == QStringLiteral("Запись прервана: файл слишком велик");
        },
        kWaitMs);
    setrlimit(RLIMIT_FSIZE, &previous);

    ASSERT_TRUE(stopped) << panel()->fullText().toStdString();
    send(" and on", QStringLiteral("and on"));
    EXPECT_TRUE(logText().contains(QStringLiteral(" beyond it")) &&
                logText().endsWith(QStringLiteral(" and on")))
        << logText().toStdString();
    EXPECT_EQ(contents(path("r.bin")), sent_.first(limit))
        << "the record holds the bytes up to the limit";
}

// Closed while the device streams, the record holds every block the terminal read.
TEST_P(RecordFormatE2ETest, TheRecordIsCompleteAfterTheWindowClosesWhileStreaming)
{
    startWindow({path("r"), GetParam()});
    const std::string packet = std::string(62, 's') + "\r\n";
    device_.setStreaming({packet.begin(), packet.end()});
    // Bytes the device gave, not the log's text: its separators would count too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readBytes().size() > 20 * 64; }, kWaitMs));
    window_->close();
    device_.setStreaming({});
    // A worker that did not end in time goes on without the record.
    ASSERT_TRUE(window_->deviceLinkStopped()) << "the worker was still running after the close";

    const QByteArray read = readBytes();
    ASSERT_GT(read.size(), 20 * 64);
    const QByteArray record = contents(path("r"));
    if (GetParam() == RecordFormat::Raw) {
        EXPECT_EQ(record.size(), read.size());
        EXPECT_TRUE(record == read) << "the record differs from what the device sent";
        return;
    }
    // Every block as a line, under a separator; a slow moment of the machine may add more.
    const QRegularExpression separator(u'^' + kTextSeparator + u'$');
    QString text = QString::fromUtf8(record);
    ASSERT_TRUE(QRegularExpression(u'^' + kHeader + u'\n').match(text).hasMatch())
        << text.left(200).toStdString();
    text = text.section(u'\n', 1);
    if (GetParam() == RecordFormat::TextWithTimes)
        text.remove(QRegularExpression(QStringLiteral("(?m)^") + kLineTime));
    QStringList lines = text.split(u'\n');
    ASSERT_TRUE(separator.match(lines.first()).hasMatch()) << lines.first().toStdString();
    lines.removeIf([&](const QString& line) { return separator.match(line).hasMatch(); });
    QByteArray blocks = read;
    blocks.replace("\r\n", "\n");
    EXPECT_TRUE(lines.join(u'\n').toUtf8() == blocks) << "the record differs from the blocks read";
}

// A disk that fills up while the device streams: the message bar says so, and the terminal
// goes on polling.
TEST_F(RecordE2ETest, AFullDiskStopsTheRecordWithAMessageAndTheTerminalPollsOn)
{
    ScratchMount small("size=64k");
    if (!small.mounted())
        GTEST_SKIP() << small.reason().toStdString();
    const QString path = small.filePath(QStringLiteral("r.bin"));
    startWindow({path, RecordFormat::Raw});
    const std::string packet(64, 'f');
    device_.setStreaming({packet.begin(), packet.end()});
    auto* bar = window_->findChild<MessageBar*>(QStringLiteral("messageBar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 60'000))
        << "no message after " << QFileInfo(path).size() << " bytes";
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Запись прервана в ")));
    EXPECT_TRUE(bar->text().endsWith(QStringLiteral(": на диске нет места\n") + path))
        << bar->text().toStdString();
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись прервана: на диске нет места"));
    device_.setStreaming({});
    const std::ptrdiff_t target = polls() + 5;
    EXPECT_TRUE(QTest::qWaitFor([&] { return polls() >= target; }, kWaitMs)) << "polling stopped";
    EXPECT_TRUE(bar->isVisible());
}

// A raw record into a pipe that its reader does not read: drops are shown, and grow, while the
// writer waits; once the reader reads, it gets whole blocks with one gap where they were
// dropped, and the rest of the stream after it.
TEST_F(RecordE2ETest, ARecordIntoAPipeNobodyReadsShowsItsLossAndKeepsWholeBlocks)
{
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    // The emulator streams about 45 KB/s: a bound of 32 MB would take minutes to reach.
    constexpr qsizetype kBound = 32 * 1024;
    window_ = std::make_unique<MainWindow>(terminal_.connection, RecordTarget{});
    window_->recorder().setQueueLimit(kBound);
    ASSERT_TRUE(window_->recorder().start({path("fifo"), RecordFormat::Raw}));
    window_->show();
    device_.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls() >= 1; }, kWaitMs));
    const std::string packet = std::string(62, 'p') + "\r\n";
    device_.setStreaming({packet.begin(), packet.end()}, true);

    const QRegularExpression lost(QStringLiteral("потеряно ([\\d\u00A0]+) байт"));
    const auto lostNow = [&] {
        const QRegularExpressionMatch match = lost.match(panel()->fullText());
        return match.hasMatch() ? match.captured(1).remove(QChar(0xA0)).toLongLong() : 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return lostNow() > 0; }, 30'000)) << "no loss shown";
    const qint64 first = lostNow();
    EXPECT_TRUE(window_->findChild<MessageBar*>(QStringLiteral("messageBar"))->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lostNow() > first; }, 10'000)) << "the loss stays";

    // Reads to the end: until the record has closed its side.
    QByteArray received;
    std::thread drainer([&] {
        char buffer[65536];
        for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) != 0;) {
            if (got > 0)
                received.append(buffer, got);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const qint64 afterReading = readBytes().size() + 20 * 64;
    EXPECT_TRUE(QTest::qWaitFor([&] { return readBytes().size() > afterReading; }, kWaitMs));
    device_.setStreaming({});
    const qint64 lostAtLast = lostNow();
    window_->close();
    drainer.join();
    ::close(reader);
    std::cout << "[ figure   ] read " << readBytes().size() << ", recorded " << received.size()
              << ", lost " << lostAtLast << " bytes\n";
    expectWholeBlocksAroundOneGap(received, readBytes());
}

} // namespace
