/*
 * Checks how LogRows wraps the lines of a LineStore into rows of a given width. For each width the
 * test first lists every row in order, then uses that list as the reference for moving by rows and
 * for finding the top row of the last screen.
 */
#include "terminal/logrows.h"

#include <gtest/gtest.h>

namespace
{

// Lines of 0, 1, 7, 14 and 1000 characters, wrapped at several widths, against counting rows
// one by one.
TEST(LogRowsTest, WrapsAndWalksRowsAsCountingThemOneByOneWould)
{
    LineStore store;
    for (const int length : {0, 1, 7, 14, 1000})
        store.appendText(QByteArray(length, 'x') + "\r\n");
    for (const qsizetype columns : {1, 2, 7, 80, 500}) {
        SCOPED_TRACE(columns);
        const LogRows rows(store, columns);
        std::vector<RowAnchor> all;
        for (std::uint64_t id = store.firstId(); id < store.endId(); ++id) {
            const qsizetype length = store.line(id).size();
            // Rounds up, and an empty line still takes one row: at 7 columns, 14 characters give 2
            // rows and 0 characters give 1.
            const qsizetype expected = std::max<qsizetype>(1, (length + columns - 1) / columns);
            ASSERT_EQ(rows.rowsOf(id), expected) << length;
            for (qsizetype row = 0; row < expected; ++row)
                all.push_back({id, row});
        }
        for (const qsizetype from : {qsizetype(0), qsizetype(3), qsizetype(all.size() - 1)}) {
            for (const qsizetype delta : {-1000, -5, -1, 0, 1, 6, 1000}) {
                // Moves past either end must stop at the first or last row.
                const qsizetype target = std::clamp<qsizetype>(from + delta, 0, all.size() - 1);
                ASSERT_EQ(rows.moved(all[from], delta), all[target]) << from << " " << delta;
            }
        }
        EXPECT_EQ(rows.bottomTop(3), all[all.size() - 3]);
        // A place maps to its row and back.
        const std::uint64_t longLine = store.firstId() + 4;
        for (const qsizetype column : {0, 1, 499, 999}) {
            const LogPosition at{longLine, column};
            // Rows count from the first line's first row. At 7 columns the shorter lines take 5
            // rows and column 999 lies in row 142 of its own line, so the row is 147 and the
            // column within it 5.
            const auto row = rows.rowOf({store.firstId(), 0}, at, 1 << 20);
            ASSERT_TRUE(row);
            EXPECT_EQ(rows.positionAt({store.firstId(), 0}, *row, column % columns), at);
        }
    }
}

} // namespace
