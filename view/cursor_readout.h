#pragma once

#include "view_transform.h"

#include "crs/coordinate_system.h"

#include <QString>

#include <optional>

namespace quenby {

// How the map's coordinates read in the file's own units.
struct CoordinateReading {
    int CoordinateExponent = 6;                 // map units are file units times 10^this
    std::optional<CoordinateSystem> System;     // of the .prj file, when understood
    bool Wraps = false;                         // the map wraps around: map units are folded
};

// "X -79.123456, Y 35.987654 degrees" for box pixel (x, y) of view: degrees with six decimals
// for a geographic system, else the unit's name ("metre", "US survey foot"; "units" when
// the file names none) with as many decimals as the map units hold. Empty before the first fit;
// a note instead of a position when the map wraps.
QString CursorPositionText(const MapView& view, int x, int y, const CoordinateReading& reading);

// "1 px = 0.001234 degrees": the size of one pixel of view in the file's unit, four
// significant digits. Empty before the first fit.
QString PixelSizeText(const MapView& view, const CoordinateReading& reading);

} // namespace quenby
