#pragma once

#include "attributes.h"
#include "record_tally.h"
#include "table_facts.h"
#include "shape_lists.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quenby {

class MapUnitConversion;
class ShapefileSources;
struct ShapefileLocation;
struct MainFileContents;

// How a data set is loaded.
struct LoadOptions {
    // Convert coordinates with the largest factor 10^k, k from 6 down to 0, at which every one
    // of them becomes a map unit inside the 32-bit range, instead of always with 10^6 (a
    // millionth of the file's unit, beyond ±2147.483647 wrapping around). Projected maps in
    // metres are then shown whole.
    bool fitCoordinates = false;
};

// One opened shapefile with its table and character set. Complete after construction,
// never changed afterwards; a constructor that fails leaves nothing behind.
class TESRIDataSet {
public:
    // Reads the main file at shpFileName and its companions, named by ReplaceExtension with
    // "DBF" and "CPG" and found ignoring case. shpFileName may also name a zip archive that
    // holds one shapefile, or a shapefile inside one ("data.zip/inner/roads.shp"): ShpFileName()
    // is then the archive's path, "/" and the member's (LocateShapefile). Throws EFOpenError,
    // EStructureError ("<path> has an incorrect structure"), EArchiveError, EInvalidOp,
    // EInOutError or std::bad_alloc.
    explicit TESRIDataSet(const std::string& shpFileName, LoadOptions options = {});
    // Reads the three files from sources; shpFileName names the data set in its messages.
    TESRIDataSet(const std::string& shpFileName, const ShapefileSources& sources, LoadOptions options = {});
    ~TESRIDataSet();
    TESRIDataSet(const TESRIDataSet&) = delete;
    TESRIDataSet& operator=(const TESRIDataSet&) = delete;

    const std::string& ShpFileName() const { return FShpFileName; }
    const std::string& DbfFileName() const { return FDbfFileName; }
    const std::string& CpgFileName() const { return FCpgFileName; }
    // Each list is nullptr when the file held no record of its kind.
    const TESRIShapeList* ShapeList() const { return FShapeList.get(); }
    const TESRILineList* LineList() const { return FLineList.get(); }
    const TESRIPointList* PointList() const { return FPointList.get(); }
    // nullptr when there is no table file.
    const TESRIAttributes* Attributes() const { return FAttributes.get(); }
    bool HasAttributes() const { return FHasAttributes; }
    std::uint8_t Charset() const { return FCharset; }
    // The encoding the table's texts are shown in (DisplayEncoding of what the files say);
    // always one the platform decodes.
    const std::string& Encoding() const { return FEncoding; }

    // The main file's first 100 bytes as read (its header), and what its records were.
    const std::array<std::uint8_t, 100>& FileHeader() const { return fileHeader_; }
    const RecordTally& Tally() const { return tally_; }
    // The language-driver byte of a table whose header was read; the code-page file's first
    // line when there is one.
    std::optional<std::uint8_t> LanguageDriver() const { return languageDriver_; }
    const std::optional<std::string>& CodePageLine() const { return codePageLine_; }
    // The table's header and fields; nullopt without a table whose header was read.
    const std::optional<TableFacts>& Table() const { return tableFacts_; }

    // The options it was loaded with.
    const LoadOptions& Options() const { return options_; }
    // k of the factor 10^k its coordinates became map units with: 6 unless they were fitted.
    int CoordinateExponent() const { return coordinateExponent_; }
    // Some point or polygon or polyline box lies outside the 32-bit range of map units: the map
    // wraps around.
    bool CoordinatesWrap() const { return coordinatesWrap_; }
    // The map wraps and its picture is folded: the points' X values, or their Y values, lie in
    // more than one period of 2^32 map units. A map that wraps without folding shows whole,
    // moved by whole periods.
    bool CoordinatesFold() const { return coordinatesFold_; }

    // The one list users see: polygons, else polylines, else points, each only when it holds
    // at least one record.
    enum class Shown { Polygons, Lines, Points, None };
    Shown ShownList() const;

    static std::uint8_t CharsetByLanguageDriver(std::uint8_t languageDriver);
    static std::uint8_t CharsetByCodePage(std::string_view codePage);

private:
    TESRIDataSet(const ShapefileLocation& location, LoadOptions options);
    bool ReadShapes(const ShapefileSources& sources);
    bool ReadMainFileWith(const ShapefileSources& sources, MapUnitConversion& conversion, MainFileContents& contents);
    bool ReadAttributes(const ShapefileSources& sources);
    void ReadCodePageFile(const ShapefileSources& sources);

    std::string FShpFileName;
    std::string FDbfFileName;
    std::string FCpgFileName;
    std::unique_ptr<TESRIShapeList> FShapeList;
    std::unique_ptr<TESRILineList> FLineList;
    std::unique_ptr<TESRIPointList> FPointList;
    std::unique_ptr<TESRIAttributes> FAttributes;
    bool FHasAttributes = false;
    std::uint8_t FCharset = 0;
    std::string FEncoding;
    LoadOptions options_;
    int coordinateExponent_ = 6;
    bool coordinatesWrap_ = false;
    std::array<std::uint8_t, 100> fileHeader_{}; // the main file's header as read, for its properties
    RecordTally tally_;
    std::optional<TableFacts> tableFacts_;
    bool coordinatesFold_ = false;
    std::optional<std::uint8_t> languageDriver_; // of a table whose header was accepted
    std::optional<std::string> codePageLine_;    // of a code-page file
};

} // namespace quenby
