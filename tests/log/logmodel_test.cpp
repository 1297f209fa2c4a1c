/*
 * Feeds a LogModel raw blocks through appendText and whole lines through addLine, then compares
 * its complete text. Together the cases pin down when a line counts as open, since addLine and
 * endLine add or leave out a break depending on that.
 */
#include "log/logmodel.h"

#include <gtest/gtest.h>

namespace
{

using namespace Qt::StringLiterals;

TEST(LogModel, AddLineOnEmptyLogEndsWithABreak)
{
    LogModel log;
    log.addLine(u"one"_s, 0);
    log.addLine(u"two"_s, 0);
    EXPECT_EQ(log.text(), u"one\r\ntwo\r\n");
}

TEST(LogModel, AddLineAfterOpenLineBreaksBeforeAndLeavesItOpen)
{
    LogModel log;
    log.appendText("AB", 0);
    log.addLine(u"line"_s, 0);
    // addLine put a break before its text but none after it, so CD goes on in the same line.
    log.appendText("CD", 0);
    EXPECT_EQ(log.text(), u"AB\r\nlineCD");
}

// What a separator ends with: a break where the last line has text, nothing where the log is
// empty or ends with a break.
TEST(LogModel, EndLineBreaksOnlyAnOpenLine)
{
    LogModel log;
    log.endLine();
    EXPECT_EQ(log.text(), u"");
    log.appendText("AB", 0);
    log.endLine();
    log.endLine();
    EXPECT_EQ(log.text(), u"AB\r\n");
    // A lone CR already ends the line, so the endLine after it adds nothing.
    log.appendText("C\r", 0);
    log.endLine();
    EXPECT_EQ(log.text(), u"AB\r\nC\r\n");
    log.addLine(u"line"_s, 0);
    log.endLine();
    EXPECT_EQ(log.text(), u"AB\r\nC\r\nline\r\n");
}

TEST(LogModel, CrEndingOneBlockAndLfStartingTheNextGiveAnEmptyLine)
{
    LogModel log;
    // CR and LF pair up only within one block: here the CR ends the line of A and the LF ends an
    // empty one.
    log.appendText("A\r", 0);
    log.appendText("\nB", 0);
    EXPECT_EQ(log.text(), u"A\r\n\r\nB");
}

TEST(LogModel, ClearEmptiesTheLogSoTheNextLineStartsIt)
{
    LogModel log;
    log.appendText("AB", 0);
    log.clear();
    EXPECT_EQ(log.text(), u"");
    log.addLine(u"line"_s, 0);
    EXPECT_EQ(log.text(), u"line\r\n");
}

TEST(LogModel, CountsScrollsWithoutTouchingTheText)
{
    LogModel log;
    log.appendText("AB", 0);
    log.scrollToEnd();
    log.scrollToEnd();
    EXPECT_EQ(log.scrollCount(), 2);
    EXPECT_EQ(log.text(), u"AB");
}

} // namespace
