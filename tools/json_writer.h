#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace quenby {

// Writes JSON text to a C stream through one large buffer, so that output of any size
// never has to be held in memory. The caller writes the punctuation; the writer escapes
// strings and formats numbers.
class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out, std::size_t bufferSize = std::size_t{1} << 20);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Punctuation and other text written as it is.
    JsonWriter& Raw(std::string_view text);
    JsonWriter& Raw(char c);
    // A string literal of UTF-8 text: quotation mark, backslash and control characters
    // (U+0000-U+001F, U+007F-U+009F) are escaped, and bytes that are not UTF-8 become U+FFFD
    // (one for each longest run that could have begun a character), so that the output is
    // UTF-8 whatever it is given; everything else is written as it is.
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // "key": as an object member's start.
    JsonWriter& Key(std::string_view key);

    // Writes out what is buffered; false when the stream refused any of the output so far.
    bool Flush();

private:
    void Reserve(std::size_t n);

    std::FILE* out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

} // namespace quenby
