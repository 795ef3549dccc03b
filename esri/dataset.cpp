#include "dataset.h"

#include "charset.h"
#include "code_page_file.h"
#include "companion_files.h"
#include "encoding_choice.h"
#include "load_errors.h"
#include "map_unit_conversion.h"
#include "prefault.h"
#include "shape_reader.h"
#include "shapefile_location.h"
#include "shapefile_sources.h"
#include "dbf/byte_stream.h"
#include "dbf/dbf.h"

#include <exception>

namespace quenby {

TESRIDataSet::TESRIDataSet(const std::string& shpFileName, LoadOptions options)
    : TESRIDataSet(LocateShapefile(shpFileName), options)
{
}

TESRIDataSet::TESRIDataSet(const ShapefileLocation& location, LoadOptions options)
    : TESRIDataSet(location.name, *location.sources, options)
{
}

TESRIDataSet::TESRIDataSet(const std::string& shpFileName, const ShapefileSources& sources, LoadOptions options)
    : FShpFileName(shpFileName),
      FDbfFileName(ReplaceExtension(shpFileName, "DBF")),
      FCpgFileName(ReplaceExtension(shpFileName, "CPG")),
      options_(options)
{
    // Members own everything built so far, so any exception below releases it.
    if (!ReadShapes(sources))
        throw EStructureError(FShpFileName);
    FHasAttributes = ReadAttributes(sources);
    ReadCodePageFile(sources);
    FEncoding = DisplayEncoding(codePageLine_, languageDriver_, FCharset);
}

TESRIDataSet::~TESRIDataSet() = default;

bool TESRIDataSet::ReadShapes(const ShapefileSources& sources)
{
    // Fitting measures the coordinates while converting them with the default factor; only a
    // map that wraps is read a second time, with the factor that fits, into the memory of the
    // first reading.
    MapUnitConversion conversion(DefaultCoordinateExponent, options_.fitCoordinates);
    MainFileContents contents;
    bool complete = ReadMainFileWith(sources, conversion, contents);
    if (complete && options_.fitCoordinates && conversion.Wrapped()) {
        contents.SpareShapes = std::move(contents.Shapes);
        contents.SpareLines = std::move(contents.Lines);
        contents.SparePoints = std::move(contents.Points);
        conversion = MapUnitConversion(conversion.FittingExponent());
        complete = ReadMainFileWith(sources, conversion, contents);
    }
    FShapeList = std::move(contents.Shapes);
    FLineList = std::move(contents.Lines);
    FPointList = std::move(contents.Points);
    fileHeader_ = contents.Header;
    tally_ = contents.Tally;
    coordinateExponent_ = conversion.Exponent();
    coordinatesWrap_ = conversion.Wrapped();
    coordinatesFold_ = conversion.Folded();
    return complete;
}

bool TESRIDataSet::ReadMainFileWith(const ShapefileSources& sources, MapUnitConversion& conversion,
                                    MainFileContents& contents)
{
    const std::unique_ptr<ByteSource> source = sources.OpenMain();
    ByteStream stream(*source);
    // The lists' fresh memory is faulted in on another core while this one converts.
    const PrefaultScope prefault;
    return ReadMainFile(stream, contents, conversion);
}

bool TESRIDataSet::ReadAttributes(const ShapefileSources& sources)
{
    std::unique_ptr<TDBF> table;
    try {
        std::unique_ptr<ByteSource> source = sources.OpenTable();
        if (!source)
            return false;
        table = std::make_unique<TDBF>(std::move(source));
    } catch (const EArchiveError&) {
        // A damaged archive is no missing table: the load fails with its message.
        throw;
    } catch (const std::exception&) {
        // A table that cannot be opened or whose header is refused shows no attributes.
        FAttributes = std::make_unique<TESRIAttributes>();
        return false;
    }
    FAttributes = std::make_unique<TESRIAttributes>();

    languageDriver_ = table->GetLanguageDriver();
    FCharset = CharsetByLanguageDriver(*languageDriver_);

    tableFacts_ = TableFacts{table->RecordCount(), table->RecordLength(), table->HeaderLength(), table->LastUpdate(), {}};
    // The columns read their cells from the table's records when they are asked for.
    const std::shared_ptr<const TableRecords> records = table->Records();
    for (int i = 0; i < table->Count(); ++i) {
        tableFacts_->Fields.push_back(table->GetFieldInfo(i));
        FAttributes->Add(
            std::make_unique<TESRIAttribute>(table->GetFieldInfo(i).Name, records, table->GetFieldLayout(i)));
    }
    return true;
}

void TESRIDataSet::ReadCodePageFile(const ShapefileSources& sources)
{
    const std::unique_ptr<ByteSource> source = sources.OpenCodePage();
    if (!source)
        return;
    codePageLine_ = ReadCodePageFileLine(*source);
    FCharset = CharsetByCodePage(*codePageLine_);
}

std::uint8_t TESRIDataSet::CharsetByLanguageDriver(std::uint8_t languageDriver)
{
    for (const TCharset& row : CharsetTable)
        if (row.LanguageDriver == languageDriver)
            return row.Charset;
    return 0;
}

std::uint8_t TESRIDataSet::CharsetByCodePage(std::string_view codePage)
{
    for (const TCharset& row : CharsetTable)
        if (row.CodePage == codePage)
            return row.Charset;
    return 0;
}

TESRIDataSet::Shown TESRIDataSet::ShownList() const
{
    if (FShapeList && FShapeList->Count() > 0)
        return Shown::Polygons;
    if (FLineList && FLineList->Count() > 0)
        return Shown::Lines;
    if (FPointList && FPointList->Count() > 0)
        return Shown::Points;
    return Shown::None;
}

} // namespace quenby
