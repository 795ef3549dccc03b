#pragma once

#include "esri/dataset.h"
#include "esri/geometry.h"
#include "esri/shape_lists.h"

#include <optional>

namespace quenby {

// The three shape lists of a document, any of them absent. Users show one of them only:
// polygons, else polylines, else points, each only when it holds a record.
struct MapLayers {
    const TESRIShapeList* Shapes = nullptr;
    const TESRILineList* Lines = nullptr;
    const TESRIPointList* Points = nullptr;

    // The lists of dataSet; all absent for nullptr.
    static MapLayers Of(const TESRIDataSet* dataSet);

    TESRIDataSet::Shown Shown() const;
    // Records in the shown list; 0 when none is shown.
    int ShownCount() const;
};

// The extent of the shown list in map units: the union of the records' Bounds, or of the
// points. nullopt when no list is shown.
std::optional<TRect> ExtentOf(const MapLayers& layers);

} // namespace quenby
