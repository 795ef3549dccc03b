#pragma once

#include "attributes.h"
#include "shape_lists.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quenby {

// The path with everything after its file name's last "." replaced by extension
// ("maps/roads.shp", "DBF" -> "maps/roads.DBF"); with no "." in the file name the
// extension is appended directly ("maps/roads" -> "maps/roadsDBF").
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// The value with its four bytes in reverse order.
std::int32_t SwapInt32(std::int32_t value);

// The path of an existing file: path itself when it names one, else the one file in the
// same folder whose name matches path's ignoring case; path unchanged when neither exists.
std::string FindCompanionFile(const std::string& path);

// One opened shapefile with its table and character set. Complete after construction,
// never changed afterwards; a constructor that fails leaves nothing behind.
class TESRIDataSet {
public:
    // Throws EFOpenError, EStructureError ("<path> has an incorrect structure"), EInvalidOp,
    // EInOutError or std::bad_alloc.
    explicit TESRIDataSet(const std::string& shpFileName);
    ~TESRIDataSet();
    TESRIDataSet(const TESRIDataSet&) = delete;
    TESRIDataSet& operator=(const TESRIDataSet&) = delete;

    const std::string& ShpFileName() const { return FShpFileName; }
    const std::string& DbfFileName() const { return FDbfFileName; }
    const std::string& CpgFileName() const { return FCpgFileName; }
    const std::array<std::uint8_t, 100>& FileHeader() const { return FFileHeader; }
    // Each list is nullptr when the file held no record of its kind.
    const TESRIShapeList* ShapeList() const { return FShapeList.get(); }
    const TESRILineList* LineList() const { return FLineList.get(); }
    const TESRIPointList* PointList() const { return FPointList.get(); }
    // nullptr when there is no table file.
    const TESRIAttributes* Attributes() const { return FAttributes.get(); }
    bool HasAttributes() const { return FHasAttributes; }
    std::uint8_t Charset() const { return FCharset; }
    // The encoding the table's texts are decoded with for display ("windows-1252", "UTF-8" ...).
    const std::string& Encoding() const { return FEncoding; }

    // The one list users see: polygons, else polylines, else points, each only when it holds
    // at least one record.
    enum class Shown { Polygons, Lines, Points, None };
    Shown ShownList() const;

    static std::uint8_t CharsetByLanguageDriver(std::uint8_t languageDriver);
    static std::uint8_t CharsetByCodePage(std::string_view codePage);

private:
    bool ReadShapes();
    bool ReadAttributes();
    void ReadCodePageFile();

    std::string FShpFileName;
    std::string FDbfFileName;
    std::string FCpgFileName;
    std::array<std::uint8_t, 100> FFileHeader{};
    std::unique_ptr<TESRIShapeList> FShapeList;
    std::unique_ptr<TESRILineList> FLineList;
    std::unique_ptr<TESRIPointList> FPointList;
    std::unique_ptr<TESRIAttributes> FAttributes;
    bool FHasAttributes = false;
    std::uint8_t FCharset = 0;
    std::string FEncoding;
    std::uint8_t languageDriver_ = 0;  // of the table, 0 without one
};

} // namespace quenby
