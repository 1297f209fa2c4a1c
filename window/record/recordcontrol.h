#pragma once

#include "record/recordformat.h"

#include <QObject>

class MessageBar;
class QAction;
class QWidget;
class Recorder;
class Settings;

// The toolbar's record toggle (Ctrl+Shift+R): switched on, it asks for a file and starts the
// record; switched off, it stops it. It shows plainly whether a record runs, also one started from
// the command line or stopped by a write error, and puts a record that fails, or that starts to
// lose data, in the message bar, from which another file can be chosen.
class RecordControl : public QObject
{
    Q_OBJECT
public:
    // The dialog offers the folder and form last chosen, kept in settings across runs.
    RecordControl(Recorder& recorder, MessageBar& messages, Settings& settings, QWidget* window);

    QAction* action() const { return action_; }

private:
    void toggled(bool on);
    void askForFile();
    void showRecording(bool on);
    void failed(const QString& path, const QString& reason, bool wasRunning);
    void lostBytes();

    Recorder& recorder_;
    MessageBar& messages_;
    Settings& settings_;
    QWidget* window_;
    QAction* action_;
    // The file and form chosen last, offered again; no path until one is chosen.
    RecordTarget last_;
    bool lossShown_ = false;
};
