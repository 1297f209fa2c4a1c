#include "window/commandline.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{

QStringList withProgram(const QStringList& arguments)
{
    return QStringList{QStringLiteral("quellon-debug-terminal")} + arguments;
}

struct RunCase {
    const char* name;
    QStringList arguments;
    QString recordPath;
    bool recordRaw;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const RunCase& runCase, std::ostream* out)
{
    *out << runCase.arguments.join(QLatin1Char(' ')).toStdString();
}

class CommandLineRunTest : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(CommandLineRunTest, OpensTheWindowWithTheOptions)
{
    const CommandLineOutcome outcome = parseCommandLine(withProgram(GetParam().arguments));
    ASSERT_TRUE(outcome.options.has_value()) << outcome.message.toStdString();
    EXPECT_EQ(outcome.options->recordPath, GetParam().recordPath);
    EXPECT_EQ(outcome.options->recordRaw, GetParam().recordRaw);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRunTest,
    ::testing::Values(RunCase{"none", {}, {}, false},
                      RunCase{"record", {"--record", "log.txt"}, "log.txt", false},
                      RunCase{"recordWithEquals", {"--record=log.txt"}, "log.txt", false},
                      RunCase{"recordRaw", {"--record-raw", "dump.bin"}, "dump.bin", true},
                      RunCase{"recordDashName", {"--record", "-"}, "-", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString says;
};

void PrintTo(const ExitCase& exitCase, std::ostream* out)
{
    *out << exitCase.arguments.join(QLatin1Char(' ')).toStdString();
}

class CommandLineExitTest : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P(CommandLineExitTest, PrintsAndExits)
{
    const CommandLineOutcome outcome = parseCommandLine(withProgram(GetParam().arguments));
    EXPECT_FALSE(outcome.options.has_value());
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    EXPECT_TRUE(outcome.message.contains(GetParam().says)) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.endsWith(QLatin1Char('\n')));
    if (GetParam().exitCode != 0) {
        EXPECT_TRUE(outcome.message.startsWith(QLatin1String("quellon-debug-terminal: ")))
            << outcome.message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineExitTest,
    ::testing::Values(
        ExitCase{"help", {"--help"}, 0, "--record-raw <file>"},
        ExitCase{"helpShort", {"-h"}, 0, "--record <file>"},
        ExitCase{"helpWinsOverRecord", {"--record", "a", "--help"}, 0, "--version"},
        ExitCase{"version", {"--version"}, 0, "quellon-debug-terminal " QUELLON_VERSION "\n"},
        ExitCase{"bothRecords",
                 {"--record", "a", "--record-raw", "b"},
                 1,
                 "--record and --record-raw cannot be used together"},
        ExitCase{"unknownOption", {"--bogus"}, 1, "Unknown option 'bogus'"},
        ExitCase{"positional", {"log.txt"}, 1, "unexpected argument 'log.txt'"},
        ExitCase{"recordWithoutFile", {"--record"}, 1, "Missing value after '--record'"},
        ExitCase{"recordEmptyFile", {"--record="}, 1, "needs a file name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelpTest, NamesEveryOptionAndTheProgram)
{
    const QString help = parseCommandLine(withProgram({"--help"})).message;
    for (const char* expected : {"Usage: quellon-debug-terminal", "-h, --help", "--version",
                                 "--record <file>", "--record-raw <file>", "1002:6666"})
        EXPECT_TRUE(help.contains(QLatin1String(expected))) << expected << " not in:\n"
                                                            << help.toStdString();
}

} // namespace
