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

private:
    void end();

    QWidget& replaced_;
    QTimer timer_;
};
