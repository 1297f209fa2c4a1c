/*
 * Keeps each benchmark's real time per iteration, in seconds, as its runs are reported, and at the
 * end divides those times in pairs, skipping a pair when either name has no time.
 */
#include "bench/ratioreporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregates carry the same function name and would overwrite the measured time.
        if (run.error_occurred || run.run_type != Run::RT_Iteration)
            continue;
        // Dividing takes the display unit out again.
        secondsByName_[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\nRatios of real time per block:\n");
    for (const Pair& pair : pairs_) {
        const auto numerator = secondsByName_.find(pair.numerator);
        const auto denominator = secondsByName_.find(pair.denominator);
        if (numerator == secondsByName_.end() || denominator == secondsByName_.end())
            continue;
        std::printf("  %-44s %10.1f x\n", pair.label.c_str(),
                    numerator->second / denominator->second);
    }
}
