#pragma once

#include "radix_sort.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace quenby {

class WorkControl;

// Called with entries sorted by key, then row, that hold whole runs of equal keys; may reorder
// the rows within each run of equal keys (and nothing else). Called from two threads at once,
// with part 0 on one and 1 on the other.
using RefineEqualKeys = std::function<void(int part, std::span<KeyedRow>)>;

// The rows 0..keys.size()-1 ordered by keys[row], then row: equal keys keep row order. When
// refine is given, it orders the rows of equal keys further. Works on two threads, counts
// keys.size() steps done in control and throws WorkCancelled when control is cancelled. Needs
// 2 bytes per row at most besides the keys and the order it returns (4 bytes per row).
std::vector<std::uint32_t> OrderRowsByKey(std::span<const std::uint64_t> keys, const RefineEqualKeys& refine,
                                          WorkControl& control);

} // namespace quenby
