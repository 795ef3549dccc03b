/*
 * Turns a path into a display name and the sources a shapefile is read from. A path that does not
 * split into archive and member is used as plain files; otherwise the archive is opened and one
 * member picked, by name or as its sole shapefile. Failing to settle on one throws.
 */
#include "shapefile_location.h"

#include "archive_path.h"
#include "companion_files.h"
#include "zip_shapefile.h"

namespace quenby {

namespace {

std::string ChoiceMessage(const std::string& archive, const std::vector<std::string>& shapefiles)
{
    std::string message = ArchiveMessage(archive, "it holds several shapefiles; name one of them as " + archive +
                                                      "/<shapefile>:");
    for (const std::string& name : shapefiles)
        message += "\n  " + name;
    return message;
}

} // namespace

// The base is initialised first, so the message is built before the names are moved into
// shapefiles_.
EArchiveChoiceError::EArchiveChoiceError(const std::string& archive, std::vector<std::string> shapefiles)
    : EArchiveError(ChoiceMessage(archive, shapefiles)), shapefiles_(std::move(shapefiles))
{
}

ShapefileLocation LocateShapefile(const std::string& path)
{
    const std::optional<ArchivePath> inArchive = SplitArchivePath(path);
    if (!inArchive) {
        return {path, std::make_unique<ShapefileFiles>(path, ReplaceExtension(path, "DBF"),
                                                       ReplaceExtension(path, "CPG"))};
    }
    std::shared_ptr<ZipArchive> archive = ZipArchive::OpenFile(inArchive->archive);
    const ZipMember* main = nullptr;
    // Only the archive was named: exactly one shapefile is accepted, and several throw with the
    // names to choose from.
    if (inArchive->member.empty()) {
        const std::vector<ZipMember> shapefiles = ArchiveShapefiles(*archive);
        if (shapefiles.empty())
            throw EArchiveError(ArchiveMessage(archive->Path(), "it holds no shapefile"));
        if (shapefiles.size() > 1) {
            std::vector<std::string> names;
            for (const ZipMember& shapefile : shapefiles)
                names.push_back(shapefile.name);
            throw EArchiveChoiceError(archive->Path(), std::move(names));
        }
        // Looked up again because main is used after this block, when the local vector and its
        // elements are gone.
        main = archive->Find(shapefiles.front().name);
    } else {
        main = archive->Find(inArchive->member);
        if (main == nullptr) {
            // Find gave no member to report on, so this one merely carries the requested name into
            // the message.
            ZipMember named;
            named.name = inArchive->member;
            throw EArchiveError(archive->MemberMessage(named, "the archive holds no such file"));
        }
    }
    // For archive path a.zip and member roads.shp this gives a.zip/roads.shp.
    std::string name = archive->Path() + "/" + main->name;
    auto sources = std::make_unique<ZipShapefile>(archive, *main);
    return {std::move(name), std::move(sources)};
}

} // namespace quenby
