#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quenby {

class TextDecoder;

// Every byte of bytes is below 0x80.
inline bool AllAscii(std::string_view bytes)
{
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i)
        high |= static_cast<std::uint8_t>(bytes[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

// decoder turns each byte below 0x80 into the same code point, as most code pages do (but
// not every one: code page 437 draws 0x7F as a house), so that ASCII bytes need no decoding.
bool DecodesAsciiAsAscii(const TextDecoder& decoder);

} // namespace quenby
