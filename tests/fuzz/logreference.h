#pragma once

#include "tests/fuzz/editreference.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The log's text rules written a second way, independently of terminal/: byte by byte, with the
// decoder run over a whole block, for the fuzzer to hold the formatter and the log model against.
class LogReference
{
public:
    void addLine(const QString& line);
    // A separator stands on a line of its own, with a break before and after it (none before
    // in an empty log or after a break).
    void addSeparator(const QString& line);
    void appendBlockAsText(const QByteArray& block);
    void clear()
    {
        text_.clear();
        edits_.clear();
    }
    // Whether blocks edit the last line as a terminal would.
    void setLineEditing(bool on) { editing_ = on; }

    const QString& text() const { return text_; }

private:
    // The last line taken off the text, edited, and put back.
    template <typename Edit> void editLastLine(Edit&& edit);

    QString text_;
    bool editing_ = false;
    EditReference edits_;
};

// Every CR, LF and CR LF becomes one CR LF; NUL bytes are gone first, so a CR NUL LF is a pair.
QByteArray withBreaksMended(const QByteArray& block);
// Windows-1251 bytes as the log shows them: 0x98, which has no character, as a replacement mark.
QString decodedWindows1251(const QByteArray& bytes);
// The rows a block shown as hex makes: 16 bytes a row, each as two digits and a space.
QStringList hexRows(const QByteArray& block);
