/*
 * Checks where a menu opened by key goes: to the pointer inside the view, else to the bottom left
 * of a selection start on screen, else to the corner.
 */
#include "window/log/menuplace.h"

#include <gtest/gtest.h>

namespace
{

TEST(KeyboardMenuPlaceTest, AtThePointerOverTheLogElseAtTheSelectionElseAtTheCorner)
{
    const QRect view(0, 0, 300, 120);
    const QRect selection(10, 20, 7, 13);
    struct Case {
        const char* name;
        QPoint pointer;
        QRect selectionStart;
        QPoint expected;
    };
    // QRect(0, 0, 300, 120) ends at pixel (299, 119), so x = 299 is inside and x = 300 is out.
    const Case cases[] = {
        {"pointer over the log", {50, 60}, selection, {50, 60}},
        {"pointer on the log's last pixel", {299, 119}, selection, {299, 119}},
        {"pointer away, selection on screen", {-40, 500}, selection, selection.bottomLeft()},
        {"pointer just right of the log", {300, 60}, selection, selection.bottomLeft()},
        {"pointer away, selection scrolled off", {-40, 500}, {10, -200, 7, 13}, {0, 0}},
        {"pointer away, no selection", {400, 60}, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyboardMenuPlace(c.pointer, view, c.selectionStart), c.expected);
    }
}

} // namespace
