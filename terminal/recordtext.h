#pragma once

#include <QByteArray>
#include <QString>

// Turns the worker's log operations into the text a record keeps: the log's own text, in UTF-8
// with LF line breaks, lines whole. It follows the record's own end, not the view's, so a cleared
// view or an existing file that ends mid-line still gets its line breaks right.
class RecordText
{
public:
    explicit RecordText(bool atLineStart = true) : atLineStart_(atLineStart) {}

    QByteArray line(const QString& line);
    QByteArray text(const QByteArray& deviceBytes);

private:
    bool atLineStart_;
};
