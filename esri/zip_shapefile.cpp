/*
 * Picks the shapefiles out of an archive's members and hands out byte sources for their pieces. A
 * ZipShapefile looks up its companions once, in its constructor, and its open methods then rely on
 * that result, giving null for a companion the archive lacks.
 */
#include "zip_shapefile.h"

#include "companion_files.h"
#include "text_util.h"

#include <array>
#include <cstring>

namespace quenby {

std::vector<ZipMember> ArchiveShapefiles(const ZipArchive& archive)
{
    constexpr std::string_view Extension = ".shp";
    constexpr std::string_view MacFolder = "__MACOSX/";
    std::vector<ZipMember> shapefiles;
    for (const ZipMember& member : archive.Members()) {
        const std::string_view name = member.name;
        // The length test must come first: for a name of 3 characters, 3 - 4 would wrap to a huge
        // offset and substr would throw. A member named just ".shp" is dropped too.
        if (name.size() <= Extension.size() || !EqualIgnoringCase(name.substr(name.size() - Extension.size()), Extension))
            continue;
        if (name.starts_with(MacFolder))
            continue;
        shapefiles.push_back(member);
    }
    return shapefiles;
}

std::optional<std::int32_t> ArchiveShapeType(ZipArchive& archive, const ZipMember& main)
{
    constexpr std::int64_t ShapeTypeOffset = 32;
    std::array<std::byte, 36> header{};
    // The type ends at byte 35, so a member declared shorter is turned away without being opened.
    if (main.size < static_cast<std::int64_t>(header.size()))
        return std::nullopt;
    const std::unique_ptr<ByteSource> source = archive.OpenStream(main);
    if (source->ReadAt(0, header.data(), header.size()) < header.size())
        return std::nullopt;
    std::uint8_t b[4];
    std::memcpy(b, header.data() + ShapeTypeOffset, 4);
    // Built from the lowest byte up, so the host's byte order does not matter: 05 00 00 00 gives
    // 5.
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                     std::uint32_t{b[3]} << 24);
}

ZipShapefile::ZipShapefile(std::shared_ptr<ZipArchive> archive, const ZipMember& main)
    : archive_(std::move(archive)), main_(main)
{
    if (const ZipMember* table = archive_->Find(ReplaceExtension(main_.name, "dbf")))
        table_ = *table;
    if (const ZipMember* codePage = archive_->Find(ReplaceExtension(main_.name, "cpg")))
        codePage_ = *codePage;
}

std::unique_ptr<ByteSource> ZipShapefile::OpenMain() const { return archive_->OpenStream(main_); }

std::unique_ptr<ByteSource> ZipShapefile::OpenTable() const
{
    return table_ ? archive_->OpenWhole(*table_) : nullptr;
}

std::unique_ptr<ByteSource> ZipShapefile::OpenCodePage() const
{
    return codePage_ ? archive_->OpenWhole(*codePage_) : nullptr;
}

} // namespace quenby
