#include "window/recordcontrol.h"

#include "terminal/recorder.h"
#include "window/recorddialog.h"
#include "window/recordicon.h"

#include <QAction>
#include <QDate>
#include <QDir>

RecordControl::RecordControl(Recorder& recorder, QWidget* window)
    : QObject(window), recorder_(recorder), window_(window),
      action_(new QAction(recordIcon(), QStringLiteral("Запись в файл"), this)),
      last_{QDir::home().filePath(
                QStringLiteral("quellon-%1.log").arg(QDate::currentDate().toString(Qt::ISODate))),
            RecordFormat::Text}
{
    action_->setCheckable(true);
    showRecording(false);
    // Only a click goes to toggled(); the recorder's own changes just move the switch.
    connect(action_, &QAction::triggered, this, &RecordControl::toggled);
    connect(&recorder_, &Recorder::started, this, [this](const RecordTarget& target) {
        last_ = target;
        showRecording(true);
    });
    connect(&recorder_, &Recorder::stopped, this, [this] { showRecording(false); });
    connect(&recorder_, &Recorder::failed, this, [this] { showRecording(false); });
}

void RecordControl::toggled(bool on)
{
    // The switch follows the recorder, not the click: on only once a record has started.
    showRecording(recorder_.isRecording());
    if (on)
        askForFile();
    else
        recorder_.stop();
}

void RecordControl::askForFile()
{
    auto* dialog = new RecordDialog(last_, window_);
    dialog->setObjectName(QStringLiteral("recordDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Kept even when it cannot be opened, so that the next dialog offers it for correction.
        last_ = dialog->target();
        recorder_.start(last_);
    });
    dialog->open();
}

void RecordControl::showRecording(bool on)
{
    action_->setChecked(on);
    action_->setToolTip(on ? QStringLiteral("Остановить запись в файл")
                           : QStringLiteral("Записывать всё, что приходит, в файл"));
}
