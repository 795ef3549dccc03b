#pragma once

#include "map_layers.h"
#include "view_transform.h"

#include <QPoint>

#include <optional>

namespace quenby {

// Pixels from a polyline within which a click still picks it.
inline constexpr int PolylineReach = 3;

// The record of the shown list under box pixel `pixel` as mapping places the map, pixels as the map painter
// rasterises them: of the polygons, the last one painted whose area contains the pixel by the
// even-odd rule over all its parts (a hole ring's inside belongs to none of it) or whose outline
// is drawn there; of the polylines, the last one painted that passes within PolylineReach
// pixels; of the points, the last marker covering the pixel.
// Its index in the shown list; nullopt for empty map, a pixel outside the box or no fitted view.
// Only records whose bounds reach the pixel are looked at point by point.
std::optional<int> IdentifyAt(const MapLayers& layers, const ScreenMapping& mapping, QPoint pixel);

} // namespace quenby
