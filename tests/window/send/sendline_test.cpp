#include "send/sendmessages.h"
#include "window/common/settings.h"
#include "window/send/sendline.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// The send line under a stand-in for the log, in a window of its own, sending to a list; the
// device is away while notSent_ says why.
class SendLineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        log_ = new QLineEdit(&window_);
        log_->setObjectName(QStringLiteral("log"));
        layout->addWidget(log_);
        makeLine();
        window_.show();
        QApplication::setActiveWindow(&window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        line_->action()->setChecked(true);
    }

    // A line as the next run makes it, with what the last one kept.
    void makeLine()
    {
        delete line_;
        // What the last one changed goes to the file as it ends.
        settings_.reset();
        settings_ = std::make_unique<Settings>(dir_.filePath(QStringLiteral("s.conf")));
        line_ = new SendLine(
            *settings_,
            [this](const QByteArray& bytes) {
                if (notSent_.isEmpty())
                    sent_.push_back(bytes);
                return notSent_;
            },
            &window_);
        window_.layout()->addWidget(line_);
        window_.addAction(line_->action());
        QObject::connect(line_, &SendLine::leaveRequested, log_, [this] { log_->setFocus(); });
    }

    QLineEdit* field() const
    {
        return line_->findChild<QLineEdit*>(QStringLiteral("sendLineField"));
    }
    QAbstractButton* hex() const
    {
        return line_->findChild<QAbstractButton*>(QStringLiteral("sendLineHex"));
    }
    void chooseEnding(const QString& shown) const
    {
        auto* ending = line_->findChild<QComboBox*>(QStringLiteral("sendLineEnding"));
        const int index = ending->findText(shown);
        ASSERT_GE(index, 0) << shown.toStdString();
        ending->setCurrentIndex(index);
        emit ending->activated(index);
    }

    // Types text into the field; QTest::keyClicks knows only ASCII.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Types text into the field, replacing what it holds, and presses Enter.
    void enter(const QString& text)
    {
        field()->clear();
        type(text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    void press(Qt::Key key) { QTest::keyClick(field(), key); }

    std::vector<QByteArray> sent_;
    QString notSent_;
    QTemporaryDir dir_;
    std::unique_ptr<Settings> settings_;
    QWidget window_;
    QLineEdit* log_ = nullptr;
    SendLine* line_ = nullptr;
};

TEST_F(SendLineTest, EnterSendsTheTextWithTheLineEndingAndEmptiesTheField)
{
    EXPECT_EQ(line_->lineEnding(), LineEnding::Cr);
    EXPECT_FALSE(line_->isHex());
    enter(QStringLiteral("AT+RST"));
    chooseEnding(QStringLiteral("LF"));
    enter(QStringLiteral("Привет"));
    chooseEnding(QStringLiteral("CR LF"));
    enter(QStringLiteral("ls -l"));
    // An empty field sends an empty line, as Enter in the log does, or nothing at all.
    enter(QString());
    chooseEnding(QStringLiteral("Нет"));
    EXPECT_EQ(line_->lineEnding(), LineEnding::None);
    enter(QString());
    enter(QStringLiteral("+++"));

    const std::vector<QByteArray> expected{"AT+RST\r", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "ls -l\r\n",
                                           "\r\n", "+++"};
    EXPECT_EQ(sent_, expected);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(line_->reason().isEmpty());
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(SendLineTest, UpAndDownBringBackTheCommandsSentAndThenWhatWasBeingTyped)
{
    enter(QStringLiteral("one"));
    enter(QStringLiteral("two"));
    enter(QStringLiteral("two"));
    enter(QStringLiteral("three"));
    enter(QStringLiteral("one"));
    type(QStringLiteral("dra"));
    const std::pair<Qt::Key, const char*> walk[] = {
        {Qt::Key_Up, "one"},   {Qt::Key_Up, "three"},   {Qt::Key_Up, "two"},
        {Qt::Key_Up, "two"},   {Qt::Key_Down, "three"}, {Qt::Key_Down, "one"},
        {Qt::Key_Down, "dra"}, {Qt::Key_Down, "dra"},
    };
    for (const auto& [key, shown] : walk) {
        press(key);
        EXPECT_EQ(field()->text(), QString::fromUtf8(shown))
            << (key == Qt::Key_Up ? "up to " : "down to ") << shown;
    }

    // A command changed while shown is sent as changed, and the one it came from stays.
    press(Qt::Key_Up);
    type(QStringLiteral("!"));
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    EXPECT_EQ(field()->text(), QStringLiteral("one"));
    type(QStringLiteral("?"));
    press(Qt::Key_Return);
    EXPECT_EQ(sent_.back(), "one?\r");
    EXPECT_EQ(settings_->sendHistory(),
              (QStringList{QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("one"),
                           QStringLiteral("one?")}));
}

TEST_F(SendLineTest, HexSendsItsBytesAndANonDigitIsNamedWithNothingSent)
{
    hex()->click();
    ASSERT_TRUE(line_->isHex());
    chooseEnding(QStringLiteral("Нет"));
    for (const char* text : {"1B 5B 41", "1b5b41", "0x1b,0x5b,0x41"})
        enter(QString::fromLatin1(text));
    EXPECT_EQ(sent_, std::vector<QByteArray>(3, "\x1b[A"));

    enter(QStringLiteral("1B 5G"));
    EXPECT_EQ(sent_.size(), 3u);
    EXPECT_EQ(field()->text(), QStringLiteral("1B 5G"));
    EXPECT_EQ(line_->reason(),
              QStringLiteral("Не отправлено: «G» (знак 5) — не шестнадцатеричная цифра"));
    // Sent as text, the same line is a command like any other.
    hex()->click();
    EXPECT_TRUE(line_->reason().isEmpty());
    press(Qt::Key_Return);
    EXPECT_EQ(sent_.back(), "1B 5G");
}

TEST_F(SendLineTest, ACharacterWithoutAByteIsNamedAndTheLineKeptWhole)
{
    enter(QStringLiteral("ok ✓"));
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(field()->text(), QStringLiteral("ok ✓"));
    EXPECT_EQ(line_->reason(), QStringLiteral("Не отправлено: «✓» (U+2713) нет в Windows-1251"));
    EXPECT_TRUE(line_->findChild<QWidget*>(QStringLiteral("sendLineReason"))->isVisible());
    // Mending the line takes the reason away.
    press(Qt::Key_Backspace);
    EXPECT_TRUE(line_->reason().isEmpty());
    press(Qt::Key_Return);
    EXPECT_EQ(sent_, std::vector<QByteArray>{"ok \r"});
    EXPECT_EQ(settings_->sendHistory(), QStringList{QStringLiteral("ok ")});
}

TEST_F(SendLineTest, WhileTheDeviceIsAwayTheFieldKeepsItsTextAndSaysWhy)
{
    notSent_ = sendmessages::notConnected();
    enter(QStringLiteral("reboot"));
    EXPECT_EQ(field()->text(), QStringLiteral("reboot"));
    EXPECT_EQ(line_->reason(), sendmessages::notConnected());
    EXPECT_TRUE(settings_->sendHistory().isEmpty()) << "a command not sent is not kept";

    notSent_.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(sent_, std::vector<QByteArray>{"reboot\r"});
    EXPECT_TRUE(line_->reason().isEmpty());
    EXPECT_TRUE(field()->text().isEmpty());
}

// The action shows the line with the focus in it and hides it; its key also takes the focus to a
// line already shown, and Esc gives it back to the log.
TEST_F(SendLineTest, TheKeyTakesTheFocusToTheLineAndEscGivesItBack)
{
    QAction* action = line_->action();
    EXPECT_EQ(action->toolTip(), QStringLiteral("Строка команды (Ctrl+Shift+L)"));
    EXPECT_TRUE(line_->isVisible());
    EXPECT_TRUE(field()->hasFocus());
    type(QStringLiteral("kept"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(log_->hasFocus());
    EXPECT_TRUE(line_->isVisible());

    const auto ctrlShiftL = [](QWidget* where) {
        QTest::keyClick(where, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    };
    ctrlShiftL(log_);
    EXPECT_TRUE(line_->isVisible());
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->text(), QStringLiteral("kept"));
    ctrlShiftL(field());
    EXPECT_FALSE(line_->isVisible());
    EXPECT_FALSE(action->isChecked());
    EXPECT_TRUE(log_->hasFocus());
    ctrlShiftL(log_);
    EXPECT_TRUE(line_->isVisible());
    EXPECT_TRUE(field()->hasFocus());

    // The button hides a shown line wherever the focus is.
    log_->setFocus();
    action->trigger();
    EXPECT_FALSE(line_->isVisible());
    EXPECT_TRUE(log_->hasFocus());
}

TEST_F(SendLineTest, TheNextLineComesBackAsTheUserLeftIt)
{
    hex()->click();
    chooseEnding(QStringLiteral("CR LF"));
    enter(QStringLiteral("0D"));
    enter(QStringLiteral("0A"));
    makeLine();
    EXPECT_TRUE(line_->action()->isChecked());
    EXPECT_TRUE(line_->isHex());
    EXPECT_EQ(line_->lineEnding(), LineEnding::CrLf);
    press(Qt::Key_Up);
    EXPECT_EQ(field()->text(), QStringLiteral("0A"));
    press(Qt::Key_Up);
    EXPECT_EQ(field()->text(), QStringLiteral("0D"));

    line_->action()->setChecked(false);
    hex()->click();
    chooseEnding(QStringLiteral("Нет"));
    makeLine();
    EXPECT_FALSE(line_->action()->isChecked());
    EXPECT_FALSE(line_->isVisible());
    EXPECT_FALSE(line_->isHex());
    EXPECT_EQ(line_->lineEnding(), LineEnding::None);
}

// Another part of the window puts its row above the field and its buttons after the choice.
TEST_F(SendLineTest, ARowGoesAboveTheFieldAndButtonsAfterTheLineEnding)
{
    auto* row = new QWidget;
    row->setMinimumHeight(10);
    auto* first = new QToolButton;
    auto* second = new QToolButton;
    line_->setCommandRow(row);
    line_->addFieldButton(first);
    line_->addFieldButton(second);
    QApplication::processEvents();
    const auto* ending = line_->findChild<QWidget*>(QStringLiteral("sendLineEnding"));
    EXPECT_EQ(row->parentWidget(), line_);
    EXPECT_LE(row->geometry().bottom(), field()->geometry().top());
    EXPECT_LT(hex()->geometry().right(), ending->geometry().left());
    EXPECT_LT(ending->geometry().right(), first->geometry().left());
    EXPECT_LT(first->geometry().right(), second->geometry().left());
}

} // namespace
