#include "log/logmodel.h"
#include "record/recordtext.h"

#include <QDateTime>
#include <cstdlib>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace
{

using Operation = std::variant<QString, QByteArray>; // addLine, appendText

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
        Case{"separatorThenText", {kSeparator, QByteArray("hello\r\n")}},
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
    EXPECT_EQ(record.text("abc", 0), QByteArray("abc"));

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
        QByteArray text = record.header(evening, QStringLiteral("Quellon Debug Terminal"));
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

} // namespace
