#include "dataset.h"

#include "companion_files.h"
#include "encoding_choice.h"
#include "errors.h"
#include "map_unit_conversion.h"
#include "prefault.h"
#include "shape_reader.h"
#include "shapefile_location.h"
#include "shapefile_sources.h"
#include "dbf/byte_stream.h"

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
    FFileHeader = contents.Header;
    FShapeList = std::move(contents.Shapes);
    FLineList = std::move(contents.Lines);
    FPointList = std::move(contents.Points);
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
