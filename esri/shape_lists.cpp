#include "shape_lists.h"

#include "map_units.h"

#include <algorithm>

namespace quenby {

void TESRIPolyList::Add(std::int32_t recNo, std::int32_t numParts, std::int32_t numPoints, const double box[4],
                        const std::int32_t* parts, const double* points)
{
    TPolyRec record;
    record.Bounds.Left = ToMapUnits(box[0]);
    record.Bounds.Top = ToMapUnits(box[3]);
    record.Bounds.Right = ToMapUnits(box[2]);
    record.Bounds.Bottom = ToMapUnits(box[1]);
    record.RecNo = recNo;

    const std::size_t partCount = numParts > 0 ? static_cast<std::size_t>(numParts) : 0;
    const std::size_t pointCount = numPoints > 0 ? static_cast<std::size_t>(numPoints) : 0;
    std::int32_t* partRun = parts_.Allocate(partCount);
    std::copy_n(parts, partCount, partRun);
    TPoint* pointRun = points_.Allocate(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
        pointRun[i].X = ToMapUnits(points[2 * i]);
        pointRun[i].Y = ToMapUnits(points[2 * i + 1]);
    }
    record.Parts = {partRun, partCount};
    record.Points = {pointRun, pointCount};
    records_.push_back(record);
}

void TESRIPolyList::Clear()
{
    records_.clear();
    points_.Clear();
    parts_.Clear();
}

void TESRIPointList::AddPoint(std::int32_t recNo, double x, double y)
{
    TPointRec record;
    record.RecNo = recNo;
    record.X = ToMapUnits(x);
    record.Y = ToMapUnits(y);
    records_.push_back(record);
}

void TESRIPointList::AddPoints(std::int32_t recNo, std::int32_t count, const double* xy)
{
    for (std::int32_t i = 0; i < count; ++i)
        AddPoint(recNo, xy[2 * i], xy[2 * i + 1]);
}

} // namespace quenby
