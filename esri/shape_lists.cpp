/*
 * Keeps shape records in memory and walks the parts of a polygon or polyline. A poly record comes
 * in two steps: the caller fills the arrays Reserve hands out, then Append converts the box,
 * checks the points against it and stores spans over those same arrays. Point records go in
 * directly, one for each pair.
 */
#include "shape_lists.h"

#include "map_unit_conversion.h"
#include "points_within.h"



namespace quenby {

// Stops at the first drawable part from index_ on, or at parts_.size(), which equals end(). With
// 10 points and starts 0, 4, 4, 12 the walk gives points 0-3, then 4-9: the second part is empty,
// the third is cut from 12 to 10, the fourth starts outside.
void PartRange::Iterator::SkipInvalid()
{
    const std::span<const std::int32_t> parts = owner_->parts_;
    const auto pointCount = static_cast<std::int64_t>(owner_->points_.size());
    for (; index_ < parts.size(); ++index_) {
        const std::int64_t start = parts[index_];
        std::int64_t end = index_ + 1 < parts.size() ? parts[index_ + 1] : pointCount;
        if (start < 0 || start >= pointCount || end < start)
            continue;
        if (end > pointCount)
            end = pointCount;
        if (end == start)
            continue;
        start_ = static_cast<std::size_t>(start);
        end_ = static_cast<std::size_t>(end);
        return;
    }
}

TPolyRecSpace TESRIPolyList::Reserve(std::size_t numParts, std::size_t numPoints)
{
    TPolyRecSpace space;
    space.Parts = {parts_.Allocate(numParts), numParts};
    space.Points = {points_.Allocate(numPoints), numPoints};
    return space;
}

// Emptied together, because the records' spans point into the other two storages.
void TESRIPolyList::Rewind()
{
    records_.Rewind();
    points_.Rewind();
    parts_.Rewind();
}

void TESRIPolyList::Append(std::int32_t recNo, const double box[4], const TPolyRecSpace& space,
                           MapUnitConversion& conversion)
{
    TPolyRec record;
    record.Bounds.Left = conversion.Convert(box[0]);
    record.Bounds.Top = conversion.Convert(box[3]);
    record.Bounds.Right = conversion.Convert(box[2]);
    record.Bounds.Bottom = conversion.Convert(box[1]);
    record.RecNo = recNo;
    // Checked while the points just written are at hand, so that a painter may trust the box
    // without reading them again.
    const PointsAgainstBounds check = CheckAgainstBounds(space.Points, record.Bounds);
    record.PointsWithinBounds = check.Within;
    record.PointsReachLeftAndRight = check.ReachLeftAndRight;
    record.PointsReachBottomAndTop = check.ReachBottomAndTop;
    record.Parts = space.Parts;
    record.Points = space.Points;
    // Comes last, so a box value that throws in Convert leaves no partial record.
    records_.PushBack(record);
}

void TESRIPointList::AddPoints(std::int32_t recNo, const std::byte* xy, std::size_t count,
                               MapUnitConversion& conversion)
{
    // Point files come here one point at a time: value by value, as cheap as it gets for one.
    for (std::size_t i = 0; i < count; ++i) {
        // A throw here leaves the points already added by this call in the list.
        const TPoint point = conversion.ConvertPair(xy + 16 * i);
        records_.PushBack(TPointRec{recNo, point.X, point.Y});
    }
}

} // namespace quenby
