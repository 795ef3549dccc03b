#include "shape_lists.h"

#include "map_units.h"

#include <algorithm>
#include <cstring>

namespace quenby {

void TESRIPolyList::Add(std::int32_t recNo, std::int32_t numParts, std::int32_t numPoints, const double box[4],
                        const std::int32_t* parts, const double* points)
{
    const std::size_t partCount = numParts > 0 ? static_cast<std::size_t>(numParts) : 0;
    const std::size_t pointCount = numPoints > 0 ? static_cast<std::size_t>(numPoints) : 0;
    const TPolyRecSpace space = Reserve(partCount, pointCount);
    std::copy_n(parts, partCount, space.Parts.data());
    for (std::size_t i = 0; i < pointCount; ++i) {
        space.Points[i].X = ToMapUnits(points[2 * i]);
        space.Points[i].Y = ToMapUnits(points[2 * i + 1]);
    }
    Append(recNo, box, space);
}

TPolyRecSpace TESRIPolyList::Reserve(std::size_t numParts, std::size_t numPoints)
{
    TPolyRecSpace space;
    space.Parts = {parts_.Allocate(numParts), numParts};
    space.Points = {points_.Allocate(numPoints), numPoints};
    return space;
}

void TESRIPolyList::Append(std::int32_t recNo, const double box[4], const TPolyRecSpace& space)
{
    TPolyRec record;
    record.Bounds.Left = ToMapUnits(box[0]);
    record.Bounds.Top = ToMapUnits(box[3]);
    record.Bounds.Right = ToMapUnits(box[2]);
    record.Bounds.Bottom = ToMapUnits(box[1]);
    record.RecNo = recNo;
    record.Parts = space.Parts;
    record.Points = space.Points;
    records_.PushBack(record);
}

void TESRIPolyList::Clear()
{
    records_.Clear();
    points_.Clear();
    parts_.Clear();
}

void TESRIPointList::AddPoint(std::int32_t recNo, double x, double y)
{
    TPointRec record;
    record.RecNo = recNo;
    record.X = ToMapUnits(x);
    record.Y = ToMapUnits(y);
    records_.PushBack(record);
}

void TESRIPointList::AddPoints(std::int32_t recNo, std::int32_t count, const double* xy)
{
    for (std::int32_t i = 0; i < count; ++i)
        AddPoint(recNo, xy[2 * i], xy[2 * i + 1]);
}

void TESRIPointList::AddPointsRaw(std::int32_t recNo, const std::byte* xy, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        double pair[2];
        std::memcpy(pair, xy + 16 * i, sizeof pair);
        const std::int32_t x = ToMapUnits(pair[0]);
        records_.PushBack(TPointRec{recNo, x, ToMapUnits(pair[1])});
    }
}

} // namespace quenby
