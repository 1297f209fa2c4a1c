#include "device/pollresult.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{
struct PollCase {
    int result;
    PollOutcome expected;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const PollCase& pollCase, std::ostream* out)
{
    *out << pollCase.result;
}

class PollResultTest : public ::testing::TestWithParam<PollCase>
{
};

TEST_P(PollResultTest, SortsTheResultAsTheWorkerHandlesIt)
{
    EXPECT_EQ(classifyPollResult(GetParam().result), GetParam().expected);
}

// Linux numbers: a time-out is -110; -116 (the time-out of another platform's build) is ESTALE
// here and must not be taken for one. -19 joins -5 and -22 so an unplug leads to a new search.
INSTANTIATE_TEST_SUITE_P(
    Table, PollResultTest,
    ::testing::Values(
        PollCase{1, PollOutcome::Data}, PollCase{64, PollOutcome::Data},
        PollCase{0, PollOutcome::Nothing}, PollCase{-110, PollOutcome::Nothing},
        PollCase{-5, PollOutcome::DeviceLost}, PollCase{-22, PollOutcome::DeviceLost},
        PollCase{-19, PollOutcome::DeviceLost}, PollCase{-32, PollOutcome::OtherError},
        PollCase{-116, PollOutcome::OtherError}, PollCase{-75, PollOutcome::OtherError},
        PollCase{-71, PollOutcome::OtherError}, PollCase{-1, PollOutcome::OtherError}),
    [](const auto& info) {
        const int result = info.param.result;
        return result < 0 ? "minus" + std::to_string(-result) : std::to_string(result);
    });
} // namespace
