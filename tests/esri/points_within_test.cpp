#include "esri/points_within.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace quenby {
namespace {

TEST(PointsWithin, EveryPointIsCheckedAgainstAllFourEdges)
{
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    const TRect bounds{-5, 20, 10, -3}; // left, top, right, bottom
    // Points on the edges and corners are inside.
    const std::vector<TPoint> inside{{-5, -3}, {10, 20}, {-5, 20}, {10, -3}, {0, 0}, {3, 7}, {-5, 5}};
    const TPoint outsiders[] = {{-6, 0}, {11, 0}, {0, 21}, {0, -4}, {Min, Min}, {Max, Max}, {Min, 0}, {0, Max}};
    for (std::size_t count = 0; count <= inside.size(); ++count) {
        const std::vector<TPoint> points(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_TRUE(AllWithin(points, bounds)) << count << " points";
        // One point outside, at every place in lists of even and odd lengths.
        for (std::size_t at = 0; at <= count; ++at)
            for (const TPoint outsider : outsiders) {
                std::vector<TPoint> with = points;
                with.insert(with.begin() + static_cast<std::ptrdiff_t>(at), outsider);
                EXPECT_FALSE(AllWithin(with, bounds))
                    << outsider.X << "," << outsider.Y << " at " << at << " of " << with.size();
            }
    }
    const TRect everything{Min, Max, Max, Min};
    EXPECT_TRUE(AllWithin(outsiders, everything));
}

} // namespace
} // namespace quenby
