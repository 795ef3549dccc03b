/*
 * Opens a shapefile and answers what a window needs to show it: the shown list, its extent, the
 * title and the texts of the grid's cells. The constructor takes the lists from the data set,
 * works out their extent and, for polygons or lines, attaches a record grid to them. The text
 * methods store no results: they go back to the data set and the decoder on each call.
 */
#include "document.h"

#include <algorithm>
#include <limits>

namespace quenby {

Document::Document(const std::string& path, LoadOptions options)
    : Document(std::make_unique<TESRIDataSet>(path, options))
{
}

// dataSet must not be null. dataSet_ is declared first, so it already owns the data set when the
// other members are built from it.
Document::Document(std::unique_ptr<TESRIDataSet> dataSet)
    : dataSet_(std::move(dataSet)),
      layers_(MapLayers::Of(dataSet_.get())),
      extent_(ExtentOf(layers_)),
      decoder_(dataSet_->Encoding())
{
    const TESRIPolyList* polys = nullptr;
    if (layers_.Shown() == TESRIDataSet::Shown::Polygons)
        polys = layers_.Shapes();
    else if (layers_.Shown() == TESRIDataSet::Shown::Lines)
        polys = layers_.Lines();
    if (polys != nullptr && extent_) {
        grid_ = std::make_unique<LazyRecordGrid>(polys, *extent_);
        layers_ = layers_.WithGrid(grid_.get());
    }
}

Document::~Document() = default;

QString Document::ShapeKindText() const
{
    switch (ShownList()) {
    case TESRIDataSet::Shown::Polygons: return QStringLiteral("] [Shape File Type: Polygons]");
    case TESRIDataSet::Shown::Lines: return QStringLiteral("] [Shape File Type: Lines]");
    case TESRIDataSet::Shown::Points: return QStringLiteral("] [Shape File Type: Points]");
    case TESRIDataSet::Shown::None: break;
    }
    return QStringLiteral("] [Shape File Type: Unknown]");
}

QString Document::Title(const QString& path) const
{
    return QStringLiteral("Quenby - [") + path + ShapeKindText();
}

int Document::GridColCount() const
{
    const TESRIAttributes* attributes = dataSet_->Attributes();
    return attributes != nullptr ? attributes->Count() : 0;
}

int Document::GridRowCount() const
{
    // The sum is made in 64 bits because 2147483647 records plus the row of names would overflow
    // int; the result stops at the int maximum instead.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{ShownCount()} + 1, std::numeric_limits<int>::max()));
}

QString Document::CellText(int col, int row) const
{
    const TESRIAttributes* attributes = dataSet_->Attributes();
    const TESRIAttribute* column = attributes != nullptr ? attributes->GetAttribute(col) : nullptr;
    if (column == nullptr || row < 0)
        return {};
    if (row == 0)
        return decoder_.Decode(column->Name);
    return decoder_.Decode(column->ValueText(row - 1));
}

} // namespace quenby
