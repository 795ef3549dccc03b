#pragma once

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

// Outlines, polylines and the markers' rims: black, one pixel wide whatever the scale.
inline QPen OutlinePen()
{
    return QPen(Qt::black, 0);
}

// Polygon areas and the markers' insides.
inline QBrush AreaBrush()
{
    return QBrush(Qt::white);
}

// A point's marker: a circle in the 4 x 4 pixel square about its box pixel.
inline QRect MarkerRect(QPoint centre)
{
    return QRect(centre.x() - 2, centre.y() - 2, 4, 4);
}

// The selected point's marker: a circle twice the marker's size.
inline QRect HighlightMarkerRect(QPoint centre)
{
    return QRect(centre.x() - 4, centre.y() - 4, 8, 8);
}

// Sets painter up for the map: no antialiasing, the outline pen and the area brush.
inline void UseMapStyle(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OutlinePen());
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

inline void DrawMarker(QPainter& painter, QPoint centre)
{
    painter.drawEllipse(MarkerRect(centre));
}

} // namespace quenby
