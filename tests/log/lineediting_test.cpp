/*
 * Feeds bytes holding backspaces, cursor moves and erases to a LineStore and a LogModel with line
 * editing on, and checks that both hold the text as it finally reads. Expected text is also
 * written plainly into a second store, so that widths and flags kept through edits can be held
 * against ones counted from scratch. Editing must be switched on before the first append. Later
 * tests narrow this to lines split into pieces, snapshots taken in mid-edit and a long random
 * line.
 */
#include "log/linestore.h"
#include "log/logmodel.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{

// The blocks are appended one by one, so a case can cut a sequence between two of them. The text
// keeps the sequences that stay in the record, such as colours.
struct EditCase {
    const char* name;
    std::vector<QByteArray> blocks;
    QString text; // lines joined by LF
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase.
void PrintTo(const EditCase& value, std::ostream* out)
{
    *out << value.name;
}

QString storeText(const LineStore& store, bool withoutSequences = false)
{
    return store.text(store.start(), store.end(), {}, withoutSequences);
}

// The same last line written plainly, as it finally reads: what its record must hold.
LineStore plainStore(const QString& text)
{
    LineStore store;
    // Breaks go back to CR LF, the form in which the cases receive them. The Latin-1 step suits
    // the ASCII used here.
    store.appendText(text.toLatin1().replace('\n', "\r\n"));
    return store;
}

class LineEditingTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(LineEditingTest, TheLineReadsAsATerminalLeavesItInStoreModelTextAndCopy)
{
    LogModel model;
    model.setLineEditing(true);
    LineStore store;
    store.setLineEditing(true);
    for (const QByteArray& block : GetParam().blocks) {
        model.appendText(block, 0);
        store.appendText(block, 0);
    }
    const QString expected = GetParam().text;
    EXPECT_EQ(storeText(store), expected);
    // The model joins its lines with CR LF where the store gives LF, so the breaks are made alike
    // before comparing.
    EXPECT_EQ(model.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), expected);
    EXPECT_EQ(QString::fromUtf8(store.utf8Text(store.start(), store.end())), expected);
    // The width the view wraps by and the text without sequences, as if written so at once.
    const LineStore plain = plainStore(expected);
    // Widths and flags are compared for the last line only; earlier lines are checked through the
    // text.
    EXPECT_EQ(store.cells(store.lastId()), plain.cells(plain.lastId()));
    EXPECT_EQ(store.hasEscape(store.lastId()), plain.hasEscape(plain.lastId()));
    EXPECT_EQ(storeText(store, true), storeText(plain, true));
}

// Moving past the end pads only once something is written: "ab", three forward and X puts X at
// column 5 and spaces at 2 to 4, while the move alone leaves "ab". Literals are split after \x07
// because a following a or c would be read as another hex digit. The names become test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Received, LineEditingTest,
    ::testing::Values(
        EditCase{"backspaceThenText", {"abc\bX"}, "abX"},
        EditCase{"eraseToTheEnd", {"abc\b\b\x1b[K"}, "a"},
        EditCase{"eraseWithZero", {"abc\b\x1b[0K"}, "ab"},
        EditCase{"backByCount", {"abcd\x1b[2DXY"}, "abXY"},
        EditCase{"backWithoutCount", {"abcd\x1b[DX"}, "abcX"},
        EditCase{"backPastTheStartStopsThere", {"ab\x1b[9DX"}, "Xb"},
        EditCase{"forwardWithin", {"abcd\x1b[3D\x1b[CX"}, "abXd"},
        EditCase{"bellIsNotDrawn",
                 {"ab\x07"
                  "c"},
                 "abc"},
        EditCase{"backspaceAtTheLineStartStaysThere", {"\b\bx"}, "x"},
        EditCase{"forwardPastTheEndPadsWithSpaces", {"ab\x1b[3CX"}, "ab   X"},
        EditCase{"forwardPastTheEndAloneAddsNothing", {"ab\x1b[3C\r\nc"}, "ab\nc"},
        EditCase{"shellEraseEcho", {"abc\b \b"}, "ab "},
        EditCase{"shellRedrawAfterHistory", {"> ls\x1b[2D\x1b[Kcat x"}, "> cat x"},
        EditCase{"overwriteRunsOnPastTheEnd", {"abc\b\bXYZ"}, "aXYZ"},
        EditCase{"sequenceCutByBlocks", {"abc\x1b", "[", "2", "DX"}, "aXc"},
        EditCase{"editsStayOnTheirLine", {"ab\r\n\b\bX"}, "ab\nX"},
        EditCase{"aBreakEndsAHeldSequence", {"ab\x1b[", "\r\nc"}, "ab\x1b[\nc"},
        EditCase{"coloursStayBeforeTheEditedText", {"\x1b[31mab\bc"}, "\x1b[31mac"},
        EditCase{"eraseInALineWithColours", {"\x1b[31mabc\x1b[2D\x1b[K"}, "\x1b[31ma"},
        EditCase{
            "otherSequencesStay", {"a\x1b[31mb\x1b[1Kc\x1b[?25l"}, "a\x1b[31mb\x1b[1Kc\x1b[?25l"},
        EditCase{"bellEndsATitleAndStays",
                 {"\x1b]0;t\x07"
                  "ab"},
                 "\x1b]0;t\x07"
                 "ab"},
        EditCase{"tabIsOneStepBack", {"a\tb\b\bX"}, "aXb"}),
    [](const auto& info) { return std::string(info.param.name); });

template <typename Log> void playAddingLines(Log& log)
{
    // With editing on, this leaves the cursor after "a". The "x" below must still land behind
    // "sep", giving "sepx", not at the old column.
    log.appendText("abc\b\b", 0);
    log.addLine(QStringLiteral("sep"), 0);
    log.appendText("x\x1b[", 0);
    // Ends the line while a sequence is still unfinished: its bytes must stay on that line, and
    // "y" must start the next one instead of completing it.
    log.endLine();
    log.appendText("y", 0);
}

TEST(LineEditingSwitch, OffKeepsEveryByteAndLinesAddedWholePutTheCursorBackAtTheEnd)
{
    for (const bool editing : {false, true}) {
        LogModel model;
        model.setLineEditing(editing);
        playAddingLines(model);
        LineStore store;
        store.setLineEditing(editing);
        playAddingLines(store);
        const QString expected =
            editing ? QStringLiteral("abc\nsepx\x1b[\ny") : QStringLiteral("abc\b\b\nsepx\x1b[\ny");
        EXPECT_EQ(storeText(store), expected) << editing;
        EXPECT_EQ(model.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), expected);
    }
}

// A line longer than a piece is edited in its last piece only, whose first byte stays: no piece
// is ever empty, and the pieces before are never rewritten.
TEST(LineEditingPieces, OnlyTheLastPieceIsEditedAndKeepsItsFirstByte)
{
    // With pieces of 4, "abcdef" is held as "abcd" and "ef". Six backspaces stop behind the "e",
    // so X replaces "f". In the third case "h" is erased, X fills the second piece again and "YZ"
    // opens a third.
    for (const auto& [received, pieces] :
         {std::pair<QByteArray, QStringList>{"abcdef\b\b\b\b\b\bX", {"abcd", "eX"}},
          {"abcdef\x1b[9D\x1b[K", {"abcd", "e"}},
          {"abcdefgh\b\x1b[KXYZ", {"abcd", "efgX", "YZ"}},
          {"abcd\b\x1b[KX", {"abcX"}}}) {
        // The arguments are the line cap, the byte cap, the longest piece and the chunk size.
        LineStore store(100, 1000, 4, 8);
        store.setLineEditing(true);
        store.appendText(received);
        QStringList kept;
        for (std::uint64_t id = store.firstId(); id < store.endId(); ++id)
            kept << QString::fromLatin1(store.line(id).toByteArray());
        EXPECT_EQ(kept, pieces) << received.toStdString();
        qsizetype bytes = 0;
        for (const QString& piece : pieces)
            bytes += piece.size();
        // Erased and overwritten bytes must leave the count: the third case receives 11 letters
        // but ends with 10.
        EXPECT_EQ(store.byteCount(), std::size_t(bytes));
    }
}

// A copy taken off the window reads the bytes it was given while the store edits its line.
TEST(LineEditingPieces, ASnapshotKeepsTheLineAsItWasWhenTaken)
{
    LineStore store;
    store.setLineEditing(true);
    store.appendText("before\r\nabcdef");
    // Taken while the last line is open, so the edits below change a line the snapshot also
    // covers.
    const auto snapshot = store.snapshot(store.start(), store.end());
    store.appendText("\b\b\b\x1b[KXY");
    // The first edit leaves "abcXY"; this one steps back over "XY" and runs on past the end,
    // giving "abcZZZZ".
    store.appendText("\b\bZZZZ");
    EXPECT_EQ(storeText(*snapshot), QStringLiteral("before\nabcdef"));
    EXPECT_EQ(storeText(store), QStringLiteral("before\nabcZZZZ"));
}

// Edits anywhere in a line long enough for the store to count from marks inside it, over
// colours, TABs and into sequences: the line's width and what follows read as if it had been
// written so at once.
TEST(LineEditingPieces, EditsAnywhereInALongColouredLineCountAsTheLineWrittenAtOnce)
{
    // The last two parts form a whole sequence when drawn in turn; otherwise the opened one runs
    // into whatever part follows.
    const QByteArray parts[] = {"abcdefgh", "\x1b[31m", "\t",      "\x1b[0m", "xyz", "\b",
                                "\b\b\b",   "\x1b[12D", "\x1b[3C", "\x1b[",   "1;2H"};
    // The fixed seed repeats the same stream on every run, so a failing block number can be
    // reproduced.
    QRandomGenerator random(11);
    LineStore store;
    store.setLineEditing(true);
    LogModel model;
    model.setLineEditing(true);
    // Kept as a maximum because an erase can shorten the line again before the end.
    qsizetype longest = 0;
    for (int block = 1; block <= 600; ++block) {
        QByteArray bytes;
        for (int i = 0; i < 8; ++i)
            bytes += parts[random.bounded(int(std::size(parts)))];
        // Now and then the rest of the line goes.
        if (random.bounded(30) == 0)
            bytes += "\x1b[K";
        store.appendText(bytes);
        model.appendText(bytes, 0);
        longest = std::max(longest, store.line(store.lastId()).size());
        if (block % 25 != 0)
            continue;
        SCOPED_TRACE(block);
        // No part holds a line break, so the model's text is a single line and needs no CR LF
        // replacement.
        const QString expected = model.text();
        // Stops here on a difference, since the plain store below is built from the expected text
        // and its widths would say nothing about a differing line.
        ASSERT_EQ(storeText(store), expected);
        const LineStore plain = plainStore(expected);
        EXPECT_EQ(store.cells(store.lastId()), plain.cells(plain.lastId()));
        EXPECT_EQ(store.hasTab(store.lastId()), plain.hasTab(plain.lastId()));
        EXPECT_EQ(store.hasEscape(store.lastId()), plain.hasEscape(plain.lastId()));
    }
    EXPECT_GT(longest, 1000) << "the line never grew past a few marks";
}

} // namespace
