/*
 * Turns the argument list into either the chosen options or a text and an exit status, without
 * printing or exiting itself. parseCommandLine joins the options of CommonOptions with the
 * program's own, parses them, then goes through its checks in turn; the first that applies decides
 * the outcome. An outcome without options means the program has nothing to run: status
 * EXIT_SUCCESS for help and version, kMistakeStatus for a mistake.
 */
#include "window/commandline.h"

#include "terminal/commonoptions.h"

#include <QCommandLineParser>
#include <cstdlib>
#include <iterator>

namespace
{

const QString programName = QStringLiteral("quellon-debug-terminal");

CommandLineOutcome failure(const QString& message)
{
    return {std::nullopt, CommonOptions::mistakeText(programName, message),
            CommonOptions::kMistakeStatus};
}

// The program's own options, with the texts --help shows.
struct Options {
    QCommandLineOption record{QStringLiteral("record"),
                              QStringLiteral("Record the log, as shown, to <file>."),
                              QStringLiteral("file")};
    QCommandLineOption recordTimes{
        QStringLiteral("record-times"),
        QStringLiteral("Record the log, as shown, with the time of every line, to <file>."),
        QStringLiteral("file")};
    QCommandLineOption recordRaw{
        QStringLiteral("record-raw"),
        QStringLiteral("Record the bytes the device sends, unchanged, to <file>."),
        QStringLiteral("file")};
    QCommandLineOption lineTimes{
        QStringLiteral("line-times"),
        QStringLiteral("Show the time every line arrived, in a column left of the log.")};

    // In the order of RecordFormat.
    const QCommandLineOption* records[3] = {&record, &recordTimes, &recordRaw};
};

// Takes the one record option given, if any, into chosen; says what is wrong when more than one is
// given or one has no file.
QString chooseRecord(const QCommandLineParser& parser, const Options& options,
                     CommandLineOptions& chosen)
{
    // Holds each option once, however often it was given: "--record a --record b" is no conflict,
    // and value() takes the last, b.
    QList<QCommandLineOption> given;
    for (std::size_t format = 0; format < std::size(options.records); ++format) {
        const QCommandLineOption& record = *options.records[format];
        if (!parser.isSet(record))
            continue;
        given.append(record);
        // The position in records is the enum's value, so --record-raw, at index 2, gives
        // RecordFormat(2).
        chosen.recordFormat = RecordFormat(int(format));
        chosen.recordPath = parser.value(record);
        if (chosen.recordPath.isEmpty())
            return CommonOptions::needsValue(record, record.names().constFirst());
    }
    // chosen now has the last option found, but the caller drops it when a message comes back.
    if (given.size() > 1)
        return CommonOptions::notTogether(given);
    return {};
}

} // namespace

CommandLineOutcome parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Debug terminal for the Quellon USB device (1002:6666): shows what the device "
        "sends, as text or as a hex dump, and sends it what is typed in the log."));
    const CommonOptions common;
    // Not to be copied: records points at this object's members, and a copy's pointers would still
    // lead here.
    const Options options;
    QList<QCommandLineOption> all = common.options();
    // The parser knows only what is in this list, so a new option has to be added here as well as
    // to Options.
    all.append({options.record, options.recordTimes, options.recordRaw, options.lineTimes});
    parser.addOptions(all);

    // parse(), unlike process(), leaves errors and help to the caller.
    if (!parser.parse(arguments))
        return failure(CommonOptions::parseFailure(parser, arguments, all));
    // Help and version come before the checks below, so "--help stray" still shows the help.
    if (common.help(parser))
        return {std::nullopt, CommonOptions::helpText(parser, programName), EXIT_SUCCESS};
    if (common.version(parser))
        return {std::nullopt, programName + QStringLiteral(" " QUELLON_VERSION "\n"), EXIT_SUCCESS};
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("unexpected argument '%1'")
                           .arg(parser.positionalArguments().constFirst()));
    CommandLineOptions chosen;
    chosen.lineTimes = parser.isSet(options.lineTimes);
    if (const QString wrong = chooseRecord(parser, options, chosen); !wrong.isEmpty())
        return failure(wrong);
    if (const QString mistake = common.mistake(parser); !mistake.isEmpty())
        return failure(mistake);
    chosen.devicePort = common.port(parser);
    chosen.listDevices = common.listDevices(parser);
    return {chosen, QString(), EXIT_SUCCESS};
}
