#pragma once

#include <cstdint>
#include <string>

namespace quenby::bench {

// The least any loader must do: read the main file in large blocks and convert every
// coordinate to map units into one preallocated array, nothing else. Returns the points read.
std::uint64_t ReadAndConvertOnly(const std::string& path);

// Reading alone: the whole file through one 1 MiB buffer with read(). Returns the bytes read.
std::uint64_t ReadOnly(const std::string& path);

} // namespace quenby::bench
