#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints the usual table, then for every pair it was given the ratio of the two runs' real times.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Pair {
        std::string label;
        std::string numerator; // benchmark names, without /iterations:N
        std::string denominator;
    };

    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> secondsByName_;
};
