#include "window/mainwindow.h"

#include "device/usbconnection.h"
#include "terminal/statustexts.h"
#include "terminal/usbworker.h"
#include "window/clearicon.h"
#include "window/logview.h"
#include "window/recordcontrol.h"
#include "window/recordpanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace
{
constexpr QSize kOuterSize(441, 399);
constexpr int kToolBarGap = 8;
constexpr int kMinStatusWidth = 150;
} // namespace

MainWindow::MainWindow(UsbConnection& connection, const RecordTarget& record, QWidget* parent)
    : QMainWindow(parent), connection_(connection), keySender_(connection)
{
    setWindowTitle(QStringLiteral("Quellon Debug Terminal"));
    logView_ = new LogView(this);
    logView_->setObjectName(QStringLiteral("logView"));
    setCentralWidget(logView_);
    buildToolBar();
    buildStatusBar();
    setTabOrder(hexSwitch_, logView_);
    logView_->setFocus();
    resize(kOuterSize);

    connect(&bridge_, &WindowBridge::batchReady, this, &MainWindow::applyBatch);
    connect(logView_, &LogView::bytesTyped, this, &MainWindow::sendTyped);
    // Before the worker, so that the record holds the first block.
    if (!record.path.isEmpty())
        recorder_.start(record);
    startDeviceLink();
}

MainWindow::~MainWindow()
{
    stopDeviceLink();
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

void MainWindow::startDeviceLink()
{
    connection_.init();
    connection_.setConnected(false);
    worker_ = std::make_unique<UsbWorker>(connection_, recorder_, bridge_);
    worker_->start();
}

void MainWindow::stopDeviceLink()
{
    if (!worker_)
        return;
    // The worker must be gone before the handle it polls is closed.
    worker_->requestInterruption();
    bridge_.close();
    worker_->wait();
    worker_.reset();
    connection_.close();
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

void MainWindow::clearLog()
{
    // What the worker wrote before the click belongs to the log that is cleared.
    bridge_.flushNow();
    logView_->clear();
}

void MainWindow::sendTyped(const QByteArray& bytes)
{
    if (!connection_.isConnected())
        return;
    for (const char byte : bytes)
        keySender_.send(static_cast<std::uint8_t>(byte));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeOnScreen();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopDeviceLink();
    // What the worker wrote is in the record's queue now, and it goes to the disk here. (At
    // destruction the recorder does this itself.)
    recorder_.stop();
    QMainWindow::closeEvent(event);
}

void MainWindow::placeOnScreen()
{
    // The outer size includes what the window manager draws around the window, if it has one.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(kOuterSize - frame);
    const QRect available = screen()->availableGeometry();
    move(available.center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2));
}
