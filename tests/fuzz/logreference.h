#pragma once

#include <QByteArray>
#include <QString>

// The log's text rules written a second way, independently of terminal/: byte by byte, with the
// decoder run over a whole block, for the fuzzer to hold the formatter and the log model against.
class LogReference
{
public:
    void addLine(const QString& line);
    void appendBlockAsText(const QByteArray& block);
    void appendBlockAsHex(const QByteArray& block);
    void clear() { text_.clear(); }

    const QString& text() const { return text_; }

private:
    QString text_;
};
