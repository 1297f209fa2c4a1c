/*
 * Builds the log's actions once and registers them on the log widget, whose action list then
 * serves both the menu and the keys. add() fills that list, trigger() searches it for a pressed
 * key, and showMenu() shows it as it stands.
 */
#include "window/logactions.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

LogActions::LogActions(QWidget& log) : QObject(&log), log_(log)
{
    copy_ = add(QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    selectAll_ =
        add(QStringLiteral("Выделить всё"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    find_ = add(QStringLiteral("Найти…"), QKeySequence(Qt::CTRL | Qt::Key_F));
    save_ = add(QStringLiteral("Сохранить лог…"), QKeySequence(Qt::CTRL | Qt::Key_S));

    add(QString(), {})->setSeparator(true);
    paste_ = add(QStringLiteral("Вставить в устройство"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // setShortcuts replaces the whole list, so the key given above is put in again beside
    // Shift+Insert.
    paste_->setShortcuts({paste_->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // Made without add(), so neither the menu nor trigger() finds it; the view's middle click
    // triggers it.
    pasteSelection_ = new QAction(QStringLiteral("Вставить выделенное"), this);
    sendFile_ = add(QStringLiteral("Отправить файл…"), {});
    sendPauses_ = add(QStringLiteral("Паузы при отправке…"), {});
    stopSending_ = add(QStringLiteral("Остановить отправку"), QKeySequence(Qt::Key_Escape));
    setSendRunning(false);
}

void LogActions::setSendRunning(bool running) const
{
    // While disabled it is skipped by trigger(), so Escape is free to go on as an ordinary key.
    stopSending_->setVisible(running);
    stopSending_->setEnabled(running);
}

QAction* LogActions::add(const QString& text, const QKeySequence& key)
{
    auto* action = new QAction(text, &log_);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    log_.addAction(action);
    return action;
}

bool LogActions::trigger(const QKeyEvent& event) const
{
    const QKeySequence pressed(event.keyCombination());
    for (QAction* action : log_.actions()) {
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
            action->trigger();
            return true;
        }
    }
    return false;
}

void LogActions::showMenu(QPoint globalPos, bool hasSelection) const
{
    copy_->setEnabled(hasSelection);
    QMenu menu(&log_);
    menu.addActions(log_.actions());
    menu.exec(globalPos);
    // Enabled again once the menu has closed: a disabled action would not match in trigger(), and
    // its key would go on towards the device.
    copy_->setEnabled(true);
}
