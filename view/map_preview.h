#pragma once

#include "view_transform.h"

#include <QPoint>

class QImage;
class QPainter;

namespace quenby {

// Stands in for the picture of a view until it is drawn: paints the box (0, 0, wanted.Width,
// wanted.Height) with the background and, on it, picture (which shows the view `shown`) scaled
// by wanted.Scale / shown.Scale and placed so that every map point lands where `wanted` puts it,
// moved further by offset pixels. A picture of the same scale is placed at whole pixels, unscaled.
void DrawMapPreview(QPainter& painter, const QImage& picture, const MapView& shown, const MapView& wanted,
                    QPoint offset = {});

} // namespace quenby
