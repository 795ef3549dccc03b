#include "map_picture.h"

#include "device_pixels.h"
#include "map_style.h"
#include "parallel_map_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quenby {

std::optional<MapView> FitToDocument(const Document& document, int width, int height, double previousScale)
{
    const std::optional<TRect>& extent = document.Extent();
    if (!extent)
        return std::nullopt;
    return FitToExtent(*extent, width, height, previousScale);
}

namespace {

// The outermost line pixels of the box (0, 0, width, height) of canvas's own pixels, black.
void FillFrame(QPainter& canvas, int width, int height, int line)
{
    const QColor black(Qt::black);
    canvas.fillRect(QRect(0, 0, width, line), black);
    canvas.fillRect(QRect(0, height - line, width, line), black);
    canvas.fillRect(QRect(0, 0, line, height), black);
    canvas.fillRect(QRect(width - line, 0, line, height), black);
}

int FrameLine(double ratio)
{
    return std::max(1, static_cast<int>(std::lround(ratio)));
}

} // namespace

void DrawMapFrame(QPainter& canvas, int width, int height)
{
    // Four strips one box pixel wide, rounded to whole device pixels as the map's outlines are,
    // on a device of any pixel ratio.
    const QColor black(Qt::black);
    const double ratio = canvas.device() != nullptr ? canvas.device()->devicePixelRatio() : 1.0;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (ratio == 1) {
        FillFrame(canvas, width, height, 1);
    } else {
        const double line = FrameLine(ratio) / ratio;
        canvas.fillRect(QRectF(0, 0, width, line), black);
        canvas.fillRect(QRectF(0, height - line, width, line), black);
        canvas.fillRect(QRectF(0, 0, line, height), black);
        canvas.fillRect(QRectF(width - line, 0, line, height), black);
    }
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
    // The box shows its buffer unchanged, so the buffer framed is the box's picture.
    const DevicePixels devicePixels(picture);
    QPainter canvas(&picture);
    FillFrame(canvas, picture.width(), picture.height(), FrameLine(style.Ratio));
    return picture;
}

} // namespace quenby
