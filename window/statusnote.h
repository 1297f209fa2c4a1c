#pragma once

#include <QLabel>
#include <QTimer>

// A short note in the status bar ("Лог сохранён: …"): shown for a few seconds in the place of
// another panel, which then comes back.
class StatusNote : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;

    explicit StatusNote(QWidget& replaced, QWidget* parent = nullptr);

    void showNote(const QString& text);
    // Gives the place back to the panel before the time is up.
    void end();

private:
    QWidget& replaced_;
    QTimer timer_;
};
