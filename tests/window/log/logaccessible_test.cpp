/*
 * Reads a log view through Qt's accessibility interface and compares the answers with the view
 * itself. The interface's text is just the lines on screen, so its offsets count from the first
 * visible line and not from the start of the log. The test takes one offset in that text through
 * its box on the screen, back from a point, and into the view's selection.
 */
#include "window/log/logview.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Assistive technology reads the lines on screen, with their boxes and the selection.
TEST(LogAccessibleTest, ExposesTheLinesOnScreenWithTheirGeometryAndSelection)
{
    LogView view;
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.beginBatch();
    for (int i = 0; i < 10'000; ++i)
        view.addLine(QStringLiteral("строка %1").arg(i), 0);
    view.endBatch();

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);

    const auto [first, last] = view.visibleLines();
    const QString shown = text->text(0, text->characterCount());
    // The end column lies far past the line's end, so the last visible line is taken whole.
    EXPECT_EQ(shown, view.store().text({first, 0}, {last, 1 << 20}));
    // The whole log would be over 100,000 characters.
    EXPECT_LT(text->characterCount(), 2000) << "only what is on screen";
    // The view follows the end, so the newest line is on screen.
    EXPECT_TRUE(shown.contains(QStringLiteral("строка 9999")));

    // Accessibility boxes are in screen coordinates, so the viewport is mapped to them before the
    // comparison.
    const QRect global(view.viewport()->mapToGlobal(QPoint()), view.viewport()->size());
    const int offset = int(shown.indexOf(QStringLiteral("9999")));
    const QRect box = text->characterRect(offset);
    EXPECT_TRUE(global.contains(box)) << box.x() << "," << box.y();
    EXPECT_EQ(text->offsetAtPoint(box.center()), offset);
    EXPECT_EQ(text->characterRect(1 << 30), text->characterRect(text->characterCount()))
        << "offsets past the end are clamped";

    // The selection set through the interface must reach the view, and read back as the same
    // offsets.
    text->setSelection(0, offset, offset + 4);
    EXPECT_EQ(view.selection().text(view.store()), QStringLiteral("9999"));
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(offset, offset + 4));
}

} // namespace
