#pragma once

#include "terminal/linetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The operations on the terminal's log. Line breaks in the log are CR LF. time is the wall-clock
// time the text arrived, which the line it starts keeps.
class LogSink
{
public:
    virtual ~LogSink() = default;
    // Appends line on a line of its own: after a CR LF unless the log is empty or ends with one,
    // and followed by CR LF only in those two cases.
    virtual void addLine(const QString& line, LineTime time) = 0;
    // Appends a block as the device sent it (Windows-1251 bytes); see logtext.h for the rules.
    virtual void appendText(const QByteArray& bytes, LineTime time) = 0;
    virtual void scrollToEnd() = 0;
    virtual void clear() = 0;
    // Every block exactly as received, before it is shown; only a record keeps it.
    virtual void received(QByteArrayView /*block*/) {}
};
