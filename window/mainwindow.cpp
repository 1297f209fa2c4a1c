#include "window/mainwindow.h"

#include "device/usbconnection.h"
#include "terminal/statustexts.h"
#include "terminal/usbworker.h"
#include "window/centredplacement.h"
#include "window/clearicon.h"
#include "window/logpanel.h"
#include "window/logview.h"
#include "window/recordcontrol.h"
#include "window/recordpanel.h"
#include "window/sendcontrol.h"
#include "window/sendpanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QToolBar>

namespace
{
constexpr QSize kOuterSize(441, 399);
constexpr int kToolBarGap = 8;
constexpr int kMinStatusWidth = 150;
constexpr int kFlashMs = 150;
} // namespace

MainWindow::MainWindow(UsbConnection& connection, const RecordTarget& record, QWidget* parent,
                       UsbWorker::Timing timing)
    : QMainWindow(parent), connection_(connection), sendQueue_(connection)
{
    setWindowTitle(QStringLiteral("Quellon Debug Terminal"));
    auto* logPanel = new LogPanel(this);
    logView_ = logPanel->view();
    setCentralWidget(logPanel);
    // What is being sent shows under the log, across the window's width.
    auto* sending = new SendControl(sendQueue_, connection_, logView_->logActions(), this);
    logPanel->layout()->addWidget(sending->panel());
    buildToolBar();
    buildStatusBar();
    setTabOrder(hexSwitch_, logPanel);
    logView_->setFocus();
    new CentredPlacement(*this, kOuterSize);

    connect(&bridge_, &WindowBridge::batchReady, this, &MainWindow::applyBatch);
    connect(logView_, &LogView::bytesTyped, this, &MainWindow::sendTyped);
    connect(&bridge_, &WindowBridge::statusFlashRequested, this, &MainWindow::flashStatus);
    flashEnd_.setSingleShot(true);
    connect(&flashEnd_, &QTimer::timeout, this, &MainWindow::endFlash);
    // Before the worker, so that the record holds the first block.
    if (!record.path.isEmpty())
        recorder_.start(record);
    startDeviceLink(std::move(timing));
}

MainWindow::~MainWindow()
{
    // A worker still in a held reset is waited for here: its objects are this window's.
    stopDeviceLink(QDeadlineTimer::Forever);
}

void MainWindow::buildToolBar()
{
    QToolBar* toolBar = addToolBar(QStringLiteral("Log"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    QAction* clear = toolBar->addAction(clearIcon(), QStringLiteral("Clear List"));
    clear->setToolTip(QStringLiteral("Очистить лог"));
    toolBar->widgetForAction(clear)->setObjectName(QStringLiteral("clearButton"));
    connect(clear, &QAction::triggered, this, &MainWindow::clearLog);

    auto* gap = new QWidget(toolBar);
    gap->setFixedWidth(kToolBarGap);
    toolBar->addWidget(gap);

    hexSwitch_ = new QCheckBox(QStringLiteral("Hex"), toolBar);
    hexSwitch_->setObjectName(QStringLiteral("hexSwitch"));
    toolBar->addWidget(hexSwitch_);
    connect(hexSwitch_, &QCheckBox::toggled, this, [this](bool on) { bridge_.setHexMode(on); });

    QAction* record = (new RecordControl(recorder_, this))->action();
    toolBar->addAction(record);
    toolBar->widgetForAction(record)->setObjectName(QStringLiteral("recordButton"));
}

void MainWindow::buildStatusBar()
{
    statusText_ = new QLabel(statustexts::notConnected(), this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusText_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Wide enough for the longest state in the font it is drawn with, not only for the first.
    const QFontMetrics metrics(statusText_->font());
    int widest = kMinStatusWidth;
    for (const QString& text : statustexts::all())
        widest = std::max(widest, metrics.horizontalAdvance(text) + 2 * statusText_->frameWidth() +
                                      2 * metrics.averageCharWidth());
    statusText_->setMinimumWidth(widest);

    auto* recordPanel = new RecordPanel(recorder_, this);
    recordPanel->setObjectName(QStringLiteral("recordPanel"));

    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(statusText_);
    statusBar()->addWidget(recordPanel, 1);
}

void MainWindow::startDeviceLink(UsbWorker::Timing timing)
{
    connection_.init();
    connection_.setConnected(false);
    worker_ =
        std::make_unique<UsbWorker>(connection_, recorder_, bridge_, nullptr, std::move(timing));
    worker_->start();
}

bool MainWindow::stopDeviceLink(QDeadlineTimer deadline)
{
    if (!worker_)
        return true;
    worker_->requestInterruption();
    connection_.stopTransfers();
    bridge_.close();
    if (!worker_->wait(deadline))
        return false;
    // The worker must be gone before the handle it polls is closed.
    worker_.reset();
    connection_.close();
    return true;
}

void MainWindow::applyBatch(const LogBatch& batch)
{
    logView_->beginBatch();
    for (const LogOperation& operation : batch) {
        switch (operation.kind) {
        case LogOperation::Kind::AddLine:
            logView_->addLine(operation.text);
            break;
        case LogOperation::Kind::AppendText:
            logView_->appendText(operation.bytes);
            break;
        case LogOperation::Kind::ScrollToEnd:
            logView_->scrollToEnd();
            break;
        case LogOperation::Kind::Clear:
            logView_->clear();
            break;
        case LogOperation::Kind::SetStatusText:
            statusText_->setText(operation.text);
            break;
        }
    }
    logView_->endBatch();
}

void MainWindow::flashStatus()
{
    // Stands in for the tone where no sound device plays it.
    statusText_->setAutoFillBackground(true);
    statusText_->setBackgroundRole(QPalette::Highlight);
    statusText_->setForegroundRole(QPalette::HighlightedText);
    flashEnd_.start(kFlashMs);
}

void MainWindow::endFlash()
{
    statusText_->setAutoFillBackground(false);
    statusText_->setBackgroundRole(QPalette::Window);
    statusText_->setForegroundRole(QPalette::WindowText);
}

void MainWindow::clearLog()
{
    // What the worker wrote before the click belongs to the log that is cleared.
    bridge_.flushNow();
    logView_->clear();
}

void MainWindow::sendTyped(const QByteArray& bytes)
{
    if (connection_.isConnected())
        sendQueue_.sendKey(bytes);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Gone from the screen at once, whatever the device does meanwhile.
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sendQueue_.cancel();
    stopDeviceLink(QDeadlineTimer(kStopWaitMs));
    // What the worker wrote is in the record's queue now, and it goes to the disk here, also
    // when the worker is still held in a call that does not return (it writes nothing then).
    recorder_.stop();
    QMainWindow::closeEvent(event);
}
