/*
 * Drives a log view with key presses to mark lines, step between the marks and lose them, then
 * checks the marked ids, the selection, the scroll state and the painted pixels. The helpers
 * select part of a line and press the mark key, so marks get in by the same path as a user's.
 * Lines are named as an offset from the store's first id, read once after the first lines are in,
 * because dropping old lines moves that id.
 */
#include "tests/window/log/logviewtest.h"

#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// The 100 caps the kept lines, the open last one included, so little over a hundred lines are
// enough to make old ones drop.
class SmallLogMarksTest : public LogViewTest
{
protected:
    SmallLogMarksTest() : LogViewTest(100) {}
};

void pressMark(LogView& view)
{
    QTest::keyClick(&view, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
}

// Selects part of each line in turn and marks it with the key.
void markEach(LogView& view, std::initializer_list<std::uint64_t> lines)
{
    // The key toggles, so a line that is already marked would lose its mark here. Columns 0 to 1
    // keep the selection within one line.
    for (const std::uint64_t line : lines) {
        view.setSelection({line, 0}, {line, 1});
        pressMark(view);
    }
}

std::vector<std::uint64_t> ids(std::initializer_list<std::uint64_t> list)
{
    return list;
}

TEST_F(LogViewTest, CtrlShiftMMarksTheLinesAtTheCursorAndAgainUnmarksThemSendingNothing)
{
    addLines(0, 10);
    const std::uint64_t first = view_.store().firstId();
    // Before any click: the last line with text, not the empty open line after it.
    pressMark(view_);
    EXPECT_EQ(view_.markedLines().ids(), ids({first + 9}));
    pressMark(view_);
    EXPECT_TRUE(view_.markedLines().isEmpty());

    // A click leaves no selection but a place: its line.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, cellCentre({first + 6, 2}));
    ASSERT_TRUE(view_.selection().isEmpty());
    pressMark(view_);
    EXPECT_EQ(view_.markedLines().ids(), ids({first + 6}));

    // Every line of a selection; one that ends at a line's start leaves that line out.
    view_.setSelection({first + 2, 3}, {first + 4, 1});
    pressMark(view_);
    EXPECT_EQ(view_.markedLines().ids(), ids({first + 2, first + 3, first + 4, first + 6}));
    view_.setSelection({first + 7, 0}, {first + 8, 0});
    pressMark(view_);
    EXPECT_EQ(view_.markedLines().ids(),
              ids({first + 2, first + 3, first + 4, first + 6, first + 7}));
    // All three lines of this selection are marked already, so the press takes their marks off and
    // leaves the two outside it.
    view_.setSelection({first + 2, 0}, {first + 4, 2});
    pressMark(view_);
    EXPECT_EQ(view_.markedLines().ids(), ids({first + 6, first + 7}));
    EXPECT_EQ(typed_.count(), 0);
}

TEST_F(LogViewTest, F2AndShiftF2SelectTheNextAndPreviousMarkAndScrollToItRoundTheEnds)
{
    addLines(0, 200);
    const std::uint64_t first = view_.store().firstId();
    markEach(view_, {first + 20, first + 150});
    // An empty selection puts the cursor between the marks: F2 goes on to 150, then round the end
    // to 20; Shift+F2 goes round the other way to 150, then back to 20.
    view_.setSelection({first + 100, 0}, {first + 100, 0});
    ASSERT_TRUE(view_.isFollowing());

    // The text check works because addLines(0, ...) makes a line's number equal to its offset from
    // first.
    const auto expectSelectedAndShown = [&](std::uint64_t line) {
        SCOPED_TRACE(line - first);
        EXPECT_EQ(view_.selection().text(view_.store()), numbered(int(line - first)));
        const auto [top, bottom] = view_.visibleLines();
        EXPECT_TRUE(line >= top && line <= bottom) << "lines " << top << " to " << bottom;
    };
    QTest::keyClick(&view_, Qt::Key_F2);
    expectSelectedAndShown(first + 150);
    EXPECT_FALSE(view_.isFollowing()) << "the view stays at the mark, as at a match";
    QTest::keyClick(&view_, Qt::Key_F2);
    expectSelectedAndShown(first + 20);
    QTest::keyClick(&view_, Qt::Key_F2, Qt::ShiftModifier);
    expectSelectedAndShown(first + 150);
    QTest::keyClick(&view_, Qt::Key_F2, Qt::ShiftModifier);
    expectSelectedAndShown(first + 20);
    EXPECT_EQ(typed_.count(), 0);

    addLines(200, 205);
    EXPECT_TRUE(newLinesButton()->isVisible());
    EXPECT_EQ(newLinesButton()->text(), QStringLiteral("▼ 5"));
}

TEST_F(LogViewTest, F2WithoutMarksChangesNothing)
{
    addLines(0, 50);
    QTest::keyClick(&view_, Qt::Key_F2);
    QTest::keyClick(&view_, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_TRUE(view_.isFollowing());
    EXPECT_TRUE(view_.selection().isEmpty());
    EXPECT_EQ(typed_.count(), 0);
}

TEST_F(SmallLogMarksTest, MarksGoWithTheirDroppedLinesAndAClearRemovesThemAll)
{
    addLines(0, 50);
    const std::uint64_t first = view_.store().firstId();
    markEach(view_, {first + 10, first + 40});
    addLines(50, 130); // lines 0 to 30 go
    // 130 lines and the open one exceed 100 by 31, so first + 31 is now the oldest and the mark at
    // first + 10 went with its line.
    ASSERT_GT(view_.store().firstId(), first + 10);
    EXPECT_EQ(view_.markedLines().ids(), ids({first + 40}));
    view_.clear();
    EXPECT_TRUE(view_.markedLines().isEmpty());
    // A mark left behind would be jumped to, and that ends following.
    QTest::keyClick(&view_, Qt::Key_F2);
    EXPECT_TRUE(view_.isFollowing()) << "a mark outlived the clear";
}

TEST_F(LogViewTest, AMarkedLineHasABarInTheMarginLeftOfItsText)
{
    addLines(0, 5);
    const std::uint64_t first = view_.store().firstId();
    markEach(view_, {first + 3});
    view_.setSelection({first, 0}, {first, 0}); // no selection drawn over the rows
    const LogLook look = LogLook::standard();
    const QImage image = view_.viewport()->grab().toImage();
    const auto marginPixel = [&](std::uint64_t line) {
        // View coordinates index the image directly, which needs one image pixel per unit; x = 1
        // falls in the margin.
        const QRect cell = view_.cellRect({line, 0});
        return QColor(image.pixel(1, cell.center().y()));
    };
    EXPECT_EQ(marginPixel(first + 3), look.mark);
    for (const std::uint64_t line : {first + 2, first + 4})
        EXPECT_EQ(marginPixel(line), look.base) << "line " << line - first;
    // The tint lies under the text: where "line " is inked on a plain row, it is on the marked
    // row too, nearer the text's colour than the tint's (an edge blends with either).
    const int halfway = (qGray(look.text.rgb()) + qGray(look.markedRow.rgb())) / 2;
    const QRect marked = view_.cellRect({first + 3, 0});
    const QRect plain = view_.cellRect({first + 2, 0});
    int inked = 0;
    int covered = 0;
    for (int x = marked.left(); x < marked.left() + 5 * marked.width(); ++x) {
        for (int y = 0; y < marked.height(); ++y) {
            // Blended glyph edges are left out; only the pure text colour counts as ink.
            if (QColor(image.pixel(x, plain.top() + y)) != look.text)
                continue;
            ++inked;
            // A grey above halfway is on the tint's side, given dark text on a light tint.
            covered += qGray(image.pixel(x, marked.top() + y)) > halfway;
        }
    }
    // Without any inked pixels the zero below would prove nothing.
    EXPECT_GT(inked, 0);
    EXPECT_EQ(covered, 0);
}

} // namespace
