#pragma once

#include "send/savedcommand.h"

#include <QList>
#include <QToolBar>
#include <memory>

class QMenu;
class QToolButton;

// The saved commands as a row of buttons above the send line, hidden while there is none. What
// does not fit the window's width is under the row's » button. A click asks to send; each
// button's context menu asks to edit, move, delete or start and stop its repeat; whoever keeps
// the commands does it and gives the row the new list.
class SavedCommandsBar : public QToolBar
{
    Q_OBJECT
public:
    explicit SavedCommandsBar(QWidget* parent = nullptr);

    // repeating: the index of the command whose repeat goes on, or -1.
    void setCommands(const QList<SavedCommand>& commands, int repeating);
    // Entries at the end of every context menu (the export and import).
    void setSharedActions(const QList<QAction*>& actions) { shared_ = actions; }
    // The button of the command at index.
    QToolButton* button(int index) const;
    // The context menu of the command at index, as a right click opens it.
    std::unique_ptr<QMenu> menuFor(int index);

signals:
    void sendRequested(int index);
    void editRequested(int index);
    void moveRequested(int index, int by);
    void deleteRequested(int index);
    void repeatRequested(int index, bool start);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<QAction*> commands_;
    QList<QAction*> shared_;
    int repeating_ = -1;
};
