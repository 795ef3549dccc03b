#pragma once

#include "map_layers.h"
#include "record_grid.h"

#include "esri/dataset.h"
#include "esri/geometry.h"
#include "esri/text_decoder.h"

#include <QString>

#include <memory>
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
    // The lists, and which one is shown.
    const MapLayers& Layers() const { return layers_; }
    TESRIDataSet::Shown ShownList() const { return layers_.Shown(); }
    // Records in the shown list.
    int ShownCount() const { return layers_.ShownCount(); }
    // The shown list's extent in map units; nullopt when nothing is shown.
    const std::optional<TRect>& Extent() const { return extent_; }

    // The map wraps around so that its picture is folded (its X or its Y values fall into more
    // than one period of the 32-bit range of map units) and its coordinates were not fitted. A
    // map all of whose values wrap together shows whole, only moved, and needs no note.
    bool WrapsWithoutFitting() const
    {
        return dataSet_->CoordinatesFold() && !dataSet_->Options().fitCoordinates;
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
    MapLayers layers_;
    std::optional<TRect> extent_;
    TextDecoder decoder_;
    std::unique_ptr<LazyRecordGrid> grid_; // of the shown list, for views of a small part of it
};

} // namespace quenby
