#pragma once

#include "esri/dataset.h"
#include "esri/geometry.h"
#include "esri/shape_lists.h"

#include <optional>

namespace quenby {

class LazyRecordGrid;

// The three shape lists of a document, any of them absent, and the one of them users see
// (TESRIDataSet::ShownList).
class MapLayers {
public:
    MapLayers() = default;
    // The lists of dataSet; all absent for nullptr.
    static MapLayers Of(const TESRIDataSet* dataSet);

    const TESRIShapeList* Shapes() const { return shapes_; }
    const TESRILineList* Lines() const { return lines_; }
    const TESRIPointList* Points() const { return points_; }
    TESRIDataSet::Shown Shown() const { return shown_; }
    // Records in the shown list; 0 when none is shown.
    int ShownCount() const;
    // Where the shown list's records lie, when it is a polygon or polyline list that has its
    // grid (a document's has); else nullptr.
    const LazyRecordGrid* Grid() const { return grid_; }
    MapLayers WithGrid(const LazyRecordGrid* grid) const
    {
        MapLayers layers = *this;
        layers.grid_ = grid;
        return layers;
    }

private:
    const TESRIShapeList* shapes_ = nullptr;
    const TESRILineList* lines_ = nullptr;
    const TESRIPointList* points_ = nullptr;
    TESRIDataSet::Shown shown_ = TESRIDataSet::Shown::None;
    const LazyRecordGrid* grid_ = nullptr;
};

// The extent of the shown list in map units: the union of the records' Bounds, or of the
// points. nullopt when no list is shown.
std::optional<TRect> ExtentOf(const MapLayers& layers);

} // namespace quenby
