#pragma once

#include <QLabel>

class Recorder;

// The status bar's second panel: empty while nothing is recorded, else the record's file name
// (its full path as the tooltip), or why the record stopped or never started. A text too long
// for the panel is elided, so the window never widens for it.
class RecordPanel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 50;

    explicit RecordPanel(const Recorder& recorder, QWidget* parent = nullptr);

    // The whole text, before eliding.
    QString fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show(const QString& text, const QString& path);
    void showRunning(const QString& path);
    void elide();

    QString fullText_;
    QString path_;
};
