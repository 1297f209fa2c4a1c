#include "log/logmodel.h"
#include "record/recordtext.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace
{

const QString kProgram = QStringLiteral("Quellon Debug Terminal");

struct EndLine {
};
using Operation = std::variant<QString, QByteArray, EndLine>; // addLine, appendText, endLine

struct Case {
    const char* name;
    std::vector<Operation> operations;
};

void PrintTo(const Case& value, std::ostream* out)
{
    *out << value.name;
}

class RecordTextMatchesTheLog : public testing::TestWithParam<Case>
{
};

// The record is the log's text with LF breaks, in UTF-8: the log model holds the exact rules.
TEST_P(RecordTextMatchesTheLog, OperationByOperation)
{
    LogModel log;
    RecordText record;
    QByteArray recorded;
    for (const Operation& operation : GetParam().operations) {
        if (const auto* line = std::get_if<QString>(&operation)) {
            log.addLine(*line, 0);
            recorded += record.line(*line, 0);
        } else if (std::holds_alternative<EndLine>(operation)) {
            log.endLine();
            recorded += record.endLine();
        } else {
            const QByteArray& bytes = std::get<QByteArray>(operation);
            log.appendText(bytes, 0);
            recorded += record.text(bytes, 0);
        }
    }
    QString expected = log.text();
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(QString::fromUtf8(recorded), expected);
    EXPECT_FALSE(recorded.contains('\r'));
}

const QString kSeparator = QStringLiteral("________________12:00:00________________");

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordTextMatchesTheLog,
    testing::Values(
        Case{"separatorThenText", {kSeparator, EndLine{}, QByteArray("hello\r\n")}},
        Case{"separatorAfterTextThatEndsMidLine",
             {QByteArray("abc"), kSeparator, EndLine{}, QByteArray("Reading 24\r\n")}},
        Case{"endLineAtALineStartAddsNothing",
             {EndLine{}, QByteArray("abc\r\n"), EndLine{}, QByteArray("x"), EndLine{}, EndLine{}}},
        Case{"lineAfterTextThatEndsMidLine", {QByteArray("abc"), QStringLiteral("-32")}},
        Case{"lineAfterABreak", {QByteArray("abc\n"), QStringLiteral("-32"), QByteArray("x")}},
        Case{"loneCrAndLf", {QByteArray("a\rb\nc\r\nd\r")}},
        Case{"crEndingOneBlockLfStartingTheNext", {QByteArray("a\r"), QByteArray("\nb")}},
        Case{"cyrillicAnd0x98", {QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 \x98")}},
        Case{"nulDropsItselfOnly", {QByteArray("a\0b", 3)}},
        Case{"hexRows",
             {QStringLiteral("****************12:00:00****************"),
              QStringLiteral("41 42 00 FF "), QStringLiteral("10 ")}},
        Case{"emptyBlockKeepsThePlace", {QByteArray("a"), QByteArray(), QStringLiteral("b")}},
        Case{"longLineWhole", {QByteArray(1000, 'x'), QByteArray("\r\n")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordTextTest, AFileThatEndsMidLineGetsABreakBeforeTheFirstLine)
{
    RecordText record(false);
    EXPECT_EQ(record.line(kSeparator, 0), '\n' + kSeparator.toUtf8());
    EXPECT_EQ(record.endLine(), QByteArray("\n"));
    EXPECT_EQ(record.text("abc", 0), QByteArray("abc"));

    RecordText ended(false);
    EXPECT_EQ(ended.endLine(), QByteArray("\n"));
    EXPECT_EQ(ended.endLine(), QByteArray());

    RecordText headed(false);
    EXPECT_TRUE(headed.header(0, QStringLiteral("quellon-capture")).startsWith("\n==== "));
    EXPECT_EQ(headed.text("abc", 0), QByteArray("abc"));
}

TEST(RecordTextTest, CyrillicIsWrittenAsUtf8)
{
    RecordText record;
    EXPECT_EQ(record.text("\xC6", 0), QStringLiteral("Ж").toUtf8());
}

LineTime localTime(int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, millisecond))
        .toMSecsSinceEpoch();
}

// A record over midnight, fed as the worker feeds it: each line is given the time the first thing
// on it arrived, and the new day is named before its first line, in both text forms.
TEST(RecordTextTest, TimesLinesAndNamesEachNewDay)
{
    const LineTime evening = localTime(11, 23, 59, 59, 990);
    const LineTime midnight = localTime(12, 0, 0, 0, 10);
    const auto play = [&](RecordText& record) {
        QByteArray text = record.header(evening, kProgram);
        text += record.text("one\r\ntw", evening);
        text += record.text("o\r\n", evening + 5);
        text += record.text("\r\nthree", midnight);
        text += record.line(QStringLiteral("-32"), midnight + 10);
        text += record.text(" and\n", midnight + 20);
        return QString::fromUtf8(text).toStdString();
    };
    const QString header = QStringLiteral(
        "==== Запись начата 2024-03-11 23:59:59.990 UTC%1, Quellon Debug Terminal " QUELLON_VERSION
        " ====\n");
    const int offset = QDateTime::fromMSecsSinceEpoch(evening).offsetFromUtc();
    const QString zone = QString(offset < 0 ? u'-' : u'+') +
                         QTime(0, 0).addSecs(std::abs(offset)).toString(QStringLiteral("HH:mm"));

    RecordText withTimes(true, true);
    EXPECT_EQ(play(withTimes), (header.arg(zone) + "23:59:59.990 one\n"
                                                   "23:59:59.990 two\n"
                                                   "==== 2024-03-12 ====\n"
                                                   "00:00:00.010 \n"
                                                   "00:00:00.010 three\n"
                                                   "00:00:00.020 -32 and\n")
                                   .toStdString());
    RecordText plain(true, false);
    EXPECT_EQ(play(plain), (header.arg(zone) + "one\n"
                                               "two\n"
                                               "==== 2024-03-12 ====\n"
                                               "\n"
                                               "three\n"
                                               "-32 and\n")
                               .toStdString());
}

// The local time zone for one test: the records read local time through the C library, which
// follows TZ.
class LocalZone
{
public:
    explicit LocalZone(const char* name) : before_(qgetenv("TZ")) { qputenv("TZ", name); }
    ~LocalZone()
    {
        if (before_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before_);
    }

private:
    const QByteArray before_;
};

LineTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond),
                     QTimeZone::utc())
        .toMSecsSinceEpoch();
}

struct ZoneChange {
    const char* name;
    const char* zone;
    std::vector<LineTime> lines; // each a line "n" at that time, the first the record's start
    std::string timed;           // what the record with times holds after its header
    std::string plain;           // and the one without
};

void PrintTo(const ZoneChange& value, std::ostream* out)
{
    *out << value.name;
}

class RecordTextOffsets : public testing::TestWithParam<ZoneChange>
{
};

// Where the offset from UTC changes (daylight saving time starts or ends), a line with the date
// and the new offset goes before the first line after it, in both text forms; where the day
// changes too, that one line names both. The header's offset is the one at the start.
TEST_P(RecordTextOffsets, ANewOffsetIsNamedBeforeTheFirstLineAfterIt)
{
    const ZoneChange& change = GetParam();
    const LocalZone zone(change.zone);
    const auto play = [&](bool withTimes) {
        RecordText record(true, withTimes);
        const QByteArray header = record.header(change.lines.front(), kProgram);
        EXPECT_TRUE(header.startsWith("==== Запись начата ")) << header.toStdString();
        QByteArray text;
        for (std::size_t i = 0; i < change.lines.size(); ++i)
            text += record.text(QByteArray::number(qulonglong(i)) + "\r\n", change.lines[i]);
        return std::pair(header, text.toStdString());
    };
    const auto [timedHeader, timed] = play(true);
    EXPECT_EQ(timed, change.timed);
    const auto [plainHeader, plain] = play(false);
    EXPECT_EQ(plain, change.plain);
    EXPECT_EQ(timedHeader, plainHeader);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, RecordTextOffsets,
    testing::Values(
        // Central Europe falls back at 03:00 summer time to 02:00: 02:00 comes after 02:59.
        ZoneChange{"fallBack",
                   "Europe/Berlin",
                   {utc(2024, 10, 27, 0, 59, 58, 0), utc(2024, 10, 27, 0, 59, 59, 500),
                    utc(2024, 10, 27, 1, 0, 0, 200), utc(2024, 10, 27, 2, 0, 0, 0)},
                   "02:59:58.000 0\n"
                   "02:59:59.500 1\n"
                   "==== 2024-10-27, UTC+01:00 ====\n"
                   "02:00:00.200 2\n"
                   "03:00:00.000 3\n",
                   "0\n1\n==== 2024-10-27, UTC+01:00 ====\n2\n3\n"},
        // And springs forward at 02:00 winter time to 03:00.
        ZoneChange{"springForward",
                   "Europe/Berlin",
                   {utc(2024, 3, 31, 0, 59, 59, 900), utc(2024, 3, 31, 1, 0, 0, 100)},
                   "01:59:59.900 0\n"
                   "==== 2024-03-31, UTC+02:00 ====\n"
                   "03:00:00.100 1\n",
                   "0\n==== 2024-03-31, UTC+02:00 ====\n1\n"},
        // Chile springs forward at midnight: one line for the new day and the new offset.
        ZoneChange{"springForwardAtMidnight",
                   "America/Santiago",
                   {utc(2024, 9, 8, 3, 59, 59, 0), utc(2024, 9, 8, 4, 0, 0, 0)},
                   "23:59:59.000 0\n"
                   "==== 2024-09-08, UTC-03:00 ====\n"
                   "01:00:00.000 1\n",
                   "0\n==== 2024-09-08, UTC-03:00 ====\n1\n"},
        // And falls back at midnight into the day before: the offset changes, then the day.
        ZoneChange{"fallBackAtMidnight",
                   "America/Santiago",
                   {utc(2024, 4, 7, 2, 59, 59, 0), utc(2024, 4, 7, 3, 0, 0, 0),
                    utc(2024, 4, 7, 4, 0, 0, 0)},
                   "23:59:59.000 0\n"
                   "==== 2024-04-06, UTC-04:00 ====\n"
                   "23:00:00.000 1\n"
                   "==== 2024-04-07 ====\n"
                   "00:00:00.000 2\n",
                   "0\n==== 2024-04-06, UTC-04:00 ====\n1\n==== 2024-04-07 ====\n2\n"},
        // No change: no line.
        ZoneChange{"noChange",
                   "Europe/Berlin",
                   {utc(2024, 7, 1, 10, 0, 0, 0), utc(2024, 7, 1, 11, 0, 0, 0)},
                   "12:00:00.000 0\n13:00:00.000 1\n",
                   "0\n1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header gives the offset at the start, the same way the offset lines do.
TEST(RecordTextTest, TheHeaderGivesTheOffsetAtTheStart)
{
    const LocalZone zone("America/St_Johns");
    RecordText record;
    EXPECT_TRUE(record.header(utc(2024, 1, 15, 12, 0, 0, 0), kProgram).contains(" UTC-03:30, "));
    RecordText summer;
    EXPECT_TRUE(summer.header(utc(2024, 7, 15, 12, 0, 0, 0), kProgram).contains(" UTC-02:30, "));
}

} // namespace
