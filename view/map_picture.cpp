#include "map_picture.h"

#include "map_style.h"
#include "parallel_map_painter.h"

#include <QPainter>
#include <QPen>

namespace quenby {

std::optional<MapView> FitToDocument(const Document& document, int width, int height, double previousScale)
{
    const std::optional<TRect>& extent = document.Extent();
    if (!extent)
        return std::nullopt;
    return FitToExtent(*extent, width, height, previousScale);
}

void DrawMapFrame(QPainter& canvas, int width, int height)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(Qt::black, 0));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(0, 0, width - 1, height - 1);
    canvas.restore();
}

QImage MapPicture(const Document& document, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    const MapView view = FitToDocument(document, width, height, 0).value_or(MapView{0, 0, 0, width, height});
    ParallelMapPainter().Paint(picture, document.Layers(), view);
    // The box shows its buffer unchanged, so the buffer framed is the box's picture.
    QPainter canvas(&picture);
    DrawMapFrame(canvas, width, height);
    return picture;
}

} // namespace quenby
