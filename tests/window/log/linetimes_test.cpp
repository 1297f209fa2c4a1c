#include "tests/window/log/logviewtest.h"
#include "window/log/logactions.h"
#include "window/log/logsaver.h"
#include "window/log/logview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

LineTime localTime(int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, millisecond))
        .toMSecsSinceEpoch();
}

// The log view with the time column: switched from the log's own keys and menu entries.
class LineTimesTest : public LogViewTest
{
protected:
    using LogViewTest::LogViewTest;

    void toggleColumn()
    {
        QTest::keyClick(&view_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    }

    std::string copiedAll()
    {
        view_.selectAll();
        view_.copy();
        return QApplication::clipboard()->text().toStdString();
    }

    std::uint64_t first() const { return view_.store().firstId(); }
};

// Off at start, the text starts where it always did; shown, it starts right of the column, every
// cell still maps back to its place, and copies carry the times in the form shown.
TEST_F(LineTimesTest, ShownOnlyWhenAskedAndCopiedAsShown)
{
    const LineTime start = localTime(11, 12, 4, 5, 123);
    view_.addLine(QStringLiteral("one"), start);
    view_.addLine(QString(100, u'x'), start + 12);
    EXPECT_EQ(view_.lineTimes(), LineTimes::Hidden);
    const int plainLeft = view_.cellRect({first(), 0}).left();
    EXPECT_EQ(copiedAll(), "one\n" + std::string(100, 'x') + "\n");

    toggleColumn();
    EXPECT_EQ(view_.lineTimes(), LineTimes::TimeOfDay);
    EXPECT_EQ(typed_.count(), 0);
    EXPECT_GT(view_.cellRect({first(), 0}).left(),
              plainLeft +
                  QFontMetrics(view_.font()).horizontalAdvance(QStringLiteral("12:04:05.123")));
    for (const qsizetype column : {0, 1, 30, 99}) {
        const QRect cell = view_.cellRect({first() + 1, column});
        ASSERT_TRUE(cell.isValid()) << column;
        EXPECT_EQ(view_.positionAt(cell.center(), false), (LogPosition{first() + 1, column}));
    }
    EXPECT_EQ(copiedAll(), "12:04:05.123 one\n12:04:05.135 " + std::string(100, 'x') + "\n");

    view_.logActions().lineTimeDeltas()->trigger();
    EXPECT_EQ(view_.lineTimes(), LineTimes::SincePrevious);
    EXPECT_EQ(copiedAll(), "12:04:05.123 one\n+0.012 " + std::string(100, 'x') + "\n");
    // A selection from the middle of a line takes no time for that line.
    view_.setSelection({first(), 1}, {first() + 1, 2});
    view_.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ne\n+0.012 xx"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_EQ(saveLog(view_.store(), path, view_.lineTimes()), QString());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), copiedAll());

    toggleColumn();
    EXPECT_EQ(view_.lineTimes(), LineTimes::Hidden);
    EXPECT_EQ(view_.cellRect({first(), 0}).left(), plainLeft);
    EXPECT_EQ(copiedAll(), "one\n" + std::string(100, 'x') + "\n");
    EXPECT_FALSE(view_.logActions().lineTimeDeltas()->isEnabled());
}

// The times are no text of the log: clicking them selects nothing; a drag from them starts at
// the row's first character.
TEST_F(LineTimesTest, AClickOnTheColumnSelectsNothing)
{
    view_.addLine(QStringLiteral("alpha beta"), localTime(11, 12, 0, 0, 0));
    toggleColumn();
    const QRect word = view_.cellRect({first(), 1});
    const QPoint onTime(word.left() / 2, word.center().y());
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, onTime);
    EXPECT_TRUE(view_.selection().isEmpty());
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, onTime);
    EXPECT_TRUE(view_.selection().isEmpty()) << "a third click selects no line either";

    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, {}, word.center());
    EXPECT_EQ(view_.selection().text(view_.store()), QStringLiteral("alpha"));

    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, onTime, 1000);
    QTest::mouseMove(view_.viewport(), view_.cellRect({first(), 3}).topLeft() + QPoint(1, 2));
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {},
                        view_.cellRect({first(), 3}).topLeft() + QPoint(1, 2));
    EXPECT_EQ(view_.selection().text(view_.store()), QStringLiteral("alp"));
}

// A drag over several lines gives what Копировать gives for it, to the clipboard and to the X
// selection alike (xselection_test.cpp holds the two equal under X): the time before each line it
// takes from the start while the column is shown.
TEST_F(LineTimesTest, ADragOverSeveralLinesCopiesTheTimesWhileTheColumnIsShown)
{
    const LineTime start = localTime(11, 12, 0, 0, 0);
    for (const auto& [text, after] : {std::pair{"one", 0}, {"two", 10}, {"three", 20}})
        view_.addLine(QString::fromLatin1(text), start + after);
    for (const bool shown : {true, false}) {
        if ((view_.lineTimes() != LineTimes::Hidden) != shown)
            toggleColumn();
        const QRect from = view_.cellRect({first(), 0});
        const QPoint to = view_.cellRect({first() + 2, 2}).topLeft() + QPoint(1, 2);
        QTest::mousePress(view_.viewport(), Qt::LeftButton, {},
                          QPoint(from.left() + 1, from.center().y()), 1000);
        QTest::mouseMove(view_.viewport(), to);
        QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, to);
        view_.copy();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  shown ? "12:00:00.000 one\n12:00:00.010 two\n12:00:00.020 th" : "one\ntwo\nth");
    }
}

// Where the day changes, a row with the date stands before the line; it takes a row on screen,
// a click on it is the line's start, and copies name the new day on a line of its own.
TEST_F(LineTimesTest, TheFirstLineOfANewDayHasTheDateBeforeIt)
{
    view_.addLine(QStringLiteral("late"), localTime(11, 23, 59, 59, 900));
    view_.addLine(QStringLiteral("early"), localTime(12, 0, 0, 0, 100));
    const int plainTop = view_.cellRect({first() + 1, 0}).top();
    toggleColumn();
    const QRect early = view_.cellRect({first() + 1, 0});
    EXPECT_EQ(early.top(), plainTop + early.height()) << "one row more above the line";
    const QPoint onDate(early.center().x() + 3 * early.width(),
                        early.center().y() - early.height());
    EXPECT_EQ(view_.positionAt(onDate), (LogPosition{first() + 1, 0}));
    EXPECT_EQ(copiedAll(), "23:59:59.900 late\n==== 2024-03-12 ====\n00:00:00.100 early\n");
}

class SmallLineTimesTest : public LineTimesTest
{
protected:
    SmallLineTimesTest() : LineTimesTest(200) {}
};

// With the column shown, and a date row every 50 lines, a view scrolled away keeps its lines while
// the oldest go, counts the new ones, and brings a match into view.
TEST_F(SmallLineTimesTest, ScrollingNewLinesAndFindWorkWithTheColumn)
{
    const auto addLines = [this](int from, int to) {
        view_.beginBatch();
        for (int i = from; i < to; ++i)
            view_.addLine(QStringLiteral("line %1").arg(i), localTime(1 + i / 50, 12, 0, 0, i));
        view_.endBatch();
    };
    toggleColumn();
    addLines(0, 150);
    view_.scrollToLine(first() + 100);
    const QByteArray top = view_.store().line(view_.top().line).toByteArray();
    addLines(150, 230);
    EXPECT_FALSE(view_.isFollowing());
    EXPECT_EQ(view_.newLineCount(), 80u);
    EXPECT_EQ(view_.store().line(view_.top().line).toByteArray(), top);

    for (const int wanted : {50, 200, 100}) {
        std::uint64_t id = first();
        while (view_.store().line(id) != QStringLiteral("line %1").arg(wanted).toLatin1())
            ++id;
        view_.showMatch(LogPosition{id, 5});
        EXPECT_TRUE(view_.cellRect({id, 5}).isValid()) << wanted;
        EXPECT_TRUE(view_.viewport()->rect().contains(view_.cellRect({id, 5}).center())) << wanted;
    }
}

} // namespace
