/*
 * Checks a log view from outside: lines go in, key and mouse events act on it, and the results are
 * read from the selection, the scroll bar, the clipboard, the actions' signals and typed_, which
 * records the bytes meant for the device. Much turns on whether the view follows the end of the
 * log or holds its place while lines arrive and drop. Mouse points are worked out from the cells
 * the view reports, so they move with the font and the wrapping. The checks of typed_ tell keys
 * the view keeps for itself from those it passes on.
 */
#include "tests/window/log/logviewtest.h"
#include "window/log/logactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Keeps 100 lines, counting the open empty one at the end, so 99 finished lines remain once the
// cap is reached.
class SmallLogViewTest : public LogViewTest
{
protected:
    SmallLogViewTest() : LogViewTest(100) {}
};

TEST_F(SmallLogViewTest, FollowsAtTheBottomAndStaysPutAwayFromItWhileLinesDrop)
{
    addLines(0, 60);
    EXPECT_TRUE(view_.isFollowing());
    EXPECT_EQ(view_.visibleLines().second, view_.store().lastId());
    QScrollBar* bar = view_.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(newLinesButton()->isVisible());

    QTest::keyClick(&view_, Qt::Key_PageUp);
    ASSERT_FALSE(view_.isFollowing());
    // The top line is remembered both by text and by id: the text shows that the view stays put,
    // the id gives the bar's expected value.
    const QString shown = topLineText();
    const std::uint64_t topId = view_.top().line;
    // 90 lines and the open one fit under the cap of 100, so nothing drops yet and the count is
    // just the 30 added.
    addLines(60, 90);
    EXPECT_EQ(topLineText(), shown);
    EXPECT_EQ(view_.newLineCount(), 30u);
    // No line wraps here, so the bar's value is the top line's offset from the oldest line.
    EXPECT_EQ(bar->value(), int(topId - view_.store().firstId()));
    ASSERT_TRUE(newLinesButton()->isVisible());
    EXPECT_EQ(newLinesButton()->text(), QStringLiteral("▼ 30"));

    // Past the cap the lines above go; then the top line itself, and the view keeps the oldest.
    addLines(90, 1090);
    EXPECT_EQ(view_.top().line, view_.store().firstId());
    // The 30 from before and 1000 more give 1030, as dropped lines still count. QLocale writes the
    // number, so the group separator need not be spelled out.
    EXPECT_EQ(newLinesButton()->text(),
              QStringLiteral("▼ ") + QLocale(QLocale::Russian).toString(1030));
    EXPECT_EQ(bar->value(), 0);

    QTest::keyClick(&view_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(view_.isFollowing());
    EXPECT_FALSE(newLinesButton()->isVisible());
    EXPECT_EQ(view_.visibleLines().second, view_.store().lastId());
    EXPECT_EQ(typed_.count(), 0);
}

TEST_F(LogViewTest, ScrollingBackToTheBottomOrClickingTheCountFollowsAgain)
{
    addLines(0, 200);
    QScrollBar* bar = view_.verticalScrollBar();
    bar->setValue(10);
    EXPECT_FALSE(view_.isFollowing());
    EXPECT_EQ(topLineText(), numbered(10));
    addLines(200, 210);
    EXPECT_EQ(topLineText(), numbered(10));
    // Reaching the maximum through the bar is enough to follow again; no key or click is needed.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(view_.isFollowing());

    // Leaves the end once more, so that the next lines are counted on the button and there is
    // something to click.
    bar->setValue(0);
    addLines(210, 215);
    newLinesButton()->click();
    EXPECT_TRUE(view_.isFollowing());
    // Following has to go on after the click, not just jump to the end once.
    addLines(215, 220);
    EXPECT_EQ(view_.visibleLines().second, view_.store().lastId());
}

TEST_F(LogViewTest, DragSelectsAcrossWrappedRowsAndCopiesTheLogsText)
{
    // A line wider than the view wraps; the copy holds it whole, with no break from the wrap.
    const QString longLine = QString(120, u'Ж') + QStringLiteral("end");
    view_.addLine(QStringLiteral("before"), 0);
    view_.addLine(longLine, 0);
    view_.addLine(QStringLiteral("after"), 0);
    const std::uint64_t first = view_.store().firstId();
    // The left edge of a cell is the place before its character: from column 2 of "before" comes
    // "fore", and up to column 3 of "after" comes "aft".
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, view_.cellRect({first, 2}).topLeft());
    QTest::mouseMove(view_.viewport(), view_.cellRect({first + 2, 3}).topLeft());
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {},
                        view_.cellRect({first + 2, 3}).topLeft());
    ASSERT_FALSE(view_.selection().isEmpty());
    // Copy needs Shift because plain Ctrl+C is sent to the device.
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("fore\n") + longLine + QStringLiteral("\naft"));
    EXPECT_EQ(typed_.count(), 0);
}

TEST_F(LogViewTest, DoubleClickTakesAWordAndATripleClickTheLine)
{
    view_.addLine(QStringLiteral("Ошибка: порт_7 занят"), 0);
    const std::uint64_t line = view_.store().firstId();
    // Column 10 is inside порт_7, which takes columns 8 to 13. The underscore and the digit belong
    // to the word, the spaces around it do not.
    const QPoint inWord = cellCentre({line, 10});
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, inWord);
    EXPECT_EQ(view_.selection().text(view_.store()), QStringLiteral("порт_7"));
    // A press right after a double click at the same point is the third click. The text is checked
    // before the release, so the press alone has to select the line.
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, inWord);
    EXPECT_EQ(view_.selection().text(view_.store()), QStringLiteral("Ошибка: порт_7 занят"));
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, inWord);

    // Shift+click moves the far end.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, view_.cellRect({line, 0}).topLeft());
    // The plain click set the fixed end at column 0. The left edge of column 6, the colon, ends
    // the selection just before it.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view_.cellRect({line, 6}).topLeft());
    EXPECT_EQ(view_.selection().text(view_.store()), QStringLiteral("Ошибка"));
}

TEST_F(SmallLogViewTest, SelectionKeepsItsTextWhileLinesArriveAndLosesOnlyWhatIsDropped)
{
    addLines(0, 50);
    const std::uint64_t first = view_.store().firstId();
    // Takes "ne 10" from its first line and "line" from its last. Both ends are given by line id,
    // which does not shift when older lines drop.
    view_.setSelection({first + 10, 2}, {first + 40, 4});
    addLines(50, 105); // lines 0 to 5 go
    EXPECT_EQ(view_.selection().text(view_.store()).split(u'\n').first(), QStringLiteral("ne 10"));
    addLines(105, 130); // lines up to 30 go: the selection now starts at the oldest line
    const QStringList kept = view_.selection().text(view_.store()).split(u'\n');
    EXPECT_EQ(kept.first(), numbered(31)); // 99 lines and the open empty one are kept
    EXPECT_EQ(kept.last(), QStringLiteral("line"));
    addLines(130, 200);
    EXPECT_TRUE(view_.selection().isEmpty());
}

TEST_F(LogViewTest, MenuOffersRussianEntriesWhoseShortcutsWorkAndSendNothing)
{
    QStringList texts;
    // Hidden actions are passed over, and a separator, with neither text nor shortcut, gives a
    // single space. The order is compared too, so moving an entry breaks the list. toString()
    // gives portable key names, whatever the system's language.
    for (QAction* action : view_.actions()) {
        if (action->isVisible())
            texts << action->text() + u' ' + action->shortcut().toString();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Копировать Ctrl+Shift+C"),
                                  QStringLiteral("&Выделить всё Ctrl+Shift+A"),
                                  QStringLiteral("&Найти… Ctrl+F"),
                                  QStringLiteral("&Сохранить лог… Ctrl+S"),
                                  QStringLiteral(" "),
                                  QStringLiteral("Отм&етить строку Ctrl+Shift+M"),
                                  QStringLiteral("Следу&ющая отметка F2"),
                                  QStringLiteral("Пред&ыдущая отметка Shift+F2"),
                                  QStringLiteral(" "),
                                  QStringLiteral("Время с&трок Ctrl+Shift+T"),
                                  QStringLiteral("Время от &предыдущей строки "),
                                  QStringLiteral("&Цвета ANSI "),
                                  QStringLiteral("Симво&лы в Hex "),
                                  QStringLiteral(" "),
                                  QStringLiteral("К&рупнее Ctrl+="),
                                  QStringLiteral("&Мельче Ctrl+-"),
                                  QStringLiteral("&Обычный размер Ctrl+0"),
                                  QStringLiteral(" "),
                                  QStringLiteral("Вставить в &устройство Ctrl+Shift+V"),
                                  QStringLiteral("Отправить &файл… "),
                                  QStringLiteral("П&аузы при отправке… "),
                                  QStringLiteral("Клави&ши терминала ")}));
    view_.addLine(QStringLiteral("one"), 0);
    // Left without a line end, so selecting all has to reach into the open line and copying must
    // add no break after it.
    view_.appendText("two", 0);
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    // For these three the test only asks that the shortcut triggers the action, not what the
    // action leads to.
    QSignalSpy find(view_.logActions().find(), &QAction::triggered);
    QSignalSpy save(view_.logActions().save(), &QAction::triggered);
    QSignalSpy paste(view_.logActions().paste(), &QAction::triggered);
    QTest::keyClick(&view_, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // A second shortcut for paste, which is why its count below is 2. The list above does not show
    // it, since shortcut() gives only an action's first one.
    QTest::keyClick(&view_, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(find.count(), 1);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(paste.count(), 2);
    EXPECT_EQ(view_.lineTimes(), LineTimes::TimeOfDay);
    EXPECT_EQ(typed_.count(), 0);
    // Ctrl+V is the device's, as every Ctrl+letter.
    QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(typed_.count(), 1);
    // V is the 22nd letter, and 22 is 0x16, the control character for Ctrl+V.
    EXPECT_EQ(typed_.at(0).at(0).toByteArray(), QByteArray("\x16"));
}

TEST_F(LogViewTest, EscStopsASendOnlyWhileOneRunsAndGoesToTheDeviceOtherwise)
{
    // Of three presses the first and third find no send running and go out as the escape byte
    // 0x1b. The one between them triggers the action and is not sent.
    QSignalSpy stops(view_.logActions().stopSending(), &QAction::triggered);
    QTest::keyClick(&view_, Qt::Key_Escape);
    view_.logActions().setSendRunning(true);
    QTest::keyClick(&view_, Qt::Key_Escape);
    view_.logActions().setSendRunning(false);
    QTest::keyClick(&view_, Qt::Key_Escape);
    EXPECT_EQ(stops.count(), 1);
    ASSERT_EQ(typed_.count(), 2);
    EXPECT_EQ(typed_.at(0).at(0).toByteArray(), QByteArray("\x1b"));
    EXPECT_EQ(typed_.at(1).at(0).toByteArray(), QByteArray("\x1b"));
}

TEST_F(LogViewTest, AMiddleClickPastesTheXSelectionAndAMouseSelectionLeavesTheClipboard)
{
    view_.addLine(QStringLiteral("alpha beta"), 0);
    // Set beforehand, so that a mouse selection that wrote to the clipboard would show.
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {},
                       cellCentre({view_.store().firstId(), 7}));
    QSignalSpy pasteSelection(view_.logActions().pasteSelection(), &QAction::triggered);
    // Over "alpha", away from the selected "beta", so a middle click handled like a left one would
    // lose the selection.
    QTest::mouseClick(view_.viewport(), Qt::MiddleButton, {},
                      cellCentre({view_.store().firstId(), 1}));
    EXPECT_EQ(pasteSelection.count(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clipboard"))
        << "only Копировать sets the clipboard";
    EXPECT_EQ(view_.selection().text(view_.store()), QStringLiteral("beta"))
        << "a middle click leaves the selection alone";
}

TEST_F(LogViewTest, SendsCharactersAndKeepsNavigationKeysToItself)
{
    view_.addLine(QStringLiteral("shown"), 0);
    // Of the four keys Page Up is kept by the view and three are sent: the letter, \r for Return
    // and 3 for Ctrl+C, C being the third letter.
    QTest::keyClick(&view_, Qt::Key_A);
    QTest::keyClick(&view_, Qt::Key_PageUp);
    QTest::keyClick(&view_, Qt::Key_Return);
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(typed_.count(), 3);
    EXPECT_EQ(typed_.at(0).at(0).toByteArray(), QByteArray("a"));
    EXPECT_EQ(typed_.at(1).at(0).toByteArray(), QByteArray("\r"));
    EXPECT_EQ(typed_.at(2).at(0).toByteArray(), QByteArray("\x03"));
    // What is typed is not echoed: the text is as it was, with the open empty line after the line
    // end.
    EXPECT_EQ(view_.text(), QStringLiteral("shown\n"));
}

TEST_F(LogViewTest, NarrowWideNarrowKeepsTheTopCharacterAndFollowingStaysAtTheEnd)
{
    for (int i = 0; i < 50; ++i)
        view_.addLine(QString(200, QChar(u'a' + i % 26)), 0);
    view_.scrollToLine(view_.store().firstId() + 10);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&view_, Qt::Key_Down);
    const LogPosition top = view_.searchStart();
    ASSERT_GT(top.column, 0);
    for (const int width : {700, 300}) {
        view_.resize(width, 120);
        QApplication::processEvents();
    }
    // Compared only once the view is 300 wide again: at 700 a row holds more characters and may
    // start at another column.
    EXPECT_EQ(view_.searchStart(), top);

    // While following it is the end that has to stay in view, not the top, so this is checked at
    // each width and not just after the last.
    view_.followEnd();
    for (const int width : {700, 300}) {
        view_.resize(width, 120);
        QApplication::processEvents();
        EXPECT_TRUE(view_.isFollowing());
        EXPECT_EQ(view_.visibleLines().second, view_.store().lastId());
    }
}

TEST_F(LogViewTest, HitTestingFindsTheCellItDrawsAtSeveralWidths)
{
    // A 1000-character Cyrillic line wraps into many rows; every cell maps back to its place.
    view_.addLine(QString(1000, u'ё'), 0);
    const std::uint64_t line = view_.store().firstId();
    for (const int width : {120, 300, 777}) {
        // Tall, so that the row of column 200 still fits when the narrowest width breaks the line
        // into many rows.
        view_.resize(width, 400);
        QApplication::processEvents();
        // A view that follows shows the last rows of this long line, while the cells asked for lie
        // near its start.
        view_.scrollToLine(line);
        SCOPED_TRACE(width);
        for (const qsizetype column : {0, 1, 17, 63, 200}) {
            const QRect cell = view_.cellRect({line, column});
            // Asserted first, since the centre of an invalid rectangle would say nothing about the
            // mapping back.
            ASSERT_TRUE(cell.isValid()) << column;
            EXPECT_EQ(view_.positionAt(cell.center(), false), (LogPosition{line, column}));
            EXPECT_TRUE(view_.viewport()->rect().contains(cell.center()));
        }
    }
}

} // namespace
