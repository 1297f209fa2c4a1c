/*
 * Builds the log's context menu and its shortcuts from one list: the actions of the log's widget,
 * in the order they were added. The menu shows that list as it stands and the key lookup walks the
 * same list, so the order of the constructor's calls is the order of the menu. What an action does
 * is connected elsewhere; only its text, keys, check mark and enabled state are kept here.
 */
#include "window/log/logactions.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

// Each entry's text marks its own letter (&), so that a key opens it while the menu is shown.
LogActions::LogActions(QWidget& log) : QObject(&log), log_(log)
{
    copy_ = add(QStringLiteral("&Копировать"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    selectAll_ =
        add(QStringLiteral("&Выделить всё"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    find_ = add(QStringLiteral("&Найти…"), QKeySequence(Qt::CTRL | Qt::Key_F));
    save_ = add(QStringLiteral("&Сохранить лог…"), QKeySequence(Qt::CTRL | Qt::Key_S));

    // A separator is an action too, without text or key, so it takes its place in the list like
    // the entries around it.
    add(QString(), {})->setSeparator(true);
    markLines_ =
        add(QStringLiteral("Отм&етить строку"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    nextMark_ = add(QStringLiteral("Следу&ющая отметка"), QKeySequence(Qt::Key_F2));
    previousMark_ =
        add(QStringLiteral("Пред&ыдущая отметка"), QKeySequence(Qt::SHIFT | Qt::Key_F2));

    add(QString(), {})->setSeparator(true);
    lineTimes_ =
        add(QStringLiteral("Время с&трок"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    lineTimes_->setCheckable(true);
    lineTimeDeltas_ = add(QStringLiteral("Время от &предыдущей строки"), QKeySequence());
    lineTimeDeltas_->setCheckable(true);
    // A form of the column, chosen while it is shown.
    lineTimeDeltas_->setEnabled(false);
    // Hiding the column only disables this entry; its check mark stays, so the chosen form is back
    // when the column is shown again.
    connect(lineTimes_, &QAction::toggled, lineTimeDeltas_, &QAction::setEnabled);
    colours_ = add(QStringLiteral("&Цвета ANSI"), QKeySequence());
    colours_->setCheckable(true);
    colours_->setChecked(true);
    hexChars_ = add(QStringLiteral("Симво&лы в Hex"), QKeySequence());
    hexChars_->setCheckable(true);

    add(QString(), {})->setSeparator(true);
    // Ctrl++ comes with Shift on most layouts, where + is a shifted key.
    zoomIn_ = add(QStringLiteral("К&рупнее"), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    // setShortcuts() replaces the whole list, so the key given above is read back and put first,
    // where the menu takes the key it displays.
    zoomIn_->setShortcuts({zoomIn_->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
    zoomOut_ = add(QStringLiteral("&Мельче"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    zoomReset_ = add(QStringLiteral("&Обычный размер"), QKeySequence(Qt::CTRL | Qt::Key_0));

    add(QString(), {})->setSeparator(true);
    paste_ = add(QStringLiteral("Вставить в &устройство"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    paste_->setShortcuts({paste_->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // Made without add(), so it is not among the widget's actions: neither the menu nor trigger()
    // comes across it.
    pasteSelection_ = new QAction(QStringLiteral("Вставить выделенное"), this);
    sendFile_ = add(QStringLiteral("Отправить &файл…"), {});
    sendPauses_ = add(QStringLiteral("П&аузы при отправке…"), {});
    terminalKeys_ = add(QStringLiteral("Клави&ши терминала"), {});
    terminalKeys_->setCheckable(true);
    stopSending_ = add(QStringLiteral("Останов&ить отправку"), QKeySequence(Qt::Key_Escape));
    setSendRunning(false);
}

void LogActions::setSendRunning(bool running) const
{
    stopSending_->setVisible(running);
    // trigger() asks whether an action is enabled, not whether it is visible; disabled, the stop
    // does not claim Esc.
    stopSending_->setEnabled(running);
}

QAction* LogActions::add(const QString& text, const QKeySequence& key)
{
    auto* action = new QAction(text, &log_);
    action->setShortcut(key);
    // The key fires only while the log's widget itself has the focus, so another widget of the
    // window can use the same key.
    action->setShortcutContext(Qt::WidgetShortcut);
    log_.addAction(action);
    return action;
}

void LogActions::addWindowActions(const QList<QAction*>& actions)
{
    add(QString(), {})->setSeparator(true);
    log_.addActions(actions);
}

LineTimes LogActions::lineTimesChosen() const
{
    if (!lineTimes_->isChecked())
        return LineTimes::Hidden;
    // The second check mark counts only after the first: with the column off and the deltas still
    // checked, the answer is Hidden.
    return lineTimeDeltas_->isChecked() ? LineTimes::SincePrevious : LineTimes::TimeOfDay;
}

bool LogActions::trigger(const QKeyEvent& event) const
{
    // The keypad's + - 0 are the same keys here.
    const QKeySequence pressed(
        QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    for (QAction* action : log_.actions()) {
        // Whole combinations are compared: Ctrl with the keypad's + matches the zoom, but
        // Ctrl+Shift+F does not match Ctrl+F. The first enabled match in the list wins.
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
    // exec() returns once the menu has closed. Left disabled, the copy key would no longer be ours
    // in trigger(), which would return false for it.
    copy_->setEnabled(true);
}
