#pragma once

#include "log/linetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The operations on the terminal's log. Line breaks in the log are CR LF. time is the wall-clock
// time the text arrived, which the line it starts keeps.
class LogSink
{
public:
    template <typename Row> static void forEachRow(QByteArrayView rows, Row&& row)
    {
        for (qsizetype start = 0; start < rows.size();) {
            const qsizetype end = rows.indexOf("\r\n", start);
            row(rows.sliced(start, (end < 0 ? rows.size() : end) - start));
            start = end < 0 ? rows.size() : end + 2;
        }
    }

    virtual ~LogSink() = default;
    // Appends line on a line of its own: after a CR LF unless the log is empty or ends with one,
    // and followed by CR LF only in those two cases.
    virtual void addLine(const QString& line, LineTime time) = 0;
    // Appends rows of ASCII (a hex dump's) joined by CR LF, each as addLine would: made as bytes,
    // they need no conversion on their way into the log.
    virtual void addLines(QByteArrayView rows, LineTime time)
    {
        forEachRow(rows, [&](QByteArrayView row) { addLine(QString::fromLatin1(row), time); });
    }
    // Appends a block as the device sent it (Windows-1251 bytes); see logtext.h for the rules.
    virtual void appendText(const QByteArray& bytes, LineTime time) = 0;
    // Appends a CR LF unless the log is empty or ends with one, so that what follows starts a
    // line of its own (after a separator, say). Each log looks at its own end: a record may have
    // started, or a view been cleared, where another log is mid-line.
    virtual void endLine() = 0;
    virtual void scrollToEnd() = 0;
    virtual void clear() = 0;
    // Every block exactly as received, before it is shown; only a record keeps it.
    virtual void received(QByteArrayView /*block*/) {}
};
