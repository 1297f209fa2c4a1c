/*
 * Tests sending from the log window to the device: pastes, files and commands go through the send
 * control and its queue to a fake USB device that records the bytes. The fixture connects the
 * device before building the window and sets both pauses to zero, so that tests which need a send
 * to last set a pause themselves. Results are seen on two sides, the bytes the device took and the
 * panel's text, and both change as the event loop runs, so they are mostly waited for. The
 * device's record is not cleared within a test, so expected bytes add up from one send to the
 * next.
 */
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "send/sendqueue.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "window/common/settings.h"
#include "window/log/logactions.h"
#include "window/log/logview.h"
#include "window/send/sendcontrol.h"
#include "window/send/sendpanel.h"
#include "window/send/sendpausesdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Op = FakeUsbApi::Op;

namespace
{

constexpr int kWaitMs = 5000;

// The log and the send panel in a window, sending through the queue to the scripted device,
// which is connected and takes every byte at once.
class SendControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without pauses a send finishes at once; this must come before the sends, as the tests
        // that need pacing set their own values later.
        settings_.setLinePause(0ms);
        settings_.setBytePause(0ms);
        // The device has to be plugged in and its ids set before findAndOpen(), which looks for it
        // by them.
        api_.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
        connection_.setDeviceIds(quellon::kVendorId, quellon::kProductId);
        ASSERT_TRUE(connection_.findAndOpen());
        connection_.setConnected(true);

        auto* layout = new QVBoxLayout(&window_);
        view_ = new LogView(&window_);
        layout->addWidget(view_);
        control_ = new SendControl(queue_, connection_, view_->logActions(), settings_, &window_);
        layout->addWidget(control_->panel());
        window_.resize(600, 300);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        view_->setFocus();
    }

    std::string written() const { return api_.bytesTaken(); }

    // Waits for the whole output to be equal, so extra bytes make it time out just as missing ones
    // do.
    bool waitForWritten(const std::string& expected)
    {
        return QTest::qWaitFor([&] { return written() == expected; }, kWaitMs);
    }

    // Numbers in the panel are grouped with no-break spaces; they become plain ones here so that
    // the expected texts can be typed normally.
    QString panelText() const { return control_->panel()->text().replace(QChar(0xA0), u' '); }
    bool waitForPanel(const QString& start)
    {
        return QTest::qWaitFor([&] { return panelText().startsWith(start); }, kWaitMs);
    }

    // On a timeout it records a failure and may return null, or a dialog that exists but is not
    // visible, so callers check for null before using it.
    template <typename Dialog> Dialog* waitForDialog(const char* name)
    {
        Dialog* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = window_.findChild<Dialog*>(QString::fromLatin1(name));
                return found && found->isVisible();
            },
            kWaitMs);
        EXPECT_TRUE(shown) << name << " not shown within " << kWaitMs << " ms";
        return found;
    }

    // Goes by the clipboard and the key, so the log's shortcut is tested along with the sending.
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(view_, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    }

    // Answers the question before a large paste.
    void answerLargePaste(const QString& button)
    {
        auto* question = waitForDialog<QMessageBox>("largeSendQuestion");
        ASSERT_NE(question, nullptr) << "a large paste was not asked about";
        EXPECT_TRUE(question->text().contains(QStringLiteral("1,0 МБ")))
            << question->text().toStdString();
        for (QAbstractButton* candidate : question->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
    }

    // window_ is declared after the queue, the connection and the settings, so it is destroyed,
    // with the widgets it owns, while they still exist.
    FakeUsbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    SendQueue queue_{connection_};
    // The window's one set of settings, which the control is given.
    Settings settings_;
    QWidget window_;
    LogView* view_ = nullptr;
    SendControl* control_ = nullptr;
};

TEST_F(SendControlTest, PasteKeysSendTheClipboardAsWindows1251WithEnterForEveryLineBreak)
{
    // The CR LF pair gives one CR and the lone LF another: 6 letters, CR, 3 letters, CR, 11 bytes
    // in all.
    paste(QStringLiteral("Привет\r\nмир\n"));
    const std::string once = "\xCF\xF0\xE8\xE2\xE5\xF2\r\xEC\xE8\xF0\r";
    ASSERT_TRUE(waitForWritten(once)) << written();
    // The clipboard still holds the text, so the second paste key adds the same 11 bytes again.
    QTest::keyClick(view_, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(waitForWritten(once + once)) << written();
    EXPECT_TRUE(view_->text().isEmpty()) << "a paste is not echoed";
    EXPECT_FALSE(control_->panel()->isVisible()) << "a short paste needs no word";
}

TEST_F(SendControlTest, NothingIsSentWhereItCannotBeAndThePanelSaysWhy)
{
    // The text is checked as a whole before anything goes out: the first line is fine, yet it is
    // not sent either. The message counts lines from 1.
    paste(QStringLiteral("ok\nok 😀"));
    EXPECT_EQ(panelText(), QStringLiteral("Не отправлено: «😀» (U+1F600, строка 2) нет "
                                          "в Windows-1251"));
    EXPECT_TRUE(control_->panel()->isVisible());
    paste(QString());
    EXPECT_EQ(panelText(), QStringLiteral("Нечего вставлять: буфер обмена пуст"));

    QTemporaryDir dir;
    QFile empty(dir.filePath(QStringLiteral("empty.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    control_->sendFile(empty.fileName());
    EXPECT_EQ(panelText(), QStringLiteral("Нечего отправлять: файл «empty.txt» пуст"));
    control_->sendFile(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(panelText(), QStringLiteral("Файл «missing.txt» не прочитан: путь не найден"));
    // A directory exists but is no regular file, so it is refused with a reason of its own.
    control_->sendFile(dir.path());
    EXPECT_TRUE(panelText().endsWith(QStringLiteral("не прочитан: не обычный файл")));

    connection_.setConnected(false);
    paste(QStringLiteral("ok"));
    EXPECT_EQ(panelText(), QStringLiteral("Не отправлено: устройство не подключено"));
    // The same empty file gives a different answer now: the missing connection is reported ahead
    // of the file's emptiness.
    control_->sendFile(empty.fileName());
    EXPECT_EQ(panelText(), QStringLiteral("Не отправлено: устройство не подключено"));
    // Gives a wrongly queued send time to reach the fake. The count covers the whole test, so it
    // shows that none of the refused sends wrote anything.
    QTest::qWait(50);
    EXPECT_EQ(api_.count(Op::BulkWrite), 0);
}

TEST_F(SendControlTest, AFileChosenInTheDialogGoesOutByteForByteUnchanged)
{
    // Mixed line breaks and all 256 byte values, 272 bytes in all: a conversion of line ends or of
    // the encoding, as a paste has, would change them.
    QByteArray contents("line\r\nnext\nlast\r");
    for (int byte = 0; byte < 256; ++byte)
        contents += char(byte);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("commands.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    view_->logActions().sendFile()->trigger();
    auto* dialog = waitForDialog<QFileDialog>("sendFileDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(file.fileName());
    // accept() is protected in QFileDialog but public in QDialog, hence the cast.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_TRUE(waitForWritten(contents.toStdString()))
        << QByteArray::fromStdString(written()).toHex().toStdString();
}

TEST_F(SendControlTest, ALargePasteAsksFirstShowsItsProgressAndEscStopsIt)
{
    // Paced through the dialog, so that the paste is still going when Esc comes.
    view_->logActions().sendPauses()->trigger();
    auto* pauses = waitForDialog<SendPausesDialog>("sendPausesDialog");
    ASSERT_NE(pauses, nullptr);
    // At 1 ms a byte, 1 048 577 bytes need over 17 minutes, so the paste cannot end before Esc.
    pauses->findChild<QSpinBox*>(QStringLiteral("bytePause"))->setValue(1);
    pauses->accept();
    EXPECT_EQ(settings_.bytePause(), 1ms);

    // One character above the limit, the smallest size that brings up the question.
    const QString large(SendControl::kAskAbove + 1, u'x');
    paste(large);
    // Cancelled first: this paste must send nothing, and the next one must ask again.
    answerLargePaste(QStringLiteral("Отмена"));
    paste(large);
    answerLargePaste(QStringLiteral("Отправить"));
    ASSERT_TRUE(waitForPanel(QStringLiteral("Отправлено "))) << panelText().toStdString();
    EXPECT_TRUE(panelText().endsWith(QStringLiteral(" из 1 048 577 байт")));
    EXPECT_TRUE(
        control_->panel()->findChild<QToolButton*>(QStringLiteral("sendStop"))->isVisible());

    // Esc stops a send only while one is running; otherwise it is a key for the device.
    QTest::keyClick(view_, Qt::Key_Escape);
    ASSERT_TRUE(waitForPanel(QStringLiteral("Отправка остановлена: отправлено ")))
        << panelText().toStdString();
    // Taken after the panel reports the stop, when the count no longer grows, so the number in the
    // message can be compared with what the device really got.
    const qsizetype sent = qsizetype(written().size());
    EXPECT_GT(sent, 0);
    EXPECT_EQ(panelText(), QStringLiteral("Отправка остановлена: отправлено %1 из 1 048 577 байт")
                               .arg(QLocale(QLocale::Russian).toString(sent))
                               .replace(QChar(0xA0), u' '));
    EXPECT_EQ(written(), std::string(std::size_t(sent), 'x'));
    // Esc goes to the device again.
    EXPECT_FALSE(view_->logActions().stopSending()->isEnabled());
}

// A command from the send line goes as a paste does: a short one without a word, a slow one
// with its pauses, its progress and its stop; while the device is away it is not queued, and the
// reason goes back to the line, not to the panel.
TEST_F(SendControlTest, ACommandGoesAsAPasteDoesAndIsNotQueuedWhileTheDeviceIsAway)
{
    // An empty result means that the command was queued; otherwise the string is the reason why
    // not.
    EXPECT_EQ(control_->sendCommand("AT\r"), QString());
    ASSERT_TRUE(waitForWritten("AT\r")) << written();
    EXPECT_FALSE(control_->panel()->isVisible()) << "a short command needs no word";

    // Long enough for Esc to fall between the lines: "1\r" is out, "2\r" waits, hence 2 of 4
    // bytes.
    settings_.setLinePause(2000ms);
    EXPECT_EQ(control_->sendCommand("1\r2\r"), QString());
    ASSERT_TRUE(waitForPanel(QStringLiteral("Отправлено "))) << panelText().toStdString();
    // In the pause after its first line.
    ASSERT_TRUE(waitForWritten("AT\r1\r")) << written();
    QTest::keyClick(view_, Qt::Key_Escape);
    ASSERT_TRUE(waitForPanel(QStringLiteral("Отправка остановлена: отправлено 2 из 4 байт")))
        << panelText().toStdString();
    EXPECT_EQ(written(), "AT\r1\r");

    connection_.setConnected(false);
    // Clears the message left by the stop, so that a visible panel below could come only from the
    // refused command.
    control_->panel()->showMessage({});
    EXPECT_EQ(control_->sendCommand("AT\r"),
              QStringLiteral("Не отправлено: устройство не подключено"));
    EXPECT_FALSE(control_->panel()->isVisible());
    EXPECT_FALSE(queue_.isRunning());
    EXPECT_EQ(written(), "AT\r1\r");
}

TEST_F(SendControlTest, ADeviceLostDuringAPasteEndsItWithAMessage)
{
    // 2 000 bytes at 1 ms each take at least 2 seconds, so the device is still being written to
    // when it is unplugged after the first few.
    settings_.setBytePause(1ms);
    paste(QString(2000, u'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return written().size() >= 5; }, kWaitMs));
    api_.unplug();
    ASSERT_TRUE(waitForPanel(QStringLiteral("Устройство отключено: отправлено ")))
        << panelText().toStdString();
    EXPECT_TRUE(panelText().endsWith(QStringLiteral(" из 2 000 байт")));
}

} // namespace
