/*
 * Checks the log view's text, limits, scrolling and keys. The same steps are played into the log
 * model and into the view, which are both log sinks, and the two texts must agree. Other tests
 * pass small limits to the view's constructor, so that line cutting and the dropping of old lines
 * show after a few steps. The scrolling and key tests need a window on the screen and wait for it
 * first.
 */
#include "terminal/logmodel.h"
#include "window/logview.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{

// One call on a log. The data is a std::string so that it can hold NUL bytes; Clear ignores it.
struct Step {
    enum Kind { Line, Text, Clear } kind;
    std::string data;
};

struct ModelCase {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const ModelCase& value, std::ostream* out)
{
    *out << value.name;
}

// A Line goes in as text decoded from UTF-8, a Text as the raw bytes, so only Text steps can carry
// Windows-1251 bytes.
void play(const std::vector<Step>& steps, LogSink& log)
{
    for (const Step& step : steps) {
        if (step.kind == Step::Line)
            log.addLine(QString::fromStdString(step.data));
        else if (step.kind == Step::Text)
            log.appendText(QByteArray::fromStdString(step.data));
        else
            log.clear();
    }
}

// The view appends where the log model rewrites; both must end with the same text.
class LogViewMatchesModelTest : public ::testing::TestWithParam<std::tuple<ModelCase, bool>>
{
};

TEST_P(LogViewMatchesModelTest, EndsWithTheModelsText)
{
    const auto& [modelCase, batched] = GetParam();
    LogModel model;
    play(modelCase.steps, model);
    LogView view;
    if (batched)
        view.beginBatch();
    play(modelCase.steps, view);
    if (batched)
        view.endBatch();
    // The model's text has "\r\n" breaks where toPlainText() has "\n", so they are brought to one
    // form before comparing.
    EXPECT_EQ(view.toPlainText(),
              model.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Each case runs with and without a batch around all its steps. The s suffix on some literals
// keeps the bytes after a NUL, which a plain literal would lose on its way into std::string.
INSTANTIATE_TEST_SUITE_P(
    Operations, LogViewMatchesModelTest,
    ::testing::Combine(
        ::testing::Values(
            ModelCase{"linesOnEmptyLog", {{Step::Line, "a"}, {Step::Line, "b"}}},
            ModelCase{"lineAfterTextWithoutBreak",
                      {{Step::Text, "abc"}, {Step::Line, "sep"}, {Step::Text, "def"}}},
            ModelCase{"lineAfterTextWithBreak", {{Step::Text, "abc\r\n"}, {Step::Line, "sep"}}},
            ModelCase{"crEndsOneBlockLfStartsNext", {{Step::Text, "a\r"}, {Step::Text, "\nb"}}},
            ModelCase{"loneBreaksAndNul", {{Step::Text, "x\ny\rz\0w"s}, {Step::Line, "l"}}},
            ModelCase{"emptyLines", {{Step::Line, ""}, {Step::Text, "t"}, {Step::Line, ""}}},
            ModelCase{"onlyNuls", {{Step::Text, "\0\0"s}, {Step::Line, "x"}}},
            ModelCase{"windows1251", {{Step::Text, "\xC6\x88\xB9\x98"}}},
            ModelCase{
                "clearInTheMiddle",
                {{Step::Text, "abc"}, {Step::Clear, ""}, {Step::Line, "x"}, {Step::Text, "y"}}}),
        ::testing::Bool()),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must differ, so the batch
        // flag is part of the name, as in "emptyLines_batched".
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_batched" : "_single");
    });

struct LongLineCase {
    const char* name;
    std::vector<Step> steps;
    QString viewText;
};

void PrintTo(const LongLineCase& value, std::ostream* out)
{
    *out << value.name;
}

class LogViewLongLineTest : public ::testing::TestWithParam<LongLineCase>
{
};

// A line that never breaks is cut into view lines of at most 10 here; the cuts never add an
// empty line or move where the log's own next line starts.
TEST_P(LogViewLongLineTest, ShowsBoundedViewLines)
{
    LogView view(nullptr, 1000, 10);
    play(GetParam().steps, view);
    EXPECT_EQ(view.toPlainText(), GetParam().viewText);
}

// In the first case 21 characters arrive in three blocks and give view lines of 10, 10 and 1: the
// count runs on across blocks. A break right after the tenth character ends that line and adds no
// empty one. A log line put on an empty log ends with a break; after unfinished text it starts on
// a new line and has none after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogViewLongLineTest,
    ::testing::Values(
        LongLineCase{"cutAcrossBlocks",
                     {{Step::Text, "0123456"}, {Step::Text, "0123456"}, {Step::Text, "0123456"}},
                     "0123456012\n3456012345\n6"},
        LongLineCase{"fullLineThenLogLine",
                     {{Step::Text, "0123456789"}, {Step::Line, "x"}},
                     "0123456789\nx"},
        LongLineCase{"fullLineThenBreak", {{Step::Text, "0123456789\r\nab"}}, "0123456789\nab"},
        LongLineCase{"fullLineThenMoreText",
                     {{Step::Text, "0123456789"}, {Step::Text, "ab"}},
                     "0123456789\nab"},
        LongLineCase{"longLogLine", {{Step::Line, "0123456789abc"}}, "0123456789\nabc\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that ends with a break gives an empty last element, so the newest whole line is the one
// before it.
QStringList viewLines(const LogView& view)
{
    return view.toPlainText().split(u'\n');
}

TEST(LogViewTest, KeepsTheNewestLinesWithinItsCapAlsoAfterClear)
{
    LogView view(nullptr, 20);
    // Set before the first line: set on a long log, trimming it would take seconds.
    EXPECT_GT(view.maximumBlockCount(), 0);
    // The second round shows that clear() keeps both the cap and the undo history switched off.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 50; ++i)
            view.addLine(QStringLiteral("line %1").arg(i));
        const QStringList lines = viewLines(view);
        ASSERT_GE(lines.size(), 20);
        EXPECT_LE(lines.size(), 23);
        EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("line 49"));
        // With 21 elements, the last one empty, 20 numbered lines are left, from 50 - 21 + 1 = 30
        // to 49. The formula holds for whatever size the bounds above allow.
        EXPECT_EQ(lines.first(), QStringLiteral("line %1").arg(50 - lines.size() + 1));
        view.clear();
        EXPECT_TRUE(view.toPlainText().isEmpty());
        // An undo history would keep every dropped line.
        EXPECT_FALSE(view.document()->isUndoRedoEnabled());
    }
}

TEST(LogViewTest, ScrollsToTheEndOncePerBatchAndAfterEachSingleLine)
{
    LogView view;
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.verticalScrollBar();

    view.beginBatch();
    for (int i = 0; i < 100; ++i)
        view.addLine(QStringLiteral("batched %1").arg(i));
    view.endBatch();
    // Without a range to scroll, value and maximum would both be 0 and the next check would pass
    // for nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Moved off the end first, so that only the added line can bring the bar back to it.
    bar->setValue(0);
    view.addLine(QStringLiteral("single"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

class LogViewKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view_.addLine(QStringLiteral("selected"));
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    LogView view_;
    QSignalSpy typed_{&view_, &LogView::bytesTyped};
};

TEST_F(LogViewKeysTest, SendsCharactersAndKeepsNavigationKeysToItself)
{
    QTest::keyClick(&view_, Qt::Key_A);
    QTest::keyClick(&view_, Qt::Key_PageUp);
    QTest::keyClick(&view_, Qt::Key_Return);
    // Three keys and two signals: Page Up sent nothing. The log's text also stays as it was, since
    // typed characters are not echoed.
    ASSERT_EQ(typed_.count(), 2);
    EXPECT_EQ(typed_.at(0).at(0).toByteArray(), QByteArray("a"));
    EXPECT_EQ(typed_.at(1).at(0).toByteArray(), QByteArray("\r"));
    EXPECT_EQ(view_.toPlainText(), QStringLiteral("selected\n"));
}

TEST_F(LogViewKeysTest, CtrlShiftCCopiesTheSelectionAndSendsNothing)
{
    // Emptied so that text left by an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    view_.selectAll();
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(typed_.count(), 0);
    // Selecting all takes in the break after the line, hence the trim.
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("selected"));
}

} // namespace
