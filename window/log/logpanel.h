#pragma once

#include <QWidget>

class FindBar;
class LogView;

// The log with its find bar beneath it, and the saving of the log to a file.
class LogPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LogPanel(QWidget* parent = nullptr);
    // Waits for a save or a copy still under way: they read a snapshot of the log.
    ~LogPanel() override;

    LogView* view() const { return view_; }
    FindBar* findBar() const { return findBar_; }
    // Asks for a file and writes the log to it; a failure is shown with its reason.
    void saveLogAs();

signals:
    void saved(const QString& path);
    // Work on the log off the window, for the status bar ("Копирование…"), and its end.
    void busy(const QString& note);
    void idle();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void save(const QString& path);
    void saveFinished(const QString& path, const QString& failure);

    LogView* view_ = nullptr;
    FindBar* findBar_ = nullptr;
};
