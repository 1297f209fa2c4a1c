/*
 * Checks where LogModel puts CRLF breaks when whole lines and raw text are mixed, and what
 * clearing and scrolling do to its text.
 */
#include "terminal/logmodel.h"

#include <gtest/gtest.h>

namespace
{

using namespace Qt::StringLiterals;

TEST(LogModel, AddLineOnEmptyLogEndsWithABreak)
{
    LogModel log;
    log.addLine(u"one"_s);
    log.addLine(u"two"_s);
    EXPECT_EQ(log.text(), u"one\r\ntwo\r\n");
}

// After open text the break goes in front of the added line and none behind it, so CD runs
// straight on.
TEST(LogModel, AddLineAfterOpenLineBreaksBeforeAndLeavesItOpen)
{
    LogModel log;
    log.appendText("AB");
    log.addLine(u"line"_s);
    log.appendText("CD");
    EXPECT_EQ(log.text(), u"AB\r\nlineCD");
}

TEST(LogModel, CrEndingOneBlockAndLfStartingTheNextGiveAnEmptyLine)
{
    LogModel log;
    log.appendText("A\r");
    log.appendText("\nB");
    EXPECT_EQ(log.text(), u"A\r\n\r\nB");
}

// Clearing must also forget that AB left a line open, or the next line would get its break in
// front instead of behind.
TEST(LogModel, ClearEmptiesTheLogSoTheNextLineStartsIt)
{
    LogModel log;
    log.appendText("AB");
    log.clear();
    EXPECT_EQ(log.text(), u"");
    log.addLine(u"line"_s);
    EXPECT_EQ(log.text(), u"line\r\n");
}

TEST(LogModel, CountsScrollsWithoutTouchingTheText)
{
    LogModel log;
    log.appendText("AB");
    log.scrollToEnd();
    log.scrollToEnd();
    EXPECT_EQ(log.scrollCount(), 2);
    EXPECT_EQ(log.text(), u"AB");
}

} // namespace
