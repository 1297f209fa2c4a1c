#pragma once

#include "log/ansiparser.h"
#include "log/linetime.h"
#include "log/localtimes.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Turns the worker's log operations into the text a record keeps: the log's own text, in UTF-8
// with LF line breaks, lines whole, and, in the form with times, each line after the time it
// arrived. A record starts with a line saying when (with the offset from UTC) and by what it was
// started, a line with the date goes before the first line of every new day, and one with the
// date and the new offset before the first line after the offset changed (daylight saving time),
// so a long record can be read on its own.
// It follows the record's own end, not the view's, so a cleared view or an existing file that
// ends mid-line still gets its line breaks right.
class RecordText
{
public:
    explicit RecordText(bool atLineStart = true, bool withTimes = false)
        : atLineStart_(atLineStart), withTimes_(withTimes)
    {
    }

    // While hidden, the bytes of escape sequences are left out, as the log's copy leaves them.
    void setSequencesHidden(bool hidden) { sequencesHidden_ = hidden; }

    // The record's first line, for a record started at time by program (its name, without the
    // version).
    QByteArray header(LineTime time, const QString& program);
    QByteArray line(const QString& line, LineTime time);
    QByteArray text(const QByteArray& deviceBytes, LineTime time);
    // A break unless the record is at a line's start, as the log's endLine.
    QByteArray endLine();

private:
    // What goes before a line that starts at time: the date if the day changed, with the offset
    // if that changed, and its time.
    QString lineStart(LineTime time);

    bool atLineStart_;
    bool withTimes_;
    bool sequencesHidden_ = false;
    AnsiParser parser_;
    LocalTimes localTimes_;
    QDate day_;
    int offset_ = 0; // from UTC, in seconds, where the last line started; day_ says if known
};
