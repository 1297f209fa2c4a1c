/*
 * Shows saved commands as tool buttons and turns clicks and menu choices into signals that carry
 * an index; it does not edit the list itself. The owner answers through setCommands(), which adds
 * or drops actions at the end only and then relabels them all by position. So an action stands for
 * a place in the row, not for a certain command, and the index its click handler captured stays
 * right when commands are reordered.
 */
#include "window/send/savedcommandsbar.h"

#include "send/savedcommandtexts.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

namespace
{
// A long name is cut on its button (whole in the tooltip): a few buttons share a narrow window.
constexpr int kNameWidth = 120;
} // namespace

SavedCommandsBar::SavedCommandsBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("savedCommands"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    hide();
}

void SavedCommandsBar::setCommands(const QList<SavedCommand>& commands, int repeating)
{
    repeating_ = repeating;
    // The buttons there are stay: a click that changes the list must not delete its own sender.
    while (commands_.size() > commands.size())
        delete commands_.takeLast();
    while (commands_.size() < commands.size()) {
        const int index = int(commands_.size());
        auto* action = new QAction(this);
        // triggered() comes from a click and not from setChecked(), so the refresh below cannot
        // ask for a send.
        connect(action, &QAction::triggered, this, [this, index] { emit sendRequested(index); });
        addAction(action);
        widgetForAction(action)->setObjectName(QStringLiteral("savedCommand%1").arg(index + 1));
        commands_.append(action);
    }
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const SavedCommand& command = commands[i];
        QAction* action = commands_[i];
        // A command that repeats says so on its button, and stays pressed while it goes on.
        action->setText((command.repeat ? QStringLiteral("↻ ") : QString()) +
                        fontMetrics().elidedText(command.name, Qt::ElideRight, kNameWidth));
        action->setToolTip(savedcommandtexts::tip(command, int(i) + 1));
        action->setCheckable(command.repeat.has_value());
        // Also undoes the toggle a click has made by itself; a repeating of -1 matches no button.
        action->setChecked(i == repeating);
    }
    setVisible(!commands.isEmpty());
}

QToolButton* SavedCommandsBar::button(int index) const
{
    // An index outside the list gives a null action, and so a null button.
    return qobject_cast<QToolButton*>(widgetForAction(commands_.value(index)));
}

std::unique_ptr<QMenu> SavedCommandsBar::menuFor(int index)
{
    auto menu = std::make_unique<QMenu>(this);
    const auto entry = [&](const QString& text, auto done) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, done);
        return action;
    };
    if (index >= 0 && index < commands_.size()) {
        if (commands_[index]->isCheckable()) {
            // Fixed when the menu is built, so the request matches the entry's wording even if the
            // repeat ends while the menu is open.
            const bool going = index == repeating_;
            entry(going ? QStringLiteral("&Остановить повтор")
                        : QStringLiteral("&Запустить повтор"),
                  [this, index, going] { emit repeatRequested(index, !going); });
            menu->addSeparator();
        }
        entry(QStringLiteral("&Изменить…"), [this, index] { emit editRequested(index); });
        entry(QStringLiteral("&Левее"), [this, index] {
            emit moveRequested(index, -1);
        })->setEnabled(index > 0);
        entry(QStringLiteral("&Правее"), [this, index] {
            emit moveRequested(index, 1);
        })->setEnabled(index + 1 < commands_.size());
        entry(QStringLiteral("&Удалить"), [this, index] { emit deleteRequested(index); });
        menu->addSeparator();
    }
    menu->addActions(shared_);
    return menu;
}

void SavedCommandsBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Away from the command buttons indexOf() gives -1, and the menu holds the shared entries
    // alone. exec() waits for the choice, and the temporary pointer keeps the menu alive until
    // then.
    menuFor(int(commands_.indexOf(actionAt(event->pos()))))->exec(event->globalPos());
    event->accept();
}
