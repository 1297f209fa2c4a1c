#include "window/commandline.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstdlib>

namespace
{

const QString programName = QStringLiteral("quellon-debug-terminal");

CommandLineOutcome failure(const QString& message)
{
    return {
        std::nullopt,
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(programName, message),
        EXIT_FAILURE};
}

// The program's options, with the texts --help shows.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption record{QStringLiteral("record"),
                              QStringLiteral("Record the log, as shown, to <file>."),
                              QStringLiteral("file")};
    QCommandLineOption recordRaw{
        QStringLiteral("record-raw"),
        QStringLiteral("Record the bytes the device sends, unchanged, to <file>."),
        QStringLiteral("file")};
};

QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Qt's parser words its mistakes in capitalised sentences of its own; they are said here as the
// program's other messages are.
QString parseFailure(const QCommandLineParser& parser, const QStringList& arguments,
                     const QList<QCommandLineOption>& options)
{
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("unknown option '%1'").arg(dashed(parser.unknownOptionNames()[0]));
    for (const QCommandLineOption& option : options) {
        for (const QString& name : option.names()) {
            // A value is missing only at the end: the parser takes any next argument as one.
            if (!option.valueName().isEmpty() && arguments.constLast() == dashed(name))
                return QStringLiteral("option '%1' needs a file name").arg(dashed(name));
            const QString withValue = dashed(name) + u'=';
            if (option.valueName().isEmpty() &&
                std::any_of(arguments.begin(), arguments.end(),
                            [&](const QString& given) { return given.startsWith(withValue); }))
                return QStringLiteral("option '%1' takes no value").arg(dashed(name));
        }
    }
    QString text = parser.errorText();
    return text.left(1).toLower() + text.mid(1).chopped(text.endsWith(u'.') ? 1 : 0);
}

} // namespace

CommandLineOutcome parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Debug terminal for the Quellon USB device (1002:6666): shows what the device "
        "sends, as text or as a hex dump, and sends it what is typed in the log."));
    const Options options;
    const QList<QCommandLineOption> all{options.help, options.version, options.record,
                                        options.recordRaw};
    parser.addOptions(all);

    if (!parser.parse(arguments))
        return failure(parseFailure(parser, arguments, all));
    if (parser.isSet(options.help)) {
        // Without a QCoreApplication Qt cannot know the program's name and puts a placeholder.
        return {std::nullopt,
                parser.helpText().replace(QLatin1String("<executable_name>"), programName),
                EXIT_SUCCESS};
    }
    if (parser.isSet(options.version))
        return {std::nullopt, programName + QStringLiteral(" " QUELLON_VERSION "\n"), EXIT_SUCCESS};
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("unexpected argument '%1'")
                           .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(options.record) && parser.isSet(options.recordRaw))
        return failure(QStringLiteral("--record and --record-raw cannot be used together"));

    CommandLineOptions chosen;
    chosen.recordRaw = parser.isSet(options.recordRaw);
    chosen.recordPath = parser.value(chosen.recordRaw ? options.recordRaw : options.record);
    if (chosen.recordPath.isEmpty() && (chosen.recordRaw || parser.isSet(options.record)))
        return failure(
            QStringLiteral("option '%1' needs a file name")
                .arg(dashed(
                    (chosen.recordRaw ? options.recordRaw : options.record).names().constFirst())));
    return {chosen, QString(), EXIT_SUCCESS};
}
