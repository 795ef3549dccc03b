#pragma once

#include "shapefile_sources.h"
#include "zip_archive.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

// The main files an archive holds: members whose names end in ".shp", in any case, in the
// archive's order. The copies a Mac leaves under "__MACOSX/" are not shapefiles.
std::vector<ZipMember> ArchiveShapefiles(const ZipArchive& archive);

// The shape type a main file's header names (1 point, 3 polyline, 5 polygon, ...), read from
// the member's first bytes; nullopt when it has no header. Throws EArchiveError.
std::optional<std::int32_t> ArchiveShapeType(ZipArchive& archive, const ZipMember& main);

// A shapefile inside a zip archive: the main file a member, its companions the members of the
// same folder whose names match the main file's with ".dbf" and ".cpg", ignoring case. The main
// file is read front to back and checked; a stored table is read in place, a deflated one is
// inflated into memory when the table is opened.
class ZipShapefile final : public ShapefileSources {
public:
    ZipShapefile(std::shared_ptr<ZipArchive> archive, const ZipMember& main);

    std::unique_ptr<ByteSource> OpenMain() const override;
    std::unique_ptr<ByteSource> OpenTable() const override;
    std::unique_ptr<ByteSource> OpenCodePage() const override;

private:
    std::shared_ptr<ZipArchive> archive_;
    ZipMember main_;
    std::optional<ZipMember> table_;
    std::optional<ZipMember> codePage_;
};

} // namespace quenby
