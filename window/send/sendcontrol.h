#pragma once

#include <QClipboard>
#include <QObject>

class LogActions;
class SendPanel;
class Settings;
class SendQueue;
class UsbConnection;
struct SendOutcome;

// Pastes and files for the device: takes the log's paste and send actions, turns the clipboard,
// the X selection or a file into bytes, asks before a large one, and hands them to the send
// queue behind what is already there. Its panel, for the window to place, says how the sending
// goes, how it ended, and why something was not sent.
class SendControl : public QObject
{
    Q_OBJECT
public:
    // Larger pastes and files are sent only once the user agrees; files held in memory are
    // limited.
    static constexpr qint64 kAskAbove = 1024 * 1024;
    static constexpr qint64 kFileLimit = 64 * 1024 * 1024;

    SendControl(SendQueue& queue, const UsbConnection& connection, LogActions& actions,
                Settings& settings, QWidget* window);

    SendPanel* panel() const { return panel_; }
    void pasteFrom(QClipboard::Mode mode);
    void sendFile(const QString& path);
    // A command from the send line, queued behind what is already there and paced as pastes are;
    // a short one shows no progress. Empty, or why nothing was queued.
    QString sendCommand(const QByteArray& bytes);

private:
    void askForFile();
    void askForPauses();
    // Queues bytes, after asking if they are many.
    void send(const QByteArray& bytes);
    void enqueue(const QByteArray& bytes);
    void queueBytes(const QByteArray& bytes);
    void showProgress(qint64 sent, qint64 total);
    void runEnded(const SendOutcome& outcome);

    SendQueue& queue_;
    const UsbConnection& connection_;
    LogActions& actions_;
    QWidget* window_;
    SendPanel* panel_;
    Settings& settings_;
};
