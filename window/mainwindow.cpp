#include "window/mainwindow.h"

#include "device/usbconnection.h"
#include "record/recordmessages.h"
#include "send/commandbytes.h"
#include "send/commandrepeat.h"
#include "terminal/statustexts.h"
#include "terminal/usbworker.h"
#include "window/centredplacement.h"
#include "window/clearicon.h"
#include "window/common/messagebar.h"
#include "window/common/shortcuttip.h"
#include "window/fittingtoolbar.h"
#include "window/log/findbar.h"
#include "window/log/logactions.h"
#include "window/log/logpanel.h"
#include "window/log/logview.h"
#include "window/record/recordcontrol.h"
#include "window/record/recordpanel.h"
#include "window/send/savedcommandscontrol.h"
#include "window/send/sendcontrol.h"
#include "window/send/sendline.h"
#include "window/send/sendpanel.h"
#include "window/statusnote.h"
#include "window/statuspanel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{
constexpr QSize kOuterSize(441, 399);
constexpr int kToolBarGap = 8;
constexpr int kFlashMs = 150;
} // namespace

MainWindow::MainWindow(UsbConnection& connection, const RecordTarget& record, QWidget* parent,
                       UsbWorker::Timing timing)
    : QMainWindow(parent), connection_(connection), recorder_(bridge_, timing.wallClock),
      sendQueue_(connection)
{
    showDevicePort(QString::fromStdString(connection.port()));
    auto* logPanel = new LogPanel(this);
    logView_ = logPanel->view();
    // The message bar sits between the log and the status bar.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(logPanel, 1);
    messageBar_ = new MessageBar(central);
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    layout->addWidget(messageBar_);
    setCentralWidget(central);
    buildSending(*logPanel);
    buildToolBar();
    buildStatusBar(*logPanel);
    setTabOrder(hexSwitch_, logPanel);
    logView_->setFocus();
    const QSize remembered = settings_.windowSize();
    placement_ = new CentredPlacement(*this, remembered.isValid() ? remembered : kOuterSize,
                                      cascadeSlot_.number());
    applySettings(*logPanel);

    connect(&bridge_, &WindowBridge::batchReady, this, &MainWindow::applyBatch);
    connect(logView_, &LogView::bytesTyped, this, &MainWindow::sendTyped);
    connect(&bridge_, &WindowBridge::statusFlashRequested, this, &MainWindow::flashStatus);
    connect(&bridge_, &WindowBridge::polledDeviceChanged, this, &MainWindow::showDevicePort);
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

void MainWindow::buildSending(LogPanel& logPanel)
{
    // What is being sent shows under the log, across the window's width.
    auto* sending =
        new SendControl(sendQueue_, connection_, logView_->logActions(), settings_, this);
    logPanel.layout()->addWidget(sending->panel());
    // Whole commands, typed under the log and what is being sent.
    sendLine_ = new SendLine(
        settings_, [sending](const QByteArray& bytes) { return sending->sendCommand(bytes); },
        &logPanel);
    sendLine_->setObjectName(QStringLiteral("sendLine"));
    logPanel.layout()->addWidget(sendLine_);
    connect(sendLine_, &SendLine::leaveRequested, logView_, [this] { logView_->setFocus(); });

    // Saved commands: a row above the field, "+" beside it, a repeat shown with the sending.
    auto* repeat = new CommandRepeat(sendQueue_, connection_, this);
    SavedCommandsControl::Hooks hooks{
        [sending](const QByteArray& bytes) { return sending->sendCommand(bytes); },
        [this] {
            return SavedCommand{
                {}, sendLine_->text(), sendLine_->isHex(), sendLine_->lineEnding(), {}};
        }};
    auto* commands = new SavedCommandsControl(settings_, *repeat, std::move(hooks), this);
    sendLine_->setCommandRow(commands->row());
    sendLine_->addFieldButton(commands->addButton());
    SendPanel* panel = sending->panel();
    connect(commands, &SavedCommandsControl::message, panel, &SendPanel::showMessage);
    connect(commands, &SavedCommandsControl::repeatChanged, panel, &SendPanel::showRepeat);
    connect(panel, &SendPanel::stopClicked, repeat, &CommandRepeat::stop);
    connect(logView_->logActions().stopSending(), &QAction::triggered, repeat,
            &CommandRepeat::stop);
}

void MainWindow::buildToolBar()
{
    auto* toolBar = new FittingToolBar(QStringLiteral("Log"), this);
    addToolBar(toolBar);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    QAction* clear = toolBar->addAction(clearIcon(), QStringLiteral("О&чистить лог"));
    // The button's own caption, never shown; the menu's entry is the text.
    clear->setIconText(QStringLiteral("Clear List"));
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    clear->setToolTip(shortcutTip(QStringLiteral("Очистить лог"), clear->shortcut()));
    toolBar->widgetForAction(clear)->setObjectName(QStringLiteral("clearButton"));
    connect(clear, &QAction::triggered, this, &MainWindow::clearLog);

    auto* gap = new QWidget(toolBar);
    gap->setFixedWidth(kToolBarGap);
    toolBar->addWidget(gap);
    QAction* hex = addHexSwitch(*toolBar);

    QAction* record = (new RecordControl(recorder_, *messageBar_, settings_, this))->action();
    toolBar->addAction(record);
    toolBar->widgetForAction(record)->setObjectName(QStringLiteral("recordButton"));
    QAction* sendLine = sendLine_->action();
    toolBar->addAction(sendLine);
    toolBar->widgetForAction(sendLine)->setObjectName(QStringLiteral("sendLineButton"));
    // In the log's menu too, and their keys never reach the device.
    logView_->logActions().addWindowActions({clear, hex, record, sendLine});
}

QAction* MainWindow::addHexSwitch(QToolBar& toolBar)
{
    hexSwitch_ = new QCheckBox(QStringLiteral("Hex"), &toolBar);
    hexSwitch_->setObjectName(QStringLiteral("hexSwitch"));
    toolBar.addWidget(hexSwitch_);
    connect(hexSwitch_, &QCheckBox::toggled, this, [this](bool on) { bridge_.setHexMode(on); });
    // The switch's key and its entry in the menu, which follows it.
    auto* hex = new QAction(QStringLiteral("Ре&жим Hex"), this);
    hex->setCheckable(true);
    hex->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    connect(hex, &QAction::toggled, hexSwitch_, &QCheckBox::setChecked);
    connect(hexSwitch_, &QCheckBox::toggled, hex, &QAction::setChecked);
    hexSwitch_->setToolTip(
        shortcutTip(QStringLiteral("Показывать байты в шестнадцатеричном виде"), hex->shortcut()));
    return hex;
}

void MainWindow::buildStatusBar(LogPanel& logPanel)
{
    statusText_ = new StatusPanel(this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusText_->setText(statustexts::notConnected());

    auto* recordPanel = new RecordPanel(recorder_, this);
    recordPanel->setObjectName(QStringLiteral("recordPanel"));

    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(statusText_);
    statusBar()->addWidget(recordPanel, 1);
    auto* note = new StatusNote(*recordPanel, this);
    note->setObjectName(QStringLiteral("statusNote"));
    statusBar()->addWidget(note, 1);
    connect(&logPanel, &LogPanel::saved, note, [note](const QString& path) {
        note->showNote(QStringLiteral("Лог сохранён: %1").arg(QFileInfo(path).fileName()));
    });
    connect(&logPanel, &LogPanel::busy, note,
            [note](const QString& text) { note->showNote(text); });
    connect(logView_, &LogView::keyRefused, note, [note](const QString& text) {
        note->showNote(commandBytes(text, false, LineEnding::None).refusal, Qt::ElideRight);
    });
    connect(&logPanel, &LogPanel::idle, note, &StatusNote::end);
    connect(&recorder_, &Recorder::stopped, note, [note](const QString& path) {
        note->showNote(recordmessages::ended(QFileInfo(path).fileName()));
    });
    // A record that starts in its place, or fails, is what the panel must show.
    connect(&recorder_, &Recorder::started, note, &StatusNote::end);
    connect(&recorder_, &Recorder::failed, note, &StatusNote::end);
    // A failure the user has read in the message bar leaves the panel with the bar.
    connect(messageBar_, &MessageBar::closed, recordPanel, &RecordPanel::dismissFailure);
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
    worker_->requestStop();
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
            logView_->addLine(operation.text, operation.time);
            break;
        case LogOperation::Kind::AddLines:
            logView_->addLines(operation.bytes, operation.time);
            break;
        case LogOperation::Kind::AppendText:
            logView_->appendText(operation.bytes, operation.time);
            break;
        case LogOperation::Kind::EndLine:
            logView_->endLine();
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

void MainWindow::showDevicePort(const QString& port)
{
    // The port names the device, the same across a replug; a lost device's port stays shown,
    // as the terminal waits for it there.
    const QString title = QStringLiteral("Quellon Debug Terminal");
    if (port.isEmpty() && windowTitle().isEmpty())
        setWindowTitle(title);
    else if (!port.isEmpty())
        setWindowTitle(title + QStringLiteral(" — ") + port);
}

void MainWindow::applySettings(LogPanel& logPanel)
{
    // Only what the user chooses is remembered, not what the command line asks for one run.
    const LogActions& actions = logView_->logActions();
    const auto remember = [this](QAction* action, bool on, void (Settings::*set)(bool)) {
        action->setChecked(on);
        connect(action, &QAction::triggered, this, [this, set](bool on) { (settings_.*set)(on); });
    };
    remember(actions.lineTimes(), settings_.lineTimesShown(), &Settings::setLineTimesShown);
    remember(actions.lineTimeDeltas(), settings_.lineTimeDeltas(), &Settings::setLineTimeDeltas);
    remember(actions.colours(), settings_.coloursShown(), &Settings::setColoursShown);
    remember(actions.hexChars(), settings_.hexCharsShown(), &Settings::setHexCharsShown);
    remember(actions.terminalKeys(), settings_.terminalKeys(), &Settings::setTerminalKeys);
    // A line the echo edits is not cut by a pause's separator.
    bridge_.setLineEditing(actions.terminalKeys()->isChecked());
    connect(actions.terminalKeys(), &QAction::toggled, this,
            [this](bool on) { bridge_.setLineEditing(on); });
    // A text record leaves the sequences out while the log does.
    recorder_.setSequencesHidden(logView_->coloursShown());
    connect(actions.colours(), &QAction::toggled, this,
            [this](bool on) { recorder_.setSequencesHidden(on); });
    logView_->setFontSize(settings_.fontSize());
    connect(logView_, &LogView::fontSizeChanged, this,
            [this](int points) { settings_.setFontSize(points); });
    QCheckBox* matchCase = logPanel.findBar()->matchCase();
    matchCase->setChecked(settings_.findMatchesCase());
    connect(matchCase, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setFindMatchesCase(on); });
}

void MainWindow::showLineTimes()
{
    logView_->logActions().lineTimes()->setChecked(true);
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

void MainWindow::rememberSize()
{
    // Only a size the user gave: not the one it was opened at, nor a maximised one.
    const QSize outer = frameGeometry().size();
    if (!placement_->holding() && !isMaximized() && !isFullScreen() &&
        outer != placement_->outerSize())
        settings_.setWindowSize(outer);
}

void MainWindow::sendTyped(const QByteArray& bytes)
{
    if (connection_.isConnected())
        sendQueue_.sendKey(bytes);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    rememberSize();
    // Gone from the screen at once, whatever the device does meanwhile.
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A device that holds a reset ends the program without destroying the window.
    settings_.writeNow();
    sendQueue_.cancel();
    stopDeviceLink(QDeadlineTimer(kStopWaitMs));
    // What the worker wrote is in the record's queue now, and it goes to the disk here, also
    // when the worker is still held in a call that does not return (it writes nothing then).
    recorder_.stop();
    QMainWindow::closeEvent(event);
}
