#pragma once

#include "map_layers.h"
#include "view_transform.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace quenby {

// The view that shows in a picture of size what view shows in its box: the same centre, the
// scale changed so that the box's whole part of the map fits (at the box's size, view itself).
MapView ViewForPictureSize(const MapView& view, QSize size);

// The map of layers as a box showing view shows it, at size: the picture, the selected record's
// highlight when there is one, and the frame, edges smoothed or not as the box draws them, one
// pixel per box pixel. A null image when there is no memory for it. Rethrows what the painter
// throws.
QImage SavedMapPicture(const MapLayers& layers, const MapView& view, std::optional<int> selected, QSize size,
                       bool smoothEdges = false);

} // namespace quenby
