/*
 * Checks which keys a shown log view turns into bytes for the device and which it keeps for
 * itself, with the terminal keys switch off and on. The switch is an action of the view; the tests
 * set it, press keys and compare the recorded signals with the view's scroll position. The last
 * test covers the other direction, where the same switch decides whether control characters in
 * received text edit the line or stay in it.
 */
#include "tests/window/log/logviewtest.h"
#include "window/log/logactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

class TerminalKeysTest : public LogViewTest
{
protected:
    void switchTerminalKeys(bool on) { view_.logActions().terminalKeys()->setChecked(on); }

    // One element per signal, so a comparison checks how the bytes were split between signals as
    // well as the bytes themselves.
    QByteArrayList typed() const
    {
        QByteArrayList bytes;
        for (const QList<QVariant>& signal : typed_)
            bytes << signal.at(0).toByteArray();
        return bytes;
    }

    // Lines enough to scroll, and the view a page up from the end.
    void scrollAway()
    {
        addLines(0, 100);
        QTest::keyClick(&view_, Qt::Key_PageUp, Qt::ShiftModifier);
        ASSERT_FALSE(view_.isFollowing());
    }
};

TEST_F(TerminalKeysTest, TheSwitchIsOffAtStartAndTheCursorAndFunctionKeysMoveOrSendNothing)
{
    EXPECT_FALSE(view_.logActions().terminalKeys()->isChecked());
    EXPECT_TRUE(view_.logActions().terminalKeys()->isCheckable());
    // Page Up can leave the end only when the log is longer than the view, so the lines come
    // before the keys.
    addLines(0, 100);
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Home, Qt::Key_F1, Qt::Key_F5,
                              Qt::Key_F12, Qt::Key_Insert, Qt::Key_PageUp})
        QTest::keyClick(&view_, key);
    EXPECT_TRUE(typed().isEmpty());
    EXPECT_FALSE(view_.isFollowing()) << "Page Up scrolls the log";
}

TEST_F(TerminalKeysTest, OnTheKeysGoToTheDeviceAsXtermSequences)
{
    switchTerminalKeys(true);
    for (const Qt::Key key :
         {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
          Qt::Key_Tab, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_PageUp, Qt::Key_F5, Qt::Key_F1})
        QTest::keyClick(&view_, key);
    // An ordinary letter and Backspace still send their single byte with the switch on; Backspace
    // is 0x08, not 0x7f.
    QTest::keyClick(&view_, Qt::Key_A);
    QTest::keyClick(&view_, Qt::Key_Backspace);
    // In the order pressed: Left is D and Right is C, and F1 has the ESC O form where F5 has a
    // number and a tilde.
    EXPECT_EQ(typed(),
              (QByteArrayList{"\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "\x1b[H", "\x1b[F", "\t",
                              "\x1b[3~", "\x1b[2~", "\x1b[5~", "\x1b[15~", "\x1bOP", "a", "\b"}));
    EXPECT_TRUE(view_.hasFocus()) << "Tab went to the device, not to the next widget";
}

TEST_F(TerminalKeysTest, OnTheLogsOwnKeysStayItsOwnAndShiftPageUpStillScrolls)
{
    switchTerminalKeys(true);
    addLines(0, 100);
    // The spy tells a shortcut that ran its action from a key that was merely swallowed: both
    // would leave typed() empty.
    QSignalSpy selectAll(view_.logActions().selectAll(), &QAction::triggered);
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_F2);
    QTest::keyClick(&view_, Qt::Key_F3);
    QTest::keyClick(&view_, Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(selectAll.count(), 1);
    EXPECT_TRUE(typed().isEmpty()) << typed().join(' ').toHex(' ').toStdString();
    ASSERT_FALSE(view_.isFollowing()) << "Shift+Page Up scrolls the log";
    QTest::keyClick(&view_, Qt::Key_PageDown, Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view_.top().line, view_.store().firstId());
    QTest::keyClick(&view_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(view_.isFollowing());
    // Ctrl+End has just put the view at its end, where a wheel turn down could not move it, so it
    // starts again from the first line. An angle of -120 is one notch down.
    view_.scrollToLine(view_.store().firstId());
    QWheelEvent wheel(QPointF(10, 10), view_.mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.viewport(), &wheel);
    EXPECT_GT(view_.top().line, view_.store().firstId()) << "the wheel scrolls the log";
    EXPECT_TRUE(typed().isEmpty());
}

TEST_F(TerminalKeysTest, AKeyForTheDeviceBringsTheLogBackToItsEnd)
{
    scrollAway();
    QTest::keyClick(&view_, Qt::Key_Up);
    EXPECT_FALSE(view_.isFollowing()) << "a key that only moves the view leaves it where it is";
    QTest::keyClick(&view_, Qt::Key_X);
    EXPECT_TRUE(view_.isFollowing());
    EXPECT_EQ(view_.visibleLines().second, view_.store().lastId());

    // The same check with the switch on: Up, which only moved the view before, now sends its
    // sequence and so brings the log back to its end.
    switchTerminalKeys(true);
    QTest::keyClick(&view_, Qt::Key_PageUp, Qt::ShiftModifier);
    ASSERT_FALSE(view_.isFollowing());
    QTest::keyClick(&view_, Qt::Key_Up);
    EXPECT_TRUE(view_.isFollowing());
    // The spy is not emptied between the two halves, so the "x" of the first half is still in
    // front.
    EXPECT_EQ(typed(), (QByteArrayList{"x", "\x1b[A"}));
}

TEST_F(TerminalKeysTest, AKeyWithoutAWindows1251ByteIsRefusedAndSendsNothing)
{
    QSignalSpy refused(&view_, &LogView::keyRefused);
    // Made by hand because no Qt key stands for this character: the event's text alone says what
    // was typed.
    QKeyEvent check(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(u'✓'));
    QApplication::sendEvent(&view_, &check);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QString(u'✓'));
    EXPECT_TRUE(typed().isEmpty());
}

// What the device echoes while the switch is on reads as its shell left it: in the view's text
// and in a copy.
TEST_F(TerminalKeysTest, OnTheEchoedLineIsEditedAndOffItKeepsEveryByte)
{
    switchTerminalKeys(true);
    // The backspace steps onto the x and the s replaces it, giving "ls"; the bell leaves nothing.
    // On the second line the cursor goes back five columns, over "cat x", and the erase to the
    // line's end leaves "uart:~$ ".
    view_.appendText("> lx\bs\x07\r\nuart:~$ cat x\x1b[5D\x1b[K", 0);
    EXPECT_EQ(view_.text(), QStringLiteral("> ls\nuart:~$ "));
    view_.selectAll();
    view_.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("> ls\nuart:~$ "));
    // An erase under the selection leaves it past the line's end: drawn and copied as the line
    // now reads.
    view_.appendText("\b\b\b\x1b[K", 0);
    // "uart:~$ " is 8 columns, so three steps back reach column 5 and the erase leaves "uart:".
    // grab() makes the view paint itself while the selection still ends at column 8.
    EXPECT_FALSE(view_.grab().isNull());
    view_.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("> ls\nuart:"));

    // From here a backspace is kept as a character of the text. What was edited while the switch
    // was on stays as it reads.
    switchTerminalKeys(false);
    view_.appendText("a\bb", 0);
    EXPECT_EQ(view_.text(), QStringLiteral("> ls\nuart:a\bb"));
}

} // namespace
