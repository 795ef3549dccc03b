/*
 * Checks that a map height kept as a share of the window's height is turned back into whole pixels
 * by cutting, not rounding.
 */
#include "view/map_split.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

TEST(MapSplit, SharesAreCutTowardZero)
{
    struct Case {
        int mapHeight, clientHeight, newClientHeight, expected;
    };
    const Case cases[] = {
        {402, 575, 700, 489}, // the worked example
        {402, 575, 575, 402},
        {400, 575, 575, 399}, // the stored share lies just below 400/575
        {0, 575, 700, 0},
    };
    for (const Case& c : cases) {
        // For the first case 402 / 575 * 700 is about 489.39, which is cut to 489.
        const double share = static_cast<double>(c.mapHeight) / c.clientHeight;
        EXPECT_EQ(MapHeightForShare(c.newClientHeight, share), c.expected) << c.mapHeight << "/" << c.clientHeight;
    }
    EXPECT_EQ(LoadedMapHeight(575), 402);
    EXPECT_EQ(LoadedMapHeight(10), 7);
}

} // namespace
} // namespace quenby
