#include "terminal/recordformat.h"
#include "terminal/statustexts.h"
#include "tests/e2e/emulatedterminal.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/terminalrequests.h"
#include "window/logview.h"
#include "window/mainwindow.h"
#include "window/recordpanel.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
    // Counted in what the device sent: the log's text also holds separators.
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

} // namespace
