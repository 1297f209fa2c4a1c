#pragma once

#include "send/commandbytes.h"
#include "send/sendhistory.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Settings;

// The send line under the log: Enter sends the field's text to the device as one command, in
// Windows-1251 or as hex bytes, with the line ending chosen beside it; Up and Down bring back the
// commands sent before; Esc gives the focus back to the log. A command that cannot go stays in
// the field with the reason under it. Its action shows it with the focus in the field, and hides
// it; its key also takes the focus to a line already shown. What it holds is kept in settings.
class SendLine : public QWidget
{
    Q_OBJECT
public:
    // Queues a command's bytes for the device; empty, or why they were not queued.
    using Sender = std::function<QString(const QByteArray&)>;

    SendLine(Settings& settings, Sender sender, QWidget* parent = nullptr);

    // Checkable, Ctrl+Shift+L: whether the line is shown.
    QAction* action() const { return action_; }
    QString text() const;
    bool isHex() const;
    LineEnding lineEnding() const;
    // Why the last command was not sent; empty once the field is changed.
    QString reason() const;
    // A row above the field, inside this strip.
    void setCommandRow(QWidget* row);
    // A button after the line-ending choice (and after those added before).
    void addFieldButton(QAbstractButton* button);

signals:
    // Esc in the line, or the line hidden while it had the focus: the log takes it.
    void leaveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildAction();
    void buildEndingChoice();
    void setShown(bool shown);
    void send();
    void showReason(const QString& reason);
    void showRecalled(const std::optional<QString>& text);
    void hexToggled(bool hex);
    bool hasFocusInside() const;

    Settings& settings_;
    Sender sender_;
    SendHistory history_;
    QAction* action_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* fieldRow_ = nullptr;
    QLineEdit* field_ = nullptr;
    QCheckBox* hex_ = nullptr;
    QComboBox* ending_ = nullptr;
    QLabel* reason_ = nullptr;
};
