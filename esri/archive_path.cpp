/*
 * Decides whether a path names something on disk or leads into a zip archive, by testing its
 * prefixes against the file system.
 */
#include "archive_path.h"

#include "text_util.h"
#include "dbf/byte_source.h"

namespace quenby {

bool IsArchiveName(std::string_view path)
{
    constexpr std::string_view Extension = ".zip";
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The strict comparison refuses a name that is nothing but the extension.
    return name.size() > Extension.size() && EqualIgnoringCase(name.substr(name.size() - Extension.size()), Extension);
}

std::optional<ArchivePath> SplitArchivePath(const std::string& path)
{
    if (FileExists(path)) {
        if (IsArchiveName(path) && IsRegularFile(path))
            return ArchivePath{path, {}};
        return std::nullopt;
    }
    // Prefixes are tried from the left, so in "a.zip/b.zip/c.shp" an existing regular file a.zip
    // wins and the member is "b.zip/c.shp".
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string archive = path.substr(0, slash);
        if (!IsArchiveName(archive) || !IsRegularFile(archive))
            continue;
        // Repeated slashes are skipped: "data.zip//x.shp" gives "x.shp", and "data.zip/" names the
        // archive itself.
        const std::size_t memberStart = path.find_first_not_of('/', slash);
        if (memberStart == std::string::npos)
            return ArchivePath{archive, {}};
        return ArchivePath{archive, path.substr(memberStart)};
    }
    return std::nullopt;
}

bool ShapefileExists(const std::string& path)
{
    return FileExists(path) || SplitArchivePath(path).has_value();
}

} // namespace quenby
