#include "view/key_order.h"

#include "view/work_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace quenby {
namespace {

std::vector<std::uint32_t> StableOrder(const std::vector<std::uint64_t>& keys)
{
    std::vector<std::uint32_t> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0u);
    std::stable_sort(rows.begin(), rows.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    return rows;
}

std::vector<std::uint32_t> Ordered(const std::vector<std::uint64_t>& keys, const RefineEqualKeys& refine = {})
{
    WorkControl control;
    control.AddTotal(keys.size());
    const auto rows = OrderRowsByKey(keys, refine, control);
    if (!keys.empty()) {
        EXPECT_EQ(control.Progress(), 1.0); // every row counted done
    }
    return rows;
}

// Key sets against a stable sort: the few rows sorted by comparison, buckets between splitters,
// buckets of keys equal to a splitter (left in row order), keys the sample barely sees.
TEST(KeyOrder, AgreesWithAStableSort)
{
    std::mt19937_64 random(99);
    struct Case {
        std::string what;
        std::size_t count;
        std::function<std::uint64_t(std::size_t)> keyOf;
    };
    const auto any = [&](std::size_t) { return random(); };
    const std::vector<Case> cases = {
        {"none", 0, any},
        {"one", 1, any},
        {"two reversed", 2, [](std::size_t i) { return 1 - i; }},
        {"as many as are sorted by comparison", 4096, [&](std::size_t) { return random() % 100; }},
        {"one more", 4097, [&](std::size_t) { return random() % 100; }},
        {"random", 200000, any},
        {"all equal", 50000, [](std::size_t) { return 42u; }},
        {"all blank (the largest key)", 50000, [](std::size_t) { return UINT64_MAX; }},
        {"two values", 50000, [&](std::size_t) { return random() % 2 == 0 ? 0u : UINT64_MAX; }},
        {"a few thousand values", 100000, [&](std::size_t) { return random() % 5000; }},
        {"sorted", 50000, [](std::size_t i) { return i; }},
        {"reversed", 50000, [](std::size_t i) { return ~std::uint64_t{i}; }},
        {"repeating with a period", 60000, [](std::size_t i) { return i % 1000; }},
        {"one key in most rows, the others distinct", 80000,
         [&](std::size_t i) { return i % 16 != 0 ? std::uint64_t{1} << 40 : random(); }},
        {"differing in the lowest bits only", 50000,
         [&](std::size_t) { return 0x4059'0000'0000'0000u | (random() & 0x7); }},
        {"differing in the highest bits only", 50000, [&](std::size_t) { return random() & 0xE000'0000'0000'0000u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> keys(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            keys[i] = c.keyOf(i);
        EXPECT_EQ(Ordered(keys), StableOrder(keys));
    }
}

// Refining sees every run of equal keys whole, and what it does to the rows of a run is kept:
// here it puts later rows first. One key in a share of the rows makes a bucket of equal keys
// of that size: few rows, and buckets small, large and too large for the room set aside take
// different ways to it.
TEST(KeyOrder, RefinedRunsKeepTheirNewOrder)
{
    struct Case {
        std::size_t count;
        std::uint64_t oneIn; // rows of the key 7: one in oneIn
    };
    for (const Case c : {Case{3000, 3}, Case{100000, 3}, Case{100000, 16}, Case{100000, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, one in " << c.oneIn);
        const std::size_t count = c.count;
        std::mt19937_64 random(5);
        std::vector<std::uint64_t> keys(count);
        for (auto& key : keys)
            key = random() % c.oneIn == 0 ? 7u : random() % 500;
        std::atomic<bool> partsRight{true};
        const RefineEqualKeys laterFirst = [&](int part, std::span<KeyedRow> entries) {
            if (part != 0 && part != 1)
                partsRight = false;
            for (std::size_t start = 0; start < entries.size();) {
                std::size_t end = start + 1;
                while (end < entries.size() && entries[end].key == entries[start].key)
                    ++end;
                std::reverse(entries.begin() + static_cast<std::ptrdiff_t>(start),
                             entries.begin() + static_cast<std::ptrdiff_t>(end));
                start = end;
            }
        };
        std::vector<std::uint32_t> expected(count);
        std::iota(expected.begin(), expected.end(), 0u);
        std::sort(expected.begin(), expected.end(),
                  [&](auto a, auto b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a > b; });
        EXPECT_EQ(Ordered(keys, laterFirst), expected);
        EXPECT_TRUE(partsRight);
    }
}

// Cancelled before it starts or once some of the rows are done, it throws.
TEST(KeyOrder, CancelledOrderThrows)
{
    std::vector<std::uint64_t> keys(100000);
    std::mt19937_64 random(3);
    for (auto& key : keys)
        key = random();
    WorkControl before;
    before.Cancel();
    EXPECT_THROW(OrderRowsByKey(keys, {}, before), WorkCancelled);
    WorkControl midway;
    midway.AddTotal(keys.size());
    midway.CancelAfter(1);
    EXPECT_THROW(OrderRowsByKey(keys, {}, midway), WorkCancelled);
}

} // namespace
} // namespace quenby
