#pragma once

#include "terminal/keysender.h"
#include "terminal/usbworker.h"
#include "window/logoperation.h"
#include "window/windowbridge.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QLabel;
class LogView;
class UsbConnection;

// The terminal's one window: the log between a toolbar (clear, Hex) and a status bar. It starts
// the device link when it is made and stops it when it closes; it holds no protocol of its own.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // timing is the worker's (tests give a fake clock); empty means the real one.
    explicit MainWindow(UsbConnection& connection, QWidget* parent = nullptr,
                        UsbWorker::Timing timing = {});
    ~MainWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildStatusBar();
    void startDeviceLink(UsbWorker::Timing timing);
    void stopDeviceLink();
    void applyBatch(const LogBatch& batch);
    void clearLog();
    void sendTyped(const QByteArray& bytes);
    void placeOnScreen();

    UsbConnection& connection_;
    WindowBridge bridge_;
    KeySender keySender_;
    LogView* logView_ = nullptr;
    QCheckBox* hexSwitch_ = nullptr;
    QLabel* statusText_ = nullptr;
    std::unique_ptr<UsbWorker> worker_;
    bool placed_ = false;
};
