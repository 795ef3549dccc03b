/*
 * Builds data set paths from an environment variable, throwing when the folder or main file is
 * missing.
 */
#include "bench_data.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace quenby::bench {

std::string DataFolder()
{
    const char* folder = std::getenv("QUENBY_BENCH_DATA");
    // Set but empty counts as unset; otherwise MainFile would look in the root, at "/name.shp".
    if (!folder || !*folder)
        throw std::runtime_error("QUENBY_BENCH_DATA names no folder (run scripts/bench)");
    return folder;
}

std::string MainFile(const std::string& name)
{
    const std::string path = DataFolder() + "/" + name + ".shp";
    if (!std::filesystem::is_regular_file(path))
        throw std::runtime_error(path + " is missing (run scripts/bench)");
    return path;
}

std::uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // Failure gives 0 instead of throwing, so callers can't tell a missing file from an empty one.
    return error ? 0 : size;
}

} // namespace quenby::bench
