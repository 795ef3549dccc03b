#include "view/cursor_readout.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

CoordinateSystem System(CoordinateSystemKind kind, const char* unit)
{
    return {"test", std::nullopt, kind, unit, 1.0};
}

// Views of 200 x 100 pixels; pixels (0, 0), (50, 25) and (200, 100) lie at exact fractions of
// the view, so the expected positions follow by hand from centre and scale.
TEST(CursorReadout, PositionAndPixelSizeInTheFilesUnits)
{
    const CoordinateReading degrees{6, System(CoordinateSystemKind::Geographic, "Degree"), false};
    const CoordinateReading fittedMetres{2, System(CoordinateSystemKind::Projected, "metre"), false};
    const CoordinateReading feet{6, System(CoordinateSystemKind::Projected, "US survey foot"), false};
    const CoordinateReading noSystem{6, std::nullopt, false};
    const CoordinateReading wraps{6, System(CoordinateSystemKind::Projected, "metre"), true};
    // Scales are powers of two, so that the view's edges come out exact.
    // 1 px = 8192 map units: the view from -79.8192 to -78.1808 degrees and 34.5904 to 35.4096
    const MapView nc{0x1p-13, -79000000, 35000000, 200, 100};
    // 1 px = 128 hundredths of a metre, centred on 500000 m E, 4000000 m N
    const MapView utm{0x1p-7, 50000000, 400000000, 200, 100};
    // 1 px = 1024 millionths of a foot, centred on (1000 ft, 2000 ft)
    const MapView statePlane{0x1p-10, 1000000000, 2000000000, 200, 100};
    const struct {
        const char* what;
        MapView view;
        int x, y;
        const CoordinateReading& reading;
        const char* position;
        const char* pixel;
    } cases[] = {
        {"degrees, top left", nc, 0, 0, degrees, "X -79.819200, Y 35.409600 degrees", "1 px = 0.008192 degrees"},
        {"degrees, inside", nc, 50, 25, degrees, "X -79.409600, Y 35.204800 degrees", "1 px = 0.008192 degrees"},
        {"degrees, bottom right", nc, 200, 100, degrees, "X -78.180800, Y 34.590400 degrees",
         "1 px = 0.008192 degrees"},
        {"degrees, zoomed in 16 times", {0x1p-9, -79000000, 35000000, 200, 100}, 50, 25, degrees,
         "X -79.025600, Y 35.012800 degrees", "1 px = 0.000512 degrees"},
        {"fitted metres keep their two decimals", utm, 50, 25, fittedMetres, "X 499936.00, Y 4000032.00 metre",
         "1 px = 1.28 metre"},
        {"US feet", statePlane, 50, 25, feet, "X 999.948800, Y 2000.025600 US survey foot",
         "1 px = 0.001024 US survey foot"},
        {"no coordinate system", nc, 50, 25, noSystem, "X -79.409600, Y 35.204800 units", "1 px = 0.008192 units"},
        {"a map that wraps", utm, 50, 25, wraps, "Position unknown: the map wraps around", "1 px = 0.000128 metre"},
        {"no view yet", {0, 0, 0, 200, 100}, 50, 25, degrees, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CursorPositionText(c.view, c.x, c.y, c.reading).toStdString(), c.position);
        EXPECT_EQ(PixelSizeText(c.view, c.reading).toStdString(), c.pixel);
    }
}

} // namespace
} // namespace quenby
