#include "log/hexcolumn.h"
#include "tests/window/log/logviewtest.h"
#include "window/log/logactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>

namespace
{

const QByteArray kFullRow = "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ";

// A full hex row, a short one and a line of text, in a view wide enough for a row with its
// characters.
class HexCharsTest : public LogViewTest
{
protected:
    void SetUp() override
    {
        LogViewTest::SetUp();
        view_.resize(600, 200);
        view_.addLines(kFullRow + "\r\nC0 0A ", 0);
        view_.addLine(QStringLiteral("41 42"), 0);
        QApplication::processEvents();
    }

    QAction* hexChars() const { return view_.logActions().hexChars(); }
    std::uint64_t first() const { return view_.store().firstId(); }
    qreal cellWidth() const
    {
        return (view_.cellRect({first(), 40}).left() - view_.cellRect({first(), 0}).left()) / 40.0;
    }

    // The left edge of what is drawn on line id's row right of a full row's hex part; -1 where
    // nothing is.
    int inkAfterTheRow(std::uint64_t id) const
    {
        const QImage image = view_.viewport()->grab().toImage();
        const QRect row = view_.cellRect({id, 0});
        const int from = int(row.left() + hexcolumn::kRowCells * cellWidth());
        for (int x = from; x < image.width(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFD5)
                    return x;
            }
        }
        return -1;
    }

    std::string copied(LogPosition from, LogPosition to)
    {
        view_.setSelection(from, to);
        view_.copy();
        return QApplication::clipboard()->text().toStdString();
    }
};

// Off at start. Switched on, each hex row has its characters after it, starting at one cell for a
// short row and a full one; the rows' own text stays, and a click on the characters is the row's
// end, as they are no text of the log.
TEST_F(HexCharsTest, ShowsTheCharactersBesideHexRowsOnlyWhileSwitchedOn)
{
    EXPECT_FALSE(hexChars()->isChecked());
    EXPECT_FALSE(view_.hexCharsShown());
    for (const std::uint64_t id : {first(), first() + 1, first() + 2})
        EXPECT_EQ(inkAfterTheRow(id), -1) << "line " << id;

    hexChars()->trigger();
    ASSERT_TRUE(view_.hexCharsShown());
    const int bar = inkAfterTheRow(first());
    EXPECT_GT(bar, view_.cellRect({first(), hexcolumn::kRowCells - 1}).right() + cellWidth())
        << "two spaces after the last byte";
    EXPECT_NEAR(inkAfterTheRow(first() + 1), bar, 1) << "a short row's characters line up";
    EXPECT_EQ(inkAfterTheRow(first() + 2), -1) << "text that looks like a row has none";
    EXPECT_EQ(view_.store().line(first()), kFullRow);
    EXPECT_EQ(view_.text(), QString::fromLatin1(kFullRow) + QStringLiteral("\nC0 0A \n41 42\n"));
    const QRect row = view_.cellRect({first(), 0});
    const QPoint inCharacters(int(row.left() + (hexcolumn::kBarCell + 3.5) * cellWidth()),
                              row.center().y());
    EXPECT_EQ(view_.positionAt(inCharacters), (LogPosition{first(), hexcolumn::kRowCells}));
    EXPECT_EQ(typed_.count(), 0);

    hexChars()->trigger();
    EXPECT_EQ(inkAfterTheRow(first()), -1);
}

// Copies carry a row's characters while they are shown, after each row whose end they take, and
// the times before the lines as ever.
TEST_F(HexCharsTest, CopiesCarryTheCharactersOnlyWhileShown)
{
    const std::string full = kFullRow.toStdString();
    const std::string shortColumn = std::string(hexcolumn::kBarCell - 6, ' ') + "|А.|";
    const LogPosition start = view_.store().start(), end = view_.store().end();
    const LogPosition shortRowEnd{first() + 1, 6};
    EXPECT_EQ(copied(start, end), full + "\nC0 0A \n41 42\n");
    hexChars()->trigger();
    EXPECT_EQ(copied(start, end), full + " |ABCDEFGHIJKLMNOP|\nC0 0A " + shortColumn + "\n41 42\n");
    EXPECT_EQ(copied({first(), 3}, {first() + 1, 2}), full.substr(3) + " |ABCDEFGHIJKLMNOP|\nC0")
        << "a row the selection ends in the middle of has none";
    QTest::keyClick(&view_, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string copiedWithTimes = copied({first() + 1, 0}, shortRowEnd);
    EXPECT_EQ(copiedWithTimes.find("C0 0A " + shortColumn), 13u) << copiedWithTimes;
    EXPECT_EQ(copiedWithTimes.size(), 13 + 6 + shortColumn.size()) << copiedWithTimes;
}

} // namespace
