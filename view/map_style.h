#pragma once

#include "view_transform.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cmath>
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

// The markers' rims, and the outlines of pictures whose ratio makes no DoubledOutline.
inline QPen MarkerPen(double ratio = 1)
{
    return QPen(Qt::black, OutlineWidth(ratio));
}

// Qt's wide pens cost 8 to 13 times its one-pixel pen. Where one box pixel comes to two device
// pixels (ratios from 1.5 to 2.5), outlines and polylines are drawn with the one-pixel pen and
// each segment once more beside itself (DrawPart), covering what a pen two pixels wide covers.
inline bool DoubledOutline(double ratio)
{
    return ratio >= 1.5 && ratio < 2.5;
}

// The pen of outlines and polylines in a picture of style: one device pixel wide where the box
// pixel rounds to one (and where DoubledOutline draws it twice), else as wide as the box pixel.
inline QPen OutlinePen(PictureStyle style = {})
{
    if (style.Ratio < 1.5 || DoubledOutline(style.Ratio))
        return QPen(Qt::black, 0);
    return QPen(Qt::black, style.Smooth ? style.Ratio : std::round(style.Ratio));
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

// Polylines alone are black on the background, whatever their order: where DoubledOutline holds,
// the painters draw them with the one-pixel pen and then widen the whole picture's dark by a
// pixel up and left (WidenDark), at a cost of the picture's size rather than of its segments.
inline bool WidensPolylines(PictureStyle style)
{
    return DoubledOutline(style.Ratio);
}

// What a painter draws with the map's style.
enum class MapShapes { Polygons, Polylines, Markers };

// Sets painter up for the map's shapes in a picture of style: antialiased for smooth edges only,
// the outline pen (the marker pen for markers) and the area brush.
inline void UseMapStyle(QPainter& painter, PictureStyle style = {}, MapShapes shapes = MapShapes::Polygons)
{
    painter.setRenderHint(QPainter::Antialiasing, style.Smooth);
    // A smoothed line one pixel wide through pixel corners greys two rows; through the pixels'
    // middles it blackens one (which WidenDark makes two).
    if (style.Smooth && (style.Ratio < 1.5 || (shapes == MapShapes::Polylines && WidensPolylines(style))))
        painter.translate(0.5, 0.5);
    painter.setPen(shapes == MapShapes::Markers ? MarkerPen(style.Ratio) : OutlinePen(style));
    painter.setBrush(AreaBrush());
}

// Draws each segment of the part of count pixels once more beside itself, for DoubledOutline:
// with the one-pixel pen a pixel above a mostly level segment or left of a mostly upright one;
// smoothed, the part's outline is drawn as two lines half a pixel either side of it. closed: the
// last point joins the first.
void DrawOutlineAgain(QPainter& painter, const QPoint* pixels, int count, bool closed, bool smooth);

// Gives every pixel of image (Format_RGB32) the darkest of its own colour and those of the pixels
// right of it, below it and below and right of it, channel by channel: black lines one pixel
// wide on a lighter background become what a pen two pixels wide draws, smoothed lines keep
// their blended edges.
void WidenDark(QImage& image);

// Draws one part of count box pixels (at least MinDrawnPixels) in a picture of style: a polygon
// filled by PolygonFill or an open polyline, by a painter set up by UseMapStyle. A polyline of a
// picture that WidensPolylines is drawn one pixel wide.
inline void DrawPart(QPainter& painter, const QPoint* pixels, int count, bool polygon, PictureStyle style = {})
{
    if (!polygon && WidensPolylines(style)) {
        painter.drawPolyline(pixels, count);
        return;
    }
    if (!DoubledOutline(style.Ratio)) {
        if (polygon)
            painter.drawPolygon(pixels, count, PolygonFill);
        else
            painter.drawPolyline(pixels, count);
        return;
    }
    // A polygon whose outline is doubled.
    if (style.Smooth) {
        // The two smoothed lines stand in for the outline.
        const QPen pen = painter.pen();
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(pixels, count, PolygonFill);
        painter.setPen(pen);
    } else {
        painter.drawPolygon(pixels, count, PolygonFill);
    }
    DrawOutlineAgain(painter, pixels, count, true, style.Smooth);
}

inline void DrawMarker(QPainter& painter, QPoint centre, double ratio = 1)
{
    painter.drawEllipse(MarkerRect(centre, ratio));
}

} // namespace quenby
