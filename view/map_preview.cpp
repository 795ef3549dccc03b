#include "map_preview.h"

#include "map_style.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace quenby {

void DrawMapPreview(QPainter& painter, const QImage& picture, const MapView& shown, const MapView& wanted,
                    QPoint offset)
{
    const QRect box(0, 0, wanted.Width, wanted.Height);
    painter.fillRect(box, QColor::fromRgb(MapBackgroundColor));
    if (picture.isNull() || !(shown.Scale > 0) || !(wanted.Scale > 0))
        return;

    // Both pictures have pixels of their own devices: the picture's, and those of the device
    // painted on, whose picture of wanted would be drawn at its ratio.
    const double pictureRatio = picture.devicePixelRatio();
    const double boxRatio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;

    // Map X reaches device column Trunc((X - Left) * Scale * ratio), map Y device row
    // DeviceHeight - Trunc((Y - Bottom) * Scale * ratio): a picture pixel's edges land at
    // picture edge * k plus the difference of the two origins, in box pixels.
    const TRect from = GetViewRect(shown);
    const TRect to = GetViewRect(wanted);
    const double k = wanted.Scale / shown.Scale;
    const double left = static_cast<double>(static_cast<std::int64_t>(from.Left) - to.Left) * wanted.Scale;
    const double bottom = static_cast<double>(static_cast<std::int64_t>(from.Bottom) - to.Bottom) * wanted.Scale;
    // Rows count from the picture's height down; the rows of the two pictures are one device
    // pixel apart from their continuous edges, hence the last two terms.
    const double shownRows = DeviceLength(shown.Height, pictureRatio);
    const double wantedRows = DeviceLength(wanted.Height, boxRatio);
    const double top = wantedRows / boxRatio - shownRows * k / pictureRatio - bottom + 1 / boxRatio - k / pictureRatio;

    if (k == 1.0 && pictureRatio == boxRatio) {
        // On whole device pixels, unscaled.
        if (std::abs(left) < 1e9 && std::abs(top) < 1e9)
            painter.drawImage(QPointF(static_cast<double>(std::lround(left * boxRatio)) / boxRatio,
                                      static_cast<double>(std::lround(top * boxRatio)) / boxRatio) +
                                  offset,
                              picture);
        return;
    }
    // Only the part that lands in the box is drawn, so that a deep zoom scales few pixels.
    const double size = k / pictureRatio; // of a picture pixel in the box
    const QRectF target(left + offset.x(), top + offset.y(), picture.width() * size, picture.height() * size);
    const QRectF visible = target.intersected(QRectF(box));
    if (visible.isEmpty())
        return;
    const QRectF source((visible.left() - target.left()) / size, (visible.top() - target.top()) / size,
                        visible.width() / size, visible.height() / size);
    painter.drawImage(visible, picture, source);
}

} // namespace quenby
