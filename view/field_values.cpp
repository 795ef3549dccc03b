/*
 * Turns the raw bytes of a table field into a number, a date key or a truth value, so that records
 * can be compared without building the grid's texts first, dates excepted. The readers return
 * nullopt or Unknown for bytes they cannot read and do not throw for them. FieldDate and
 * DateFromText meet in the same integer key, which lets a date typed by a user be compared
 * directly with one from a record.
 */
#include "field_values.h"

#include "dbf/field_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quenby {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An unsigned decimal number of 1 to 9 digits making up all of text.
std::optional<std::uint32_t> Digits(std::string_view text)
{
    // Nine digits make at most 999999999, which fits 32 bits, so the loop below cannot overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// Packs the year above the month and the month above the day, so that plain integer order is date
// order. For 2024-03-15 the upper 32 bits hold 2024 and the lower ones 3 * 65536 + 15 = 196623.
std::uint64_t DateKey(std::uint64_t year, std::uint64_t month, std::uint64_t day)
{
    return (year << 32) | (month << 16) | day;
}

} // namespace

bool FieldIsEmpty(std::string_view field, char type)
{
    if (type == 'L')
        return FieldTruth(field) == Truth::Unknown;
    return TrimBlanks(field).empty();
}

std::string_view TrimmedFieldText(std::string_view field, char type)
{
    // Each kind loses the blanks of one side only: the number field "  12 " gives "12 ", with its
    // trailing space kept.
    if (type == 'N' || type == 'F') {
        while (!field.empty() && IsBlank(field.front()))
            field.remove_prefix(1);
        return field;
    }
    while (!field.empty() && IsBlank(field.back()))
        field.remove_suffix(1);
    return field;
}

std::optional<double> FieldNumber(std::string_view field)
{
    // A leading plus is dropped because from_chars does not accept one.
    std::string_view text = TrimBlanks(field);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // from_chars alone would also take "inf", "nan" and hexadecimal forms.
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // Up to 15 digits without an exponent (as good as every table's numbers) need no
    // from_chars: the digits make an integer below 2^53, and dividing it by an exactly held
    // power of ten rounds once, to the same double from_chars gives.
    std::uint64_t mantissa = 0;
    // digits counts both sides of the point, leading zeros included, and fractionDigits those
    // after it: "12.50" gives mantissa 1250, digits 4 and fractionDigits 2, hence 1250 / 100 =
    // 12.5. A very long number wraps the mantissa harmlessly, since more than 15 digits go to
    // from_chars.
    std::size_t digits = 0, fractionDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits, ++fractionDigits)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (digits == 0)
        return std::nullopt;
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            ++exponentDigits;
        // The exponent's digits are only checked for presence here, so "1e" and "1e+" are refused;
        // its value is left to from_chars.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    if (!exponent && digits <= 15) {
        static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
        return (negative ? -value : value) + 0.0; // -0 sorts and compares as 0
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for a double, such as 1e999, comes back as an error and counts as no
    // number.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value + 0.0; // -0 sorts and compares as 0
}

std::optional<std::uint64_t> FieldDate(std::string_view field)
{
    if (TrimBlanks(field.substr(0, 8)).empty())
        return std::nullopt;
    // The grid's text "MM/DD/YYYY", each part up to 5 digits.
    const std::string text = DateText(field.substr(0, 8));
    const std::size_t slash1 = text.find('/');
    const std::size_t slash2 = text.find('/', slash1 + 1);
    const auto month = Digits(std::string_view(text).substr(0, slash1));
    const auto day = Digits(std::string_view(text).substr(slash1 + 1, slash2 - slash1 - 1));
    const auto year = Digits(std::string_view(text).substr(slash2 + 1));
    // A part that holds anything but digits makes the whole date unreadable. The month and day are
    // not checked against a calendar here, unlike in DateFromText.
    if (!month || !day || !year)
        return std::nullopt;
    return DateKey(*year, *month, *day);
}

std::optional<std::uint64_t> DateFromText(std::string_view text)
{
    text = TrimBlanks(text);
    std::optional<std::uint32_t> year, month, day;
    // Length and separators tell the three forms apart: "2024-03-15", "20240315" and "03/15/2024"
    // all give 2024, 3 and 15. Text in none of them leaves the parts empty and is refused below.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        year = Digits(text.substr(0, 4));
        month = Digits(text.substr(5, 2));
        day = Digits(text.substr(8, 2));
    } else if (text.size() == 8) {
        year = Digits(text.substr(0, 4));
        month = Digits(text.substr(4, 2));
        day = Digits(text.substr(6, 2));
    } else if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        month = Digits(text.substr(0, 2));
        day = Digits(text.substr(3, 2));
        year = Digits(text.substr(6, 4));
    }
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return DateKey(*year, *month, *day);
}

Truth FieldTruth(std::string_view field)
{
    if (field.empty())
        return Truth::Unknown;
    // The first byte alone decides; whatever follows it in the field is ignored.
    switch (field.front()) {
    case 'T': return Truth::True;
    case 'F':
    case 'f':
    case 'N':
    case 'n': return Truth::False;
    default: return Truth::Unknown;
    }
}

} // namespace quenby
