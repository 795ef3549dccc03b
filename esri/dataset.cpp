#include "dataset.h"

#include "companion_files.h"
#include "encoding_choice.h"
#include "errors.h"
#include "prefault.h"
#include "shape_reader.h"
#include "shapefile_sources.h"
#include "dbf/byte_stream.h"

namespace quenby {

TESRIDataSet::TESRIDataSet(const std::string& shpFileName)
    : TESRIDataSet(shpFileName, ShapefileFiles(shpFileName, ReplaceExtension(shpFileName, "DBF"),
                                               ReplaceExtension(shpFileName, "CPG")))
{
}

TESRIDataSet::TESRIDataSet(const std::string& shpFileName, const ShapefileSources& sources)
    : FShpFileName(shpFileName),
      FDbfFileName(ReplaceExtension(shpFileName, "DBF")),
      FCpgFileName(ReplaceExtension(shpFileName, "CPG"))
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
    const std::unique_ptr<ByteSource> source = sources.OpenMain();
    ByteStream stream(*source);
    MainFileContents contents;
    bool complete = false;
    {
        // The lists' fresh memory is faulted in on another core while this one converts.
        const PrefaultScope prefault;
        complete = ReadMainFile(stream, contents);
    }
    FFileHeader = contents.Header;
    FShapeList = std::move(contents.Shapes);
    FLineList = std::move(contents.Lines);
    FPointList = std::move(contents.Points);
    return complete;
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
