/*
 * Checks that FieldNumber turns a field's text into the very double a full std::from_chars
 * conversion gives, or into no number. A fixed table covers signs, exponents, blanks and malformed
 * text with results written by hand. Random decimals then go through both FieldNumber and
 * Reference, and the two must agree.
 */
#include "view/field_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>

namespace quenby {
namespace {

// What the number of a field must be: from_chars of the trimmed text, -0 as 0.
std::optional<double> Reference(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(0, 1);
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    // from_chars takes a leading minus but no plus, so one plus is removed first; otherwise "+5"
    // would give no number.
    if (!trimmed.empty() && trimmed.front() == '+')
        trimmed.erase(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The whole text must be used up: in "1.2.3" from_chars stops after 1.2, short of the end, so
    // there is no number.
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        return std::nullopt;
    // Adding positive zero turns -0.0 into 0.0 and leaves other values alone.
    return value + 0.0;
}

TEST(FieldNumber, TheSameDoubleAsAFullConversion)
{
    struct Case {
        const char* field;
        std::optional<double> number;
    } const cases[] = {
        {"   22594.937", 22594.937}, {"  -72970.828", -72970.828}, {"0.1", 0.1}, {"-0", 0.0},
        {"   -0.000", 0.0},          {"+5", 5.0},                  {"12.", 12.0}, {".5", 0.5},
        {"1e3", 1000.0},             {"-2.5E-2", -0.025},          {"999999999999999", 999999999999999.0},
        {"9007199254740993", 9007199254740992.0}, // 16 digits: past the quick way, rounded once
        {"0.30000000000000004", 0.30000000000000004},
        {"", std::nullopt},          {"    ", std::nullopt},        {"-", std::nullopt},
        {"1e", std::nullopt},        {"1.2.3", std::nullopt},       {"abc", std::nullopt},
        {"inf", std::nullopt},       {"0x10", std::nullopt},        {"1 2", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto number = FieldNumber(c.field);
        ASSERT_EQ(number.has_value(), c.number.has_value()) << c.field;
        if (number) {
            // 0.0 == -0.0 holds, so only comparing the bits catches a zero that kept its sign.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*number), std::bit_cast<std::uint64_t>(*c.number)) << c.field;
        }
    }

    // Random fixed-point texts of every width a field holds, against the full conversion.
    std::mt19937_64 random(21);
    for (int i = 0; i < 200000; ++i) {
        // With 0 to 11 decimals and 1 to 14 integer digits a text has up to 25 digits, well past
        // what a double holds exactly.
        const int decimals = static_cast<int>(random() % 12);
        const int integerDigits = 1 + static_cast<int>(random() % 14);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < integerDigits; ++d)
            text += static_cast<char>('0' + random() % 10);
        if (decimals > 0) {
            text += '.';
            for (int d = 0; d < decimals; ++d)
                text += static_cast<char>('0' + random() % 10);
        }
        const auto expected = Reference(text);
        const auto number = FieldNumber("  " + text);
        ASSERT_TRUE(number && expected) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*number), std::bit_cast<std::uint64_t>(*expected)) << text;
    }
}

} // namespace
} // namespace quenby
