#include "map_picture.h"

#include "map_style.h"
#include "parallel_map_painter.h"

#include <QPainter>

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
    // Four strips one box pixel wide, so that the frame is as wide as the map's outlines on a
    // screen of any device pixel ratio.
    const QColor black(Qt::black);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(QRect(0, 0, width, 1), black);
    canvas.fillRect(QRect(0, height - 1, width, 1), black);
    canvas.fillRect(QRect(0, 0, 1, height), black);
    canvas.fillRect(QRect(width - 1, 0, 1, height), black);
    canvas.restore();
}

QImage MapPicture(const Document& document, int width, int height, PictureStyle style)
{
    const MapView view = FitToDocument(document, width, height, 0).value_or(MapView{0, 0, 0, width, height});
    const ScreenMapping mapping = ScreenMapping(view).ForPicture(style);
    QImage picture(mapping.Width, mapping.Height, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(style.Ratio);
    ParallelMapPainter().Paint(picture, document.Layers(), mapping);
    // The box shows its buffer unchanged, so the buffer framed is the box's picture; the frame
    // is drawn in box pixels, as on the box.
    QPainter canvas(&picture);
    DrawMapFrame(canvas, width, height);
    return picture;
}

} // namespace quenby
