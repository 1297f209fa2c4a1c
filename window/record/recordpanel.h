#pragma once

#include "record/recordformat.h"

#include <QLabel>

class Recorder;

// The status bar's second panel: empty while nothing is recorded; while a record runs, its form
// and as much of the file's path as fits, never less than the file's own name, and the bytes
// lost if any (all of it as the tooltip); or, shortly, why the record stopped or never started.
// The window never widens for it.
class RecordPanel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 50;

    explicit RecordPanel(const Recorder& recorder, QWidget* parent = nullptr);

    // The whole text, with the full path where one is shown.
    QString fullText() const;
    // Empties the panel of why a record stopped or never started, once that has been read.
    void dismissFailure();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRunning(const RecordTarget& target);
    void showText(const QString& text, const QString& tip);
    void fit();
    // The running text with the path shown as shownPath.
    QString runningText(const QString& shownPath, bool brief) const;

    bool running_ = false;
    RecordTarget target_;
    qint64 lost_ = 0;
    QString text_;
};
