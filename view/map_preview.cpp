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

    // Map X reaches pixel column Trunc((X - Left) * Scale), map Y row Height - Trunc((Y - Bottom) * Scale):
    // a picture pixel's edges land at picture edge * k plus the difference of the two origins.
    const TRect from = GetViewRect(shown);
    const TRect to = GetViewRect(wanted);
    const double k = wanted.Scale / shown.Scale;
    const double left = static_cast<double>(static_cast<std::int64_t>(from.Left) - to.Left) * wanted.Scale;
    const double bottom = static_cast<double>(static_cast<std::int64_t>(from.Bottom) - to.Bottom) * wanted.Scale;
    // Rows count from the box's height down; the rows of the two pictures are one pixel apart
    // from their continuous edges, hence the 1 - k.
    const double top = wanted.Height - shown.Height * k - bottom + 1 - k;

    if (k == 1.0) {
        if (std::abs(left) < 1e9 && std::abs(top) < 1e9)
            painter.drawImage(QPoint(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top))) + offset,
                              picture);
        return;
    }
    // Only the part that lands in the box is drawn, so that a deep zoom scales few pixels.
    const QRectF target(left + offset.x(), top + offset.y(), picture.width() * k, picture.height() * k);
    const QRectF visible = target.intersected(QRectF(box));
    if (visible.isEmpty())
        return;
    const QRectF source((visible.left() - target.left()) / k, (visible.top() - target.top()) / k,
                        visible.width() / k, visible.height() / k);
    painter.drawImage(visible, picture, source);
}

} // namespace quenby
