/*
 * Treats paths as plain text split at the last slash. One function swaps a file name's extension,
 * the other searches the folder, so a name built with "DBF" still finds a file stored as "dbf".
 */
#include "companion_files.h"

#include "text_util.h"
#include "dbf/byte_source.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quenby {

std::string ReplaceExtension(const std::string& path, const std::string& extension)
{
    // Only the file name is searched: a "." in a folder name never counts.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // In "a.b/roads" the last dot is at 1 but the name starts at 4, so the extension is appended.
    if (dot == std::string::npos || dot < nameStart)
        return path + extension;
    return path.substr(0, dot + 1) + extension;
}

std::string FindCompanionFile(const std::string& path)
{
    if (path.empty() || IsRegularFile(path))
        return path;
    const std::size_t slash = path.find_last_of('/');
    const std::string folderPrefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string_view name = std::string_view(path).substr(folderPrefix.size());
    if (name.empty())
        return path;

    std::vector<std::string> matches;
    std::error_code error;
    std::filesystem::directory_iterator entries(folderPrefix.empty() ? "." : folderPrefix, error);
    // A folder that cannot be opened or read further sets error and ends the loop without
    // throwing; matches gathered until then still count.
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        std::string candidate = entries->path().filename().string();
        if (EqualIgnoringCase(candidate, name) && IsRegularFile(folderPrefix + candidate))
            matches.push_back(std::move(candidate));
    }
    if (matches.empty())
        return path;
    // Directory order is unspecified, so taking the smallest name keeps the choice repeatable.
    return folderPrefix + *std::min_element(matches.begin(), matches.end());
}

} // namespace quenby
