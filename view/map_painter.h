#pragma once

#include "map_layers.h"
#include "map_style.h"
#include "view_transform.h"

#include <QPoint>

#include <vector>

class QImage;
class QPainter;

namespace quenby {

// The plain one-thread painter, kept as the reference the window's painter (ParallelMapPainter)
// is checked and measured against. Draws the shown list of a document into an image: white
// polygons with black outlines, black polylines, or small white circles with black outlines for
// points, on the background colour. Keep one painter for many paints: its point buffer is reused.
class MapPainter {
public:
    // Fills the box (0, 0, view.Width, view.Height) of target with the background, then draws
    // the shown list of layers as view sees it, in target's device pixels for a mapping made
    // ForPicture. Nothing but the background while view.Scale
    // is not positive. Records whose bounds miss the view are skipped before any point of
    // theirs is converted, and so are records the mapping does not draw.
    void Paint(QImage& target, const MapLayers& layers, const ScreenMapping& mapping);
    void Paint(QImage& target, const MapLayers& layers, const MapView& view)
    {
        Paint(target, layers, ScreenMapping(view));
    }

private:
    template <typename List>
    void DrawPolys(QPainter& painter, const List& list, const ScreenMapping& mapping, bool filled);
    void DrawPoints(QPainter& painter, const TESRIPointList& list, const ScreenMapping& mapping);
    std::vector<QPoint> ScreenPoints; // the part being drawn, in box pixels
};

} // namespace quenby
