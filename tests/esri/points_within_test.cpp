#include "esri/points_within.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        EXPECT_TRUE(CheckAgainstBounds(points, bounds).Within) << count << " points";
        // One point outside, at every place in lists of even and odd lengths.
        for (std::size_t at = 0; at <= count; ++at)
            for (const TPoint outsider : outsiders) {
                std::vector<TPoint> with = points;
                with.insert(with.begin() + static_cast<std::ptrdiff_t>(at), outsider);
                EXPECT_FALSE(CheckAgainstBounds(with, bounds).Within)
                    << outsider.X << "," << outsider.Y << " at " << at << " of " << with.size();
            }
    }
    const TRect everything{Min, Max, Max, Min};
    EXPECT_TRUE(CheckAgainstBounds(outsiders, everything).Within);
}

// Whether some point lies on each edge, with the points that touch at every place in lists of
// every length up to 7 (pairs, fours and the last odd point take different paths).
TEST(PointsWithin, EdgesReachedAcrossAndUpDown)
{
    const TRect bounds{-5, 20, 10, -3}; // left, top, right, bottom
    struct Case {
        const char* what;
        std::vector<TPoint> touching;
        bool across, upDown;
    };
    for (const Case& c : {Case{"no edge", {}, false, false},
                          Case{"left only", {{-5, 0}}, false, false},
                          Case{"left and right", {{-5, 0}, {10, 1}}, true, false},
                          Case{"bottom and top", {{0, -3}, {1, 20}}, false, true},
                          Case{"two corners", {{-5, -3}, {10, 20}}, true, true},
                          Case{"right and top", {{10, 0}, {0, 20}}, false, false},
                          Case{"x at the bottom's value, y at the right's", {{-3, 0}, {0, 10}}, false, false}}) {
        for (std::size_t count = c.touching.size(); count <= 7; ++count)
            for (std::size_t at = 0; at + c.touching.size() <= count; ++at) {
                std::vector<TPoint> points(count, TPoint{1, 2});
                std::copy(c.touching.begin(), c.touching.end(), points.begin() + static_cast<std::ptrdiff_t>(at));
                const PointsAgainstBounds check = CheckAgainstBounds(points, bounds);
                EXPECT_TRUE(check.Within) << c.what;
                EXPECT_EQ(check.ReachLeftAndRight, c.across) << c.what << ", " << count << " points from " << at;
                EXPECT_EQ(check.ReachBottomAndTop, c.upDown) << c.what << ", " << count << " points from " << at;
            }
    }
}

} // namespace
} // namespace quenby
