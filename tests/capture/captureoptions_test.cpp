#include "capture/captureoptions.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

using namespace std::chrono_literals;

// sysexits' EX_USAGE, for any mistake on the command line.
constexpr int kMistake = 64;

struct Case {
    const char* name;
    QStringList arguments;
    std::optional<CaptureOptions> captures;
    int exitCode = 0;
    QString says;
};

void PrintTo(const Case& testCase, std::ostream* out)
{
    *out << testCase.arguments.join(QLatin1Char(' ')).toStdString();
}

CaptureOptions with(void (*set)(CaptureOptions&))
{
    CaptureOptions options;
    set(options);
    return options;
}

Case captures(const char* name, const QStringList& arguments, const CaptureOptions& options)
{
    return {name, arguments, options, 0, {}};
}

Case exits(const char* name, const QStringList& arguments, int exitCode, const QString& says)
{
    return {name, arguments, std::nullopt, exitCode, says};
}

class CaptureOptionsTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CaptureOptionsTest, CapturesOrPrintsAndExits)
{
    const Case& expected = GetParam();
    const CaptureCommandLine parsed = parseCaptureCommandLine(
        QStringList{QStringLiteral("quellon-capture")} + expected.arguments);
    if (expected.captures) {
        ASSERT_TRUE(parsed.options.has_value()) << parsed.message.toStdString();
        const CaptureOptions& got = *parsed.options;
        const CaptureOptions& want = *expected.captures;
        EXPECT_EQ(got.devicePort, want.devicePort);
        EXPECT_EQ(got.listDevices, want.listDevices);
        EXPECT_EQ(got.format, want.format);
        EXPECT_EQ(got.hex, want.hex);
        EXPECT_EQ(got.outputPath, want.outputPath);
        EXPECT_EQ(got.timeout, want.timeout);
        EXPECT_EQ(got.until, want.until);
        EXPECT_EQ(got.untilBytes, want.untilBytes);
        return;
    }
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_EQ(parsed.exitCode, expected.exitCode);
    EXPECT_TRUE(parsed.message.contains(expected.says)) << parsed.message.toStdString();
    if (expected.exitCode != 0) {
        // The same form as the terminal's: the program's name, the mistake without a full stop,
        // and where to look.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^quellon-capture: [^\n]*[^.\n]\n"
                                                      "Try 'quellon-capture --help' for more "
                                                      "information\\.\n$"))
                        .match(parsed.message)
                        .hasMatch())
            << parsed.message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CaptureOptionsTest,
    ::testing::Values(
        captures("none", {}, {}),
        captures("everything",
                 {"--device", "2-1.4", "--hex", "-o", "out.log", "--timeout", "2.5", "--until",
                  "Готово"},
                 with([](CaptureOptions& o) {
                     o.devicePort = "2-1.4";
                     o.hex = true;
                     o.outputPath = "out.log";
                     o.timeout = 2500ms;
                     o.until = QStringLiteral("Готово");
                     o.untilBytes = QByteArray("\xc3\xee\xf2\xee\xe2\xee");
                 })),
        captures("raw", {"--raw", "--output=x"}, with([](CaptureOptions& o) {
                     o.format = RecordFormat::Raw;
                     o.outputPath = "x";
                 })),
        captures("list", {"--list-devices"}, with([](CaptureOptions& o) { o.listDevices = true; })),
        exits("help", {"--help"}, 0, "--until <text>"),
        exits("version", {"--version"}, 0, "quellon-capture " QUELLON_VERSION "\n"),
        exits("hexAndRaw", {"--hex", "--raw"}, kMistake,
              ": --hex and --raw cannot be used together\n"),
        exits("timeoutZero", {"--timeout", "0"}, kMistake, "above 0, not '0'"),
        exits("timeoutWord", {"--timeout", "soon"}, kMistake, "above 0, not 'soon'"),
        exits("timeoutInfinite", {"--timeout", "inf"}, kMistake, "above 0, not 'inf'"),
        exits("untilEmpty", {"--until="}, kMistake, "option '--until' needs a text\n"),
        exits("untilNotWindows1251", {"--until", "done ✓"}, kMistake, "cannot send"),
        exits("outputEmpty", {"--output="}, kMistake, "option '--output' needs a file name\n"),
        exits("outputMissing", {"--output"}, kMistake, "option '--output' needs a file name\n"),
        exits("badPort", {"--device", "usb1"}, kMistake, "not a USB port path"),
        exits("positional", {"file"}, kMistake, "unexpected argument 'file'"),
        exits("unknown", {"--bogus"}, kMistake, ": unknown option '--bogus'\n"),
        exits("hexWithValue", {"--hex=1"}, kMistake, ": option '--hex' takes no value\n")),
    [](const auto& info) { return std::string(info.param.name); });

// Qt's help names the program as it was called, through the application object where there is one.
TEST(CaptureHelpTest, NamesTheProgramAloneWhateverPathItWasCalledBy)
{
    int argc = 1;
    char name[] = "./build/capture/quellon-capture";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    const QString help =
        parseCaptureCommandLine({QString::fromLatin1(name), QStringLiteral("--help")}).message;
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: quellon-capture [options]\n")))
        << help.toStdString();
    EXPECT_TRUE(help.contains(QLatin1String("64 on a wrong command line"))) << help.toStdString();
}

} // namespace
