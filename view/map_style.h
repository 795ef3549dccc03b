#pragma once

#include "view_transform.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cstddef>

namespace quenby {

// How every record of the map is drawn, in one place for the painters, identify and the
// highlight: what is drawn where must agree pixel for pixel among them.

// Background of the map: red 166, green 202, blue 240.
inline constexpr QRgb MapBackgroundColor = 0xFFA6CAF0;

// A part drawn with fewer box pixels than this (its points falling on one pixel) leaves no
// mark: Qt draws nothing for a polygon or polyline of one point.
inline constexpr std::size_t MinDrawnPixels = 2;

// Polygons are filled by the even-odd rule, part by part.
inline constexpr Qt::FillRule PolygonFill = Qt::OddEvenFill;

// Outlines, polylines and the markers' rims: black, one box pixel wide whatever the scale, that
// is ratio device pixels in a picture of ratio device pixels per box pixel. The pen of one pixel
// is Qt's cosmetic pen, the quickest it draws.
inline qreal OutlineWidth(double ratio = 1)
{
    return ratio == 1 ? 0 : ratio;
}

inline QPen OutlinePen(double ratio = 1)
{
    return QPen(Qt::black, OutlineWidth(ratio));
}

// Polygon areas and the markers' insides.
inline QBrush AreaBrush()
{
    return QBrush(Qt::white);
}

// A square of side box pixels about centre, in a picture of ratio device pixels per box pixel.
inline QRect SquareAbout(QPoint centre, int side, double ratio)
{
    const int deviceSide = DeviceLength(side, ratio);
    const int half = deviceSide / 2;
    return QRect(centre.x() - half, centre.y() - half, deviceSide, deviceSide);
}

// A point's marker: a circle in the 4 x 4 pixel square about its box pixel.
inline QRect MarkerRect(QPoint centre, double ratio = 1)
{
    return SquareAbout(centre, 4, ratio);
}

// The selected point's marker: a circle twice the marker's size.
inline QRect HighlightMarkerRect(QPoint centre, double ratio = 1)
{
    return SquareAbout(centre, 8, ratio);
}

// Sets painter up for the map in a picture of style: antialiased for smooth edges only, the
// outline pen and the area brush.
inline void UseMapStyle(QPainter& painter, PictureStyle style = {})
{
    painter.setRenderHint(QPainter::Antialiasing, style.Smooth);
    painter.setPen(OutlinePen(style.Ratio));
    painter.setBrush(AreaBrush());
}

// Draws one part of count box pixels (at least MinDrawnPixels): a polygon filled by PolygonFill
// or an open polyline.
inline void DrawPart(QPainter& painter, const QPoint* pixels, int count, bool polygon)
{
    if (polygon)
        painter.drawPolygon(pixels, count, PolygonFill);
    else
        painter.drawPolyline(pixels, count);
}

inline void DrawMarker(QPainter& painter, QPoint centre, double ratio = 1)
{
    painter.drawEllipse(MarkerRect(centre, ratio));
}

} // namespace quenby
