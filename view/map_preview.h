#pragma once

#include "view_transform.h"

#include <QPoint>

class QImage;
class QPainter;

namespace quenby {

// Stands in for the picture of a view until it is drawn: paints the box (0, 0, wanted.Width,
// wanted.Height) with the background and, on it, picture (which shows the view `shown`) scaled
// by wanted.Scale / shown.Scale and placed so that every map point lands where `wanted` puts it,
// moved further by offset pixels. A picture of the same scale and device pixel ratio as the
// device painted on is placed at whole device pixels, unscaled; painter works in box pixels.
void DrawMapPreview(QPainter& painter, const QImage& picture, const MapView& shown, const MapView& wanted,
                    QPoint offset = {});

} // namespace quenby
