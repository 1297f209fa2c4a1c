#pragma once

#include "record/recordformat.h"
#include "send/commandbytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// What the command line asks of a capture.
struct CaptureOptions {
    QString devicePort; // empty: the first free device in any port
    bool listDevices = false;
    RecordFormat format = RecordFormat::Text;
    bool hex = false;
    QString outputPath; // empty: standard output
    std::optional<std::chrono::milliseconds> timeout;
    QString until;         // as given
    QByteArray untilBytes; // the same in Windows-1251, as the device sends it; empty: none
    QStringList send;      // the commands given, in order
    LineEnding lineEnd = LineEnding::Cr;
    QByteArray sendBytes;    // the commands as the device gets them, each with the line end
    QStringList grep;        // the patterns a line of the output is kept for; empty: every line
    bool ignoreCase = false; // of the patterns
};

// Either the options to capture with, or a text to print (stdout on status 0, stderr otherwise)
// and the status to exit with: --help, --version and mistakes (status 64) end the program at once.
struct CaptureCommandLine {
    std::optional<CaptureOptions> options;
    QString message;
    int exitCode = 0;
};

// Parses the program's arguments (the first is the program itself).
CaptureCommandLine parseCaptureCommandLine(const QStringList& arguments);
