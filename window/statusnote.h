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

    // Text too long for the place is cut where mode says: in the middle keeps a file name's end,
    // at the right what a message names first.
    void showNote(const QString& text, Qt::TextElideMode mode = Qt::ElideMiddle);
    // Gives the place back to the panel before the time is up.
    void end();

private:
    QWidget& replaced_;
    QTimer timer_;
};
