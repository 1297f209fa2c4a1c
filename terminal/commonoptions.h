#pragma once

#include <QCommandLineOption>
#include <QString>
#include <sysexits.h>

class QCommandLineParser;

// The options both programs take: --help, --version, and the choice of the device (--device
// PORT, --list-devices); and the form both give a mistake on the command line.
class CommonOptions
{
public:
    CommonOptions();

    QList<QCommandLineOption> options() const;
    bool help(const QCommandLineParser& parser) const;
    bool version(const QCommandLineParser& parser) const;
    // After parsing: why the device options cannot be used, or an empty text.
    QString mistake(const QCommandLineParser& parser) const;
    // The port path given ("1-1.2"); empty: any port.
    QString port(const QCommandLineParser& parser) const;
    bool listDevices(const QCommandLineParser& parser) const;

    // What program says of a mistake on its command line, ending in a line break; it then exits
    // with kMistakeStatus.
    static QString mistakeText(const QString& program, const QString& mistake);
    static constexpr int kMistakeStatus = EX_USAGE;
    // --help's text, with program's own name in the usage line, not the path it was called by.
    static QString helpText(const QCommandLineParser& parser, const QString& program);
    // Why parser.parse(arguments) failed, worded as the programs' other mistakes are.
    static QString parseFailure(const QCommandLineParser& parser, const QStringList& arguments,
                                const QList<QCommandLineOption>& options);
    // Those options, given together, exclude each other.
    static QString notTogether(const QList<QCommandLineOption>& options);
    // That option, given as name, came without the value it needs.
    static QString needsValue(const QCommandLineOption& option, const QString& name);

private:
    QCommandLineOption help_;
    QCommandLineOption version_;
    QCommandLineOption device_;
    QCommandLineOption listDevices_;
};
