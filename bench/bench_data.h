#pragma once

#include <cstdint>
#include <string>

namespace quenby::bench {

// The folder written by quenby-bench-gen: $QUENBY_BENCH_DATA.
std::string DataFolder();
// folder/name.shp; throws when the file is missing.
std::string MainFile(const std::string& name);
std::uint64_t FileSize(const std::string& path);

} // namespace quenby::bench
