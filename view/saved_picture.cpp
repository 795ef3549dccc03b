/*
 * Renders the map into an image of a chosen size, independent of the box on screen. The view is
 * first rescaled to that size, then map, highlight and frame are painted in turn over one another.
 */
#include "saved_picture.h"

#include "highlight_painter.h"
#include "map_picture.h"
#include "parallel_map_painter.h"

#include <QPainter>

#include <algorithm>

namespace quenby {

MapView ViewForPictureSize(const MapView& view, QSize size)
{
    MapView sized = view;
    sized.Width = size.width();
    sized.Height = size.height();
    if (view.Width > 0 && view.Height > 0 && QSize(view.Width, view.Height) != size) {
        // The smaller ratio keeps the whole old view visible: from 800 x 600 to 1600 x 900 the
        // ratios are 2 and 1.5, so 1.5 is used and more map shows at the sides.
        const double factor = std::min(static_cast<double>(size.width()) / view.Width,
                                       static_cast<double>(size.height()) / view.Height);
        sized.Scale = view.Scale * factor;
    }
    return sized;
}

QImage SavedMapPicture(const MapLayers& layers, const MapView& view, std::optional<int> selected, QSize size,
                       bool smoothEdges)
{
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    // One mapping for the picture and its highlight, as the map box draws its buffer.
    const ScreenMapping mapping = ScreenMapping(ViewForPictureSize(view, size)).ForPicture({1, smoothEdges});
    ParallelMapPainter().Paint(picture, layers, mapping);
    if (selected)
        DrawHighlight(picture, layers, mapping, *selected);
    // Opened only now because a QImage takes one active QPainter at a time.
    QPainter canvas(&picture);
    DrawMapFrame(canvas, size.width(), size.height());
    return picture;
}

} // namespace quenby
