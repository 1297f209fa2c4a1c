/*
 * Defines the command-line options the programs share and words the messages about their misuse. A
 * caller hands options() to its QCommandLineParser and parses; the results stay in the parser,
 * where the query methods look them up by option. After a failed parse, parseFailure() finds the
 * reason; after a successful one, mistake() checks what the parser does not: the form of the port
 * path and the two options that exclude each other.
 */
#include "terminal/commonoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>

namespace
{

// Spells an option as the user types it: "h" becomes "-h", "help" becomes "--help".
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

CommonOptions::CommonOptions()
    : help_({QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Show this help and exit.")),
      version_(QStringLiteral("version"), QStringLiteral("Show the version and exit.")),
      device_(QStringLiteral("device"),
              QStringLiteral("Use only the device in USB port <port> (as --list-devices shows "
                             "it, e.g. 1-1.2) and wait for one there."),
              QStringLiteral("port")),
      listDevices_(QStringLiteral("list-devices"),
                   QStringLiteral("List the devices plugged in: port, bus and address, free or "
                                  "busy, serial number; then exit."))
{
}

QList<QCommandLineOption> CommonOptions::options() const
{
    return {help_, version_, device_, listDevices_};
}

QString CommonOptions::mistakeText(const QString& program, const QString& mistake)
{
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, mistake);
}

QString CommonOptions::helpText(const QCommandLineParser& parser, const QString& program)
{
    // Qt's first line names argv[0], or a placeholder where there is no QCoreApplication yet.
    QString text = parser.helpText();
    // Only the text before the first line break is replaced, so the break and the option list
    // after it stay.
    return text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: %1 [options]").arg(program));
}

QString CommonOptions::needsValue(const QCommandLineOption& option, const QString& name)
{
    // The value's name follows the article as it is, so device_ gives "option '--device' needs a
    // port"; only "file" gets a wording of its own.
    const QString what = option.valueName() == QLatin1String("file")
                             ? QStringLiteral("a file name")
                             : QStringLiteral("a ") + option.valueName();
    return QStringLiteral("option '%1' needs %2").arg(dashed(name), what);
}

QString CommonOptions::notTogether(const QList<QCommandLineOption>& options)
{
    QStringList names;
    // The last name of an option stands for it: help_, with the names "h" and "help", is shown as
    // "--help".
    for (const QCommandLineOption& option : options)
        names.append(dashed(option.names().constLast()));
    return QStringLiteral("%1 cannot be used together").arg(names.join(QStringLiteral(" and ")));
}

// Qt's parser words its mistakes in capitalised sentences of its own; they are said here as the
// programs' other messages are.
QString CommonOptions::parseFailure(const QCommandLineParser& parser, const QStringList& arguments,
                                    const QList<QCommandLineOption>& options)
{
    // Unknown names are reported before anything else, and only the first of them.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("unknown option '%1'").arg(dashed(parser.unknownOptionNames()[0]));
    for (const QCommandLineOption& option : options) {
        // Every spelling is tried, so the message repeats the one the user typed. arguments must
        // be the list that was parsed and must not be empty, as its last entry is read.
        for (const QString& name : option.names()) {
            // A value is missing only at the end: the parser takes any next argument as one.
            if (!option.valueName().isEmpty() && arguments.constLast() == dashed(name))
                return needsValue(option, name);
            // The equals sign keeps longer names apart: "--version=2" matches here, "--versions"
            // does not.
            const QString withValue = dashed(name) + u'=';
            if (option.valueName().isEmpty() &&
                std::any_of(arguments.begin(), arguments.end(),
                            [&](const QString& given) { return given.startsWith(withValue); }))
                return QStringLiteral("option '%1' takes no value").arg(dashed(name));
        }
    }
    // Whatever is left keeps the parser's wording, without its capital and final full stop: "Some
    // text." becomes "some text". An empty text stays empty.
    QString text = parser.errorText();
    return text.left(1).toLower() + text.mid(1).chopped(text.endsWith(u'.') ? 1 : 0);
}

QString CommonOptions::mistake(const QCommandLineParser& parser) const
{
    // Bus, then the port on each hub on the way, as Linux names a USB port.
    static const QRegularExpression portPath(
        QStringLiteral("^[1-9][0-9]*-[1-9][0-9]*(\\.[1-9][0-9]*)*$"));
    // An explicitly empty --device= fails the pattern too, so after this check an empty port() can
    // only mean that no port was given. Numbers must not start with 0: "1-1.2" passes, "1-0" and
    // "01-1" do not.
    if (parser.isSet(device_) && !portPath.match(port(parser)).hasMatch())
        return QStringLiteral("'%1' is not a USB port path such as 1-1.2").arg(port(parser));
    if (parser.isSet(device_) && parser.isSet(listDevices_))
        return notTogether({device_, listDevices_});
    return {};
}

bool CommonOptions::help(const QCommandLineParser& parser) const
{
    return parser.isSet(help_);
}

bool CommonOptions::version(const QCommandLineParser& parser) const
{
    return parser.isSet(version_);
}

QString CommonOptions::port(const QCommandLineParser& parser) const
{
    return parser.value(device_);
}

bool CommonOptions::listDevices(const QCommandLineParser& parser) const
{
    return parser.isSet(listDevices_);
}
