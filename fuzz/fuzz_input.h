#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quenby::fuzz {

// One fuzz input cut into a main file, its table and its code-page file: two little-endian
// 32-bit words, then the main file's bytes, the table's bytes, and the rest as the code-page
// file. The low 31 bits of the words are the lengths of the main file and of the table, cut to
// what the input holds; the top bit of the first word says there is no code-page file, that of
// the second that there is no table.
struct ShapefileInput {
    std::span<const std::byte> main;
    std::optional<std::span<const std::byte>> table;
    std::optional<std::span<const std::byte>> codePage;
};

inline std::uint32_t LittleEndian32(std::span<const std::byte> bytes)
{
    return std::to_integer<std::uint32_t>(bytes[0]) | std::to_integer<std::uint32_t>(bytes[1]) << 8 |
           std::to_integer<std::uint32_t>(bytes[2]) << 16 | std::to_integer<std::uint32_t>(bytes[3]) << 24;
}

// False when the input is too short to hold the two words.
inline bool SplitShapefileInput(std::span<const std::byte> input, ShapefileInput& files)
{
    if (input.size() < 8)
        return false;
    constexpr std::uint32_t AbsentBit = 0x80000000u;
    const std::uint32_t first = LittleEndian32(input);
    const std::uint32_t second = LittleEndian32(input.subspan(4));
    const std::span<const std::byte> rest = input.subspan(8);
    const std::size_t mainSize = std::min<std::size_t>(first & ~AbsentBit, rest.size());
    const std::size_t tableSize = std::min<std::size_t>(second & ~AbsentBit, rest.size() - mainSize);
    files.main = rest.first(mainSize);
    files.table = rest.subspan(mainSize, tableSize);
    files.codePage = rest.subspan(mainSize + tableSize);
    if (second & AbsentBit)
        files.table.reset();
    if (first & AbsentBit)
        files.codePage.reset();
    return true;
}

} // namespace quenby::fuzz
