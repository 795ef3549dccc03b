#include "json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quenby {

JsonWriter::JsonWriter(std::FILE* out, std::size_t bufferSize) : out_(out), buffer_(bufferSize < 64 ? 64 : bufferSize)
{
}

JsonWriter::~JsonWriter()
{
    Flush();
}

bool JsonWriter::Flush()
{
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_)
        failed_ = true;
    used_ = 0;
    if (std::fflush(out_) != 0)
        failed_ = true;
    return !failed_;
}

void JsonWriter::Reserve(std::size_t n)
{
    if (buffer_.size() - used_ < n) {
        if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_)
            failed_ = true;
        used_ = 0;
    }
}

JsonWriter& JsonWriter::Raw(std::string_view text)
{
    while (!text.empty()) {
        Reserve(1);
        const std::size_t n = std::min(text.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
    return *this;
}

JsonWriter& JsonWriter::Raw(char c)
{
    Reserve(1);
    buffer_[used_++] = c;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8)
{
    static constexpr char Hex[] = "0123456789abcdef";
    auto escapeCode = [this](unsigned code) {
        const char text[6] = {'\\', 'u', '0', '0', Hex[code >> 4], Hex[code & 15]};
        Raw(std::string_view(text, 6));
    };
    Raw('"');
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // C1 controls are U+0080-U+009F, in UTF-8 the byte C2 followed by 80-9F.
        const bool c1 = c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F &&
                        static_cast<unsigned char>(utf8[i + 1]) >= 0x80;
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F && !c1)
            continue;
        Raw(utf8.substr(plainStart, i - plainStart));
        switch (c) {
        case '"': Raw("\\\""); break;
        case '\\': Raw("\\\\"); break;
        case '\n': Raw("\\n"); break;
        case '\r': Raw("\\r"); break;
        case '\t': Raw("\\t"); break;
        case '\b': Raw("\\b"); break;
        case '\f': Raw("\\f"); break;
        default:
            if (c1)
                escapeCode(static_cast<unsigned char>(utf8[++i]));
            else
                escapeCode(c);
        }
        plainStart = i + 1;
    }
    Raw(utf8.substr(plainStart));
    return Raw('"');
}

JsonWriter& JsonWriter::Int(std::int64_t value)
{
    Reserve(24);
    const auto result = std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value);
    used_ = static_cast<std::size_t>(result.ptr - buffer_.data());
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    return Raw(value ? "true" : "false");
}

JsonWriter& JsonWriter::Null()
{
    return Raw("null");
}

JsonWriter& JsonWriter::Key(std::string_view key)
{
    return String(key).Raw(':');
}

} // namespace quenby
