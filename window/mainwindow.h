#pragma once

#include "terminal/keysender.h"
#include "terminal/recorder.h"
#include "terminal/recordformat.h"
#include "window/logoperation.h"
#include "window/windowbridge.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QLabel;
class LogView;
class UsbConnection;
class UsbWorker;

// The terminal's one window: the log between a toolbar (clear, Hex, record) and a status bar. It
// starts the device link, and the record if one is given, when it is made and stops both when it
// closes; it holds no protocol of its own.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(UsbConnection& connection, const RecordTarget& record = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildStatusBar();
    void startDeviceLink();
    void stopDeviceLink();
    void applyBatch(const LogBatch& batch);
    void clearLog();
    void sendTyped(const QByteArray& bytes);
    void placeOnScreen();

    UsbConnection& connection_;
    WindowBridge bridge_;
    // The worker writes to the log through it, so a record sees every block.
    Recorder recorder_{bridge_};
    KeySender keySender_;
    LogView* logView_ = nullptr;
    QCheckBox* hexSwitch_ = nullptr;
    QLabel* statusText_ = nullptr;
    std::unique_ptr<UsbWorker> worker_;
    bool placed_ = false;
};
