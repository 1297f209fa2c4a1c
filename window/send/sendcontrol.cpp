/*
 * Carries clipboard text, the X selection or a file's contents to the send queue, and the queue's
 * news back to the panel. Pastes and files pass through send(), which asks about large ones, then
 * enqueue(), which tests the connection again, then queueBytes(); a command from sendCommand()
 * goes straight to queueBytes(). The pauses are read from the settings at the moment of queueing.
 * The stop action is switched on there and off in runEnded(), once the queue is idle.
 */
#include "window/send/sendcontrol.h"

#include "device/usbconnection.h"
#include "files/fileerror.h"
#include "files/nativename.h"
#include "send/pastebytes.h"
#include "send/sendmessages.h"
#include "send/sendqueue.h"
#include "window/common/filedialog.h"
#include "window/common/settings.h"
#include "window/log/logactions.h"
#include "window/send/sendpanel.h"
#include "window/send/sendpausesdialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The bytes are whole only when error is 0; after a failed read they hold what came before it.
struct FileStart {
    QByteArray bytes;
    int error = 0;
};

// Up to limit bytes from the start of a file, or the errno that stopped the read. Non-blocking:
// a file that waits for data (/proc/kmsg) fails at once rather than holding the window.
FileStart readStart(const QString& path, qint64 limit)
{
    // O_NONBLOCK matters for the open too: opening a pipe that has no writer would otherwise wait
    // for one.
    const int fd = ::open(nativename::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {{}, errno};
    FileStart start;
    char buffer[64 * 1024];
    // One read may return less than was asked for, so the loop goes on to the end of the file, an
    // error or the limit. With a limit of 64 MiB + 1 and full reads, 1024 rounds take 65536 bytes
    // each and the last asks for 1, so the result never exceeds the limit.
    while (start.bytes.size() < limit) {
        const auto wanted = size_t(std::min<qint64>(sizeof buffer, limit - start.bytes.size()));
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Zero from read() is the end of the file and leaves error at 0. The errno is copied
            // here because close() below may change it.
            start.error = got < 0 ? errno : 0;
            break;
        }
        start.bytes.append(buffer, got);
    }
    ::close(fd);
    return start;
}
} // namespace

// The window is the Qt parent of both this object and the panel, so it deletes them. The queue,
// connection, actions and settings are held by reference and must outlive this object.
SendControl::SendControl(SendQueue& queue, const UsbConnection& connection, LogActions& actions,
                         Settings& settings, QWidget* window)
    : QObject(window), queue_(queue), connection_(connection), actions_(actions), window_(window),
      panel_(new SendPanel(window)), settings_(settings)
{
    panel_->setObjectName(QStringLiteral("sendPanel"));
    connect(actions_.paste(), &QAction::triggered, this,
            [this] { pasteFrom(QClipboard::Clipboard); });
    connect(actions_.pasteSelection(), &QAction::triggered, this,
            [this] { pasteFrom(QClipboard::Selection); });
    connect(actions_.sendFile(), &QAction::triggered, this, &SendControl::askForFile);
    connect(actions_.sendPauses(), &QAction::triggered, this, &SendControl::askForPauses);
    connect(actions_.stopSending(), &QAction::triggered, &queue_, &SendQueue::cancel);
    connect(panel_, &SendPanel::stopClicked, &queue_, &SendQueue::cancel);
    connect(&queue_, &SendQueue::progress, this, &SendControl::showProgress);
    connect(&queue_, &SendQueue::finished, this, &SendControl::runEnded);
}

void SendControl::pasteFrom(QClipboard::Mode mode)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Where there is no X selection, a middle click is just a click.
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return;
    if (!connection_.isConnected()) {
        panel_->showMessage(sendmessages::notConnected());
        return;
    }
    const QString text = clipboard->text(mode);
    if (text.isEmpty()) {
        panel_->showMessage(sendmessages::nothingToPaste(mode == QClipboard::Selection));
        return;
    }
    // A refusal concerns the paste as a whole: no part of it is queued.
    const PasteBytes paste = pasteBytes(text);
    if (paste.refused) {
        panel_->showMessage(sendmessages::refused(*paste.refused));
        return;
    }
    send(paste.bytes);
}

void SendControl::sendFile(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!connection_.isConnected()) {
        panel_->showMessage(sendmessages::notConnected());
        return;
    }
    // A pipe or a device could keep the window waiting for ever.
    if (info.exists() && !info.isFile()) {
        // A path that does not exist gets past this test on purpose: open() in readStart() then
        // fails, and its errno gives the message a reason.
        panel_->showMessage(sendmessages::fileUnreadable(name, QStringLiteral("не обычный файл")));
        return;
    }
    // Up to one byte past the limit: files under /proc say they hold nothing.
    const auto [bytes, error] = readStart(path, kFileLimit + 1);
    // The error comes first, since a failed read may still have left some bytes. The size is
    // judged by what was read: a file of exactly 67108864 bytes gives that many and passes, while
    // a longer one gives 67108865 and is too large.
    if (error != 0)
        panel_->showMessage(sendmessages::fileUnreadable(name, fileErrorReason(error)));
    else if (bytes.size() > kFileLimit)
        panel_->showMessage(sendmessages::fileTooLarge(name, kFileLimit));
    else if (bytes.isEmpty())
        panel_->showMessage(sendmessages::fileEmpty(name));
    else
        send(bytes);
}

// The reason goes back to the caller instead of to the panel. No question is asked, whatever the
// size, so an empty result means the bytes are already with the queue.
QString SendControl::sendCommand(const QByteArray& bytes)
{
    if (!connection_.isConnected())
        return sendmessages::notConnected();
    queueBytes(bytes);
    return {};
}

// open() returns at once; the choice arrives later through fileSelected, and a cancelled dialog
// sends nothing.
void SendControl::askForFile()
{
    auto* dialog = new FileDialog(window_, QStringLiteral("Отправить файл в устройство"));
    dialog->setObjectName(QStringLiteral("sendFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Only what can be sent: a pipe or a device could keep the window waiting.
    dialog->setFilter(dialog->filter() & ~QDir::System);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Файл:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Тип:"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Отправить"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog->setNameFilter(QStringLiteral("Все файлы (*)"));
    connect(dialog, &QFileDialog::fileSelected, this, &SendControl::sendFile);
    dialog->open();
}

void SendControl::askForPauses()
{
    auto* dialog = new SendPausesDialog({settings_.linePause(), settings_.bytePause()}, window_);
    dialog->setObjectName(QStringLiteral("sendPausesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Runs on OK alone, so Cancel leaves the settings as they were. Closing deletes the dialog
    // later, from the event loop, so its values can still be read here. The new pauses apply to
    // what is queued from now on.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        settings_.setLinePause(dialog->pacing().afterLine);
        settings_.setBytePause(dialog->pacing().afterByte);
    });
    dialog->open();
}

void SendControl::send(const QByteArray& bytes)
{
    // Exactly 1048576 bytes go without a question; 1048577 bring it up.
    if (bytes.size() <= kAskAbove) {
        enqueue(bytes);
        return;
    }
    // Serves the estimate in the question only; queueBytes() reads the pauses afresh.
    const SendPacing pacing{settings_.linePause(), settings_.bytePause()};
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Отправить в устройство"),
        sendmessages::largeQuestion(bytes.size(), queue_.expectedDuration(bytes, pacing)),
        QMessageBox::NoButton, window_);
    box->setObjectName(QStringLiteral("largeSendQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* yes = box->addButton(QStringLiteral("Отправить"), QMessageBox::AcceptRole);
    // Cancel is the default, so a stray Enter does not start a long send.
    box->setDefaultButton(box->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole));
    // The box is answered after this function has returned, so the lambda keeps its own
    // QByteArray. Any answer but the send button drops the bytes.
    connect(box, &QMessageBox::buttonClicked, this, [this, yes, bytes](QAbstractButton* clicked) {
        if (clicked == yes)
            enqueue(bytes);
    });
    box->open();
}

void SendControl::enqueue(const QByteArray& bytes)
{
    // The device may have gone while the user was asked.
    if (!connection_.isConnected()) {
        panel_->showMessage(sendmessages::notConnected());
        return;
    }
    queueBytes(bytes);
}

// The last step of every send. It does not test the connection: enqueue() and sendCommand() have
// done so just before.
void SendControl::queueBytes(const QByteArray& bytes)
{
    queue_.sendBytes(bytes, {settings_.linePause(), settings_.bytePause()});
    actions_.setSendRunning(true);
}

void SendControl::showProgress(qint64 sent, qint64 total)
{
    // The bar counts in thousandths: 300 of 1200 bytes gives 300 * 1000 / 1200 = 250. Multiplying
    // first keeps the integer division from giving 0 until the end, and a total of 0 is not
    // divided by.
    panel_->showProgress(sendmessages::progress(sent, total),
                         total > 0 ? int(sent * 1000 / total) : 0);
}

void SendControl::runEnded(const SendOutcome& outcome)
{
    // A paste given after the end was signalled has begun a run of its own.
    if (!queue_.isRunning())
        actions_.setSendRunning(false);
    // Shown even when another run has begun; that run's next progress takes the message's place.
    panel_->showMessage(sendmessages::finished(outcome));
}
