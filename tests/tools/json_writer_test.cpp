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

} // namespace
} // namespace quenby
