#pragma once

#include "table_sort.h"

#include "esri/text_decoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace quenby {

// Collation keys of a table's texts in a locale's order, numbers inside texts compared as
// numbers: two texts compare as their keys' bytes do. One per thread: it keeps scratch space.
class TextSortKeys {
public:
    // Throws std::runtime_error when the locale's collator cannot be opened.
    explicit TextSortKeys(const TextOrder& order);
    ~TextSortKeys();
    TextSortKeys(const TextSortKeys&) = delete;
    TextSortKeys& operator=(const TextSortKeys&) = delete;

    // The 8 bytes of the key of text (8-bit, in the table's encoding) that follow common,
    // big-endian: of texts whose keys begin with common, those with smaller prefixes come
    // first; equal prefixes need the full keys. False in beginsWithCommon, and 0, when the key
    // does not begin with common.
    std::uint64_t Prefix(std::string_view text, std::string_view common, bool& beginsWithCommon);
    // Sets key to the full key of text.
    void FullKey(std::string_view text, std::string& key);

private:
    std::size_t KeyInto(std::string_view text, std::size_t capacity);

    TextDecoder decoder_;
    bool asciiAsAscii_ = false; // ASCII bytes need no decoding
    UCollator* collator_ = nullptr;
    std::vector<std::uint8_t> key_;
    std::vector<char16_t> widened_;
};

} // namespace quenby
