#include "window/commandline.h"

#include "terminal/commonoptions.h"

#include <QCommandLineParser>
#include <cstdlib>

namespace
{

const QString programName = QStringLiteral("quellon-debug-terminal");

CommandLineOutcome failure(const QString& message)
{
    return {std::nullopt, CommonOptions::mistakeText(programName, message), EXIT_FAILURE};
}

// The program's own options, with the texts --help shows.
struct Options {
    QCommandLineOption record{QStringLiteral("record"),
                              QStringLiteral("Record the log, as shown, to <file>."),
                              QStringLiteral("file")};
    QCommandLineOption recordRaw{
        QStringLiteral("record-raw"),
        QStringLiteral("Record the bytes the device sends, unchanged, to <file>."),
        QStringLiteral("file")};
};

} // namespace

CommandLineOutcome parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Debug terminal for the Quellon USB device (1002:6666): shows what the device "
        "sends, as text or as a hex dump, and sends it what is typed in the log."));
    const CommonOptions common;
    common.addTo(parser);
    const Options options;
    parser.addOptions({options.record, options.recordRaw});

    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (common.help(parser)) {
        // Without a QCoreApplication Qt cannot know the program's name and puts a placeholder.
        return {std::nullopt,
                parser.helpText().replace(QLatin1String("<executable_name>"), programName),
                EXIT_SUCCESS};
    }
    if (common.version(parser))
        return {std::nullopt, programName + QStringLiteral(" " QUELLON_VERSION "\n"), EXIT_SUCCESS};
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("unexpected argument '%1'.")
                           .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(options.record) && parser.isSet(options.recordRaw))
        return failure(QStringLiteral("--record and --record-raw cannot be used together."));
    if (const QString mistake = common.mistake(parser); !mistake.isEmpty())
        return failure(mistake);

    CommandLineOptions chosen;
    chosen.devicePort = common.port(parser);
    chosen.listDevices = common.listDevices(parser);
    chosen.recordRaw = parser.isSet(options.recordRaw);
    chosen.recordPath = parser.value(chosen.recordRaw ? options.recordRaw : options.record);
    if (chosen.recordPath.isEmpty() && (chosen.recordRaw || parser.isSet(options.record)))
        return failure(QStringLiteral("the record needs a file name."));
    return {chosen, QString(), EXIT_SUCCESS};
}
