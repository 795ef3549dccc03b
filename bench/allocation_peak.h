#pragma once

#include <cstdint>

namespace quenby::bench {

// Bytes the program holds through operator new (malloc's usable sizes), and the most it held
// since the last ResetAllocationPeak(). Counts every thread's allocations.
std::int64_t AllocatedBytes();
std::int64_t AllocationPeak();
// Starts a new peak at what is held now.
void ResetAllocationPeak();

} // namespace quenby::bench
