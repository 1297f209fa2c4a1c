#pragma once

#include "log/lineedits.h"
#include "log/logsink.h"

// The log held in memory with the exact text rules; what the formatting is checked against.
// With line editing on, received text edits the last line as the line store's does, over the
// whole line (a store edits only a long line's last piece). Not thread-safe.
class LogModel : public LogSink
{
public:
    // The text only: the times are the line store's to keep.
    void addLine(const QString& line, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    void scrollToEnd() override;
    void clear() override;
    void setLineEditing(bool on) { editing_ = on; }

    QString text() const { return text_; }
    int scrollCount() const { return scrollCount_; }

private:
    void endEditing();
    void writeAtCursor(QByteArrayView bytes);
    void edit(const LineEdits::Edit& edit);
    qsizetype lastLineLength() const;

    QString text_;
    int scrollCount_ = 0;
    bool editing_ = false;
    LineEdits edits_;
    qsizetype cursor_ = 0; // from the text's end: before it, or where spaces will reach
};
