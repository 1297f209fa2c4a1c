#pragma once

#include "send/savedcommand.h"

#include <QList>
#include <QObject>
#include <functional>

class CommandRepeat;
class QAbstractButton;
class QAction;
class QToolButton;
class QWidget;
class SavedCommandsBar;
class Settings;

// The saved commands: kept in the settings, shown as a row of buttons, sent by a click or by
// Alt+1 … Alt+9 anywhere in the window, one of them repeated, and shared with others as a file.
// The "+" button beside the send line saves what the line holds.
class SavedCommandsControl : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        // Queues a command's bytes; returns why they were not queued ("Не отправлено: …"), or
        // empty.
        std::function<QString(const QByteArray&)> send;
        // What the send line holds, for "+" to save (its name may be empty).
        std::function<SavedCommand()> fieldContent;
    };

    // Reads the commands kept in settings; the keys Alt+1 … Alt+9 are window's.
    SavedCommandsControl(Settings& settings, CommandRepeat& repeat, Hooks hooks, QWidget* window);

    QWidget* row() const;
    QAbstractButton* addButton() const;
    SavedCommandsBar* bar() const { return bar_; }
    const QList<SavedCommand>& commands() const { return commands_; }

    // Each keeps the change in the settings.
    void add(const SavedCommand& command);
    void replace(int index, const SavedCommand& command);
    void move(int index, int by);
    void remove(int index);
    // What a click does: sends once, or starts or stops the command's repeat.
    void activate(int index);
    void startRepeat(int index);
    void stopRepeat();
    // Adds the file's commands; one of the same name is replaced where it stands.
    void importFrom(const QString& path);
    void exportTo(const QString& path);

    // The dialogs, opened as the buttons and menus open them.
    void askToAdd();
    void askToEdit(int index);

signals:
    // For the send strip: what went wrong, or how an import or export ended.
    void message(const QString& text);
    // For the send strip: the repeat that goes on, or empty when none does.
    void repeatChanged(const QString& text);

private:
    void send(int index);
    void changed();
    void show();
    void askForExport();
    void askForImport();

    Settings& settings_;
    CommandRepeat& repeat_;
    Hooks hooks_;
    QWidget* window_;
    QList<SavedCommand> commands_;
    SavedCommandsBar* bar_ = nullptr;
    QToolButton* addButton_ = nullptr;
    int repeating_ = -1;
};
