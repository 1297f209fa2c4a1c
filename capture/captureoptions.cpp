/*
 * Turns the argument list into either a filled CaptureOptions or a text to show, with the exit
 * status that goes with it. The work runs in stages: syntax, help and version, the shared options'
 * own mistakes, copying the values into CaptureOptions, and last the checks on those values. A
 * check returns an empty text when it finds nothing wrong, and the first sentence that is not
 * empty ends the parse. The checks also fill in what needs converting, namely the timeout, the
 * line end and the bytes to send, so the options are complete only after they have passed.
 */
#include "capture/captureoptions.h"

#include "capture/linegrep.h"
#include "log/windows1251.h"
#include "send/commandbytes.h"
#include "terminal/commonoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace
{

const QString kProgram = QStringLiteral("quellon-capture");

// Carries no options, so a caller cannot go on with half-checked ones.
CaptureCommandLine mistake(const QString& text)
{
    return {std::nullopt, CommonOptions::mistakeText(kProgram, text),
            CommonOptions::kMistakeStatus};
}

// The capture's own options, with the texts --help shows.
struct Options {
    QCommandLineOption hex{QStringLiteral("hex"),
                           QStringLiteral("Write what the device sends as a hex dump.")};
    QCommandLineOption raw{QStringLiteral("raw"),
                           QStringLiteral("Write the bytes the device sends, unchanged.")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Append to <file> instead of standard output."),
                              QStringLiteral("file")};
    QCommandLineOption timeout{
        QStringLiteral("timeout"),
        QStringLiteral("End after <seconds>; with --until not met, exit with status 2."),
        QStringLiteral("seconds")};
    QCommandLineOption until{
        QStringLiteral("until"),
        QStringLiteral("End as soon as what the device sends contains <text>."),
        QStringLiteral("text")};
    QCommandLineOption send{
        QStringLiteral("send"),
        QStringLiteral("Send <text> with its line end each time the device is taken (again "
                       "after a replug), before standard input; repeatable, in order."),
        QStringLiteral("text")};
    QCommandLineOption lineEnd{
        QStringLiteral("line-end"),
        QStringLiteral("End each --send with <kind>: cr (what Enter sends; the default), lf, "
                       "crlf or none."),
        QStringLiteral("kind")};
    QCommandLineOption grep{
        QStringLiteral("grep"),
        QStringLiteral("Write only the lines whose text, as shown (without colour sequences), "
                       "matches the regular expression <pattern> (Perl's syntax); repeatable: a "
                       "line matching any is written."),
        QStringLiteral("pattern")};
    QCommandLineOption ignoreCase{
        {QStringLiteral("i"), QStringLiteral("ignore-case")},
        QStringLiteral("Match the --grep patterns in either case, Cyrillic letters too.")};
};

// A character Windows-1251 has no byte for, quoted with its code: "'✓' (U+2713)".
QString named(const PasteBytes::Refused& refused)
{
    // The character is a whole code point: one above U+FFFF becomes a surrogate pair here, where a
    // single QChar could not hold it.
    return QStringLiteral("'%1' (%2)")
        .arg(QString::fromUcs4(&refused.character, 1), codePointName(refused.character));
}

// Compiles the patterns only to find mistakes in them; the expressions are dropped and chosen
// keeps the texts.
QString checkGrep(const QCommandLineParser& parser, const Options& options,
                  const CaptureOptions& chosen)
{
    if (chosen.ignoreCase && chosen.grep.isEmpty())
        return QStringLiteral("--ignore-case is of use only with --grep");
    // The exact bytes have no lines to choose from.
    if (parser.isSet(options.grep) && parser.isSet(options.raw))
        return CommonOptions::notTogether({options.grep, options.raw});
    for (const QString& pattern : chosen.grep) {
        if (const QRegularExpression expression = LineGrep::compile(pattern, chosen.ignoreCase);
            !expression.isValid())
            return QStringLiteral("--grep '%1' is not a regular expression: %2 at character %3")
                .arg(pattern, expression.errorString())
                .arg(expression.patternErrorOffset());
    }
    return {};
}

QString checkUntil(const QCommandLineParser& parser, const Options& options,
                   const CaptureOptions& chosen)
{
    // An empty value and an absent option both leave chosen.until empty; only isSet tells them
    // apart, and only the empty value is a mistake.
    if (!parser.isSet(options.until))
        return {};
    if (chosen.until.isEmpty())
        return CommonOptions::needsValue(options.until, QStringLiteral("until"));
    // Converted only to learn whether some character has no byte; the result is dropped, as
    // untilBytes is already set. Both markers are filled by one arg call, so a %2 typed in the
    // text stays as it is.
    if (const CommandBytes asSent = commandBytes(chosen.until, false, LineEnding::None);
        asSent.noByte)
        return QStringLiteral("--until '%1' has a character the device cannot send "
                              "(Windows-1251): %2")
            .arg(chosen.until, named(*asSent.noByte));
    return {};
}

// The commands' bytes, or why they cannot go: one that cannot go whole does not go at all.
QString checkSend(const QCommandLineParser& parser, const Options& options, CaptureOptions& chosen)
{
    // Settled before the loop, which ends each command with it, so --line-end counts for all
    // --send texts wherever it stands on the command line. When it is not given, the default in
    // CaptureOptions stays.
    if (parser.isSet(options.lineEnd)) {
        const std::optional<LineEnding> ending = lineEndingNamed(parser.value(options.lineEnd));
        if (!ending)
            return QStringLiteral("--line-end needs cr, lf, crlf or none, not '%1'")
                .arg(parser.value(options.lineEnd));
        chosen.lineEnd = *ending;
    }
    for (const QString& text : chosen.send) {
        const CommandBytes command = commandBytes(text, false, chosen.lineEnd);
        if (command.noByte)
            return QStringLiteral("--send '%1' has a character that cannot be sent to the "
                                  "device (Windows-1251): %2")
                .arg(text, named(*command.noByte));
        // The commands are joined in the order given: --send a --send b with --line-end none
        // yields the two bytes "ab". A later mistake leaves the earlier bytes in chosen, which the
        // caller then discards.
        chosen.sendBytes += command.bytes;
    }
    return {};
}

// The checks of the values; an empty text when they are all right.
QString check(const QCommandLineParser& parser, const Options& options, CaptureOptions& chosen)
{
    // Catches a text left unquoted: in --send get info, the option takes "get" and "info" ends up
    // here.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]);
    if (parser.isSet(options.hex) && parser.isSet(options.raw))
        return CommonOptions::notTogether({options.hex, options.raw});
    if (parser.isSet(options.output) && chosen.outputPath.isEmpty())
        return CommonOptions::needsValue(options.output, QStringLiteral("output"));
    if (parser.isSet(options.timeout)) {
        bool number = false;
        const double seconds = parser.value(options.timeout).toDouble(&number);
        if (!number || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e9)
            return QStringLiteral("--timeout needs a number of seconds above 0, not '%1'")
                .arg(parser.value(options.timeout));
        // Fractions are kept to the nearest millisecond: 2.5 becomes 2500 ms.
        chosen.timeout = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    // Only one mistake is reported, so this order decides which one when there are several.
    if (const QString wrong = checkUntil(parser, options, chosen); !wrong.isEmpty())
        return wrong;
    if (const QString wrong = checkGrep(parser, options, chosen); !wrong.isEmpty())
        return wrong;
    return checkSend(parser, options, chosen);
}

} // namespace

// The first argument is taken as the program's name and is not parsed as an option.
CaptureCommandLine parseCaptureCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Captures what the Quellon USB device (1002:6666) sends, without a window: the log's "
        "text, a hex dump or the raw bytes, to standard output or a file. The --send commands, "
        "then standard input, go to the device as typed keys do. Ends on SIGINT or SIGTERM, "
        "after --timeout, or on --until; --grep keeps only the matching lines; exits 0; 2 when "
        "--until was not met; 1 on a device or file error; 64 on a wrong command line."));
    const CommonOptions common;
    const Options options;
    QList<QCommandLineOption> all = common.options();
    all.append({options.hex, options.raw, options.output, options.timeout, options.until,
                options.send, options.lineEnd, options.grep, options.ignoreCase});
    parser.addOptions(all);

    // parse, unlike process, neither prints nor exits on a mistake, so that stays with the caller.
    // The options can be queried only after it.
    if (!parser.parse(arguments))
        return mistake(CommonOptions::parseFailure(parser, arguments, all));
    // Asked before the values are checked, so --help --timeout x still shows the help; an unknown
    // option has already failed above.
    if (common.help(parser))
        return {std::nullopt, CommonOptions::helpText(parser, kProgram), EXIT_SUCCESS};
    if (common.version(parser))
        return {std::nullopt, kProgram + QStringLiteral(" " QUELLON_VERSION "\n"), EXIT_SUCCESS};
    if (const QString wrong = common.mistake(parser); !wrong.isEmpty())
        return mistake(wrong);

    CaptureOptions chosen;
    chosen.devicePort = common.port(parser);
    chosen.listDevices = common.listDevices(parser);
    chosen.hex = parser.isSet(options.hex);
    // Hex is a flag beside the format: --hex alone leaves it at Text. Given with --raw, both are
    // set here, and check then refuses the pair.
    chosen.format = parser.isSet(options.raw) ? RecordFormat::Raw : RecordFormat::Text;
    chosen.outputPath = parser.value(options.output);
    chosen.until = parser.value(options.until);
    // Converted before the text is checked; a character without a byte is refused in check, so
    // these bytes are not returned in that case.
    chosen.untilBytes = windows1251Bytes(chosen.until);
    chosen.send = parser.values(options.send);
    chosen.grep = parser.values(options.grep);
    chosen.ignoreCase = parser.isSet(options.ignoreCase);
    if (const QString wrong = check(parser, options, chosen); !wrong.isEmpty())
        return mistake(wrong);
    return {chosen, {}, EXIT_SUCCESS};
}
