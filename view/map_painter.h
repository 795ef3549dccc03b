#pragma once

#include "map_layers.h"
#include "view_transform.h"

#include <QPoint>
#include <QRgb>

#include <vector>

class QImage;
class QPainter;

namespace quenby {

// Background of the map: red 166, green 202, blue 240.
inline constexpr QRgb MapBackgroundColor = 0xFFA6CAF0;

// Draws the shown list of a document into an image: white polygons with black outlines, black
// polylines, or small white circles with black outlines for points, on the background colour.
// Needs no widget. Keep one painter for many paints: its point buffer is reused.
class MapPainter {
public:
    // Fills the box (0, 0, view.Width, view.Height) of target with the background, then draws
    // the shown list of layers as view sees it. Nothing but the background while view.Scale
    // is not positive. Records whose bounds miss the view are skipped before any point of
    // theirs is converted.
    void Paint(QImage& target, const MapLayers& layers, const MapView& view);

private:
    template <typename List>
    void DrawPolys(QPainter& painter, const List& list, const TRect& v, const MapView& view, bool filled);
    void DrawPoints(QPainter& painter, const TESRIPointList& list, const TRect& v, const MapView& view);
    std::vector<QPoint> ScreenPoints; // the part being drawn, in box pixels
    const MapLayers* layers_ = nullptr; // of the paint under way
};

} // namespace quenby
