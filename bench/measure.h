/*
 * Times a callable by the steady clock and reduces repeated timings to one figure, the median or
 * the minimum, with 0 for an empty list.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace quenby::bench {

// Seconds that work() takes, by the steady clock.
inline double Seconds(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy; 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace quenby::bench
