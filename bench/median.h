#pragma once

#include <algorithm>
#include <vector>

// The middle of a benchmark's rounds: one slow round on a shared machine does not move it.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
