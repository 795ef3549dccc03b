#include "esri/code_page_file.h"
#include "dbf/byte_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace quenby {
namespace {

using namespace std::string_literals;

TEST(CodePageFileLine, FirstLineRules)
{
    const std::string longest(CodePageLineLimit, 'x');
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
        {longest.substr(1) + "\nrest", longest.substr(1)},
        {longest + "\nrest", longest},         // the line end lies just past the bound
        {longest + "yyyy", longest},           // no line end at all
        {longest.substr(2) + "\r\r\r", longest.substr(2)},
    };
    for (const auto& [content, line] : cases) {
        const MemoryByteSource file(std::as_bytes(std::span(content.data(), content.size())));
        EXPECT_EQ(ReadCodePageFileLine(file), line) << '"' << content.substr(0, 20) << '"';
    }
}

// A file of 1 GiB without a line end, that counts what is read of it.
class EndlessLine final : public ByteSource {
public:
    std::int64_t Size() const override { return std::int64_t{1} << 30; }
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override
    {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), Size() - offset));
        std::memset(destination, '7', count);
        bytesRead += count;
        return count;
    }
    mutable std::size_t bytesRead = 0;
};

TEST(CodePageFileLine, ReadsNoMoreThanTheBoundOfAHugeFile)
{
    const EndlessLine file;
    EXPECT_EQ(ReadCodePageFileLine(file), std::string(CodePageLineLimit, '7'));
    EXPECT_LE(file.bytesRead, CodePageLineLimit);
}

} // namespace
} // namespace quenby
