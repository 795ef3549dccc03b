#pragma once

#include "map_layers.h"

#include "esri/dataset.h"
#include "esri/geometry.h"
#include "esri/text_decoder.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quenby {

// An open shapefile as its users see it: the list the map shows, the texts of the grid's cells,
// the window's title. The window, the tools and the benchmarks all ask it, so that each of
// these rules lives here once.
class Document {
public:
    // Loads the shapefile at path, given as the bytes the file system takes, with options.
    // Throws what the TESRIDataSet constructor throws.
    explicit Document(const std::string& path, LoadOptions options = {});
    explicit Document(std::unique_ptr<TESRIDataSet> dataSet);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const TESRIDataSet& DataSet() const { return *dataSet_; }
    // The lists, which one is shown, and which of its records are drawn.
    MapLayers Layers() const
    {
        const std::lock_guard lock(layersMutex_);
        return layers_;
    }
    // Leaves out of the map the records whose byte is 0 (MapLayers::SetDrawn); null draws all.
    // Safe while other threads paint: a paint takes the layers once.
    void SetDrawnRecords(std::shared_ptr<const std::vector<std::uint8_t>> drawn)
    {
        const std::lock_guard lock(layersMutex_);
        layers_.SetDrawn(std::move(drawn));
    }
    TESRIDataSet::Shown ShownList() const { return layers_.Shown(); }
    // Records in the shown list.
    int ShownCount() const { return layers_.ShownCount(); }
    // The shown list's extent in map units; nullopt when nothing is shown.
    const std::optional<TRect>& Extent() const { return extent_; }

    // The map wraps around (some coordinate lies outside the 32-bit range of map units) and its
    // coordinates were not fitted.
    bool WrapsWithoutFitting() const
    {
        return dataSet_->CoordinatesWrap() && !dataSet_->Options().fitCoordinates;
    }

    // "] [Shape File Type: Polygons]" (Lines, Points, Unknown): what the title says after the path.
    QString ShapeKindText() const;
    // "Quenby - [" + path + ShapeKindText().
    QString Title(const QString& path) const;

    // The grid: one column per table field, a row of field names and one row per shown record.
    int GridColCount() const;
    int GridRowCount() const;
    // Row 0: the name of column col; row r > 0: the text of record r - 1 in column col. Empty
    // where the table has no such column or value.
    QString CellText(int col, int row) const;

    // Decodes the table's texts (DataSet().Encoding()).
    const TextDecoder& Decoder() const { return decoder_; }

private:
    std::unique_ptr<TESRIDataSet> dataSet_;
    mutable std::mutex layersMutex_;
    MapLayers layers_;
    std::optional<TRect> extent_;
    TextDecoder decoder_;
};

} // namespace quenby
