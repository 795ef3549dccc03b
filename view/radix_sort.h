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

// Sorts entries[0..count) by key, then row, in place (no room beyond a few kilobytes of stack):
// when each row is in one entry only, entries of equal keys end in row order, as a stable sort
// of entries in row order leaves them. Bits that all keys (or rows) of a range share cost
// nothing. Checks control every half a million entries or so (throws WorkCancelled, leaving the
// entries in some order).
void RadixSortByKey(KeyedRow* entries, std::size_t count, WorkControl& control);

} // namespace quenby
