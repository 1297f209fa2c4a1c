#pragma once

#include "record/recordformat.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks of the window.
struct CommandLineOptions {
    QString recordPath; // empty: no record
    RecordFormat recordFormat = RecordFormat::Text;
    bool lineTimes = false; // start with the time column shown
    QString devicePort;     // empty: the first free device in any port
    bool listDevices = false;
};

// Either the options to open the window with, or a text to print (stdout on status 0, stderr
// otherwise) and the status to exit with: --help, --version and mistakes (status 64) end the
// program at once.
struct CommandLineOutcome {
    std::optional<CommandLineOptions> options;
    QString message;
    int exitCode = 0;
};

// Parses the program's arguments (the first is the program itself). Needs no QCoreApplication, so
// --help and --version work without a display.
CommandLineOutcome parseCommandLine(const QStringList& arguments);
