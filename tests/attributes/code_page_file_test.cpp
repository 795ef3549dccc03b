#include "esri/code_page_file.h"
#include "esri/encoding_choice.h"
#include "dbf/byte_source.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace quenby {
namespace {

using namespace std::string_literals;

TEST(CodePageFileLine, FirstLineRules)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1251", "1251"},
        {"1251\r\n1252\r\n", "1251"},
        {"1251\n", "1251"},
        {"12\r51\n", "1251"},      // a lone carriage return is left out
        {"1251\r", "1251"},
        {"12\x1A" "51", "12"},     // Ctrl-Z ends the file
        {"\x1A" "1251", ""},
        {"", ""},
        {"\n1251", ""},
        {" UTF-8 \n", " UTF-8 "},  // no trimming
        {"a\0b\n"s, "a\0b"s},
        {std::string(10000, 'x') + "\nrest", std::string(10000, 'x')},
    };
    for (const auto& [content, line] : cases) {
        const MemoryByteSource file(std::as_bytes(std::span(content.data(), content.size())));
        EXPECT_EQ(ReadCodePageFileLine(file), line) << '"' << content.substr(0, 20) << '"';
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
