#include "capture/linegrep.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{

struct FilterCase {
    const char* name;
    QStringList patterns;
    bool ignoreCase;
    std::vector<QByteArray> pieces; // the output's text as it comes, UTF-8 with LF breaks
    QByteArray kept;                // the lines written while it came
    QByteArray last;                // the open line written at the end
};

void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineGrepTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(LineGrepTest, KeepsTheCompleteLinesThatMatchAnyPattern)
{
    const FilterCase& c = GetParam();
    int gaveUp = 0;
    LineGrep grep(c.patterns, c.ignoreCase, [&](const QString&) { ++gaveUp; });
    QByteArray kept;
    for (const QByteArray& piece : c.pieces)
        kept += grep.feed(piece);
    EXPECT_EQ(kept.toStdString(), c.kept.toStdString());
    EXPECT_EQ(grep.finish().toStdString(), c.last.toStdString());
    EXPECT_EQ(gaveUp, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineGrepTest,
    ::testing::Values(
        // "TESTS PASSED" comes in three pieces: it is matched whole, so "S P" finds it; the
        // other lines, and the separator, are left out.
        FilterCase{"piecesOfALine",
                   {"S P"},
                   false,
                   {"___10:00:01___\nboot\nTES", "TS ", "PASSED\nnext\n"},
                   "TESTS PASSED\n",
                   ""},
        // A line matching any of the patterns, once even where it matches several, in the order
        // the lines came.
        FilterCase{"anyPattern",
                   {"^ERR", "FAIL$", "E"},
                   false,
                   {"ERR 1\nok\nTest 2 FAIL\nFAIL at 3\nEND\n"},
                   "ERR 1\nTest 2 FAIL\nEND\n",
                   ""},
        // The separator is a line like the others: kept when it matches.
        FilterCase{"separatorThatMatches",
                   {"10:00", "^boot$"},
                   false,
                   {"___10:00:01___\nboot\nrun\n"},
                   "___10:00:01___\nboot\n",
                   ""},
        // The line without a break at the end is written as it came, when it matches.
        FilterCase{"openLineAtTheEnd", {"PASS"}, false, {"ok\nDONE PA", "SS"}, "", "DONE PASS"},
        FilterCase{"openLineNotKept", {"PASS"}, false, {"PASS\nDONE"}, "PASS\n", ""},
        // Unicode text against Unicode patterns, \w included; case counts.
        FilterCase{"cyrillic",
                   {"^Тест \\w+: ошибка", "ГОТОВО"},
                   false,
                   {"Тест один: ошибка\nТест два: ok\nготово\nГОТОВО\n"},
                   "Тест один: ошибка\nГОТОВО\n",
                   ""},
        // Matched as the terminal shows it, without the colours' sequences, and written with
        // them; a sequence's text of its own (a title) is not matched either.
        FilterCase{"withoutEscapeSequences",
                   {"Test 3: FAIL", "title"},
                   false,
                   {"\x1b[1;31mTest 3: \x1b[0mFAIL\n\x1b]0;title\x07ok\n"},
                   "\x1b[1;31mTest 3: \x1b[0mFAIL\n",
                   ""},
        // Either case, of Cyrillic letters too, when told.
        FilterCase{"ignoreCase",
                   {"^тест \\d+: ОШИБКА", "fail"},
                   true,
                   {"Тест 1: ошибка\nТест 2: ok\nFAIL\n"},
                   "Тест 1: ошибка\nFAIL\n",
                   ""},
        // An empty line is a line; only an empty pattern keeps it.
        FilterCase{"emptyLines", {"^$"}, false, {"a\n\n", "\nb\n"}, "\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern that backtracks without end on a long line gives up on it at the matcher's limit: the
// line counts as not matched, said once, and the other patterns and lines go on as before.
TEST(LineGrepLimitTest, ALineThatBacktracksPastTheLimitIsNotKeptAndSaidOnce)
{
    QStringList said;
    LineGrep grep({"(a+)+$", "^ok"}, false, [&](const QString& pattern) { said.append(pattern); });
    const QByteArray endless = QByteArray(100'000, 'a') + '!';
    const QByteArray kept = grep.feed(endless + "\nok 1\n" + endless + "\naaa\n");
    EXPECT_EQ(kept.toStdString(), "ok 1\naaa\n");
    EXPECT_EQ(said, QStringList{"(a+)+$"});
}

} // namespace
