#include "window/record/recordcontrol.h"

#include "record/recorder.h"
#include "record/recordmessages.h"
#include "window/common/messagebar.h"
#include "window/common/settings.h"
#include "window/common/shortcuttip.h"
#include "window/record/recorddialog.h"
#include "window/record/recordicon.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace
{
QString chooseAnother()
{
    return QStringLiteral("Выбрать другой файл…");
}
} // namespace

RecordControl::RecordControl(Recorder& recorder, MessageBar& messages, Settings& settings,
                             QWidget* window)
    : QObject(window), recorder_(recorder), messages_(messages), settings_(settings),
      window_(window), action_(new QAction(recordIcon(), QStringLiteral("&Запись в файл…"), this))
{
    action_->setCheckable(true);
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    showRecording(false);
    // Only a click goes to toggled(); the recorder's own changes just move the switch.
    connect(action_, &QAction::triggered, this, &RecordControl::toggled);
    connect(&recorder_, &Recorder::started, this, [this](const RecordTarget& target) {
        last_ = target;
        lossShown_ = false;
        // What the bar said is dealt with once a record runs again.
        messages_.hide();
        showRecording(true);
    });
    connect(&recorder_, &Recorder::stopped, this, [this] { showRecording(false); });
    connect(&recorder_, &Recorder::failed, this, &RecordControl::failed);
    connect(&recorder_, &Recorder::lostBytes, this, &RecordControl::lostBytes);
    connect(&messages_, &MessageBar::actionClicked, this, &RecordControl::askForFile);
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
    RecordTarget offered = last_;
    if (offered.path.isEmpty()) {
        const QString folder = settings_.recordFolder();
        offered.path = FileDialog::suggestedPath();
        if (!folder.isEmpty())
            offered.path = QDir(folder).filePath(QFileInfo(offered.path).fileName());
        offered.format = settings_.recordFormat();
    }
    auto* dialog = new RecordDialog(offered, window_);
    dialog->setObjectName(QStringLiteral("recordDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Kept even when it cannot be opened, so that the next dialog offers it for correction.
        last_ = dialog->target();
        settings_.setRecordFolder(QFileInfo(last_.path).absolutePath());
        settings_.setRecordFormat(last_.format);
        recorder_.start(last_);
    });
    dialog->open();
}

void RecordControl::failed(const QString& path, const QString& reason, bool wasRunning)
{
    // Offered again for correction, also where the command line named it.
    last_ = recorder_.target();
    showRecording(false);
    messages_.showMessage(
        MessageBar::Level::Error,
        recordmessages::failure(reason, wasRunning, QFileInfo(path).absoluteFilePath()),
        chooseAnother());
}

void RecordControl::lostBytes()
{
    // Once a record: the status panel counts on.
    if (std::exchange(lossShown_, true))
        return;
    messages_.showMessage(MessageBar::Level::Warning,
                          recordmessages::lagging(QFileInfo(last_.path).absoluteFilePath()),
                          chooseAnother());
}

void RecordControl::showRecording(bool on)
{
    action_->setChecked(on);
    action_->setIcon(on ? recordingIcon() : recordIcon());
    const QString tip =
        on ? QStringLiteral("Идёт запись в файл %1\nФормат: %2\nНажмите, чтобы остановить")
                 .arg(QFileInfo(last_.path).absoluteFilePath(),
                      recordmessages::formName(last_.format))
           : QStringLiteral("Записывать всё, что приходит, в файл");
    action_->setToolTip(shortcutTip(tip, action_->shortcut()));
}
