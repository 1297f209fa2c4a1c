#include "log/linelayout.h"
#include "log/linestore.h"
#include "log/logsearch.h"
#include "record/recordtext.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{

// How a store shows with colours, in two forms. By line: each run of text as
// <foreground.background.bold> and its bytes where it has colours, the bytes alone where it has
// none; lines joined by LF. By piece: every byte shown, with its colours where they change, a
// line's pieces joined without a break. Each piece's width is what its layout gives.
enum class Shown { ByLine, ByPiece };
std::string shownWithColours(const LineStore& store, Shown form)
{
    std::string shown;
    AnsiAttrs attrs;
    for (std::uint64_t id = store.firstId(); id <= store.lastId(); ++id) {
        if (id > store.firstId() && (form == Shown::ByLine || !store.continuesPrevious(id)))
            shown += '\n';
        const QByteArrayView line = store.line(id);
        const LineLayout layout(line, store.startParser(id), true);
        EXPECT_EQ(store.cells(id), layout.width()) << id;
        for (const LineLayout::Run& run : layout.runs()) {
            if (run.kind == LineLayout::Kind::Hidden)
                continue;
            if (run.attrs != (form == Shown::ByLine ? AnsiAttrs() : attrs))
                shown += '<' + std::to_string(run.attrs.foreground) + '.' +
                         std::to_string(run.attrs.background) + '.' +
                         std::to_string(int(run.attrs.bold)) + '>';
            attrs = run.attrs;
            shown += line.sliced(run.column, run.bytes).toByteArray().toStdString();
        }
    }
    return shown;
}

std::string shownRuns(const LineStore& store)
{
    return shownWithColours(store, Shown::ByLine);
}

std::string withoutTags(const std::string& runs)
{
    std::string text;
    bool inTag = false;
    for (const char c : runs) {
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag)
            text += c;
    }
    return text;
}

struct SgrCase {
    const char* name;
    std::vector<std::string> blocks; // each as the device sent it
    std::string runs;                // shownRuns()
};

void PrintTo(const SgrCase& value, std::ostream* out)
{
    *out << value.name;
}

class SgrSequences : public testing::TestWithParam<SgrCase>
{
};

// The colours drawn, the text that copy and the record give, and the widths wrapping counts, all
// from the same bytes as they arrive block by block.
TEST_P(SgrSequences, GiveTheColourRunsAndTheTextWithoutThem)
{
    LineStore store;
    RecordText record;
    record.setSequencesHidden(true);
    QByteArray recorded;
    for (const std::string& block : GetParam().blocks) {
        store.appendText(QByteArray::fromStdString(block));
        recorded += record.text(QByteArray::fromStdString(block), 0);
    }
    EXPECT_EQ(shownRuns(store), GetParam().runs);
    const std::string text = withoutTags(GetParam().runs);
    EXPECT_EQ(store.text(store.start(), store.end(), {}, true).toStdString(), text);
    EXPECT_EQ(recorded.toStdString(), text);
    // Without colours every byte is kept.
    std::string all;
    for (const std::string& block : GetParam().blocks)
        all += block;
    std::erase(all, '\r');
    EXPECT_EQ(store.text(store.start(), store.end()).toStdString(), all);
}

const std::string kLong = "\x1b[" + [] {
    std::string ones;
    for (int i = 0; i < 499; ++i)
        ones += "1;";
    return ones;
}() + "34mx";

INSTANTIATE_TEST_SUITE_P(
    Table, SgrSequences,
    testing::Values(
        SgrCase{"plain", {"abc"}, "abc"},
        SgrCase{"firmware log level",
                {"\x1b[0;32mI (123) wifi: ok\x1b[0m\r\nE (124) x\r\n"},
                "<3.0.0>I (123) wifi: ok\nE (124) x\n"},
        SgrCase{"split across two blocks", {"a\x1b[3", "1mred"}, "a<2.0.0>red"},
        SgrCase{"ESC at the very end of a block", {"a\x1b", "[31mb"}, "a<2.0.0>b"},
        SgrCase{"carries across line breaks until reset",
                {"\x1b[33mone\r\ntwo\x1b[0m\r\nthree"},
                "<4.0.0>one\n<4.0.0>two\nthree"},
        SgrCase{"bright colours and backgrounds, reset by 39 and 49",
                {"\x1b[91;104mx\x1b[39my\x1b[49mz"},
                "<10.13.0>x<0.13.0>yz"},
        SgrCase{"empty parameters reset", {"\x1b[31mA\x1b[mB\x1b[1;;32mC"}, "<2.0.0>AB<3.0.0>C"},
        SgrCase{"bold brightens, 22 ends it", {"\x1b[1;36mA\x1b[22mB"}, "<7.0.1>A<7.0.0>B"},
        SgrCase{"256 colours and true colour hidden and ignored",
                {"\x1b[38;5;196mX\x1b[48;2;10;20;30mY\x1b[38;5;1;31mZ\x1b[38;2;1;2;3;1mW"},
                "XY<2.0.0>Z<2.0.1>W"},
        SgrCase{"a sequence 1,000 bytes long", {kLong}, "<5.0.1>x"},
        SgrCase{"cursor moves and erases are hidden and do nothing",
                {"\x1b[2J\x1b[1;1Hab\x1b[K\x1b[?25lc\x1b(Bd\x1b"
                 "7e"},
                "abcde"},
        SgrCase{"a title string ends at BEL or at ESC backslash",
                {"\x1b]0;title\x07ok\x1b]2;t\x1b\\!"},
                "ok!"},
        SgrCase{"ESC ESC starts again", {"\x1b\x1b[32mG"}, "<3.0.0>G"},
        SgrCase{"a control byte ends a malformed sequence and shows",
                {"\x1b[31\x01m\x1b[32\tn"},
                "\x01m\tn"},
        SgrCase{"an unfinished sequence ends at the line's break",
                {"\x1b[34mab\x1b[3\r\n1mc"},
                "<5.0.0>ab\n<5.0.0>1mc"}));

// A separator line (added whole) and a clear end every colour.
TEST(AnsiColoursTest, AddedLinesAndClearResetTheColours)
{
    LineStore store;
    store.appendText("\x1b[31mred");
    store.addLine(QStringLiteral("____"));
    store.appendText("after\r\n\x1b[32mgreen\r\n");
    store.addLine(QStringLiteral("****"));
    store.appendText("x");
    EXPECT_EQ(shownRuns(store), "<2.0.0>red\n____after\n<3.0.0>green\n****\nx");
    store.appendText("\x1b[35m");
    store.clear();
    store.appendText("y");
    EXPECT_EQ(shownRuns(store), "y");
}

// TABs reach the next multiple of eight cells, counting only what shows.
TEST(AnsiColoursTest, TabStopsCountTheCellsShown)
{
    struct Case {
        const char* line;
        bool colours;
        qsizetype width;
        std::vector<qsizetype> cells; // of each column, and of the end
    };
    for (const Case& c : {
             Case{"\tx", true, 9, {0, 8, 9}},
             Case{"abcdefg\tx", true, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
             Case{"abcdefgh\tx", true, 17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17}},
             Case{"\x1b[1mab\tc", true, 9, {0, 0, 0, 0, 0, 1, 2, 8, 9}},
             Case{"\x1b[1mab\tc", false, 9, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
         }) {
        SCOPED_TRACE(c.line);
        const QByteArrayView line(c.line);
        const LineLayout layout(line, AnsiParser(), c.colours);
        EXPECT_EQ(layout.width(), c.width);
        for (qsizetype column = 0; column <= line.size(); ++column)
            EXPECT_EQ(layout.cellOf(column), c.cells[std::size_t(column)]) << column;
        if (!c.colours) {
            EXPECT_EQ(LineLayout::tabbedWidth(line), c.width);
        }
    }
    // A click in a TAB's left half is before it, in its right half after it.
    const LineLayout layout("a\tb", AnsiParser(), true);
    EXPECT_EQ(layout.columnAt(2.0), std::pair(qsizetype(1), false));
    EXPECT_EQ(layout.columnAt(6.0), std::pair(qsizetype(1), true));
    EXPECT_EQ(layout.columnAt(8.2), std::pair(qsizetype(2), false));
    EXPECT_EQ(layout.columnFrom(3), 2);
    EXPECT_EQ(layout.columnFrom(1), 1);
}

} // namespace

namespace
{

// The search finds the text as it shows: across a hidden sequence, and not in its letters; with
// the sequences shown it finds them as bytes.
TEST(AnsiColoursTest, SearchFindsTheTextAsItShows)
{
    LineStore store;
    store.appendText("ab\x1b[31mcd 31m\r\n\x1b[1mABC");
    LogSearch search;
    search.setQuery(QStringLiteral("bc"), false);
    search.scan(store, std::chrono::seconds(1));
    ASSERT_EQ(search.count(), 2u);
    const std::uint64_t first = store.firstId();
    EXPECT_EQ(search.matchesIn(store, first),
              (std::vector<std::pair<qsizetype, qsizetype>>{{1, 8}}));
    EXPECT_EQ(search.next(store, {first, 1}), (LogPosition{first + 1, 5}));
    search.setQuery(QStringLiteral("31m"), true);
    search.scan(store, std::chrono::seconds(1));
    EXPECT_EQ(search.count(), 1u);
    search.setSequencesHidden(false);
    search.scan(store, std::chrono::seconds(1));
    EXPECT_EQ(search.count(), 2u);
}

std::string shownBytes(const LineStore& store)
{
    return shownWithColours(store, Shown::ByPiece);
}

// The place offset bytes into the log's first line, which may run over several pieces.
LogPosition placeOf(const LineStore& store, qsizetype offset)
{
    std::uint64_t id = store.firstId();
    while (offset >= store.line(id).size() && id < store.lastId() &&
           store.continuesPrevious(id + 1))
        offset -= store.line(id++).size();
    return {id, offset};
}

// And back: how many bytes into the first line a place in it is.
qsizetype offsetOf(const LineStore& store, LogPosition at)
{
    qsizetype offset = at.column;
    for (std::uint64_t id = store.firstId(); id < at.line; ++id)
        offset += store.line(id).size();
    return offset;
}

// Where a query of one byte is found, as offsets into the first line, and the matches after it.
std::vector<qsizetype> found(const LineStore& store, char byte, std::size_t* count)
{
    LogSearch search;
    search.setQuery(QString(QChar::fromLatin1(byte)), true);
    search.scan(store, std::chrono::seconds(10));
    *count = search.count();
    std::vector<qsizetype> offsets;
    for (std::uint64_t id = store.firstId(); id <= store.lastId(); ++id) {
        if (id > store.firstId() && !store.continuesPrevious(id))
            break;
        for (const auto& [from, to] : search.matchesIn(store, id))
            offsets.push_back(offsetOf(store, {id, from}));
    }
    return offsets;
}

struct CutCase {
    const char* name;
    std::size_t piece;
    std::size_t sequences; // how many of the table's sequences: a long line costs its length
};

void PrintTo(const CutCase& value, std::ostream* out)
{
    *out << value.name;
}

class SequenceAcrossPieces : public testing::TestWithParam<CutCase>
{
};

// A line longer than a piece is kept in pieces; an escape sequence whose bytes a piece's end cuts
// is still one sequence: for a sequence starting at every place around the cut, the colours and
// widths the view lays out, the text copy gives (from the start and from every place around the
// cut), and what find finds are those of the same line kept whole, and the record's text.
TEST_P(SequenceAcrossPieces, ReadsAsTheSameLineKeptWhole)
{
    const qsizetype piece = qsizetype(GetParam().piece);
    // The first two also in the line as long as the store cuts it.
    const std::vector<std::string> sequences{"\x1b[31m",
                                             "\x1b]0;title\x07",
                                             "\x1b[1;32m",
                                             "\x1b[38;5;196m",
                                             "\x1b[?25l",
                                             "\x1b]2;t\x1b\\",
                                             "\x1b(B",
                                             "\x1b"
                                             "7",
                                             "\x1b\x1b[35m"};
    for (const std::string& sequence :
         std::span(sequences).first(std::min(sequences.size(), GetParam().sequences))) {
        for (qsizetype start = piece - qsizetype(sequence.size()) - 1; start <= piece + 1;
             ++start) {
            SCOPED_TRACE(QByteArray::fromStdString(sequence).toPercentEncoding().toStdString() +
                         " at " + std::to_string(start));
            // The colours the sequence sets carry on to the next line.
            const QByteArray line =
                QByteArray(start, '.') + QByteArray::fromStdString(sequence) + "after\r\nnext\r\n";
            LineStore cut(100, 1u << 24, std::size_t(piece), std::size_t(piece));
            LineStore whole(100, 1u << 24, 1u << 20, 1u << 20);
            RecordText record;
            record.setSequencesHidden(true);
            QByteArray recorded;
            for (qsizetype at = 0; at < line.size(); at += 64) {
                cut.appendText(line.sliced(at, std::min<qsizetype>(64, line.size() - at)));
                whole.appendText(line.sliced(at, std::min<qsizetype>(64, line.size() - at)));
                recorded +=
                    record.text(line.sliced(at, std::min<qsizetype>(64, line.size() - at)), 0);
            }
            ASSERT_TRUE(cut.continuesPrevious(cut.firstId() + 1)) << "the line was not cut";

            EXPECT_EQ(shownBytes(cut), shownBytes(whole));
            const QString text = whole.text(whole.start(), whole.end(), {}, true);
            EXPECT_EQ(cut.text(cut.start(), cut.end(), {}, true).toStdString(), text.toStdString());
            EXPECT_EQ(text.toStdString(), recorded.toStdString());
            for (qsizetype from = start - 1; from <= start + qsizetype(sequence.size()) + 1;
                 ++from) {
                EXPECT_EQ(cut.text(placeOf(cut, from), cut.end(), {}, true).toStdString(),
                          whole.text(placeOf(whole, from), whole.end(), {}, true).toStdString())
                    << "from " << from;
            }
            QByteArray bytes = line;
            std::sort(bytes.begin(), bytes.end());
            bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
            for (const char byte : bytes) {
                if (byte == '\r' || byte == '\n' || byte == '\x1b' || byte == '.')
                    continue;
                std::size_t cutCount = 0;
                std::size_t wholeCount = 0;
                EXPECT_EQ(found(cut, byte, &cutCount), found(whole, byte, &wholeCount)) << byte;
                EXPECT_EQ(cutCount, wholeCount) << byte;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, SequenceAcrossPieces,
                         testing::Values(CutCase{"small", 16, 100},
                                         CutCase{"asKept", LineStore::kDefaultMaxPiece, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
