#include "tests/e2e/builtprogram.h"
#include "tests/e2e/outgoingbytes.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/terminalrequests.h"
#include "tests/fakes/waituntil.h"
#include "tools/emulateddevice.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace terminalrequests;
using namespace std::chrono_literals;
using Kind = WireEvent::Kind;

namespace
{

constexpr int kWaitMs = 10'000;

QByteArray bytesOf(const std::vector<WireEvent>& events)
{
    QByteArray bytes;
    for (const WireEvent& event : events)
        bytes.append(reinterpret_cast<const char*>(event.bytes.data()),
                     qsizetype(event.bytes.size()));
    return bytes;
}

// Where the capture has the device: its claim after the device's reset.
std::vector<WireEvent>::const_iterator takenAfterReset(const std::vector<WireEvent>& events)
{
    const auto reset = std::find_if(events.begin(), events.end(),
                                    [](const WireEvent& e) { return e.kind == Kind::Reset; });
    const auto reconfigured = std::find_if(
        reset, events.end(), [](const WireEvent& e) { return e.kind == Kind::SetConfiguration; });
    return std::find_if(reconfigured, events.end(),
                        [](const WireEvent& e) { return e.kind == Kind::ClaimInterface; });
}

// quellon-capture as a process of its own against the emulated device of this one (it inherits
// the preload and UMOCKDEV_DIR).
class CaptureTest : public PreloadedTest
{
protected:
    void TearDown() override
    {
        if (capture_.state() != QProcess::NotRunning) {
            capture_.kill();
            capture_.waitForFinished();
        }
    }

    void start(const QStringList& arguments)
    {
        capture_.start(QString::fromStdString(builtProgram(QUELLON_CAPTURE)), arguments);
        ASSERT_TRUE(capture_.waitForStarted());
    }
    // Waits until the capture, past the device's reset, polls it.
    bool waitForPolling()
    {
        return device_.record().waitFor(
            [](const std::vector<WireEvent>& events) {
                const auto reset = std::find_if(events.begin(), events.end(), [](const auto& e) {
                    return e.kind == Kind::Reset;
                });
                return std::find_if(reset, events.end(), [](const auto& e) {
                           return e.setup == kPollSetup;
                       }) != events.end();
            },
            10s);
    }
    // Waits for the end; the exit status, or -1 when it did not end.
    int finished()
    {
        if (!capture_.waitForFinished(kWaitMs) || capture_.exitStatus() != QProcess::NormalExit)
            return -1;
        output_ = capture_.readAllStandardOutput();
        errors_ = QString::fromLocal8Bit(capture_.readAllStandardError());
        return capture_.exitCode();
    }
    QByteArray readSoFar() { return bytesOf(device_.record().events(Kind::BulkIn)); }
    // The device sends text in Windows-1251.
    void deliverText(QStringView text)
    {
        const QByteArray bytes = QStringEncoder("windows-1251").encode(text);
        device_.deliver(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    EmulatedDevice device_;
    QProcess capture_;
    QByteArray output_;
    QString errors_;
};

TEST_F(CaptureTest, untilMetEndsWithStatusZeroAndTheWholeTextUpToIt)
{
    device_.plugIn();
    start({"--until", "TESTS PASSED"});
    ASSERT_TRUE(waitForPolling());
    deliverText(u"Тест 1: ok\r\n");
    // Split across two blocks, and a line that comes with the one that completes it.
    device_.deliver("TESTS PA");
    device_.deliver("SSED\r\nafter\r\n");

    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    EXPECT_EQ(errors_, QString());
    // The log's text as a record has it: the line saying when and by what it started, separator
    // lines with the time, UTF-8, LF breaks.
    const QString text = QString::fromUtf8(output_);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^==== Запись начата [0-9-]+ [0-9:.]+ UTC[^,]*, "
                                                  "quellon-capture [0-9]+\\.[0-9]+\\.[0-9]+ "
                                                  "====\n_{16}[0-9: APM]+_{16}\n"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Тест 1: ok\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TESTS PASSED\nafter\n"))) << text.toStdString();
}

// Only the lines that match reach the output, a line split across blocks matched whole, while
// --until still ends the capture on a line left out.
TEST_F(CaptureTest, grepWritesOnlyTheMatchingLines)
{
    device_.plugIn();
    start({"--grep", "^Тест \\d+: ошибка", "--grep", "S P", "--until", "the end"});
    ASSERT_TRUE(waitForPolling());
    deliverText(u"Тест 1: ok\r\nТест 2: ошибка\r\n");
    device_.deliver("TESTS PA");
    device_.deliver("SSED\r\nthe end\r\n");

    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    EXPECT_EQ(errors_, QString());
    const QString text = QString::fromUtf8(output_);
    EXPECT_TRUE(text.startsWith(QStringLiteral("==== Запись начата "))) << text.toStdString();
    EXPECT_EQ(text.sliced(text.indexOf(u'\n') + 1).toStdString(), "Тест 2: ошибка\nTESTS PASSED\n");
}

// A pattern that backtracks without end gives up on each such line, saying so once, and the
// capture goes on to its end with the lines the other pattern keeps. A thousand a's are past the
// matcher's limit already (the long lines are the filter's own test).
TEST_F(CaptureTest, grepGivesUpOnALineThatBacktracksWithoutEndAndGoesOn)
{
    device_.plugIn();
    start({"--grep", "(a+)+$", "--grep", "^ok", "--until", "the end"});
    ASSERT_TRUE(waitForPolling());
    const std::string endless = std::string(1'000, 'a') + "!\r\n";
    device_.deliver(endless + "ok 1\r\n");
    device_.deliver(endless + "ok 2\r\nthe end\r\n");

    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    EXPECT_EQ(errors_.toStdString(), "quellon-capture: --grep '(a+)+$' gave up on a line that "
                                     "backtracks too much for it; such lines are left out\n");
    const QString text = QString::fromUtf8(output_);
    EXPECT_EQ(text.sliced(text.indexOf(u'\n') + 1).toStdString(), "ok 1\nok 2\n");
}

TEST_F(CaptureTest, timeOutWithoutTheTextEndsWithStatusTwoAndSaysWhy)
{
    const struct {
        bool plugged;
        const char* says;
    } cases[] = {{true, "quellon-capture: 'NEVER' did not come within 0.8 s\n"},
                 {false, "quellon-capture: 'NEVER' did not come within 0.8 s; the device is "
                         "not connected: it is not plugged in\n"}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.plugged ? "plugged in" : "not plugged in");
        if (testCase.plugged)
            device_.plugIn();
        start({"--timeout", "0.8", "--until", "NEVER"});
        if (testCase.plugged) {
            ASSERT_TRUE(waitForPolling());
        }
        EXPECT_EQ(finished(), 2);
        EXPECT_EQ(errors_.toStdString(), testCase.says);
        device_.unplug();
    }
}

TEST_F(CaptureTest, sigtermWhileStreamingEndsWithEveryBlockReadInTheOutput)
{
    device_.plugIn();
    start({"--raw"});
    ASSERT_TRUE(waitForPolling());
    std::string packet;
    for (int i = 0; i < 64; ++i)
        packet += char('A' + i % 26);
    device_.setStreaming({packet.begin(), packet.end()});
    ASSERT_TRUE(waitUntil([&] { return readSoFar().size() > 64 * 50; }, 10s));

    capture_.terminate();
    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    device_.setStreaming({});
    const QByteArray read = readSoFar();
    EXPECT_EQ(output_.size(), read.size());
    EXPECT_TRUE(output_ == read) << "the output differs from what the device sent";
}

// What comes on standard input before the device is there waits, and reaches it unchanged, one
// key exchange a byte.
TEST_F(CaptureTest, standardInputReachesTheDeviceByteForByte)
{
    QByteArray typed("run\r\x01\x7f\xff\n", 8);
    typed.append('\0');
    start({"--timeout", "30"});
    capture_.write(typed);
    // No event loop runs here to hand the bytes over.
    ASSERT_TRUE(capture_.waitForBytesWritten(kWaitMs));
    capture_.closeWriteChannel();
    device_.plugIn();
    ASSERT_TRUE(device_.record().waitFor(
        [&](const auto& events) {
            return std::count_if(events.begin(), events.end(), [](const WireEvent& event) {
                       return event.kind == Kind::BulkOut;
                   }) == typed.size();
        },
        10s));
    EXPECT_EQ(bytesOf(device_.record().events(Kind::BulkOut)), typed);
    // Each byte after its own control request, and none before the device, reset, was claimed
    // again.
    const std::vector<WireEvent> events = device_.record().events();
    const auto claimed = takenAfterReset(events);
    ASSERT_NE(claimed, events.end());
    const auto keyExchange = [](const WireEvent& e) {
        return e.kind == Kind::BulkOut || (e.kind == Kind::Control && e.setup != kPollSetup);
    };
    for (auto event = events.begin(); event != events.end(); ++event) {
        if (event->kind != Kind::BulkOut)
            continue;
        EXPECT_GT(event - claimed, 0);
        const auto request =
            std::find_if(std::make_reverse_iterator(event), events.rend(), keyExchange);
        ASSERT_NE(request, events.rend());
        EXPECT_EQ(request->kind, Kind::Control);
        EXPECT_EQ(request->setup, kKeySetup);
    }
    // The end of the input ends nothing.
    EXPECT_EQ(capture_.state(), QProcess::Running);
    capture_.terminate();
    EXPECT_EQ(finished(), 0);
}

// A board is scripted from the command line: its commands go each time it is taken, since it
// has started afresh, ahead of standard input, while the capture goes on reading it.
TEST_F(CaptureTest, theCommandsGoOnceTheDeviceIsTakenAheadOfStandardInputAndAgainAfterAReplug)
{
    using outgoingbytes::bytesOut;
    const std::string commands = "status\r\nrun all\r\n";
    start({"--raw", "--send", "status", "--send", "run all", "--line-end", "crlf"});
    capture_.write("typed");
    ASSERT_TRUE(capture_.waitForBytesWritten(kWaitMs));
    device_.setStreaming(std::vector<std::uint8_t>(64, 's'), true);
    device_.plugIn();
    const auto sentAtLeast = [&](std::size_t count) {
        return device_.record().waitFor(
            [&](const auto& events) { return bytesOut(events).size() >= count; }, 20s);
    };
    ASSERT_TRUE(sentAtLeast(commands.size() + 5));
    std::vector<WireEvent> events = device_.record().events();
    EXPECT_EQ(bytesOut(events), commands + "typed");
    EXPECT_TRUE(outgoingbytes::eachByteByTheKeyExchange(events));
    const auto firstOut = std::find_if(events.cbegin(), events.cend(),
                                       [](const WireEvent& e) { return e.kind == Kind::BulkOut; });
    EXPECT_GT(firstOut - takenAfterReset(events), 0) << "a command went before the reset's end";

    device_.unplug();
    device_.plugIn();
    ASSERT_TRUE(sentAtLeast(2 * commands.size() + 5));
    events = device_.record().events();
    EXPECT_EQ(bytesOut(events), commands + "typed" + commands);
    EXPECT_TRUE(outgoingbytes::eachByteByTheKeyExchange(events));

    capture_.terminate();
    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    device_.setStreaming({});
    EXPECT_TRUE(output_ == readSoFar()) << "the output differs from what the device sent";
}

// The capture ends on the answer to its own command, which the board sends only once it got it.
TEST_F(CaptureTest, untilWaitsForTheBoardsAnswerToTheCommandSent)
{
    // A board that echoes what it gets and answers a line at its CR.
    const auto line = std::make_shared<std::string>();
    device_.setOutListener([this, line](const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) {
            if (byte != '\r') {
                line->push_back(char(byte));
                device_.deliver(std::string_view(line->data() + line->size() - 1, 1));
            } else {
                device_.deliver(*line == "ver" ? "\r\nboard 2.1\r\n> " : "\r\n?\r\n> ");
                line->clear();
            }
        }
    });
    device_.plugIn();
    start({"--send", "ver", "--until", "board 2.1", "--timeout", "30"});

    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    device_.setOutListener({});
    EXPECT_EQ(bytesOf(device_.record().events(Kind::BulkOut)), QByteArray("ver\r"));
    EXPECT_TRUE(output_.contains("board 2.1\n")) << output_.toStdString();
}

TEST_F(CaptureTest, rawOutputIsExactlyTheBytesTheDeviceSent)
{
    QByteArray sent;
    for (int value = 0; value < 256; ++value)
        sent.append(char(value));
    sent.append("\r\r\n\n\0\r\0\n", 8);
    sent.append("END");
    device_.plugIn();
    start({"--raw", "--until", "END"});
    ASSERT_TRUE(waitForPolling());
    device_.deliver(std::string_view(sent.constData(), std::size_t(sent.size())));

    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    EXPECT_TRUE(output_ == sent) << output_.toHex().toStdString();
}

TEST_F(CaptureTest, survivesUnplugAndReplugAndAppendsToItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.log"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier\n");
    existing.close();

    device_.plugIn();
    start({"--raw", "--output", path, "--until", "after"});
    ASSERT_TRUE(waitForPolling());
    device_.deliver("before|");
    ASSERT_TRUE(waitUntil([&] { return readSoFar() == "before|"; }, 10s));
    device_.record().clear();
    device_.unplug();
    device_.plugIn();
    ASSERT_TRUE(device_.record().waitFor(
        [](const auto& events) {
            return std::any_of(events.begin(), events.end(),
                               [](const WireEvent& e) { return e.setup == kPollSetup; });
        },
        10s));
    device_.deliver("after");

    ASSERT_EQ(finished(), 0) << errors_.toStdString();
    EXPECT_TRUE(output_.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier\nbefore|after"));
    EXPECT_TRUE(device_.record().events(Kind::Reset).empty()) << "reset again after the replug";
}

// Said in English whatever the locale, at the open and at a write alike.
TEST_F(CaptureTest, anOutputThatCannotBeWrittenEndsWithStatusOneAndSaysWhy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    capture_.setProcessEnvironment(environment);
    start({"--output", "/nonexistent/quellon/capture.log"});
    EXPECT_EQ(finished(), 1);
    EXPECT_EQ(errors_.toStdString(),
              "quellon-capture: cannot open '/nonexistent/quellon/capture.log': No such file or "
              "directory\n");

    // A reader that goes away mid-stream.
    device_.plugIn();
    device_.setStreaming(std::vector<std::uint8_t>(64, 'x'));
    capture_.start(QStringLiteral("bash"),
                   {"-c", "set -o pipefail; \"$0\" --raw | head -c 1000 >/dev/null",
                    QString::fromStdString(builtProgram(QUELLON_CAPTURE))});
    EXPECT_EQ(finished(), 1);
    device_.setStreaming({});
    EXPECT_EQ(errors_.toStdString(),
              "quellon-capture: cannot write to standard output: Broken pipe\n");
}

} // namespace
