/*
 * Checks the capture program's command line by calling its parser directly: the result comes back
 * as a value, so neither a device nor a child process is needed. Most of the checks are rows of
 * one table, built by captures for lines that must yield options and by exits for lines that must
 * end with a message and an exit code. A single parameterised test runs the rows and picks its
 * branch by whether options are expected. Two separate tests then look at the help text.
 */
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

// One row of the table: a command line without the program's name, and what must come of it.
// Either captures is set and the last two fields go unused, or it is empty and they describe the
// exit.
struct Case {
    const char* name;
    QStringList arguments;
    std::optional<CaptureOptions> captures;
    int exitCode = 0;
    // Text that must occur somewhere in the message, not the whole of it. Rows that begin with ":
    // " also pin the text to what follows the program's name or another colon.
    QString says;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing row then shows its arguments instead of the raw bytes of the struct.
void PrintTo(const Case& testCase, std::ostream* out)
{
    *out << testCase.arguments.join(QLatin1Char(' ')).toStdString();
}

// Takes a plain function pointer, so the lambdas in the table must not capture anything.
CaptureOptions with(void (*set)(CaptureOptions&))
{
    // Starting from the defaults lets a row name only the fields its arguments change; the
    // comparison then also proves that the others were left alone.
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
    // The empty options are what sends the row to the second half of the test.
    return {name, arguments, std::nullopt, exitCode, says};
}

class CaptureOptionsTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CaptureOptionsTest, CapturesOrPrintsAndExits)
{
    const Case& expected = GetParam();
    // The parser expects the program's name as its first argument, as in argv, so it is put in
    // front of the row's own.
    const CaptureCommandLine parsed = parseCaptureCommandLine(
        QStringList{QStringLiteral("quellon-capture")} + expected.arguments);
    if (expected.captures) {
        // ASSERT, not EXPECT: it leaves the test here, since the next line dereferences the
        // options. The parser's message tells why the line was refused.
        ASSERT_TRUE(parsed.options.has_value()) << parsed.message.toStdString();
        const CaptureOptions& got = *parsed.options;
        const CaptureOptions& want = *expected.captures;
        // The fields are compared one by one, so that a failure names the one that differs. A
        // field added to CaptureOptions goes unchecked until it has a line here.
        EXPECT_EQ(got.devicePort, want.devicePort);
        EXPECT_EQ(got.listDevices, want.listDevices);
        EXPECT_EQ(got.format, want.format);
        EXPECT_EQ(got.hex, want.hex);
        EXPECT_EQ(got.outputPath, want.outputPath);
        EXPECT_EQ(got.timeout, want.timeout);
        EXPECT_EQ(got.until, want.until);
        EXPECT_EQ(got.untilBytes, want.untilBytes);
        EXPECT_EQ(got.send, want.send);
        EXPECT_EQ(got.lineEnd, want.lineEnd);
        // Compared as hex, which keeps control characters and Windows-1251 bytes readable in a
        // failure: "ls" with LF shows as 6c 73 0a.
        EXPECT_EQ(got.sendBytes.toHex(' '), want.sendBytes.toHex(' '));
        EXPECT_EQ(got.grep, want.grep);
        EXPECT_EQ(got.ignoreCase, want.ignoreCase);
        return;
    }
    // A line that ends the program must give no options at all, so a caller cannot start a capture
    // from half of them.
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_EQ(parsed.exitCode, expected.exitCode);
    EXPECT_TRUE(parsed.message.contains(expected.says)) << parsed.message.toStdString();
    // Help and version exit with 0 and print texts of their own, so only mistakes are held to the
    // form below.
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

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits or underscores. The positions in the pattern mistakes count from 0: "*ok"
// fails at 0, while the unclosed "Test (1", seven characters long, fails at its end, 7.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CaptureOptionsTest,
    ::testing::Values(
        captures("none", {}, {}),
        captures("everything",
                 {"--device", "2-1.4", "--hex", "-o", "out.log", "--timeout", "2.5", "--until",
                  "Готово"},
                 with([](CaptureOptions& o) {
                     o.devicePort = "2-1.4";
                     // Hex is a flag apart from format, which is not set here and so must keep its
                     // default.
                     o.hex = true;
                     o.outputPath = "out.log";
                     // The argument is in seconds and may have a fraction: 2.5 becomes 2500 ms.
                     o.timeout = 2500ms;
                     o.until = QStringLiteral("Готово");
                     // The text as the device would send it: one Windows-1251 byte for each of the
                     // six letters, where UTF-8 would take twelve.
                     o.untilBytes = QByteArray("\xc3\xee\xf2\xee\xe2\xee");
                 })),
        captures("raw", {"--raw", "--output=x"}, with([](CaptureOptions& o) {
                     o.format = RecordFormat::Raw;
                     o.outputPath = "x";
                 })),
        captures("list", {"--list-devices"}, with([](CaptureOptions& o) { o.listDevices = true; })),
        // Each command in Windows-1251 with Enter's CR, in the order given.
        captures("send", {"--send", "AT", "--send", "Привет"}, with([](CaptureOptions& o) {
                     o.send = QStringList{"AT", "Привет"};
                     // Two commands in one run of bytes: AT and its CR make 3, the six letters and
                     // their CR make 7, 10 in all.
                     o.sendBytes = "AT\r\xcf\xf0\xe8\xe2\xe5\xf2\r";
                 })),
        // The line end, wherever it stands, ends every command; an empty one is the end alone.
        captures("sendCrLf", {"--send", "reset", "--line-end", "crlf", "--send="},
                 with([](CaptureOptions& o) {
                     o.send = QStringList{"reset", ""};
                     o.lineEnd = LineEnding::CrLf;
                     // The first command gives 5 bytes and CR LF, the empty one only CR LF: 9
                     // bytes. It also keeps its place in send as an empty string.
                     o.sendBytes = "reset\r\n\r\n";
                 })),
        captures("sendLf", {"--line-end=lf", "--send", "ls"}, with([](CaptureOptions& o) {
                     o.send = QStringList{"ls"};
                     o.lineEnd = LineEnding::Lf;
                     o.sendBytes = "ls\n";
                 })),
        captures("sendNone", {"--line-end", "none", "--send", "+++"}, with([](CaptureOptions& o) {
                     o.send = QStringList{"+++"};
                     o.lineEnd = LineEnding::None;
                     // With no line end nothing is added, so several commands would run together
                     // without a break.
                     o.sendBytes = "+++";
                 })),
        captures("lineEndAlone", {"--line-end", "lf"},
                 with([](CaptureOptions& o) { o.lineEnd = LineEnding::Lf; })),
        // Every pattern, in order, with the text forms; an empty one keeps every line.
        captures("grep", {"--grep", "^Test [0-9]+: FAIL", "--hex", "--grep=Ошибка|сбой", "--grep="},
                 with([](CaptureOptions& o) {
                     // The bar inside the second pattern does not split it: three --grep options
                     // give three entries, the empty one included.
                     o.grep = QStringList{"^Test [0-9]+: FAIL", "Ошибка|сбой", ""};
                     o.hex = true;
                 })),
        captures("grepIgnoreCase", {"-i", "--grep", "fail"}, with([](CaptureOptions& o) {
                     o.grep = QStringList{"fail"};
                     // The flag stands before the pattern on this line and must still count.
                     o.ignoreCase = true;
                 })),
        exits("help", {"--help"}, 0, "--until <text>"),
        exits("version", {"--version"}, 0, "quellon-capture " QUELLON_VERSION "\n"),
        exits("hexAndRaw", {"--hex", "--raw"}, kMistake,
              ": --hex and --raw cannot be used together\n"),
        exits("grepAndRaw", {"--grep", "x", "--raw"}, kMistake,
              ": --grep and --raw cannot be used together\n"),
        exits("grepUnclosed", {"--grep", "ok", "--grep", "Test (1"}, kMistake,
              ": --grep 'Test (1' is not a regular expression: missing closing parenthesis at "
              "character 7\n"),
        exits("grepBadRepeat", {"--grep", "*ok"}, kMistake,
              ": --grep '*ok' is not a regular expression: quantifier does not follow a "
              "repeatable item at character 0\n"),
        // Compiled as it will match: the mistake is found either way.
        exits("grepUnclosedIgnoringCase", {"--ignore-case", "--grep", "[a-"}, kMistake,
              ": --grep '[a-' is not a regular expression: missing terminating ] for character "
              "class at character 3\n"),
        exits("ignoreCaseAlone", {"--ignore-case"}, kMistake,
              ": --ignore-case is of use only with --grep\n"),
        exits("grepMissing", {"--grep"}, kMistake, "option '--grep' needs a pattern\n"),
        exits("timeoutZero", {"--timeout", "0"}, kMistake, "above 0, not '0'"),
        exits("timeoutWord", {"--timeout", "soon"}, kMistake, "above 0, not 'soon'"),
        exits("timeoutInfinite", {"--timeout", "inf"}, kMistake, "above 0, not 'inf'"),
        exits("untilEmpty", {"--until="}, kMistake, "option '--until' needs a text\n"),
        exits("untilNotWindows1251", {"--until", "done ✓"}, kMistake,
              ": --until 'done ✓' has a character the device cannot send (Windows-1251): '✓' "
              "(U+2713)\n"),
        // Refused whole, none of the commands going, before the device is looked for.
        exits("sendNotWindows1251", {"--send", "status", "--send", "done ✓ now"}, kMistake,
              ": --send 'done ✓ now' has a character that cannot be sent to the device "
              "(Windows-1251): '✓' (U+2713)\n"),
        exits("sendOutsideBmp", {"--send", "go 😀"}, kMistake, ": '😀' (U+1F600)\n"),
        exits("sendMissing", {"--send"}, kMistake, "option '--send' needs a text\n"),
        exits("lineEndUpperCase", {"--send", "x", "--line-end", "CR"}, kMistake,
              ": --line-end needs cr, lf, crlf or none, not 'CR'\n"),
        exits("lineEndEmpty", {"--line-end="}, kMistake,
              ": --line-end needs cr, lf, crlf or none, not ''\n"),
        exits("lineEndMissing", {"--send", "x", "--line-end"}, kMistake,
              "option '--line-end' needs a kind\n"),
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
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are locals declared before it.
    int argc = 1;
    // An array rather than a pointer to a literal, because argv needs writable characters. The
    // directories in it are what the help must leave out.
    char name[] = "./build/capture/quellon-capture";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    const QString help =
        parseCaptureCommandLine({QString::fromLatin1(name), QStringLiteral("--help")}).message;
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: quellon-capture [options]\n")))
        << help.toStdString();
    // The help has to state the same exit code that kMistake expects of the parser.
    EXPECT_TRUE(help.contains(QLatin1String("64 on a wrong command line"))) << help.toStdString();
}

TEST(CaptureHelpTest, NamesEveryOption)
{
    const QString help =
        parseCaptureCommandLine({QStringLiteral("quellon-capture"), QStringLiteral("--help")})
            .message;
    // Each entry is the option with its value's placeholder as the help prints it, so renaming a
    // placeholder fails here too. EXPECT lets the loop go on, and one run lists every option that
    // is absent.
    for (const char* option :
         {"-h, --help", "--version", "--device <port>", "--list-devices", "--hex", "--raw",
          "-o, --output <file>", "--timeout <seconds>", "--until <text>", "--send <text>",
          "--line-end <kind>", "--grep <pattern>", "-i, --ignore-case"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option << " not in:\n"
                                                          << help.toStdString();
}

} // namespace
