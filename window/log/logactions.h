#pragma once

#include "log/linecells.h"

#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QKeyEvent;
class QKeySequence;
class QWidget;

// The log's own actions: the entries of its context menu and the keys that are ours, not the
// device's. They are added to the log's widget, so their keys work while it has the focus; whoever
// owns what an action does connects to it.
class LogActions : public QObject
{
    Q_OBJECT
public:
    explicit LogActions(QWidget& log);

    QAction* copy() const { return copy_; }
    QAction* selectAll() const { return selectAll_; }
    QAction* find() const { return find_; }
    QAction* save() const { return save_; }
    // Marks or unmarks the lines at the cursor; goes to the next or previous marked line.
    QAction* markLines() const { return markLines_; }
    QAction* nextMark() const { return nextMark_; }
    QAction* previousMark() const { return previousMark_; }
    // Checkable: the time column, and its second form, the time since the line before.
    QAction* lineTimes() const { return lineTimes_; }
    QAction* lineTimeDeltas() const { return lineTimeDeltas_; }
    // What the two say together.
    LineTimes lineTimesChosen() const;
    // Checkable, on at start: colours of escape sequences drawn and their bytes hidden.
    QAction* colours() const { return colours_; }
    // Checkable, off at start: the bytes of each hex row as characters beside it.
    QAction* hexChars() const { return hexChars_; }
    // The font a step larger or smaller, and back to the standard size.
    QAction* zoomIn() const { return zoomIn_; }
    QAction* zoomOut() const { return zoomOut_; }
    QAction* zoomReset() const { return zoomReset_; }
    // Sending to the device: the clipboard (its keys Ctrl+Shift+V and Shift+Insert), the X
    // selection (a middle click; not in the menu), a file, the pauses, and the stop of a long
    // send (Esc, and in the menu, only while one runs).
    QAction* paste() const { return paste_; }
    QAction* pasteSelection() const { return pasteSelection_; }
    QAction* sendFile() const { return sendFile_; }
    QAction* sendPauses() const { return sendPauses_; }
    QAction* stopSending() const { return stopSending_; }
    // Checkable, off at start: the cursor, editing and function keys go to the device as a
    // terminal's, and the open last line takes the device's line editing.
    QAction* terminalKeys() const { return terminalKeys_; }
    // Offers the stop (and takes Esc from the device) only while a send runs.
    void setSendRunning(bool running) const;
    // The window's own actions (the toolbar's), at the end of the menu; their keys are ours too.
    void addWindowActions(const QList<QAction*>& actions);

    // Triggers the enabled action whose key was pressed; false when the key is not ours. Asked
    // before a key goes to the device, also where no shortcut map is asked.
    bool trigger(const QKeyEvent& event) const;
    // The context menu at pos; copying is offered only with a selection.
    void showMenu(QPoint globalPos, bool hasSelection) const;

private:
    QAction* add(const QString& text, const QKeySequence& key);

    QWidget& log_;
    QAction* copy_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* find_ = nullptr;
    QAction* save_ = nullptr;
    QAction* markLines_ = nullptr;
    QAction* nextMark_ = nullptr;
    QAction* previousMark_ = nullptr;
    QAction* lineTimes_ = nullptr;
    QAction* lineTimeDeltas_ = nullptr;
    QAction* colours_ = nullptr;
    QAction* hexChars_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* zoomReset_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* pasteSelection_ = nullptr;
    QAction* sendFile_ = nullptr;
    QAction* sendPauses_ = nullptr;
    QAction* stopSending_ = nullptr;
    QAction* terminalKeys_ = nullptr;
};
