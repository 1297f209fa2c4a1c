/*
 * Checks MarkedLines, a set of marked line ids that is changed by ranges and walked in both
 * directions. One table replays a list of steps on an empty set and compares what is left through
 * ids, isEmpty and contains. The other marks single lines and asks for the nearest mark after and
 * before a place.
 */
#include "log/markedlines.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// One call on the marks. Toggle uses first and last, both inclusive; DropBefore uses only first,
// and Clear uses neither.
struct Step {
    enum class Op { Toggle, DropBefore, Clear } op;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

Step toggle(std::uint64_t first, std::uint64_t last)
{
    return {Step::Op::Toggle, first, last};
}

Step dropBefore(std::uint64_t firstId)
{
    return {Step::Op::DropBefore, firstId};
}

struct MarksCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::uint64_t> marked;
};

// GoogleTest finds this by the argument's type and prints the case name in failures.
void PrintTo(const MarksCase& marksCase, std::ostream* out)
{
    *out << marksCase.name;
}

class MarkedLinesSteps : public ::testing::TestWithParam<MarksCase>
{
};

TEST_P(MarkedLinesSteps, LeaveExactlyTheseLinesMarked)
{
    MarkedLines marks;
    for (const Step& step : GetParam().steps) {
        if (step.op == Step::Op::Toggle)
            marks.toggle(step.first, step.last);
        else if (step.op == Step::Op::DropBefore)
            marks.dropBefore(step.first);
        else
            marks.clear();
    }
    // The expected ids must be in ascending order, as the comparison with ids() is element by
    // element.
    const std::vector<std::uint64_t>& expected = GetParam().marked;
    EXPECT_EQ(marks.ids(), expected);
    EXPECT_EQ(marks.isEmpty(), expected.empty());
    // Asks about unmarked ids too, so a range that spreads too far is noticed. Ids in the table
    // have to stay below 16 to be covered here.
    for (std::uint64_t id = 0; id < 16; ++id) {
        const bool inExpected = std::find(expected.begin(), expected.end(), id) != expected.end();
        EXPECT_EQ(marks.contains(id), inExpected) << "line " << id;
    }
}

// A toggle unmarks its range only if every line in it is marked; otherwise it marks the whole
// range. With 2 to 8 marked, toggling 4 to 5 splits the run into 2, 3 and 6, 7, 8, while with only
// 4 marked, toggling 3 to 6 marks all four. dropBefore keeps the id it is given: after
// dropBefore(3) the marks 1 to 3 are down to 3.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkedLinesSteps,
    ::testing::Values(
        MarksCase{"OneLineAtTheVeryFirstId", {toggle(0, 0)}, {0}},
        MarksCase{"ARangeMarksEachOfItsLines", {toggle(3, 5)}, {3, 4, 5}},
        MarksCase{"TheSameRangeAgainUnmarksIt", {toggle(3, 5), toggle(3, 5)}, {}},
        MarksCase{"APartlyMarkedRangeIsMarkedWhole", {toggle(4, 4), toggle(3, 6)}, {3, 4, 5, 6}},
        MarksCase{
            "AWhollyMarkedPartOfARunIsUnmarked", {toggle(2, 8), toggle(4, 5)}, {2, 3, 6, 7, 8}},
        MarksCase{"MarksMadeOutOfOrderStaySorted",
                  {toggle(10, 10), toggle(1, 1), toggle(5, 6), toggle(12, 13)},
                  {1, 5, 6, 10, 12, 13}},
        MarksCase{"ARangeOverMarksAndGapsKeepsItsNeighbours",
                  {toggle(1, 1), toggle(4, 4), toggle(9, 9), toggle(3, 6)},
                  {1, 3, 4, 5, 6, 9}},
        MarksCase{
            "DroppedLinesTakeTheirMarks", {toggle(1, 3), toggle(7, 7), dropBefore(3)}, {3, 7}},
        MarksCase{"DroppingWhereNoMarkIsKeepsThemAll", {toggle(5, 6), dropBefore(4)}, {5, 6}},
        MarksCase{"DroppingPastEveryMarkLeavesNone", {toggle(1, 2), dropBefore(10)}, {}},
        MarksCase{"MarksAfterADropGoOn", {toggle(1, 2), dropBefore(5), toggle(5, 5)}, {5}},
        MarksCase{"ClearRemovesEveryMark",
                  {toggle(1, 4), toggle(9, 9), {Step::Op::Clear}, toggle(2, 2)},
                  {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The place to start from need not be marked; nullopt is expected where there is no mark to go to.
struct GoCase {
    const char* name;
    std::vector<std::uint64_t> marked;
    std::uint64_t from;
    std::optional<std::uint64_t> next;
    std::optional<std::uint64_t> previous;
};

void PrintTo(const GoCase& goCase, std::ostream* out)
{
    *out << goCase.name;
}

class MarkedLinesGoing : public ::testing::TestWithParam<GoCase>
{
};

TEST_P(MarkedLinesGoing, ReachTheNearestMarkAndGoRoundAtTheEnds)
{
    MarkedLines marks;
    // Each id may be listed only once, since a second toggle would unmark it.
    for (std::uint64_t id : GetParam().marked)
        marks.toggle(id, id);
    EXPECT_EQ(marks.next(GetParam().from), GetParam().next);
    EXPECT_EQ(marks.previous(GetParam().from), GetParam().previous);
}

// Both directions leave out the starting line: with 3, 7 and 12 marked, going from 7 gives 12 and
// 3. Past an end they go round, so next from 12 is 3. A single mark is therefore reached again
// from itself.
INSTANTIATE_TEST_SUITE_P(Marks, MarkedLinesGoing,
                         ::testing::Values(GoCase{"BeforeTheFirst", {3, 7, 12}, 0, 3, 12},
                                           GoCase{"OnTheFirst", {3, 7, 12}, 3, 7, 12},
                                           GoCase{"BetweenTwo", {3, 7, 12}, 5, 7, 3},
                                           GoCase{"OnAMiddleOne", {3, 7, 12}, 7, 12, 3},
                                           GoCase{"OnTheLast", {3, 7, 12}, 12, 3, 7},
                                           GoCase{"AfterTheLast", {3, 7, 12}, 40, 3, 12},
                                           GoCase{"OnTheOnlyMark", {5}, 5, 5, 5},
                                           GoCase{"NoMarks", {}, 5, std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
