#pragma once

#include "map_layers.h"
#include "view_transform.h"

#include <QRgb>

class QImage;
class QPainter;

namespace quenby {

// The selected record's colour: an orange-red that stands out on the sky-blue background and on
// white polygons alike.
inline constexpr QRgb HighlightColor = 0xFFFF4500;
// Width in pixels of the selected polygon's outline and of the selected polyline.
inline constexpr int HighlightWidth = 2;

// Draws record recordIndex of the shown list of layers again over a map already painted into
// buffer as mapping places it: each part of a polygon as a HighlightWidth outline, each part of a
// polyline as a HighlightWidth line, a point as a filled circle twice the marker's size, all in
// HighlightColor. Nothing for an index outside the list, a record out of view or no fitted view.
// Widths and sizes are those of the mapping's picture style, drawn in buffer's device pixels.
void DrawHighlight(QImage& buffer, const MapLayers& layers, const ScreenMapping& mapping, int recordIndex);
// The same with painter, whose origin is the view's top-left corner and whose unit is the
// mapping's pixel; its state is kept.
void DrawHighlight(QPainter& painter, const MapLayers& layers, const ScreenMapping& mapping, int recordIndex);

} // namespace quenby
