#include "esri/chunked_storage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quenby {
namespace {

// A walk by runs meets every element once, in order, whatever the size: runs end at the end
// of a block (1024, 2048, 4096 ... elements) or of the array.
TEST(ChunkedArray, RunsCoverTheElementsInOrder)
{
    for (const std::size_t size : {std::size_t{1}, std::size_t{1023}, std::size_t{1024}, std::size_t{1025},
                                   std::size_t{3072}, std::size_t{100000}}) {
        ChunkedArray<std::uint32_t> array;
        for (std::uint32_t i = 0; i < size; ++i)
            array.PushBack(i * 7);
        std::size_t next = 0;
        int runs = 0;
        while (next < size) {
            const std::span<const std::uint32_t> run = array.RunFrom(next);
            ASSERT_FALSE(run.empty());
            for (const std::uint32_t value : run)
                ASSERT_EQ(value, 7 * next++) << "size " << size;
            ++runs;
        }
        EXPECT_EQ(next, size);
        EXPECT_EQ(array.RunFrom(size - 1).size(), 1u);
        if (size == 3072) {
            EXPECT_EQ(runs, 2) << "blocks of 1024 and 2048";
        }
        // A run from inside a block ends where the block does.
        if (size >= 1025) {
            EXPECT_EQ(array.RunFrom(1000).size(), 24u);
        }
    }
}

} // namespace
} // namespace quenby
