/*
 * Checks the bytes RecordText produces for a record against the text LogModel holds. The
 * parameterised test feeds the same operations to both and compares the joined results, so the
 * order of operations matters: whether a line is open carries over from one call to the next. Two
 * further tests cover a record that starts in mid-line and the encoding.
 */
#include "terminal/logmodel.h"
#include "terminal/recordtext.h"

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

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of its bytes.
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
    // RecordText returns only what each operation adds, so the pieces are joined here, while the
    // log gathers its own text.
    for (const Operation& operation : GetParam().operations) {
        if (const auto* line = std::get_if<QString>(&operation)) {
            log.addLine(*line);
            recorded += record.line(*line);
        } else {
            const QByteArray& bytes = std::get<QByteArray>(operation);
            log.appendText(bytes);
            recorded += record.text(bytes);
        }
    }
    QString expected = log.text();
    // The log breaks lines with CRLF and the record with LF; this is the only difference allowed
    // between them.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(QString::fromUtf8(recorded), expected);
    EXPECT_FALSE(recorded.contains('\r'));
}

const QString kSeparator = QStringLiteral("________________12:00:00________________");

// For example, abc followed by the line -32 must be recorded as abc, LF, -32 with no break at the
// end, because the line was added after open text. The NUL case gives its length explicitly, since
// the literal would otherwise end at the NUL.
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
    // False means that the existing content does not end with a break. The separator then gets its
    // break in front and none behind, so abc follows it directly.
    RecordText record(false);
    EXPECT_EQ(record.line(kSeparator), '\n' + kSeparator.toUtf8());
    EXPECT_EQ(record.text("abc"), QByteArray("abc"));
}

TEST(RecordTextTest, CyrillicIsWrittenAsUtf8)
{
    RecordText record;
    // Byte 0xC6 is Ж in Windows-1251 and becomes two bytes in UTF-8.
    EXPECT_EQ(record.text("\xC6"), QStringLiteral("Ж").toUtf8());
}

} // namespace
