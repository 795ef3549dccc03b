#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenby {

// A path that leads into a zip archive: the archive's own path on disk and the path of a file
// inside it, empty when the path names the archive itself.
struct ArchivePath {
    std::string archive;
    std::string member;
};

// True when path's file name ends in ".zip", in any case.
bool IsArchiveName(std::string_view path);

// "data.zip" (an existing file named so) gives {"data.zip", ""}; "data.zip/inner/roads.shp",
// where no such file exists on disk but data.zip is a regular file, gives {"data.zip",
// "inner/roads.shp"}. nullopt for every other path: a file on disk is always itself.
std::optional<ArchivePath> SplitArchivePath(const std::string& path);

// What the programs call an existing shapefile before they load it: a file (FileExists), or
// a path inside an existing archive (whether the archive holds that member is the load's
// matter, which reports it).
bool ShapefileExists(const std::string& path);

} // namespace quenby
