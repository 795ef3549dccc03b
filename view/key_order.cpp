#include "key_order.h"

#include "work_control.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <numeric>

namespace quenby {

namespace {

// Keys are sorted into buckets between splitters taken from a sample of them, each splitter
// with a bucket of its own for the keys equal to it. The rows go into their buckets in row
// order, so a bucket of equal keys is in order as it is; the others are small enough to be
// sorted on their own, within the cache.
constexpr std::size_t SplitterRoom = 4096; // a power of two, one more than the most splitters
constexpr std::size_t SamplesPerSplitter = 8;
// Below this many rows, the rows are sorted by comparison.
constexpr std::size_t FewRows = 4096;
constexpr std::size_t CheckEvery = std::size_t{1} << 18;

class Splitters {
public:
    // Up to SplitterRoom - 1 distinct splitters from a pseudo-random sample of keys, about one
    // per rowsPerBucket rows.
    Splitters(std::span<const std::uint64_t> keys, std::size_t rowsPerBucket)
    {
        const std::size_t wanted = std::clamp<std::size_t>(keys.size() / rowsPerBucket, 1, SplitterRoom - 1);
        std::vector<std::uint64_t> sample(wanted * SamplesPerSplitter);
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        for (auto& key : sample) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            key = keys[static_cast<std::size_t>(((state >> 32) * keys.size()) >> 32)]; // any row, up to 2^32
        }
        std::sort(sample.begin(), sample.end());
        std::vector<std::uint64_t> chosen;
        for (std::size_t i = SamplesPerSplitter / 2; i < sample.size(); i += SamplesPerSplitter)
            if (chosen.empty() || chosen.back() != sample[i])
                chosen.push_back(sample[i]);
        count_ = chosen.size();
        splitters_.fill(UINT64_MAX);
        std::copy(chosen.begin(), chosen.end(), splitters_.begin());
    }

    std::size_t BucketCount() const { return 2 * count_ + 1; }
    // Bucket 2i holds the keys between splitter i-1 and splitter i, bucket 2i+1 those equal to
    // splitter i.
    static bool AllEqual(std::size_t bucket) { return bucket % 2 == 1; }

    std::uint16_t BucketOf(std::uint64_t key) const
    {
        std::size_t below = 0; // splitters below key
        for (std::size_t step = SplitterRoom / 2; step > 0; step /= 2)
            below += splitters_[below + step - 1] < key ? step : 0;
        const bool equal = below < count_ && splitters_[below] == key;
        return static_cast<std::uint16_t>(2 * below + (equal ? 1 : 0));
    }

private:
    std::array<std::uint64_t, SplitterRoom> splitters_;
    std::size_t count_ = 0;
};

// Sub-ranges up to this long are sorted by insertion.
constexpr std::size_t InsertionRange = 32;

// Sorts entries[0..count) stably by key, through scratch (as long): the entries are counted
// into 256 parts of the span of their keys, in their order, each part then sorted on its own.
void SortStablyByKey(KeyedRow* entries, KeyedRow* scratch, std::size_t count)
{
    std::uint64_t low = entries[0].key, high = low;
    for (std::size_t i = 1; i < count; ++i) {
        low = std::min(low, entries[i].key);
        high = std::max(high, entries[i].key);
    }
    if (low == high)
        return;
    const int shift = std::max(static_cast<int>(std::bit_width(high - low)) - 8, 0);
    const auto partOf = [&](const KeyedRow& e) { return static_cast<std::size_t>((e.key - low) >> shift); };
    std::array<std::uint32_t, 257> starts{};
    for (std::size_t i = 0; i < count; ++i)
        ++starts[partOf(entries[i]) + 1];
    for (std::size_t p = 1; p < starts.size(); ++p)
        starts[p] += starts[p - 1];
    std::array<std::uint32_t, 256> next;
    std::copy(starts.begin(), starts.end() - 1, next.begin());
    for (std::size_t i = 0; i < count; ++i)
        scratch[next[partOf(entries[i])]++] = entries[i];
    // Back into entries, each part sorted.
    for (std::size_t p = 0; p < 256; ++p) {
        const std::size_t first = starts[p], size = starts[p + 1] - first;
        KeyedRow* from = scratch + first;
        KeyedRow* to = entries + first;
        if (size > InsertionRange) {
            SortStablyByKey(from, to, size);
            std::copy(from, from + size, to);
            continue;
        }
        for (std::size_t j = 0; j < size; ++j) {
            const KeyedRow moving = from[j];
            std::size_t i = j;
            for (; i > 0 && to[i - 1].key > moving.key; --i)
                to[i] = to[i - 1];
            to[i] = moving;
        }
    }
}

// rows (in row order) sorted by key, then row, with room for entries.
void SortBucket(std::span<std::uint32_t> rows, std::span<const std::uint64_t> keys, std::vector<KeyedRow>& room,
                const RefineEqualKeys& refine, int part, WorkControl& control)
{
    if (rows.size() < 2)
        return;
    if (rows.size() <= room.size()) {
        const std::span<KeyedRow> entries(room.data(), rows.size());
        constexpr std::size_t Ahead = 16; // reads of keys begun before they are needed
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i + Ahead < rows.size())
                __builtin_prefetch(&keys[rows[i + Ahead]]);
            entries[i] = KeyedRow{keys[rows[i]], rows[i]};
        }
        if (2 * rows.size() <= room.size())
            SortStablyByKey(entries.data(), room.data() + rows.size(), rows.size());
        else
            RadixSortByKey(entries.data(), entries.size(), control);
        if (refine)
            refine(part, entries);
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = entries[i].row;
        return;
    }
    // Far more rows than the sample foretold: sorted where they are, then each run of equal
    // keys refined on its own.
    std::sort(rows.begin(), rows.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a < b; });
    control.ThrowIfCancelled();
    if (!refine)
        return;
    std::vector<KeyedRow> run;
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size() && keys[rows[end]] == keys[rows[start]])
            ++end;
        if (end - start > 1) {
            run.clear();
            for (std::size_t i = start; i < end; ++i)
                run.push_back(KeyedRow{keys[rows[i]], rows[i]});
            refine(part, run);
            for (std::size_t i = start; i < end; ++i)
                rows[i] = run[i - start].row;
        }
        start = end;
    }
}

} // namespace

std::vector<std::uint32_t> OrderRowsByKey(std::span<const std::uint64_t> keys, const RefineEqualKeys& refine,
                                          WorkControl& control)
{
    const std::size_t count = keys.size();
    std::vector<std::uint32_t> rows(count);
    if (count <= FewRows) {
        std::iota(rows.begin(), rows.end(), 0u);
        std::vector<KeyedRow> room; // sorted where they are
        SortBucket(rows, keys, room, refine, 0, control);
        control.AddDone(count);
        return rows;
    }

    // A splitter for about 256 rows, up to 4095 splitters (from a million rows on).
    const Splitters splitters(keys, 256);
    const std::size_t buckets = splitters.BucketCount();
    control.ThrowIfCancelled();

    // Each row's bucket, and how many rows each half puts in each bucket.
    auto bucketOf = std::make_unique_for_overwrite<std::uint16_t[]>(count);
    std::vector<std::uint32_t> counts[2] = {std::vector<std::uint32_t>(buckets), std::vector<std::uint32_t>(buckets)};
    RunInTwoHalves(count, [&](int part, std::uint64_t first, std::uint64_t last) {
        std::vector<std::uint32_t>& mine = counts[part];
        for (std::uint64_t block = first; block < last; block += CheckEvery) {
            control.ThrowIfCancelled();
            const std::uint64_t end = std::min(last, block + CheckEvery);
            for (std::uint64_t row = block; row < end; ++row) {
                const std::uint16_t bucket = splitters.BucketOf(keys[row]);
                bucketOf[row] = bucket;
                ++mine[bucket];
            }
        }
    });
    // Where each bucket begins, and where each half's rows of it go: the first half's first.
    std::vector<std::uint32_t> starts(buckets + 1);
    std::vector<std::uint32_t> next[2] = {std::vector<std::uint32_t>(buckets), std::vector<std::uint32_t>(buckets)};
    std::uint32_t sum = 0;
    std::uint32_t largest = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        starts[b] = sum;
        next[0][b] = sum;
        next[1][b] = sum + counts[0][b];
        const std::uint32_t size = counts[0][b] + counts[1][b];
        if (!Splitters::AllEqual(b) || refine)
            largest = std::max(largest, size);
        sum += size;
    }
    starts[buckets] = sum;
    RunInTwoHalves(count, [&](int part, std::uint64_t first, std::uint64_t last) {
        std::vector<std::uint32_t>& mine = next[part];
        for (std::uint64_t row = first; row < last; ++row) {
            if ((row - first) % CheckEvery == 0)
                control.ThrowIfCancelled();
            rows[mine[bucketOf[row]]++] = static_cast<std::uint32_t>(row);
        }
    });
    bucketOf.reset();

    // The buckets that begin in each half of the order, on that half's thread. Each thread has
    // room for up to a twelfth of the rows as entries (2 bytes a row for both), twice a bucket
    // where it can.
    const std::size_t roomEntries = std::min<std::size_t>(2 * std::size_t{largest}, count / 12);
    RunInTwoHalves(count, [&](int part, std::uint64_t first, std::uint64_t last) {
        std::vector<KeyedRow> room(roomEntries);
        std::uint64_t done = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            if (starts[b] < first || starts[b] >= last)
                continue;
            const std::span<std::uint32_t> bucket(rows.data() + starts[b], starts[b + 1] - starts[b]);
            if (bucket.size() > 1 && (!Splitters::AllEqual(b) || refine))
                SortBucket(bucket, keys, room, refine, part, control);
            done += bucket.size();
            if (done >= CheckEvery) {
                control.AddDone(done);
                done = 0;
                control.ThrowIfCancelled();
            }
        }
        control.AddDone(done);
    });
    control.ThrowIfCancelled();
    return rows;
}

} // namespace quenby
