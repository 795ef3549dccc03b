#include "json_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quenby {
namespace {

// What the writer gives for one string, through a buffer small enough to be flushed
// in the middle of it.
std::string Written(std::string_view text)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    {
        JsonWriter out(memory, 64);
        out.Raw('[').String(text).Raw(',').Int(-2147483648LL).Raw(',').Null().Raw(',').Bool(true).Raw(']');
        EXPECT_TRUE(out.Flush());
    }
    std::fclose(memory);
    std::string result(data, size);
    std::free(data);
    return result;
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControlCharacters)
{
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {"/", "\"/\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x97\xBA", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x97\xBA\""}, // é € map, as they are
        {"\xC2\x81x\xC2\x9F\xC2\xA0", "\"\\u0081x\\u009f\xC2\xA0\""},                       // C1 controls, then NBSP
        {std::string(200, 'x') + "\"", "\"" + std::string(200, 'x') + "\\\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.text), "[" + c.json + ",-2147483648,null,true]") << c.text;
}

// Bytes that are not UTF-8 (a file name's, say) become U+FFFD: one for each longest start of
// a sequence that could have been a character, so that the output is always UTF-8.
TEST(JsonWriter, ReplacesBytesThatAreNotUtf8)
{
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"a\xFF" "b", "a" + R + "b"},
        {"\xE9t\xE9", R + "t" + R},                  // Latin-1 letters
        {"\xC3", R},                                 // cut short at the end
        {"\xE2\x82", R},                             // one start of three bytes
        {"\xE2\x82x", R + "x"},
        {"\xF0\x9F\x97", R},
        {"\x80\xBF", R + R},                          // lone trailing bytes
        {"\xC0\xAF", R + R},                          // overlong, never a start
        {"\xE0\x80\xAF", R + R + R},                  // overlong of three bytes
        {"\xED\xA0\x80", R + R + R},                  // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},          // above U+10FFFF
        {"\xF5\xF8\xFE", R + R + R},
        {"\xC2\x81\xFF\xC2\xA0", "\\u0081" + R + "\xC2\xA0"}, // a C1 control, then NBSP
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},       // U+10FFFF is a character
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(Written(text), "[\"" + json + "\",-2147483648,null,true]") << text;
}

} // namespace
} // namespace quenby
