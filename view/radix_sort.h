#pragma once

#include <cstddef>
#include <cstdint>

namespace quenby {

class WorkControl;

// A sort entry: a 64-bit key and the row it belongs to, 12 bytes.
struct [[gnu::packed]] KeyedRow {
    std::uint64_t key;
    std::uint32_t row;
};
static_assert(sizeof(KeyedRow) == 12);

// Sorts entries[0..count) by key, stably (entries of equal keys keep their order), with
// scratch room for as many entries. Digits that every key shares cost nothing. Checks
// control every half a million entries or so (throws WorkCancelled).
void RadixSortByKey(KeyedRow* entries, KeyedRow* scratch, std::size_t count, WorkControl& control);

} // namespace quenby
