/*
 * Gives the middle value of a list, or 0 for none, sorting a copy so the caller's order stays.
 */
#pragma once

#include <algorithm>
#include <vector>

namespace quenby::bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace quenby::bench
