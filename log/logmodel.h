#pragma once

#include "log/logsink.h"

// The log held in memory with the exact text rules; what the formatting is checked against.
// Not thread-safe.
class LogModel : public LogSink
{
public:
    // The text only: the times are the line store's to keep.
    void addLine(const QString& line, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    void scrollToEnd() override;
    void clear() override;

    QString text() const { return text_; }
    int scrollCount() const { return scrollCount_; }

private:
    QString text_;
    int scrollCount_ = 0;
};
