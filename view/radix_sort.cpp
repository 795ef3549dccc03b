#include "radix_sort.h"

#include "work_control.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace quenby {

namespace {

constexpr int DigitBits = 11;
constexpr int Passes = (64 + DigitBits - 1) / DigitBits; // 6
constexpr std::size_t Buckets = std::size_t{1} << DigitBits;
// Entries between two looks at the cancel flag: a few milliseconds' work.
constexpr std::size_t CheckEvery = std::size_t{1} << 19;

} // namespace

void RadixSortByKey(KeyedRow* entries, KeyedRow* scratch, std::size_t count, WorkControl& control)
{
    if (count < 2)
        return;
    // Every digit's counts in one read.
    std::vector<std::array<std::uint32_t, Buckets>> counts(Passes);
    for (auto& c : counts)
        c.fill(0);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % CheckEvery == 0)
            control.ThrowIfCancelled();
        const std::uint64_t key = entries[i].key;
        for (int pass = 0; pass < Passes; ++pass)
            ++counts[pass][(key >> (pass * DigitBits)) & (Buckets - 1)];
    }

    KeyedRow* from = entries;
    KeyedRow* to = scratch;
    for (int pass = 0; pass < Passes; ++pass) {
        auto& starts = counts[pass];
        if (std::find(starts.begin(), starts.end(), count) != starts.end())
            continue; // every key has the same digit here
        std::uint32_t sum = 0;
        for (auto& c : starts)
            sum += std::exchange(c, sum);
        const int shift = pass * DigitBits;
        for (std::size_t block = 0; block < count; block += CheckEvery) {
            control.ThrowIfCancelled();
            const std::size_t end = std::min(count, block + CheckEvery);
            for (std::size_t i = block; i < end; ++i)
                to[starts[(from[i].key >> shift) & (Buckets - 1)]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + count, entries);
}

} // namespace quenby
