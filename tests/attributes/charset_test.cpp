/*
 * Checks the two static lookups that give a character set number, one from a language driver byte
 * and one from a code page text.
 */
#include "esri/charset.h"
#include "esri/dataset.h"

#include <gtest/gtest.h>

#include <string>

namespace quenby {
namespace {

using namespace std::string_literals;

TEST(CharsetByLanguageDriver, FirstMatchingRowOrZero)
{
    // A result of 0 does not tell a missing row from a row whose character set is 0: driver 102
    // has a row, 255 has none.
    const std::pair<int, int> cases[] = {
        {0, 0}, {87, 0}, {3, 0}, {201, 204}, {200, 238}, {123, 128}, {120, 136},
        {203, 161}, {202, 162}, {125, 177}, {126, 178}, {102, 0}, {255, 0}, {4, 0},
    };
    for (const auto& [driver, charset] : cases)
        EXPECT_EQ(TESRIDataSet::CharsetByLanguageDriver(static_cast<std::uint8_t>(driver)), charset) << driver;
}

TEST(CharsetByCodePage, ExactTextOnly)
{
    // The text is compared untrimmed, so "1251" gives 204 but "1251 " gives 0.
    const std::pair<std::string, int> cases[] = {
        {"1252", 0},   {"874", 222},   {"1257", 186},   {"1251", 204},   {"932", 128},  {"950", 136},
        {"1250", 238}, {"1253", 161},  {"1254", 162},   {"1255", 177},   {"1256", 178},
        {" 1251", 0},  {"1251 ", 0},   {"CP1251", 0},   {"ANSI 1251", 0}, {"UTF-8", 0},  {"", 0},
        {"1251\0"s, 0}, {"12510", 0},  {"125", 0},
    };
    for (const auto& [text, charset] : cases)
        EXPECT_EQ(TESRIDataSet::CharsetByCodePage(text), charset) << '"' << text << '"';
}

} // namespace
} // namespace quenby
