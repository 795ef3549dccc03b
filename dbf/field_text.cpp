#include "field_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace quenby {

namespace {

bool IsBlankOrZero(char c) { return c == ' ' || c == '\0'; }

// The bytes of [offset, offset + length) that lie inside record.
std::string_view Clip(std::string_view record, std::size_t offset, std::size_t length)
{
    if (offset >= record.size())
        return {};
    return record.substr(offset, length);
}

// A whole text as a 32-bit integer: leading spaces, an optional sign, then digits only.
// A zero byte ends the text. nullopt for anything else, an empty text or a value out of range.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{1} << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

unsigned Low16(std::int32_t value) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)); }

} // namespace

std::string DateText(std::string_view bytes)
{
    const auto part = [&](std::size_t start, std::size_t count) {
        return start < bytes.size() ? bytes.substr(start, count) : std::string_view{};
    };
    const std::int32_t year = ParseInteger(part(0, 4)).value_or(2005);
    const std::int32_t month = ParseInteger(part(4, 2)).value_or(12);
    const std::int32_t day = ParseInteger(part(6, 2)).value_or(22);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%2.2u/%2.2u/%4.4u", Low16(month), Low16(day), Low16(year));
    return std::string(text, static_cast<std::size_t>(n));
}

std::string FieldText(std::string_view record, std::size_t offset, std::size_t length, char fieldType)
{
    if (record.empty())
        return {};
    switch (fieldType) {
    case 'C': {
        std::string_view field = Clip(record, offset, length);
        while (!field.empty() && IsBlankOrZero(field.back()))
            field.remove_suffix(1);
        return std::string(field);
    }
    case 'N':
    case 'F': {
        std::string_view field = Clip(record, offset, length);
        while (!field.empty() && IsBlankOrZero(field.front()))
            field.remove_prefix(1);
        return std::string(field);
    }
    case 'L':
        // Like a date, the flag is read at the field's offset whatever its declared length.
        return offset < record.size() && record[offset] == 'T' ? "TRUE" : "FALSE";
    case 'D':
        return DateText(Clip(record, offset, 8));
    default:
        return {};
    }
}

} // namespace quenby
