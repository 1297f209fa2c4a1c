#include "logviewtest.h"
#include "window/log/ansipalette.h"
#include "window/log/findbar.h"
#include "window/log/logactions.h"
#include "window/log/logpanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWheelEvent>

namespace
{

// The colours in the part of the view that shows line id's first row.
QSet<QRgb> coloursOfLine(LogView& view, std::uint64_t id)
{
    const QImage image = view.viewport()->grab().toImage();
    const QRect row = view.cellRect({id, 0});
    QSet<QRgb> colours;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return colours;
}

// A firmware's coloured line: drawn in its colour, the sequences taking no cells; with the
// switch off they show as bytes again, in the log's own colour.
TEST_F(LogViewTest, DrawsSgrColoursAndHidesTheSequencesUntilSwitchedOff)
{
    view_.appendText("\x1b[0;32mI (12) wifi\x1b[0m\r\n", 0);
    const std::uint64_t line = view_.store().firstId();
    const QRgb green = ansipalette::foreground({3, 0, false}, QColor()).rgb() & 0xFFFFFF;
    EXPECT_TRUE(coloursOfLine(view_, line).contains(green));
    // "I" is drawn in the first cell, where ESC is stored.
    EXPECT_EQ(view_.cellRect({line, 7}), view_.cellRect({line, 0}));
    EXPECT_EQ(view_.positionAt(view_.cellRect({line, 8}).center(), false), (LogPosition{line, 8}));
    QAction* colours = view_.logActions().colours();
    ASSERT_TRUE(colours->isChecked());
    colours->trigger();
    EXPECT_FALSE(view_.coloursShown());
    EXPECT_FALSE(coloursOfLine(view_, line).contains(green));
    EXPECT_NE(view_.cellRect({line, 7}), view_.cellRect({line, 0}));
    view_.selectAll();
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\x1b[0;32mI (12) wifi\x1b[0m\n"));
    colours->trigger();
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("I (12) wifi\n"));
}

// A TAB takes the cells to the next stop, also where it wraps: a click finds the character after
// it, a drag copies the TAB itself, and a double click on a coloured word takes none of its
// sequence's letters.
TEST_F(LogViewTest, TabsTakeTheirCellsAcrossAWrapForHitTestingAndCopy)
{
    // A row's width in cells, from a long line of one cell a character.
    view_.addLine(QString(300, u'a'), 0);
    const std::uint64_t ruler = view_.store().firstId();
    qsizetype columns = 1;
    while (view_.cellRect({ruler, columns}).top() == view_.cellRect({ruler, 0}).top())
        ++columns;
    if (columns % LineLayout::kTabWidth == 0)
        view_.resize(view_.width() + view_.cellRect({ruler, 0}).width() * 3, view_.height());
    QApplication::processEvents();
    columns = 1;
    while (view_.cellRect({ruler, columns}).top() == view_.cellRect({ruler, 0}).top())
        ++columns;
    // The TAB starts on the first row's last cell and ends on the second row.
    const QByteArray before(columns - 1, 'b');
    view_.appendText(before + "\tX\x1b[33mword\x1b[0m", 0);
    const std::uint64_t line = ruler + 1;
    const qsizetype stop = LineLayout::nextTabStop(columns - 1);
    const QRect x = view_.cellRect({line, columns});
    EXPECT_EQ(x.top(), view_.cellRect({line, 0}).bottom() + 1);
    EXPECT_EQ(x.left(), view_.cellRect({line, stop % columns}).left());
    EXPECT_EQ(view_.positionAt(x.center(), false), (LogPosition{line, columns}));
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {},
                      view_.cellRect({line, columns - 2}).topLeft());
    QTest::mouseMove(view_.viewport(), x.topRight() + QPoint(1, 0));
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, x.topRight() + QPoint(1, 0));
    view_.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b\tX"));
    const QPoint word = view_.cellRect({line, columns + 7}).center();
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, word);
    view_.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("word"));
}

TEST_F(LogViewTest, ZoomKeysAndCtrlWheelSizeTheFontWithinLimitsAndSendNothing)
{
    addLines(0, 50);
    view_.scrollToLine(view_.store().firstId());
    const int standard = view_.fontSize();
    EXPECT_EQ(standard, 8);
    QSignalSpy sizes(&view_, &LogView::fontSizeChanged);
    QTest::keyClick(&view_, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&view_, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(view_.fontSize(), 11);
    EXPECT_EQ(newLinesButton()->font().pointSize(), 11);
    QTest::keyClick(&view_, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(view_.fontSize(), 10);
    const QRect cell = view_.cellRect({view_.store().firstId(), 0});
    QWheelEvent wheel(QPointF(10, 10), view_.mapToGlobal(QPointF(10, 10)), {}, {0, 120 * 40},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.viewport(), &wheel);
    EXPECT_EQ(view_.fontSize(), 32);
    EXPECT_GT(view_.cellRect({view_.store().firstId(), 0}).height(), 2 * cell.height());
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&view_, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(view_.fontSize(), 6);
    QTest::keyClick(&view_, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view_.fontSize(), 8);
    EXPECT_EQ(sizes.count(), 3 + 1 + 1 + (32 - 6) + 1);
    // None of them went to the device, and the view did not scroll.
    EXPECT_EQ(typed_.count(), 0);
    EXPECT_EQ(view_.top().line, view_.store().firstId());
}

TEST(LogPanelZoomTest, TheFindBarFollowsTheLogsFontSize)
{
    LogPanel panel;
    const qreal before = panel.findBar()->font().pointSizeF();
    panel.view()->setFontSize(16);
    EXPECT_DOUBLE_EQ(panel.findBar()->font().pointSizeF(), 2 * before);
}

} // namespace
