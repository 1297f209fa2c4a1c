#pragma once

#include "record/recorder.h"
#include "record/recordformat.h"
#include "send/sendqueue.h"
#include "terminal/usbworker.h"
#include "window/cascadeslot.h"
#include "window/common/settings.h"
#include "window/logoperation.h"
#include "window/windowbridge.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QTimer>
#include <memory>

class QAction;
class CentredPlacement;
class QCheckBox;
class QLabel;
class QToolBar;
class LogPanel;
class LogView;
class MessageBar;
class SendLine;
class UsbConnection;

// The terminal's one window: the log between a toolbar (clear, Hex, record, send line) and a
// status bar. It starts the device link, and the record if one is given, when it is made and stops
// both when it closes; it holds no protocol of its own. It opens centred at the size the user last
// gave it (a second terminal a step aside), and keeps that size for the next start.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // timing is the worker's and the record's (tests give fake clocks); empty means the real one.
    explicit MainWindow(UsbConnection& connection, const RecordTarget& record = {},
                        QWidget* parent = nullptr, UsbWorker::Timing timing = {});
    ~MainWindow() override;

    // How long a close waits for the worker. A reset the device holds cannot be cut short; past
    // this the window is gone and the worker is left to the process's end.
    static constexpr int kStopWaitMs = 500;
    // False while a worker that could not be stopped in time still uses the connection, this
    // window's bridge and the UsbApi: then none of them may be destroyed, and the program ends
    // without destroying them.
    bool deviceLinkStopped() const { return !worker_; }
    // Shows the time column in the form last chosen, for this run only.
    void showLineTimes();
    Recorder& recorder() { return recorder_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The paste and file sending, the send line and the saved commands, under the log.
    void buildSending(LogPanel& logPanel);
    void buildToolBar();
    // The Hex switch, and its action for the menu and the key.
    QAction* addHexSwitch(QToolBar& toolBar);
    void buildStatusBar(LogPanel& logPanel);
    void startDeviceLink(UsbWorker::Timing timing);
    bool stopDeviceLink(QDeadlineTimer deadline);
    void showDevicePort(const QString& port);
    void flashStatus();
    void endFlash();
    void applyBatch(const LogBatch& batch);
    void clearLog();
    void applySettings(LogPanel& logPanel);
    void sendTyped(const QByteArray& bytes);
    void rememberSize();

    UsbConnection& connection_;
    WindowBridge bridge_;
    // The worker writes to the log through it, so a record sees every block.
    Recorder recorder_;
    Settings settings_;
    CascadeSlot cascadeSlot_;
    CentredPlacement* placement_ = nullptr;
    SendQueue sendQueue_;
    LogView* logView_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    SendLine* sendLine_ = nullptr;
    QCheckBox* hexSwitch_ = nullptr;
    QLabel* statusText_ = nullptr;
    std::unique_ptr<UsbWorker> worker_;
    QTimer flashEnd_;
};
