/*
 * Pins how the text of an attribute cell turns into a boolean and a number. Each test builds a
 * TESRIAttributeValue from a text and reads its public members, from tables of cases or under
 * another numeric locale. The number depends on LC_NUMERIC, which the whole process shares, so the
 * test that changes it also restores it.
 */
#include "esri/attributes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quenby {
namespace {

using namespace std::string_literals;

TEST(TESRIAttributeValue, TruthValueOfTexts)
{
    // Blanks and control characters at the ends are ignored, NUL included, but the byte 0xFF is
    // not, so "\xFFY" is false. What remains must match in full: "YES!" fails.
    const std::pair<std::string, bool> cases[] = {
        {"TRUE", true},   {" yes ", true}, {"y", true},     {"1", true},      {"-1", true},
        {"\t\x01Yes\0"s, true},            {"tRuE", true},  {"FALSE", false}, {"0", false},
        {"T", false},     {"no", false},   {"2", false},    {"", false},      {"Y E S", false},
        {"\xFFY", false}, {"+1", false},   {"YES!", false},
    };
    for (const auto& [text, expected] : cases) {
        const TESRIAttributeValue value(text);
        EXPECT_EQ(value.AsString, text);
        EXPECT_EQ(value.AsBoolean, expected) << '"' << text << '"';
    }
}

// A decimal point is the C locale's separator.
TEST(TESRIAttributeValue, NumberOfTextsWithDecimalPoint)
{
    ASSERT_STREQ(std::localeconv()->decimal_point, ".");
    // A text that is not wholly a number gives 0 rather than its leading part, as with "1e" and
    // "1.5.2". A NUL ends the text, so "1\0x" gives 1.
    const std::pair<std::string, double> cases[] = {
        {"12.50 ", 12.5},  {"  -3", -3},       {"+4.25", 4.25},   {"1e3", 1000},      {"2.5E-2", 0.025},
        {"7.", 7},         {".5", 0.5},        {"", 0},           {"   ", 0},         {"abc", 0},
        {"1,5", 0},        {"1 000", 0},       {"1e", 0},         {"e5", 0},          {".", 0},
        {"-", 0},          {"0x10", 0},        {"inf", 0},        {"nan", 0},         {"1e999", 0},
        {"12.5\0\0"s, 12.5}, {"1\0x"s, 1},     {"1.5.2", 0},      {"--1", 0},         {"1e+2", 100},
        {"0.114000000000000", 0.114},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(TESRIAttributeValue(text).AsFloat, expected) << '"' << text << '"';
}

TEST(TESRIAttributeValue, NumberFollowsTheLocalesDecimalComma)
{
    // Kept as a copy, since the next setlocale call may overwrite the returned text.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
#ifdef QUENBY_TEST_LOCPATH
    // The build makes a de_DE locale of its own here; glibc looks in LOCPATH first.
    ::setenv("LOCPATH", QUENBY_TEST_LOCPATH, 1);
#endif
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    if (!found) {
        // The loop may have left a locale set whose separator is not a comma.
        std::setlocale(LC_NUMERIC, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const double point = TESRIAttributeValue("12.50 ").AsFloat;
    const double comma = TESRIAttributeValue("12,50 ").AsFloat;
    const double exponent = TESRIAttributeValue("-1,5e3").AsFloat;
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(point, 0) << found;
    EXPECT_DOUBLE_EQ(comma, 12.5) << found;
    EXPECT_DOUBLE_EQ(exponent, -1500) << found;
}

} // namespace
} // namespace quenby
