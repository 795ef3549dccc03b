#pragma once

#include "map_layers.h"
#include "view_transform.h"

#include "esri/geometry.h"

#include <optional>

namespace quenby {

// The most of the map box's width or height that a record zoomed to takes: a tenth of the box
// stays free on each side.
inline constexpr double ZoomedRecordShare = 0.8;

// The bounds of record index of the shown list in map units: a polygon's or polyline's Bounds as
// read, a point as a box of no size. nullopt for an index outside the list.
std::optional<TRect> RecordBounds(const MapLayers& layers, int index);

// view centred on the middle of bounds, at the scale that fits them into ZoomedRecordShare of the
// box's width and height, held within the wheel's limits (LowerScaleLimit, UpperScaleLimit). A
// side of no size is left out of the fit; bounds of no size at all, a box of no size or no
// fitted view keep view's scale and only move the centre.
MapView ZoomToBounds(const MapView& view, const TRect& bounds);

// view unchanged when bounds lie wholly inside what it shows; otherwise view moved so that its
// centre is the middle of bounds, the scale kept. A view not yet fitted only moves the centre.
MapView PanToBounds(const MapView& view, const TRect& bounds);

} // namespace quenby
