#include "dataset.h"

#include "errors.h"

namespace quenby {

std::string ReplaceExtension(const std::string& path, const std::string& extension)
{
    // Only the file name is searched: a "." in a folder name never counts.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return path + extension;
    return path.substr(0, dot + 1) + extension;
}

std::int32_t SwapInt32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

TESRIDataSet::TESRIDataSet(const std::string& shpFileName)
    : FShpFileName(shpFileName),
      FDbfFileName(ReplaceExtension(shpFileName, "DBF")),
      FCpgFileName(ReplaceExtension(shpFileName, "CPG"))
{
    // Members own everything built so far, so any exception below releases it.
    if (!ReadShapes())
        throw EStructureError(FShpFileName);
    FHasAttributes = ReadAttributes();
    ReadCodePageFile();
}

TESRIDataSet::~TESRIDataSet() = default;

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
