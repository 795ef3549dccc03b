#include "esri/charset.h"
#include "esri/dataset.h"

#include <gtest/gtest.h>

#include <string>

namespace quenby {
namespace {

using namespace std::string_literals;

TEST(CharsetTable, RowsInOrder)
{
    const TCharset expected[] = {
        {"437", 1, 0},      {"737", 106, 0},    {"850", 2, 0},      {"852", 100, 0},    {"857", 107, 0},
        {"860", 0, 0},      {"861", 103, 0},    {"863", 0, 0},      {"865", 101, 0},    {"866", 102, 0},
        {"874", 0, 222},    {"932", 123, 128},  {"936", 122, 0},    {"949", 0, 0},      {"950", 120, 136},
        {"1250", 200, 238}, {"1251", 201, 204}, {"1252", 87, 0},    {"1252", 3, 0},     {"1253", 203, 161},
        {"1254", 202, 162}, {"1255", 125, 177}, {"1256", 126, 178}, {"1257", 0, 186},
    };
    ASSERT_EQ(CharsetTable.size(), std::size(expected));
    for (std::size_t i = 0; i < CharsetTable.size(); ++i) {
        EXPECT_EQ(CharsetTable[i].CodePage, expected[i].CodePage) << "row " << i + 1;
        EXPECT_EQ(CharsetTable[i].LanguageDriver, expected[i].LanguageDriver) << "row " << i + 1;
        EXPECT_EQ(CharsetTable[i].Charset, expected[i].Charset) << "row " << i + 1;
    }
}

TEST(CharsetByLanguageDriver, FirstMatchingRowOrZero)
{
    const std::pair<int, int> cases[] = {
        {0, 0}, {87, 0}, {3, 0}, {201, 204}, {200, 238}, {123, 128}, {120, 136},
        {203, 161}, {202, 162}, {125, 177}, {126, 178}, {102, 0}, {255, 0}, {4, 0},
    };
    for (const auto& [driver, charset] : cases)
        EXPECT_EQ(TESRIDataSet::CharsetByLanguageDriver(static_cast<std::uint8_t>(driver)), charset) << driver;
}

TEST(CharsetByCodePage, ExactTextOnly)
{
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
