/*
 * Decides which of a data set's three lists is shown and works out its count and extent.
 * ShownCount and ExtentOf both switch on the answer of Shown(), which is why they use the chosen
 * list without testing it for null or for a first record. Only pointers are held, so the lists
 * must outlive the MapLayers.
 */
#include "map_layers.h"

#include <algorithm>

namespace quenby {

namespace {

template <typename List>
bool HasRecords(const List* list)
{
    return list != nullptr && list->Count() > 0;
}

// The list must hold a record, because the first one's bounds start the union.
TRect ExtentOfPolys(const TESRIPolyList& list)
{
    TRect extent = list.Get(0)->Bounds;
    for (int i = 1; i < list.Count(); ++i) {
        const TRect& b = list.Get(i)->Bounds;
        extent.Left = std::min(extent.Left, b.Left);
        extent.Right = std::max(extent.Right, b.Right);
        // Y grows upwards, so Top is the larger value: tops 5 and 9 give 9, bottoms 1 and -2 give
        // -2.
        extent.Top = std::max(extent.Top, b.Top);
        extent.Bottom = std::min(extent.Bottom, b.Bottom);
    }
    return extent;
}

TRect ExtentOfPoints(const TESRIPointList& list)
{
    const TPointRec* first = list.GetPoint(0);
    // A single point leaves an extent without width or height, which callers have to expect.
    TRect extent{first->X, first->Y, first->X, first->Y};
    for (int i = 1; i < list.Count(); ++i) {
        const TPointRec* p = list.GetPoint(i);
        extent.Left = std::min(extent.Left, p->X);
        extent.Right = std::max(extent.Right, p->X);
        extent.Top = std::max(extent.Top, p->Y);
        extent.Bottom = std::min(extent.Bottom, p->Y);
    }
    return extent;
}

} // namespace

MapLayers MapLayers::Of(const TESRIDataSet* dataSet)
{
    if (dataSet == nullptr)
        return {};
    return {dataSet->ShapeList(), dataSet->LineList(), dataSet->PointList()};
}

TESRIDataSet::Shown MapLayers::Shown() const
{
    // A list that exists but is empty is passed over: no polygons and three lines show the lines.
    if (HasRecords(Shapes))
        return TESRIDataSet::Shown::Polygons;
    if (HasRecords(Lines))
        return TESRIDataSet::Shown::Lines;
    if (HasRecords(Points))
        return TESRIDataSet::Shown::Points;
    return TESRIDataSet::Shown::None;
}

int MapLayers::ShownCount() const
{
    switch (Shown()) {
    case TESRIDataSet::Shown::Polygons: return Shapes->Count();
    case TESRIDataSet::Shown::Lines: return Lines->Count();
    case TESRIDataSet::Shown::Points: return Points->Count();
    case TESRIDataSet::Shown::None: break;
    }
    return 0;
}

std::optional<TRect> ExtentOf(const MapLayers& layers)
{
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons: return ExtentOfPolys(*layers.Shapes);
    case TESRIDataSet::Shown::Lines: return ExtentOfPolys(*layers.Lines);
    case TESRIDataSet::Shown::Points: return ExtentOfPoints(*layers.Points);
    case TESRIDataSet::Shown::None: break;
    }
    return std::nullopt;
}

} // namespace quenby
