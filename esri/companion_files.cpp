#include "dataset.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quenby {

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                               [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsRegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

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
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        std::string candidate = entries->path().filename().string();
        if (EqualIgnoringCase(candidate, name) && IsRegularFile(entries->path()))
            matches.push_back(std::move(candidate));
    }
    if (matches.empty())
        return path;
    return folderPrefix + *std::min_element(matches.begin(), matches.end());
}

} // namespace quenby
