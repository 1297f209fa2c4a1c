#include "log/logrows.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace
{

// Lines of 0, 1, 7, 14 and 1000 characters, each on a day of its own, wrapped at several widths,
// against counting rows one by one; with the times shown every line after the first has a row
// with its date before its text.
TEST(LogRowsTest, WrapsAndWalksRowsAsCountingThemOneByOneWould)
{
    LineStore store;
    int day = 11;
    for (const int length : {0, 1, 7, 14, 1000})
        store.appendText(QByteArray(length, 'x') + "\r\n",
                         QDateTime(QDate(2024, 3, day++), QTime(12, 0)).toMSecsSinceEpoch());
    for (const LineTimes times : {LineTimes::Hidden, LineTimes::TimeOfDay}) {
        for (const qsizetype columns : {1, 2, 7, 80, 500}) {
            SCOPED_TRACE(columns);
            SCOPED_TRACE(int(times));
            const LogRows rows(store, columns, times);
            std::vector<RowAnchor> all;
            for (std::uint64_t id = store.firstId(); id < store.endId(); ++id) {
                const qsizetype length = store.line(id).size();
                const qsizetype lead =
                    times != LineTimes::Hidden && id > store.firstId() && id < store.lastId();
                const qsizetype expected =
                    lead + std::max<qsizetype>(1, (length + columns - 1) / columns);
                ASSERT_EQ(rows.rowsOf(id), expected) << length;
                ASSERT_EQ(rows.leadRows(id), lead) << length;
                for (qsizetype row = 0; row < expected; ++row)
                    all.push_back({id, row});
            }
            for (const qsizetype from : {qsizetype(0), qsizetype(3), qsizetype(all.size() - 1)}) {
                for (const qsizetype delta : {-1000, -5, -1, 0, 1, 6, 1000}) {
                    const qsizetype target = std::clamp<qsizetype>(from + delta, 0, all.size() - 1);
                    ASSERT_EQ(rows.moved(all[from], delta), all[target]) << from << " " << delta;
                }
            }
            EXPECT_EQ(rows.bottomTop(3), all[all.size() - 3]);
            // A place maps to its row and back; the date row stands for the line's start.
            const RowAnchor top{store.firstId(), 0};
            const std::uint64_t longLine = store.firstId() + 4;
            for (const qsizetype column : {0, 1, 499, 999}) {
                const LogPosition at{longLine, column};
                const auto row = rows.rowOf(top, at, 1 << 20);
                ASSERT_TRUE(row);
                EXPECT_EQ(rows.positionAt(top, *row, column % columns), at);
                EXPECT_EQ(rows.firstColumnOf(rows.rowAt(at)), column / columns * columns);
            }
            const auto lineStart = rows.rowOf(top, {longLine, 0}, 1 << 20);
            EXPECT_EQ(rows.positionAt(top, *lineStart - rows.leadRows(longLine), columns / 2),
                      (LogPosition{longLine, rows.leadRows(longLine) ? 0 : columns / 2}));
        }
    }
}

// With their characters shown, hex rows short and full are as wide as a full row with them, or,
// where the characters do not fit beside it, take a row more for them; a place in the characters
// is the row's end. Other lines keep their width.
TEST(LogRowsTest, HexRowsWithTheirCharactersAreAsWideAsAFullRowWithThem)
{
    LineStore store;
    store.addLines("41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \r\nC0 ", 0);
    store.appendText(QByteArray(60, 'x') + "\r\n");
    const std::uint64_t full = store.firstId(), shortRow = full + 1, text = full + 2;
    const RowAnchor top{full, 0};
    for (const qsizetype columns : {qsizetype(60), hexcolumn::kWidth, qsizetype(200)}) {
        SCOPED_TRACE(columns);
        const LogRows plain(store, columns);
        const LogRows shown(store, columns, {LineTimes::Hidden, true});
        EXPECT_EQ(plain.widthOf(full), hexcolumn::kRowCells);
        EXPECT_EQ(plain.widthOf(shortRow), 3);
        const bool beside = columns >= hexcolumn::kWidth;
        EXPECT_EQ(shown.hexColumnCell(), beside ? hexcolumn::kBarCell : columns);
        for (const std::uint64_t row : {full, shortRow}) {
            EXPECT_EQ(shown.widthOf(row), shown.hexColumnCell() + hexcolumn::kRowBytes + 2);
            EXPECT_EQ(shown.rowsOf(row), beside ? 1 : 2);
        }
        EXPECT_EQ(shown.widthOf(text), 60);
        const qreal inCharacters = qreal(shown.hexColumnCell() % columns + 2);
        const qsizetype charactersRow = shown.hexColumnCell() / columns;
        EXPECT_EQ(shown.positionAt(top, charactersRow, inCharacters),
                  (LogPosition{full, hexcolumn::kRowCells}));
        EXPECT_EQ(shown.positionAt(top, shown.rowsOf(full) + charactersRow, inCharacters),
                  (LogPosition{shortRow, 3}));
    }
}

} // namespace
