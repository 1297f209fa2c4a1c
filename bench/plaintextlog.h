#pragma once

#include "log/logsink.h"

#include <QPlainTextEdit>
#include <QTextCursor>

// The first version of the log (a QPlainTextEdit), kept to measure the present one against: a
// read-only view that the log operations append to, and that forwards what the user types in
// it. Appends never reread the view's text. It keeps at least
// scrollbackLines lines: when a tenth more have come, the oldest tenth goes. A line that never
// breaks is shown in pieces of maxLineLength.
class PlainTextLog : public QPlainTextEdit, public LogSink
{
    Q_OBJECT
public:
    static constexpr int kDefaultScrollbackLines = 100'000;
    static constexpr int kDefaultMaxLineLength = 256;

    explicit PlainTextLog(QWidget* parent = nullptr, int scrollbackLines = kDefaultScrollbackLines,
                          int maxLineLength = kDefaultMaxLineLength);

    // The first log kept no times.
    void addLine(const QString& line, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    void scrollToEnd() override;
    void clear() override;

    // Between these the operations land in one edit block and scroll at most once, at the end.
    void beginBatch();
    void endBatch();

signals:
    // The bytes of one typed character, in Windows-1251; the view itself shows nothing of them.
    void bytesTyped(const QByteArray& bytes);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // text uses CR LF as its line breaks, as the log does.
    void insertLogText(QStringView text);
    void dropOldestLines();

    const int scrollbackLines_;
    const int dropLines_;
    const int maxLineLength_;
    QTextCursor end_;
    bool batching_ = false;
    bool scrollPending_ = false;
    // What the log's text would end with, kept so that the view's text is never read back.
    bool atLineStart_ = true;
    int viewLineLength_ = 0;
};
