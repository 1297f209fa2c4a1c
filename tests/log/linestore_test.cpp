#include "log/linecells.h"
#include "log/linestore.h"
#include "log/logmodel.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <deque>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace
{

struct Step {
    enum Kind { Line, Text, EndLine, Clear } kind;
    std::string data;
};

struct RuleCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const RuleCase& value, std::ostream* out)
{
    *out << value.name;
}

template <typename Log> void play(const std::vector<Step>& steps, Log& log)
{
    for (const Step& step : steps) {
        if (step.kind == Step::Line)
            log.addLine(QString::fromStdString(step.data), 0);
        else if (step.kind == Step::Text)
            log.appendText(QByteArray::fromStdString(step.data), 0);
        else if (step.kind == Step::EndLine)
            log.endLine();
        else
            log.clear();
    }
}

QString storeText(const LineStore& store)
{
    return store.text(store.start(), store.end());
}

// The store keeps lines where the log model keeps one text; both must read the same.
class LineStoreRulesTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(LineStoreRulesTest, ReadsAsTheModelsText)
{
    LogModel model;
    play(GetParam().steps, model);
    LineStore store;
    play(GetParam().steps, store);
    EXPECT_EQ(storeText(store), model.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LineStoreRulesTest,
    ::testing::Values(
        RuleCase{"linesOnEmptyLog", {{Step::Line, "a"}, {Step::Line, "b"}}},
        RuleCase{"lineAfterTextWithoutBreak",
                 {{Step::Text, "abc"}, {Step::Line, "sep"}, {Step::Text, "def"}}},
        RuleCase{"lineAfterTextWithBreak", {{Step::Text, "abc\r\n"}, {Step::Line, "sep"}}},
        RuleCase{"crEndsOneBlockLfStartsNext", {{Step::Text, "a\r"}, {Step::Text, "\nb"}}},
        RuleCase{"loneBreaksAndNul", {{Step::Text, "x\ny\rz\0w"s}, {Step::Line, "l"}}},
        RuleCase{"nulInsideCrLf", {{Step::Text, "a\r\0\nb\r\0"s}, {Step::Text, "c"}}},
        RuleCase{"emptyLines", {{Step::Line, ""}, {Step::Text, "t"}, {Step::Line, ""}}},
        RuleCase{"onlyNuls", {{Step::Text, "\0\0"s}, {Step::Line, "x"}}},
        RuleCase{"windows1251", {{Step::Text, "\xC6\x88\xB9\x98\xA8\xB8"}, {Step::Line, "Жё"}}},
        RuleCase{"clearInTheMiddle",
                 {{Step::Text, "abc"}, {Step::Clear, ""}, {Step::Line, "x"}, {Step::Text, "y"}}},
        // A separator: a line, then the end of it; text after it starts a line of its own.
        RuleCase{
            "separatorAfterTextWithoutBreak",
            {{Step::Text, "abc"}, {Step::Line, "sep"}, {Step::EndLine, ""}, {Step::Text, "def"}}},
        RuleCase{"separatorAfterTextWithBreak",
                 {{Step::Text, "abc\r\n"},
                  {Step::Line, "sep"},
                  {Step::EndLine, ""},
                  {Step::Text, "def"}}},
        RuleCase{"endLineOnEmptyLogAndTwice",
                 {{Step::EndLine, ""},
                  {Step::Text, "a"},
                  {Step::EndLine, ""},
                  {Step::EndLine, ""},
                  {Step::Text, "b\r"},
                  {Step::EndLine, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Against a plain list of lines: random blocks of random lengths (empty ones, ones that fill a
// chunk exactly, ones past the longest piece), with both caps dropping the oldest lines and the
// blocks of their records, eight records a block.
TEST(LineStoreTest, KeepsTheNewestLinesOfARandomStreamWithinBothCaps)
{
    for (const auto& [maxLines, maxBytes] : {std::pair<std::size_t, std::size_t>{50, 1u << 30},
                                             {1'000'000, 3 * LineStore::kDefaultChunkSize}}) {
        LineStore store(maxLines, maxBytes, LineStore::kDefaultMaxPiece,
                        LineStore::kDefaultChunkSize, 8);
        std::deque<std::string> model{""};
        QRandomGenerator random(7);
        std::size_t modelBytes = 0;
        for (int block = 0; block < 2000; ++block) {
            const int kind = random.bounded(40);
            const std::size_t length = kind == 0   ? LineStore::kDefaultChunkSize
                                       : kind == 1 ? LineStore::kDefaultMaxPiece + 17
                                                   : random.bounded(200);
            std::string bytes(length, char('a' + block % 26));
            if (kind > 20)
                bytes += "\r\n";
            store.appendText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            for (const char byte : bytes) {
                if (byte == '\r')
                    model.emplace_back();
                else if (byte != '\n')
                    model.back() += byte;
            }
            modelBytes += length;
            SCOPED_TRACE(block);
            ASSERT_LE(store.lineCount(), maxLines);
            ASSERT_LE(store.byteCount(), maxBytes);
        }
        // The store's lines, pieces joined, are the model's newest lines; the first may be cut.
        std::vector<std::string> lines{""};
        for (std::uint64_t id = store.firstId(); id < store.endId(); ++id) {
            if (id > store.firstId() && !store.continuesPrevious(id))
                lines.emplace_back();
            lines.back() += store.line(id).toByteArray().toStdString();
        }
        ASSERT_LE(lines.size(), model.size());
        const std::size_t skipped = model.size() - lines.size();
        EXPECT_TRUE(model[skipped].ends_with(lines.front()));
        for (std::size_t i = 1; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], model[skipped + i]) << i;
        EXPECT_GT(store.firstId(), 0u) << "nothing was dropped; the test proves nothing";
    }
}

// Only the open last line may stay over the byte cap; the break that closes it must not leave it
// there. Reachable when a piece is longer than the byte cap.
TEST(LineStoreTest, ALineOverTheByteCapGoesOnceABreakClosesIt)
{
    LineStore store(100, 6, 16, 16);
    store.appendText("abcdefgh");
    EXPECT_EQ(storeText(store), QStringLiteral("abcdefgh")) << "the open line stays whole";
    store.appendText("\r\n");
    EXPECT_EQ(store.byteCount(), 0u);
    EXPECT_EQ(storeText(store), QString());
    store.addLine(QStringLiteral("0123456789"));
    EXPECT_EQ(store.byteCount(), 0u);
    EXPECT_EQ(store.lineCount(), 1u);
}

TEST(LineStoreTest, ALineLongerThanAPieceReadsWholeAndClearStartsAfresh)
{
    LineStore store;
    const QByteArray longLine(int(LineStore::kDefaultMaxPiece) * 2 + 5, 'L');
    store.appendText(longLine + "\r\nnext");
    EXPECT_EQ(store.lineCount(), 4u);
    EXPECT_TRUE(store.continuesPrevious(store.firstId() + 1));
    EXPECT_EQ(storeText(store), QString::fromLatin1(longLine + "\nnext"));

    const std::uint64_t before = store.endId();
    store.clear();
    EXPECT_EQ(storeText(store), QString());
    EXPECT_EQ(store.lineCount(), 1u);
    EXPECT_GE(store.firstId(), before) << "an id must never name two lines";
    store.addLine(QStringLiteral("x"));
    EXPECT_EQ(storeText(store), QStringLiteral("x\n"));
}

// A line keeps the time of whatever first arrived on it (a byte, or the break of an empty line);
// the pieces of a long line keep the time of its first; the open line has none until something
// comes. The time of the line before stays known when that line is dropped or cleared.
TEST(LineStoreTimesTest, KeepsWhenEachLineArrivedThroughPiecesDropsAndClear)
{
    LineStore store(4, 1u << 20, 8, 16);
    EXPECT_EQ(store.timeBefore(store.firstId()), std::nullopt);
    store.appendText("ab", 100);
    store.appendText("c\r\n", 200);
    EXPECT_FALSE(store.hasTime(store.lastId()));
    store.appendText("\r\n", 300);
    store.appendText("0123456789AB", 400);
    store.addLine(QStringLiteral("x"), 500);
    store.appendText("\0\0", 550); // NULs put nothing on the line
    store.appendText("y", 600);

    // abc went with the line cap.
    const std::vector<std::pair<std::string, LineTime>> expected{
        {"", 300}, {"01234567", 400}, {"89AB", 400}, {"xy", 500}};
    ASSERT_EQ(store.lineCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint64_t id = store.firstId() + i;
        EXPECT_EQ(store.line(id).toByteArray().toStdString(), expected[i].first) << i;
        EXPECT_TRUE(store.hasTime(id)) << i;
        EXPECT_EQ(store.time(id), expected[i].second) << i;
    }
    EXPECT_EQ(store.timeBefore(store.firstId()), 100);
    EXPECT_EQ(store.timeBefore(store.firstId() + 1), 300);

    store.clear();
    store.appendText("z", 700);
    EXPECT_EQ(store.timeBefore(store.firstId()), 500);
    store.appendText("\r\n", 800);
    store.clear(); // the last line is open and empty: the one before it counts
    EXPECT_EQ(store.timeBefore(store.firstId()), 700);
}

LineTime localTime(int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, millisecond))
        .toMSecsSinceEpoch();
}

TEST(LineStoreTimesTest, MarksTheFirstLineOfEveryNewLocalDayAlsoAfterAClear)
{
    LineStore store;
    const auto newDays = [&store] {
        std::vector<bool> days;
        for (std::uint64_t id = store.firstId(); id <= store.lastId(); ++id)
            days.push_back(store.startsDay(id));
        return days;
    };
    store.appendText("a\r\nb\r\n", localTime(11, 23, 59, 59, 900));
    store.appendText("c\r\nd", localTime(12, 0, 0, 0, 100));
    EXPECT_EQ(newDays(), (std::vector<bool>{false, false, true, false})) << "a b c d";
    store.clear();
    store.appendText("e\r\n", localTime(12, 8, 0, 0, 0));
    store.appendText("f\r\n", localTime(13, 0, 0, 0, 0));
    EXPECT_EQ(newDays(), (std::vector<bool>{false, true, false})) << "e f and the open line";
}

} // namespace

// A copy or a save reads a snapshot on another thread while lines go on arriving and the oldest,
// with the chunks they were in, are dropped and reused: the snapshot must read as the store did.
TEST(LineStoreSnapshotTest, ReadsAsTheStoreDidAfterItsLinesAreDroppedAndTheirChunksReused)
{
    LineStore store(20, 1u << 20, 8, 16);
    store.appendText("x");
    const auto fresh = store.snapshot(store.start(), store.end());
    store.appendText("\r\n");
    for (int i = 0; i < 30; ++i)
        store.appendText(QByteArray::number(i * 1000) + "\xC6\r\n", LineTime(i) * 3'600'000);
    store.appendText("open");
    // The whole log, lines from the middle of one to the middle of another, and the open line.
    const auto rangeOf = [&store](int which) {
        const std::uint64_t first = store.firstId(), last = store.lastId();
        return which == 0   ? std::pair(store.start(), store.end())
               : which == 1 ? std::pair(LogPosition{first + 3, 2}, LogPosition{first + 9, 1})
                            : std::pair(LogPosition{last, 1}, LogPosition{last, 3});
    };
    for (int which = 0; which < 3; ++which) {
        const auto [from, to] = rangeOf(which);
        const struct {
            LogPosition from, to;
        } range{from, to};
        const auto snapshot = store.snapshot(range.from, range.to);
        LineCells cells(store, LineTimes::TimeOfDay);
        const QString before = store.text(range.from, range.to, cells.textPrefixes());
        const std::uint64_t firstLine = std::max(range.from.line, store.firstId());
        const LineTime firstTime = store.time(firstLine);
        const auto timeBefore = store.timeBefore(firstLine);
        for (int i = 0; i < 100; ++i)
            store.appendText("later line " + QByteArray::number(i) + "\r\n", 0);
        store.clear();
        store.appendText("after the clear");
        ASSERT_GT(store.firstId(), range.to.line) << "the snapshot's lines must be gone";

        LineCells snapshotCells(*snapshot, LineTimes::TimeOfDay);
        EXPECT_EQ(snapshot->text(range.from, range.to, snapshotCells.textPrefixes()), before);
        EXPECT_EQ(snapshot->time(firstLine), firstTime);
        EXPECT_EQ(snapshot->timeBefore(firstLine), timeBefore);
        EXPECT_EQ(before.contains(u'Ж'), which < 2) << before.toStdString();
        store.clear();
        for (int i = 0; i < 30; ++i)
            store.appendText(QByteArray::number(i) + "\xC6\r\n", LineTime(i) * 3'600'000);
        store.appendText("open");
    }
    EXPECT_EQ(fresh->text(fresh->start(), fresh->end()), QStringLiteral("x"));
}

// Hex rows come as bytes joined by CR LF and must land as addLine puts them one by one.
TEST(LineStoreTest, RowsAddedAtOnceReadAsRowsAddedOneByOne)
{
    for (const QByteArray& before : {QByteArray(), QByteArray("open"), QByteArray("line\r\n"),
                                     QByteArray("\x1B[31mred, not reset")}) {
        LineStore rows, oneByOne;
        rows.appendText(before, 5);
        oneByOne.appendText(before, 5);
        rows.addLines("0A 1B \r\nFF ", 7);
        oneByOne.addLine(QStringLiteral("0A 1B "), 7);
        oneByOne.addLine(QStringLiteral("FF "), 7);
        SCOPED_TRACE(before.toStdString());
        EXPECT_EQ(storeText(rows), storeText(oneByOne));
        ASSERT_EQ(rows.lineCount(), oneByOne.lineCount());
        for (std::uint64_t id = rows.firstId(); id < rows.endId(); ++id) {
            EXPECT_EQ(rows.hasTime(id) ? rows.time(id) : -1,
                      oneByOne.hasTime(id) ? oneByOne.time(id) : -1);
            EXPECT_EQ(rows.startAttrs(id), oneByOne.startAttrs(id)) << "line " << id;
        }
    }
}

// The rows added at once are marked as hex rows while each is a whole line of its own: text that
// goes on on the last row unmarks it, as does a split into pieces; a snapshot keeps the marks.
TEST(LineStoreTest, MarksRowsAddedAtOnceWhileEachIsAWholeLineOfItsOwn)
{
    LineStore store(100, 1u << 20, 8, 16);
    store.addLine(QStringLiteral("**12**"));
    store.addLines("41 42 \r\n43 ");
    store.appendText("text\r\nopen");
    store.addLines("44 45 46 \r\n47 ");
    store.appendText("more");
    store.addLines("48 ");
    const std::vector<std::pair<std::string, bool>> expected{
        {"**12**", false},   {"41 42 ", true}, {"43 ", true},      {"text", false}, {"open", false},
        {"44 45 46", false}, {" ", false},     {"47 more", false}, {"48 ", true}};
    const auto marks = [](const LineStore& lines) {
        std::vector<std::pair<std::string, bool>> told;
        for (std::uint64_t id = lines.firstId(); id < lines.endId(); ++id)
            told.emplace_back(lines.line(id).toByteArray().toStdString(), lines.isHexRow(id));
        return told;
    };
    EXPECT_EQ(marks(store), expected) << "pieces of 8: the row of 9 is split";
    EXPECT_EQ(marks(*store.snapshot(store.start(), store.end())), expected);
}

namespace
{
// All a store tells of lines first to last, a line a string, to hold a snapshot against.
std::vector<std::string> linesAsTold(const LineStore& store, std::uint64_t first,
                                     std::uint64_t last)
{
    std::vector<std::string> lines;
    for (std::uint64_t id = first; id <= last; ++id) {
        const AnsiAttrs attrs = store.startAttrs(id);
        std::ostringstream told;
        told << store.line(id).toByteArray().toStdString() << " | "
             << (store.hasTime(id) ? store.time(id) : -1) << ' ' << store.continuesPrevious(id)
             << store.startsDay(id) << store.hasTab(id) << store.hasEscape(id) << ' '
             << store.cells(id) << ' ' << int(attrs.foreground) << int(attrs.background)
             << attrs.bold;
        lines.push_back(told.str());
    }
    return lines;
}
} // namespace

// A snapshot shares the blocks of records no line can change any more and copies the newest
// line's block. Read on another thread, it must tell what the store told while the store goes on
// here: the open line continued, lines dropped past the cap with their blocks, blocks reused, a
// clear. The open line sits at each place in a block, the first and the last included, with and
// without bytes and a time of its own.
TEST(LineStoreSnapshotTest, TellsWhatTheStoreToldWhileItGoesOnWhereverTheOpenLineSits)
{
    constexpr std::size_t kBlock = 4;
    const LineTime hour = 3'600'000;
    for (std::uint64_t closed = 0; closed <= 2 * kBlock; ++closed) {
        LineStore store(3 * kBlock, 1u << 20, 8, 16, kBlock);
        for (std::uint64_t i = 0; i < closed; ++i)
            store.appendText("\x1B[3" + QByteArray::number(i % 8) + "m\t" + QByteArray::number(i) +
                                 "\r\n",
                             LineTime(i) * 9 * hour);
        if (closed % 2)
            store.appendText("op", 100 * hour);
        struct Taken {
            std::unique_ptr<const LineStore> snapshot;
            std::uint64_t first, last;
            std::vector<std::string> told;
        };
        std::vector<Taken> taken;
        const std::uint64_t first = store.firstId(), last = store.lastId();
        for (const auto& [from, to] : {std::pair(first, last), std::pair(last, last),
                                       std::pair(first, last - (last > first ? 1 : 0))}) {
            taken.push_back({store.snapshot({from, 0}, {to, store.line(to).size()}), from, to,
                             linesAsTold(store, from, to)});
        }
        const auto check = [&taken] {
            for (const Taken& each : taken)
                EXPECT_EQ(linesAsTold(*each.snapshot, each.first, each.last), each.told);
        };
        std::thread reader(check);
        store.appendText("en\t\x1B[1mlonger than a piece\r\n", 200 * hour);
        for (int i = 0; i < int(5 * kBlock); ++i)
            store.appendText("later " + QByteArray::number(i) + "\r\n", 300 * hour);
        store.clear();
        for (int i = 0; i < int(2 * kBlock); ++i)
            store.appendText("\x1B[44mafter " + QByteArray::number(i) + "\r\n", 400 * hour);
        reader.join();
        SCOPED_TRACE(closed);
        ASSERT_GT(store.firstId(), last) << "the snapshots' lines must be gone";
        check();
    }
}
