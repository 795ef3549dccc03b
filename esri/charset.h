#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quenby {

// One row of the table that maps a code page text and a dBase language driver to a
// Windows font character set.
struct TCharset {
    std::string_view CodePage;
    std::uint8_t LanguageDriver;
    std::uint8_t Charset;
};

// 24 rows; lookups take the first matching row, so the order matters.
extern const std::array<TCharset, 24> CharsetTable;

} // namespace quenby
