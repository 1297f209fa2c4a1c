#include "log/linecells.h"
#include "log/linestore.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

namespace
{

LineTime localTime(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

// Every byte the code page has, and 0x98 that it has not, in lines longer than a piece; coloured
// text; a new day; the open line at the end.
void fill(LineStore& store)
{
    const LineTime evening = localTime(11, 23, 59, 58);
    store.appendText("\xCF\xF0\xE8\xE2\xE5\xF2, world\r\n", evening);
    QByteArray high;
    for (int byte = 0x80; byte < 0x100; ++byte)
        high += char(byte);
    store.appendText(high + "\r\n\r\n", evening + 1);
    store.appendText("\x1B[31m\xEA\xF0\x1B[0m!\t\x1B[1mbold\r\n", localTime(12, 0, 0, 1));
    store.appendText("\xF5\xE2\xEE\xF1\xF2", localTime(12, 0, 0, 2));
}

std::vector<LogPosition> everyPosition(const LineStore& store)
{
    std::vector<LogPosition> positions;
    for (std::uint64_t id = store.firstId(); id < store.endId(); ++id) {
        for (qsizetype column = 0; column <= store.line(id).size() + 1; ++column)
            positions.push_back({id, column});
    }
    return positions;
}

struct Form {
    LineTimes times;
    bool numbered; // a prefix of its own, not ASCII
    bool withoutSequences;
    bool suffixed = false; // a suffix after each line, not ASCII
};

class StoreTextTest : public ::testing::TestWithParam<Form>
{
};

// The UTF-8 made from the bytes is the UTF-16 text's, from any place to any other, partial,
// empty and reversed ranges included, through pieces, prefixes, suffixes and hidden sequences.
TEST_P(StoreTextTest, Utf8IsTheTextsUtf8FromAnyPlaceToAnyOther)
{
    LineStore store(100, 1u << 20, 8, 16);
    fill(store);
    ASSERT_GT(store.lineCount(), 16u);
    LineCells cells(store, GetParam().times);
    LineStore::LinePrefix prefix = cells.textPrefixes();
    if (GetParam().numbered)
        prefix = [](std::uint64_t id) { return QStringLiteral("№%1 ").arg(id); };
    LineStore::LinePrefix suffix;
    if (GetParam().suffixed)
        suffix = [](std::uint64_t id) { return QStringLiteral(" |ж%1|").arg(id); };
    const bool withoutSequences = GetParam().withoutSequences;
    const std::vector<LogPosition> positions = everyPosition(store);
    for (const LogPosition from : positions) {
        for (const LogPosition to : positions) {
            const QByteArray utf8 = store.utf8Text(from, to, prefix, withoutSequences, suffix);
            ASSERT_EQ(utf8, store.text(from, to, prefix, withoutSequences, suffix).toUtf8())
                << "from " << from.line << ":" << from.column << " to " << to.line << ":"
                << to.column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, StoreTextTest,
                         ::testing::Values(Form{LineTimes::Hidden, false, false},
                                           Form{LineTimes::Hidden, false, true},
                                           Form{LineTimes::TimeOfDay, false, true},
                                           Form{LineTimes::SincePrevious, false, false},
                                           Form{LineTimes::Hidden, true, true},
                                           Form{LineTimes::TimeOfDay, false, true, true}));

TEST(StoreTextTest, Utf8OfCyrillicTheEuroAndTheByteWithoutACharacter)
{
    LineStore store;
    store.appendText("\xF1\x98\x88\r\n\xC0");
    EXPECT_EQ(store.utf8Text(store.start(), store.end()),
              QByteArray("\xD1\x81\xEF\xBF\xBD\xE2\x82\xAC\n\xD0\x90"));
    EXPECT_EQ(store.utf8Text({0, 2}, {0, 2}), QByteArray());
}

// ASCII is looked through eight bytes at a time: runs of every length around that, each ended
// by another byte above it, from every start.
TEST(StoreTextTest, Utf8OfAsciiRunsOfEveryLengthBetweenOtherBytes)
{
    QByteArray line;
    for (int run = 0; run < 20; ++run)
        line += QByteArray(run, char('a' + run)) + char(0x80 + run * 6);
    LineStore store;
    store.appendText(line + "\r\n" + line);
    for (qsizetype column = 0; column < 20; ++column) {
        const LogPosition from{0, column};
        EXPECT_EQ(store.utf8Text(from, store.end()), store.text(from, store.end()).toUtf8())
            << "from column " << column;
    }
}

} // namespace
