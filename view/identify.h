#pragma once

#include "map_layers.h"
#include "view_transform.h"

#include <QPoint>

#include <optional>

namespace quenby {

// Pixels from a polyline within which a click still picks it.
inline constexpr int PolylineReach = 3;

// The record of the shown list that box pixel `pixel` shows under view, as the map painter
// draws it: of the polygons, the last one painted whose drawing covers the pixel (each part its
// own polygon filled even-odd, its outline included); of the polylines, the last one painted
// that passes within PolylineReach pixels; of the points, the last marker covering the pixel.
// Its index in the shown list; nullopt for empty map, a pixel outside the box or no fitted view.
// Only records whose bounds reach the pixel are looked at point by point.
std::optional<int> IdentifyAt(const MapLayers& layers, const MapView& view, QPoint pixel);

} // namespace quenby
