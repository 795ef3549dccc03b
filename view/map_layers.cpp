/*
 * Gathers a data set's three shape lists into one small value and answers from the list marked as
 * shown: how many records it has and the rectangle that holds them. A MapLayers holds plain
 * pointers, so it is cheap to copy but owns no list, and the lists must outlive it.
 */
#include "map_layers.h"

#include <algorithm>

namespace quenby {

namespace {

TRect ExtentOfPolys(const TESRIPolyList& list)
{
    // The first record seeds the extent, so the list must not be empty.
    TRect extent = list.Get(0)->Bounds;
    // The inner loop advances i, and the outer one asks for the next run where the last ended. A
    // run must hold at least one record, or this would never end.
    for (int i = 1; i < list.Count();) {
        for (const TPolyRec& record : list.RecordsFrom(i)) {
            const TRect& b = record.Bounds;
            extent.Left = std::min(extent.Left, b.Left);
            extent.Right = std::max(extent.Right, b.Right);
            extent.Top = std::max(extent.Top, b.Top);
            extent.Bottom = std::min(extent.Bottom, b.Bottom);
            ++i;
        }
    }
    return extent;
}

// Map Y grows upwards, so Top takes the largest Y: points (2, 5) and (7, 1) give Left 2, Right 7,
// Top 5, Bottom 1.
TRect ExtentOfPoints(const TESRIPointList& list)
{
    const TPointRec* first = list.GetPoint(0);
    TRect extent{first->X, first->Y, first->X, first->Y};
    for (int i = 1; i < list.Count();) {
        for (const TPointRec& p : list.PointsFrom(i)) {
            extent.Left = std::min(extent.Left, p.X);
            extent.Right = std::max(extent.Right, p.X);
            extent.Top = std::max(extent.Top, p.Y);
            extent.Bottom = std::min(extent.Bottom, p.Y);
            ++i;
        }
    }
    return extent;
}

} // namespace

MapLayers MapLayers::Of(const TESRIDataSet* dataSet)
{
    MapLayers layers;
    if (dataSet == nullptr)
        return layers;
    layers.shapes_ = dataSet->ShapeList();
    layers.lines_ = dataSet->LineList();
    layers.points_ = dataSet->PointList();
    layers.shown_ = dataSet->ShownList();
    return layers;
}

int MapLayers::ShownCount() const
{
    // The marked list is used without a test, so a marker other than None requires its list to be
    // present.
    switch (shown_) {
    case TESRIDataSet::Shown::Polygons: return shapes_->Count();
    case TESRIDataSet::Shown::Lines: return lines_->Count();
    case TESRIDataSet::Shown::Points: return points_->Count();
    case TESRIDataSet::Shown::None: break;
    }
    return 0;
}

std::optional<TRect> ExtentOf(const MapLayers& layers)
{
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons: return ExtentOfPolys(*layers.Shapes());
    case TESRIDataSet::Shown::Lines: return ExtentOfPolys(*layers.Lines());
    case TESRIDataSet::Shown::Points: return ExtentOfPoints(*layers.Points());
    case TESRIDataSet::Shown::None: break;
    }
    return std::nullopt;
}

} // namespace quenby
