#pragma once

#include "esri/dataset.h"
#include "esri/geometry.h"
#include "esri/shape_lists.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quenby {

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

    // Which records of the shown list the map draws and identify finds: those whose byte in
    // drawn is not 0 (a filter's choice); every record while drawn is null.
    void SetDrawn(std::shared_ptr<const std::vector<std::uint8_t>> drawn) { drawn_ = std::move(drawn); }
    bool Drawn(int record) const
    {
        return !drawn_ || (record >= 0 && static_cast<std::size_t>(record) < drawn_->size() &&
                           (*drawn_)[static_cast<std::size_t>(record)] != 0);
    }

private:
    const TESRIShapeList* shapes_ = nullptr;
    const TESRILineList* lines_ = nullptr;
    const TESRIPointList* points_ = nullptr;
    TESRIDataSet::Shown shown_ = TESRIDataSet::Shown::None;
    std::shared_ptr<const std::vector<std::uint8_t>> drawn_;
};

// The extent of the shown list in map units: the union of the records' Bounds, or of the
// points. nullopt when no list is shown.
std::optional<TRect> ExtentOf(const MapLayers& layers);

} // namespace quenby
