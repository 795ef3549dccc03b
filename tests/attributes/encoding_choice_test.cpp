#include "esri/encoding_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenby {
namespace {

using namespace std::string_literals;

TEST(DisplayEncoding, CodePageLineThenLanguageDriverThenCharset)
{
    struct Case {
        std::optional<std::string> codePageLine; // no code-page file when absent
        std::optional<int> languageDriver;       // no table (or a refused one) when absent
        int charset;
        const char* encoding;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, "windows-1252"},   // nothing said: the default character set's code page
        {std::nullopt, std::nullopt, 204, "windows-1251"},
        {std::nullopt, std::nullopt, 222, "windows-874"},
        {std::nullopt, std::nullopt, 1, "windows-1252"},  // a character set with no code page of its own
        {std::nullopt, 0x57, 0, "windows-1252"},
        {std::nullopt, 0x03, 0, "windows-1252"},
        {std::nullopt, 0x00, 0, "windows-1252"},          // driver 0 names no code page
        {std::nullopt, 0xC9, 204, "windows-1251"},
        {std::nullopt, 0xC8, 238, "windows-1250"},
        {std::nullopt, 0xCB, 161, "windows-1253"},
        {std::nullopt, 0x7B, 128, "Shift_JIS"},
        {std::nullopt, 0x66, 0, "IBM866"},                // the row's code page, though its character set is 0
        {std::nullopt, 0x7A, 0, "GBK"},
        {std::nullopt, 0x01, 0, "IBM437"},
        {std::nullopt, 0xFF, 0, "windows-1252"},          // no row
        {"1251", 0xC8, 204, "windows-1251"},              // the code-page file wins
        {"", 0xC8, 0, "windows-1250"},                    // an empty line names nothing: the driver's
        {"UTF-8", 0xC8, 0, "UTF-8"},
        {"cp1251", 0x57, 0, "windows-1251"},
        {"1252abc", 0x66, 0, "IBM866"},
        {"1252abc", 0x00, 0, "windows-1252"},
        {"nonsense", 0xC8, 0, "windows-1250"},
        {"nonsense", std::nullopt, 204, "windows-1251"},  // nothing named: the character set's code page
        {"1257", 0x00, 186, "windows-1257"},
        {"874", 0x00, 222, "windows-874"},
        {"88591", std::nullopt, 0, "ISO-8859-1"},
        {"System", std::nullopt, 0, "windows-1252"},      // the machine's encoding is no file's
    };
    for (const Case& c : cases) {
        const std::optional<std::uint8_t> driver =
            c.languageDriver ? std::optional(static_cast<std::uint8_t>(*c.languageDriver)) : std::nullopt;
        EXPECT_EQ(DisplayEncoding(c.codePageLine, driver, static_cast<std::uint8_t>(c.charset)), c.encoding)
            << "line \"" << c.codePageLine.value_or("none") << "\", driver "
            << (c.languageDriver ? std::to_string(*c.languageDriver) : "none") << ", charset " << c.charset;
    }
}

TEST(EncodingOfCodePageText, NamesThePlatformCanDecode)
{
    const std::pair<std::string, std::string> cases[] = {
        {"UTF-8", "UTF-8"},
        {" utf8 ", "UTF-8"},
        {"1251", "windows-1251"},
        {"\t1252 ", "windows-1252"},
        {"CP1250", "windows-1250"},
        {"cp 1253", "windows-1253"},
        {"ANSI 1254", "windows-1254"},
        {"Windows-1255", "windows-1255"},
        {"WINDOWS-874", "windows-874"},
        {"CP874", "windows-874"}, // not the platform's own CP874, which is another table
        {"1258", "windows-1258"},
        {"932", "Shift_JIS"},
        {"936", "GBK"},
        {"949", "windows-949"},
        {"950", "Big5"},
        {"IBM866", "IBM866"},
        {"OEM 866", "IBM866"},
        {"437", "IBM437"},
        {"850", "IBM850"},
        {"ISO-8859-1", "ISO-8859-1"},
        {"iso8859-5", "ISO-8859-5"},
        {"8859-2", "ISO-8859-2"},
        {"88591", "ISO-8859-1"},
        {"885915", "ISO-8859-15"},
        {"KOI8-R", "KOI8-R"},
        {"koi8-r", "KOI8-R"},
        {"latin1", "ISO-8859-1"},
    };
    for (const auto& [text, encoding] : cases)
        EXPECT_EQ(EncodingOfCodePageText(text).value_or("(none)"), encoding) << '"' << text << '"';
}

TEST(EncodingOfCodePageText, OtherTextsNameNoEncoding)
{
    const std::vector<std::string> texts = {"", "   ", "1252abc", "UTF-8 please", "1200", "CP", "ISO-8859-99", "8859",
                                   "Locale", "System", "UTF-8\0"s, "UTF-8\0junk"s, "no such encoding"};
    for (const std::string& text : texts)
        EXPECT_FALSE(EncodingOfCodePageText(text).has_value()) << '"' << text << '"';
}

} // namespace
} // namespace quenby
