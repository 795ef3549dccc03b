#include "view/radix_sort.h"

#include "view/work_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quenby {
namespace {

bool SameEntries(const std::vector<KeyedRow>& a, const std::vector<KeyedRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const KeyedRow& x, const KeyedRow& y) { return x.key == y.key && x.row == y.row; });
}

// Entries for rows firstRow.. in row order, as the table's sort makes them, with keyOf(i).
std::vector<KeyedRow> Entries(std::size_t count, std::uint32_t firstRow,
                              const std::function<std::uint64_t(std::size_t)>& keyOf)
{
    std::vector<KeyedRow> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = KeyedRow{keyOf(i), static_cast<std::uint32_t>(firstRow + i)};
    return entries;
}

// The sort in place against a stable sort by key alone, over key sets that take each of its
// ways: ranges sorted by comparison, digits that all keys share, buckets of equal keys whose
// rows the swapping mixed up, rows near the top of their range.
TEST(RadixSort, AgreesWithAStableSortByKey)
{
    std::mt19937_64 random(2024);
    const auto any = [&](std::size_t) { return random(); };
    struct Case {
        std::string what;
        std::size_t count;
        std::uint32_t firstRow;
        std::function<std::uint64_t(std::size_t)> keyOf;
    };
    const std::vector<Case> cases = {
        {"none", 0, 0, any},
        {"one", 1, 0, any},
        {"two in order", 2, 0, [](std::size_t i) { return i; }},
        {"two reversed", 2, 0, [](std::size_t i) { return 1 - i; }},
        {"two equal", 2, 0, [](std::size_t) { return 7; }},
        {"random, one below the comparison bound", 63, 0, any},
        {"random, at the bound", 64, 0, any},
        {"random, one above", 65, 0, any},
        {"random", 100000, 0, any},
        {"random, rows in the second half of a big table", 30000, 4000000000u, any},
        {"all equal", 20000, 0, [](std::size_t) { return 0x5555'5555'5555'5555u; }},
        {"all blank (the largest key)", 20000, 0, [](std::size_t) { return UINT64_MAX; }},
        {"two values", 20000, 0, [&](std::size_t) { return random() % 2 == 0 ? 3u : UINT64_MAX; }},
        {"three values, most equal", 20000, 0, [&](std::size_t) { return random() % 100 == 0 ? random() % 2 : 1u; }},
        {"sorted", 20000, 0, [](std::size_t i) { return i * 1000; }},
        {"reversed", 20000, 0, [](std::size_t i) { return ~std::uint64_t{i}; }},
        {"sawtooth", 20000, 0, [](std::size_t i) { return i % 300; }},
        {"differing in the lowest bits only", 20000, 0,
         [&](std::size_t) { return 0x4059'0000'0000'0000u | (random() & 0x1F); }},
        {"differing in the highest bits only", 20000, 0,
         [&](std::size_t) { return random() & 0xF000'0000'0000'0000u; }},
        {"differing in the top and bottom bits, not between", 20000, 0,
         [&](std::size_t) { return (random() & 0x8000'0000'0000'0003u) | 0x0123'4567'89AB'CDE0u; }},
        {"one bucket of each digit's 256 much larger than the others", 30000, 0,
         [&](std::size_t i) { return i % 4 != 0 ? std::uint64_t{0x42} << 56 : random(); }},
        {"buckets at the comparison bound", 256 * 65, 0, [](std::size_t i) { return (i % 256) << 40 | (i % 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KeyedRow> entries = Entries(c.count, c.firstRow, c.keyOf);
        std::vector<KeyedRow> expected = entries;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const KeyedRow& a, const KeyedRow& b) { return a.key < b.key; });
        WorkControl control;
        RadixSortByKey(entries.data(), entries.size(), control);
        EXPECT_TRUE(SameEntries(entries, expected));
    }
}

// Entries in any order of rows end ordered by key, then row.
TEST(RadixSort, OrdersShuffledRowsByKeyThenRow)
{
    std::mt19937_64 random(7);
    std::vector<KeyedRow> entries = Entries(50000, 0, [&](std::size_t) { return random() % 40; });
    std::shuffle(entries.begin(), entries.end(), random);
    std::vector<KeyedRow> expected = entries;
    std::sort(expected.begin(), expected.end(),
              [](const KeyedRow& a, const KeyedRow& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; });
    WorkControl control;
    RadixSortByKey(entries.data(), entries.size(), control);
    EXPECT_TRUE(SameEntries(entries, expected));
}

// A cancelled sort throws before it has gone over the entries once more.
TEST(RadixSort, CancelledSortThrows)
{
    std::mt19937_64 random(1);
    std::vector<KeyedRow> entries = Entries(std::size_t{1} << 20, 0, [&](std::size_t) { return random(); });
    WorkControl control;
    control.Cancel();
    EXPECT_THROW(RadixSortByKey(entries.data(), entries.size(), control), WorkCancelled);
}

} // namespace
} // namespace quenby
