#pragma once

#include "terminal/recordformat.h"

#include <QObject>

class QAction;
class QWidget;
class Recorder;

// The toolbar's record toggle: switched on, it asks for a file and starts the record; switched
// off, it stops it. It shows whether a record runs, also one started from the command line or
// stopped by a write error.
class RecordControl : public QObject
{
    Q_OBJECT
public:
    RecordControl(Recorder& recorder, QWidget* window);

    QAction* action() const { return action_; }

private:
    void toggled(bool on);
    void askForFile();
    void showRecording(bool on);

    Recorder& recorder_;
    QWidget* window_;
    QAction* action_;
    RecordTarget last_;
};
