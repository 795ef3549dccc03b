#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quenby {

// The Windows code page that a font character set stands for (0 -> 1252, 204 -> 1251 ...);
// 1252 for a character set not in the list.
int CodePageOfCharset(std::uint8_t charset);

// The encoding name a code page is decoded with ("windows-1251", "Shift_JIS", "IBM866" ...).
std::string EncodingNameOfCodePage(int codePage);

// Decodes the 8-bit texts of a table to Unicode. Bytes or sequences that the encoding does
// not define become U+FFFD. One decoder serves the grid and quenby-dump.
class TextDecoder {
public:
    // Throws std::invalid_argument when the platform cannot decode encodingName.
    explicit TextDecoder(const std::string& encodingName);
    ~TextDecoder();
    TextDecoder(TextDecoder&&) noexcept;
    TextDecoder& operator=(TextDecoder&&) noexcept;

    const std::string& Name() const;
    QString Decode(std::string_view bytes) const;
    std::string DecodeToUtf8(std::string_view bytes) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quenby
