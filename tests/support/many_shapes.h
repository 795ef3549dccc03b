#pragma once

#include "support/shapefile_writer.h"

namespace quenby::test {

enum class ShapeKind { Polygons, Polylines, Points };

// A main file of count overlapping shapes of one kind scattered over 0..100 x 0..50 degrees,
// the same for the same seed: polygons of one or two rings (some rings crossing themselves),
// polylines of one or two parts, or points; every 50th polygon or polyline has a box that
// misses its points. Enough records make painters split their work into many runs.
MainFileBuilder ManyShapesFile(ShapeKind kind, int count, unsigned seed = 1);

} // namespace quenby::test
