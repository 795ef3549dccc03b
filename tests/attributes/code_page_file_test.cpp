#include "esri/code_page_file.h"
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

} // namespace
} // namespace quenby
