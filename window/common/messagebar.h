#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A bar above the status bar for what must not go unseen: red for a failure, amber for a
// warning, with a button for what to do about it and one that closes it. It stays until closed;
// a new message takes the place of the one shown.
class MessageBar : public QFrame
{
    Q_OBJECT
public:
    enum class Level { Error, Warning };

    explicit MessageBar(QWidget* parent = nullptr);

    // Shows text (plain; long paths may break after any '/') with a button named action.
    void showMessage(Level level, const QString& text, const QString& action);
    // The text as given, without the breaks added for wrapping.
    QString text() const { return text_; }
    Level level() const { return level_; }

signals:
    void actionClicked();
    // The user closed the bar.
    void closed();

private:
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* action_ = nullptr;
    QString text_;
    Level level_ = Level::Error;
};
