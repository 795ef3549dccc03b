/*
 * Builds the texts for the position under the cursor and for the size of one pixel, both in the
 * file's own units. Each scales map units by FileUnitsPerMapUnit and names the unit through
 * UnitName, so the two texts agree. Both are empty while the view has no positive scale.
 */
#include "cursor_readout.h"

#include <cmath>

namespace quenby {

namespace {

bool InDegrees(const CoordinateReading& reading)
{
    return reading.System && reading.System->Kind == CoordinateSystemKind::Geographic &&
           reading.System->UnitName.size() >= 6 &&
           QString::fromStdString(reading.System->UnitName).startsWith(QStringLiteral("degree"), Qt::CaseInsensitive);
}

QString UnitName(const CoordinateReading& reading)
{
    if (InDegrees(reading))
        return QStringLiteral("degrees");
    if (reading.System && !reading.System->UnitName.empty())
        return QString::fromStdString(reading.System->UnitName);
    return QStringLiteral("units");
}

double FileUnitsPerMapUnit(const CoordinateReading& reading)
{
    // With an exponent of 2, one map unit is 0.01 file units, so 12345 reads as 123.45.
    return std::pow(10.0, -reading.CoordinateExponent);
}

} // namespace

QString CursorPositionText(const MapView& view, int x, int y, const CoordinateReading& reading)
{
    // Written as a negation so that NaN is turned away too.
    if (!(view.Scale > 0))
        return {};
    if (reading.Wraps)
        return QStringLiteral("Position unknown: the map wraps around");
    const TPoint p = ScreenToMap(x, y, GetViewRect(view), view.Width, view.Height);
    const int decimals = InDegrees(reading) ? 6 : reading.CoordinateExponent;
    const double unit = FileUnitsPerMapUnit(reading);
    // Filling all places in one call keeps a percent sign in the unit name from being taken for a
    // placeholder.
    return QStringLiteral("X %1, Y %2 %3")
        .arg(QString::number(p.X * unit, 'f', decimals), QString::number(p.Y * unit, 'f', decimals),
             UnitName(reading));
}

QString PixelSizeText(const MapView& view, const CoordinateReading& reading)
{
    if (!(view.Scale > 0))
        return {};
    // Scale is pixels per map unit: exponent 2 and scale 0.5 give 0.01 / 0.5 = 0.02 per pixel.
    const double size = FileUnitsPerMapUnit(reading) / view.Scale;
    return QStringLiteral("1 px = %1 %2").arg(QString::number(size, 'g', 4), UnitName(reading));
}

} // namespace quenby
