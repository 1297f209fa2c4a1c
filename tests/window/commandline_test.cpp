#include "window/commandline.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{

QStringList withProgram(const QStringList& arguments)
{
    return QStringList{QStringLiteral("quellon-debug-terminal")} + arguments;
}

// Either the window opens with these options, or the program prints a message that contains
// `says` and exits with `exitCode`.
struct Case {
    const char* name;
    QStringList arguments;
    std::optional<CommandLineOptions> opens;
    int exitCode = 0;
    QString says;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const Case& testCase, std::ostream* out)
{
    *out << testCase.arguments.join(QLatin1Char(' ')).toStdString();
}

Case opens(const char* name, const QStringList& arguments, const QString& path,
           RecordFormat format = RecordFormat::Text, bool lineTimes = false,
           const QString& port = {}, bool list = false)
{
    return {name, arguments, CommandLineOptions{path, format, lineTimes, port, list}, 0, {}};
}

Case exits(const char* name, const QStringList& arguments, int exitCode, const QString& says)
{
    return {name, arguments, std::nullopt, exitCode, says};
}

class CommandLineTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CommandLineTest, OpensTheWindowOrPrintsAndExits)
{
    const Case& expected = GetParam();
    const CommandLineOutcome outcome = parseCommandLine(withProgram(expected.arguments));
    if (expected.opens) {
        ASSERT_TRUE(outcome.options.has_value()) << outcome.message.toStdString();
        EXPECT_EQ(outcome.options->recordPath, expected.opens->recordPath);
        EXPECT_EQ(outcome.options->recordFormat, expected.opens->recordFormat);
        EXPECT_EQ(outcome.options->lineTimes, expected.opens->lineTimes);
        EXPECT_EQ(outcome.options->devicePort, expected.opens->devicePort);
        EXPECT_EQ(outcome.options->listDevices, expected.opens->listDevices);
        return;
    }
    EXPECT_FALSE(outcome.options.has_value());
    EXPECT_EQ(outcome.exitCode, expected.exitCode);
    EXPECT_TRUE(outcome.message.contains(expected.says)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.endsWith(QLatin1Char('\n')));
    if (expected.exitCode != 0) {
        EXPECT_TRUE(outcome.message.startsWith(QLatin1String("quellon-debug-terminal: ")))
            << outcome.message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        opens("none", {}, {}), opens("record", {"--record", "log.txt"}, "log.txt"),
        opens("recordWithEquals", {"--record=log.txt"}, "log.txt"),
        opens("recordRaw", {"--record-raw", "dump.bin"}, "dump.bin", RecordFormat::Raw),
        opens("recordTimes", {"--record-times", "t.log"}, "t.log", RecordFormat::TextWithTimes),
        opens("lineTimes", {"--line-times"}, {}, RecordFormat::Text, true),
        opens("lineTimesAndRecord", {"--record-raw", "d", "--line-times"}, "d", RecordFormat::Raw,
              true),
        opens("recordDashName", {"--record", "-"}, "-"),
        opens("device", {"--device", "1-1.2", "--record", "a"}, "a", RecordFormat::Text, false,
              "1-1.2"),
        opens("deviceOnABus", {"--device=3-12"}, {}, RecordFormat::Text, false, "3-12"),
        opens("listDevices", {"--list-devices"}, {}, RecordFormat::Text, false, {}, true),
        exits("deviceNotAPort", {"--device", "1.2"}, 1,
              "'1.2' is not a USB port path such as 1-1.2."),
        exits("devicePortZero", {"--device", "1-0"}, 1, "not a USB port path"),
        exits("deviceWithoutPort", {"--device"}, 1, ": option '--device' needs a port\n"),
        exits("deviceAndList", {"--device", "1-1", "--list-devices"}, 1,
              "--device and --list-devices cannot be used together"),
        exits("help", {"--help"}, 0, "--record-raw <file>"),
        exits("helpShort", {"-h"}, 0, "--record <file>"),
        exits("helpWinsOverRecord", {"--record", "a", "--help"}, 0, "--version"),
        exits("version", {"--version"}, 0, "quellon-debug-terminal " QUELLON_VERSION "\n"),
        exits("bothRecords", {"--record", "a", "--record-raw", "b"}, 1,
              ": --record and --record-raw cannot be used together\n"),
        exits("timesAndRaw", {"--record-raw", "a", "--record-times", "b"}, 1,
              ": --record-times and --record-raw cannot be used together\n"),
        exits("unknownOption", {"--bogus"}, 1, ": unknown option '--bogus'\n"),
        exits("unknownShortOption", {"-x"}, 1, ": unknown option '-x'\n"),
        exits("positional", {"log.txt"}, 1, ": unexpected argument 'log.txt'\n"),
        exits("recordWithoutFile", {"--record"}, 1, ": option '--record' needs a file name\n"),
        exits("recordRawWithoutFile", {"--record", "a", "--record-raw"}, 1,
              ": option '--record-raw' needs a file name\n"),
        exits("recordEmptyFile", {"--record="}, 1, ": option '--record' needs a file name\n"),
        exits("flagWithValue", {"--version=2"}, 1, ": option '--version' takes no value\n")),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelpTest, NamesEveryOptionAndTheProgram)
{
    const QString help = parseCommandLine(withProgram({"--help"})).message;
    for (const char* expected : {"Usage: quellon-debug-terminal", "-h, --help", "--version",
                                 "--record <file>", "--record-raw <file>", "--record-times <file>",
                                 "--line-times", "--device <port>", "--list-devices", "1002:6666"})
        EXPECT_TRUE(help.contains(QLatin1String(expected))) << expected << " not in:\n"
                                                            << help.toStdString();
}

} // namespace
