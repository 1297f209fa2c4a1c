#include "log/linecells.h"
#include "log/localtimes.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

LineTime localTime(int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, millisecond))
        .toMSecsSinceEpoch();
}

TEST(LocalTimesTest, TimeOfDayToTheMillisecondAndSignedDeltas)
{
    LocalTimes local;
    // In order, so that the per-second cache is crossed forwards and backwards.
    const std::vector<std::pair<LineTime, std::string>> times{
        {localTime(11, 12, 4, 5, 123), "12:04:05.123"},
        {localTime(11, 12, 4, 5, 999), "12:04:05.999"},
        {localTime(11, 12, 4, 6, 0), "12:04:06.000"},
        {localTime(11, 0, 0, 0, 7), "00:00:00.007"},
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500)).toMSecsSinceEpoch(),
         "23:59:59.500"}};
    for (const auto& [time, text] : times)
        EXPECT_EQ(local.timeOfDay(time).toStdString(), text);
    EXPECT_EQ(local.dateText(localTime(12, 0, 0, 0, 0)).toStdString(), "2024-03-12");
    EXPECT_EQ(local.dayLine(localTime(12, 23, 0, 0, 0)).toStdString(), "==== 2024-03-12 ====");

    const std::vector<std::pair<LineTime, std::string>> deltas{
        {12, "+0.012"}, {0, "+0.000"}, {999, "+0.999"}, {75'000, "+75.000"}, {-1'500, "-1.500"}};
    for (const auto& [delta, text] : deltas)
        EXPECT_EQ(LocalTimes::sincePrevious(delta).toStdString(), text);
}

// Dates are kept per local day; days of 23 and 25 hours, and one whose midnight a clock change
// skips, still begin and end where the local calendar has them.
TEST(LocalTimesTest, DatesFollowTheLocalCalendarAcrossClockChanges)
{
    const QByteArray zoneBefore = qgetenv("TZ");
    for (const char* zoneName : {"Europe/Berlin", "America/Santiago"}) {
        qputenv("TZ", zoneName);
        const QTimeZone zone(zoneName);
        LocalTimes local;
        for (const QDate from : {QDate(2024, 3, 30), QDate(2024, 10, 26), QDate(2024, 9, 6)}) {
            const LineTime start = from.startOfDay(zone).toMSecsSinceEpoch();
            // Every half hour over three days, and a millisecond either side of each day's start.
            for (LineTime time = start; time < start + 3 * 86'400'000; time += 1'800'000) {
                for (const LineTime at : {time - 1, time, time + 1}) {
                    EXPECT_EQ(local.date(at), QDateTime::fromMSecsSinceEpoch(at, zone).date())
                        << zoneName << ' ' << at;
                }
            }
        }
    }
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
}

struct Shown {
    std::string day;
    std::string time;
    std::string prefix;
};

std::vector<Shown> shown(const LineStore& store, LineTimes times)
{
    LineCells cells(store, times);
    std::vector<Shown> lines;
    for (std::uint64_t id = store.firstId(); id <= store.lastId(); ++id) {
        const LineCells::Line line = cells.line(id);
        EXPECT_EQ(line.text, store.line(id));
        lines.push_back(
            {line.day.toStdString(), line.time.toStdString(), cells.textPrefix(id).toStdString()});
    }
    return lines;
}

bool operator==(const Shown& a, const Shown& b)
{
    return a.day == b.day && a.time == b.time && a.prefix == b.prefix;
}

void PrintTo(const Shown& line, std::ostream* out)
{
    *out << '[' << line.day << '|' << line.time << '|' << line.prefix << ']';
}

// A line's first row carries its time, a long line's further pieces and the open empty line
// none; the first line of a new day has its date before it; a text puts the time, and the day's
// line, before the line.
TEST(LineCellsTest, TimeOfTheFirstRowAndTheDateWhereTheDayChanges)
{
    LineStore store(100, 1u << 20, 8, 16);
    const LineTime start = localTime(11, 23, 59, 59, 123);
    store.appendText("a\r\n", start);
    store.appendText("b\r\n", start + 12);
    store.appendText("0123456789\r\n", start + 1'012);
    store.appendText("c\r\n", start + 1'013);

    EXPECT_EQ(
        shown(store, LineTimes::TimeOfDay),
        (std::vector<Shown>{{"", "23:59:59.123", "23:59:59.123 "},
                            {"", "23:59:59.135", "23:59:59.135 "},
                            {"2024-03-12", "00:00:00.135", "==== 2024-03-12 ====\n00:00:00.135 "},
                            {"", "", ""},
                            {"", "00:00:00.136", "00:00:00.136 "},
                            {"", "", ""}}));
    // The first line of the run has no line before it: its time of day anchors the deltas.
    EXPECT_EQ(shown(store, LineTimes::SincePrevious),
              (std::vector<Shown>{{"", "23:59:59.123", "23:59:59.123 "},
                                  {"", "+0.012", "+0.012 "},
                                  {"2024-03-12", "+1.000", "==== 2024-03-12 ====\n+1.000 "},
                                  {"", "", ""},
                                  {"", "+0.001", "+0.001 "},
                                  {"", "", ""}}));
    EXPECT_EQ(shown(store, LineTimes::Hidden), std::vector<Shown>(6));
}

// Dropping the oldest lines changes no delta that is still shown.
TEST(LineCellsTest, TheDeltaOfTheOldestLineKeptCountsFromTheLineDroppedBeforeIt)
{
    LineStore store(3);
    for (int i = 0; i < 5; ++i)
        store.appendText("x\r\n", 1'000 + i * i * 10);
    const std::vector<Shown> lines = shown(store, LineTimes::SincePrevious);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].time, "+0.050") << "from the dropped line at 1.040 s to 1.090 s";
    EXPECT_EQ(lines[1].time, "+0.070");
    EXPECT_EQ(lines[2].time, "") << "the open line has no time yet";
}

// A hex row has its bytes as characters after it only while they are shown; a text takes them
// after a row whose end it takes, and the time before it as ever; other lines have none.
TEST(LineCellsTest, AHexRowHasItsCharactersAfterItOnlyWhileTheyAreShown)
{
    LineStore store;
    const LineTime noon = localTime(11, 12, 0, 0, 0);
    store.addLines("41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \r\nC0 0A ", noon);
    store.appendText("41 42\r\n", noon);
    const std::uint64_t full = store.firstId(), shortRow = full + 1, text = full + 2;
    const QString fullColumn = QStringLiteral(" |ABCDEFGHIJKLMNOP|");
    const QString shortColumn = QString(hexcolumn::kBarCell - 6, u' ') + QStringLiteral("|А.|");

    LineCells hidden(store, LineTimes::Hidden);
    LineCells shown(store, {LineTimes::Hidden, true});
    for (const std::uint64_t id : {full, shortRow, text}) {
        EXPECT_EQ(hidden.line(id).hexColumn, QString()) << id;
        EXPECT_EQ(hidden.textSuffix(id), QString()) << id;
        EXPECT_EQ(shown.line(id).text, store.line(id)) << "the row's own text stays";
    }
    EXPECT_EQ(shown.line(full).hexColumn, QStringLiteral("|ABCDEFGHIJKLMNOP|"));
    EXPECT_EQ(shown.line(shortRow).hexColumn, QStringLiteral("|А.|"));
    EXPECT_EQ(shown.line(text).hexColumn, QString()) << "text that looks like a row is none";

    const QString rows = QStringLiteral("41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ");
    EXPECT_EQ(hidden.text(store.start(), store.end(), false),
              rows + QStringLiteral("\nC0 0A \n41 42\n"));
    EXPECT_EQ(shown.text(store.start(), store.end(), false),
              rows + fullColumn + QStringLiteral("\nC0 0A ") + shortColumn +
                  QStringLiteral("\n41 42\n"));
    // Up to the middle of a row, or from its end, the text does not take the row's end.
    EXPECT_EQ(shown.text({full, 3}, {shortRow, 2}, false),
              rows.sliced(3) + fullColumn + QStringLiteral("\nC0"));
    EXPECT_EQ(shown.text({full, rows.size()}, {shortRow, 6}, false),
              QStringLiteral("\nC0 0A ") + shortColumn);
    LineCells timed(store, {LineTimes::TimeOfDay, true});
    EXPECT_EQ(timed.text({shortRow, 0}, {text, 0}, false),
              QStringLiteral("12:00:00.000 C0 0A ") + shortColumn + u'\n');
}

} // namespace
