/*
 * Checks parseCommandLine() with a table of argument lists, each leading to one of two outcomes:
 * options to open the window with, or a message and an exit code. The helpers opens() and exits()
 * build the rows, and one parameterised test checks whichever outcome a row expects. Messages for
 * mistakes must also share one fixed form. A separate test covers the help text and how the
 * program names itself when it is called by a path.
 */
#include "window/commandline.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

// sysexits' EX_USAGE, for any mistake on the command line.
constexpr int kMistake = 64;

// parseCommandLine() takes the whole argument list with the program first, so the rows can leave
// that out.
QStringList withProgram(const QStringList& arguments)
{
    return QStringList{QStringLiteral("quellon-debug-terminal")} + arguments;
}

// Either the window opens with these options, or the program prints a message that contains
// `says` and exits with `exitCode`.
struct Case {
    // Becomes the gtest name, so it must be unique in the table and hold only letters, digits and
    // underscores.
    const char* name;
    QStringList arguments;
    // Decides which outcome is checked: when set, exitCode and says are ignored; when empty, they
    // are what counts.
    std::optional<CommandLineOptions> opens;
    int exitCode = 0;
    // Only a part of the message. An empty string would match any message.
    QString says;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const Case& testCase, std::ostream* out)
{
    *out << testCase.arguments.join(QLatin1Char(' ')).toStdString();
}

// The defaults are what the parser should report for options not given, so a row spells out only
// what differs. An option that wrongly changes another field fails its row too.
Case opens(const char* name, const QStringList& arguments, const QString& path,
           RecordFormat format = RecordFormat::Text, bool lineTimes = false,
           const QString& port = {}, bool list = false)
{
    return {name, arguments, CommandLineOptions{path, format, lineTimes, port, list}, 0, {}};
}

Case exits(const char* name, const QStringList& arguments, int exitCode, const QString& says)
{
    // The missing options send the test to its second half, where exitCode and says are compared.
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
        // Must be an ASSERT: the lines below dereference the options, which is undefined when
        // there are none. The parser's message is printed to show why it refused.
        ASSERT_TRUE(outcome.options.has_value()) << outcome.message.toStdString();
        EXPECT_EQ(outcome.options->recordPath, expected.opens->recordPath);
        EXPECT_EQ(outcome.options->recordFormat, expected.opens->recordFormat);
        EXPECT_EQ(outcome.options->lineTimes, expected.opens->lineTimes);
        EXPECT_EQ(outcome.options->devicePort, expected.opens->devicePort);
        EXPECT_EQ(outcome.options->listDevices, expected.opens->listDevices);
        // The rest applies only to rows that print and exit.
        return;
    }
    EXPECT_FALSE(outcome.options.has_value());
    EXPECT_EQ(outcome.exitCode, expected.exitCode);
    EXPECT_TRUE(outcome.message.contains(expected.says)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.endsWith(QLatin1Char('\n')));
    // Help and version exit with 0 and have texts of their own, so the form below binds only
    // mistakes. For -x the first line is "quellon-debug-terminal: unknown option '-x'", and the
    // second points to --help.
    if (expected.exitCode != 0) {
        // The same form as the capture's: the program's name, the mistake without a full stop,
        // and where to look.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^quellon-debug-terminal: [^\n]*[^.\n]\n"
                                                      "Try 'quellon-debug-terminal --help' for "
                                                      "more information\\.\n$"))
                        .match(outcome.message)
                        .hasMatch())
            << outcome.message.toStdString();
    }
}

// Rows for mistakes mostly give the text from the colon after the program's name to the line's
// end, which pins the wording at both ends. Several rows fix a choice between readings: "-" is
// taken as a plain file name, --help wins over a --record before it, and "--record=" counts as no
// name at all. A new option needs rows here for its value, for a missing value and for the options
// it excludes.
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
        exits("deviceNotAPort", {"--device", "1.2"}, kMistake,
              ": '1.2' is not a USB port path such as 1-1.2\n"),
        exits("devicePortZero", {"--device", "1-0"}, kMistake, "not a USB port path"),
        exits("deviceWithoutPort", {"--device"}, kMistake, ": option '--device' needs a port\n"),
        exits("deviceAndList", {"--device", "1-1", "--list-devices"}, kMistake,
              ": --device and --list-devices cannot be used together\n"),
        exits("help", {"--help"}, 0, "--record-raw <file>"),
        exits("helpShort", {"-h"}, 0, "--record <file>"),
        exits("helpWinsOverRecord", {"--record", "a", "--help"}, 0, "--version"),
        exits("version", {"--version"}, 0, "quellon-debug-terminal " QUELLON_VERSION "\n"),
        exits("bothRecords", {"--record", "a", "--record-raw", "b"}, kMistake,
              ": --record and --record-raw cannot be used together\n"),
        exits("timesAndRaw", {"--record-raw", "a", "--record-times", "b"}, kMistake,
              ": --record-times and --record-raw cannot be used together\n"),
        exits("unknownOption", {"--bogus"}, kMistake, ": unknown option '--bogus'\n"),
        exits("unknownShortOption", {"-x"}, kMistake, ": unknown option '-x'\n"),
        exits("positional", {"log.txt"}, kMistake, ": unexpected argument 'log.txt'\n"),
        exits("recordWithoutFile", {"--record"}, kMistake,
              ": option '--record' needs a file name\n"),
        exits("recordRawWithoutFile", {"--record", "a", "--record-raw"}, kMistake,
              ": option '--record-raw' needs a file name\n"),
        exits("recordEmptyFile", {"--record="}, kMistake,
              ": option '--record' needs a file name\n"),
        exits("flagWithValue", {"--version=2"}, kMistake, ": option '--version' takes no value\n")),
    [](const auto& info) { return std::string(info.param.name); });

// Called by a path, the program still names itself alone in its usage line and its mistakes.
TEST(CommandLineHelpTest, NamesEveryOptionAndTheProgram)
{
    // The path has folders in it, so startsWith() below fails if the usage line repeats the path
    // as it was called.
    const QString help =
        parseCommandLine({QStringLiteral("./build/window/quellon-debug-terminal"), "--help"})
            .message;
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: quellon-debug-terminal [options]\n")))
        << help.toStdString();
    // An unknown option takes the other route, through a mistake's message, which must shorten the
    // path in the same way.
    EXPECT_TRUE(parseCommandLine({QStringLiteral("/usr/bin/quellon-debug-terminal"), "-x"})
                    .message.contains(QLatin1String("Try 'quellon-debug-terminal --help'")));
    // This list is kept by hand: an option added to the parser is not looked for in the help until
    // it is added here.
    for (const char* expected : {"Usage: quellon-debug-terminal", "-h, --help", "--version",
                                 "--record <file>", "--record-raw <file>", "--record-times <file>",
                                 "--line-times", "--device <port>", "--list-devices", "1002:6666"})
        EXPECT_TRUE(help.contains(QLatin1String(expected))) << expected << " not in:\n"
                                                            << help.toStdString();
}

} // namespace
