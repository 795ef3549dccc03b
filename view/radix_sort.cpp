#include "radix_sort.h"

#include "work_control.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace quenby {

namespace {

constexpr int DigitBits = 8;
constexpr std::size_t Buckets = std::size_t{1} << DigitBits;
// Ranges up to this long are sorted by comparison.
constexpr std::size_t SmallRange = 256;
// Entries between two looks at the cancel flag: a few milliseconds' work.
constexpr std::size_t CheckEvery = std::size_t{1} << 19;

struct KeyThenRow {
    bool operator()(const KeyedRow& a, const KeyedRow& b) const
    {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    }
};

// Most significant digit first, each range moved into its buckets in place by swapping
// (American flag sort), then each bucket sorted on the bits below. A digit is the 8 bits from
// the highest bit that differs within its range, so bits that all keys of a range share take
// no pass; once all keys are equal, the rows are sorted likewise.
class InPlaceRadixSort {
public:
    explicit InPlaceRadixSort(WorkControl& control) : control_(control) {}

    void ByKey(KeyedRow* entries, std::size_t count)
    {
        if (count <= SmallRange) {
            std::sort(entries, entries + count, KeyThenRow());
            return;
        }
        const std::uint64_t first = entries[0].key;
        std::uint64_t differing = 0;
        for (std::size_t i = 1; i < count; ++i)
            differing |= entries[i].key ^ first;
        Done(count);
        if (differing == 0) {
            ByRow(entries, count);
            return;
        }
        const int shift = std::max(static_cast<int>(std::bit_width(differing)) - DigitBits, 0);
        const auto bounds = Distribute(entries, count, [shift](const KeyedRow& e) {
            return static_cast<std::size_t>(e.key >> shift) & (Buckets - 1);
        });
        for (std::size_t b = 0; b < Buckets; ++b)
            ByKey(entries + bounds[b], bounds[b + 1] - bounds[b]);
    }

private:
    // All keys equal.
    void ByRow(KeyedRow* entries, std::size_t count)
    {
        if (count <= SmallRange) {
            std::sort(entries, entries + count, KeyThenRow());
            return;
        }
        const std::uint32_t first = entries[0].row;
        std::uint32_t differing = 0;
        bool ascending = true;
        for (std::size_t i = 1; i < count; ++i) {
            differing |= entries[i].row ^ first;
            ascending &= entries[i - 1].row < entries[i].row;
        }
        Done(count);
        if (ascending || differing == 0) // untouched since the scan, or one row repeated
            return;
        const int shift = std::max(static_cast<int>(std::bit_width(differing)) - DigitBits, 0);
        const auto bounds = Distribute(entries, count, [shift](const KeyedRow& e) {
            return static_cast<std::size_t>(e.row >> shift) & (Buckets - 1);
        });
        for (std::size_t b = 0; b < Buckets; ++b)
            ByRow(entries + bounds[b], bounds[b + 1] - bounds[b]);
    }

    // Moves entries into the buckets of their digits, in digit order; returns where each
    // bucket begins, and count after the last.
    template <class DigitOf>
    std::array<std::size_t, Buckets + 1> Distribute(KeyedRow* entries, std::size_t count, DigitOf digitOf)
    {
        std::array<std::size_t, Buckets> counts{};
        for (std::size_t i = 0; i < count; ++i)
            ++counts[digitOf(entries[i])];
        std::array<std::size_t, Buckets + 1> bounds;
        std::array<std::size_t, Buckets> next;
        std::size_t sum = 0;
        for (std::size_t b = 0; b < Buckets; ++b) {
            bounds[b] = next[b] = sum;
            sum += counts[b];
        }
        bounds[Buckets] = count;
        // Rounds over the buckets not yet filled: each entry met is swapped to where its bucket
        // fills next, and whatever it is swapped with is met again in a later round. The swaps
        // of a round do not wait for each other, unlike following one chain of swaps.
        std::array<std::uint16_t, Buckets> unfilled;
        std::size_t unfilledCount = 0;
        for (std::size_t b = 0; b < Buckets; ++b)
            if (counts[b] != 0)
                unfilled[unfilledCount++] = static_cast<std::uint16_t>(b);
        while (unfilledCount > 1) {
            std::size_t kept = 0;
            for (std::size_t u = 0; u < unfilledCount; ++u) {
                const std::size_t b = unfilled[u];
                const std::size_t end = bounds[b + 1];
                for (std::size_t i = next[b]; i < end; ++i) {
                    const std::size_t target = next[digitOf(entries[i])]++;
                    std::swap(entries[i], entries[target]);
                }
                if (next[b] != end)
                    unfilled[kept++] = static_cast<std::uint16_t>(b);
            }
            unfilledCount = kept;
        }
        Done(2 * count);
        return bounds;
    }

    void Done(std::size_t entries)
    {
        sinceCheck_ += entries;
        if (sinceCheck_ >= CheckEvery) {
            sinceCheck_ = 0;
            control_.ThrowIfCancelled();
        }
    }

    WorkControl& control_;
    std::size_t sinceCheck_ = 0;
};

} // namespace

void RadixSortByKey(KeyedRow* entries, std::size_t count, WorkControl& control)
{
    control.ThrowIfCancelled();
    InPlaceRadixSort(control).ByKey(entries, count);
}

} // namespace quenby
