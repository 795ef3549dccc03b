/*
 * Every piece of JSON ends up in one fixed buffer, with used_ marking how many of its bytes still
 * wait for the stream. Text goes in through the two Raw overloads, and Int formats its digits
 * straight into the free space. Reserve hands the waiting bytes on when room runs short, while
 * Flush also empties the stream's own buffer. A refused write only sets failed_, which is never
 * cleared, so writing goes on and the caller learns of it from Flush. Nesting and commas are not
 * checked.
 */
#include "json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quenby {

// The minimum of 64 bytes keeps the largest Reserve, the 24 bytes of Int, within the buffer even
// when bufferSize is 0.
JsonWriter::JsonWriter(std::FILE* out, std::size_t bufferSize) : out_(out), buffer_(bufferSize < 64 ? 64 : bufferSize)
{
}

JsonWriter::~JsonWriter()
{
    // The result is dropped here, so a caller that must know of write errors calls Flush itself
    // first. The stream stays open and must outlive the writer.
    Flush();
}

bool JsonWriter::Flush()
{
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_)
        failed_ = true;
    // The bytes count as gone even after a failed write; failed_ alone remembers the loss.
    used_ = 0;
    if (std::fflush(out_) != 0)
        failed_ = true;
    return !failed_;
}

// Guarantees n free bytes only while n is no larger than the whole buffer, because it empties the
// buffer but never grows it.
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
        // Text longer than the free space goes in pieces. With 54 of 64 bytes used, a text of 100
        // is copied as 10, then 64, then 26 bytes, with the buffer written out in between.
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

namespace {

// The length of the well-formed UTF-8 sequence that text starts with, or 0 when it starts
// with an ill-formed one; *illFormed is then the length of the longest start of it that
// could still have begun a well-formed sequence (at least 1), which counts as one character.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t* illFormed)
{
    // Reads the first byte unchecked, so text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    std::size_t trailing = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the first trailing byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        *illFormed = 1;
        return 0;
    }
    std::size_t k = 1;
    for (; k <= trailing && k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c < low || c > high)
            break;
        // Only the first trailing byte has a narrowed range; later ones may be anything from 80 to
        // BF. ED A0 80 stops at A0 with length 1, while E2 82 41 stops at 41 with length 2.
        low = 0x80;
        high = 0xBF;
    }
    // k gets this far only when every trailing byte was there and in range; a break or the end of
    // text leaves it smaller.
    if (k == trailing + 1)
        return k;
    *illFormed = k;
    return 0;
}

} // namespace

JsonWriter& JsonWriter::String(std::string_view utf8)
{
    static constexpr char Hex[] = "0123456789abcdef";
    auto escapeCode = [this](unsigned code) {
        const char text[6] = {'\\', 'u', '0', '0', Hex[code >> 4], Hex[code & 15]};
        Raw(std::string_view(text, 6));
    };
    Raw('"');
    // Start of the run not yet written. Bytes that need no escape are only stepped over, and the
    // whole run is copied by one Raw call when an escape or the end comes.
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            std::size_t illFormed = 0;
            const std::size_t length = Utf8SequenceLength(utf8.substr(i), &illFormed);
            // C1 controls are U+0080-U+009F, in UTF-8 the byte C2 followed by 80-9F.
            const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
            if (length > 0 && !c1) {
                i += length - 1;
                continue;
            }
            Raw(utf8.substr(plainStart, i - plainStart));
            if (c1)
                escapeCode(static_cast<unsigned char>(utf8[++i]));
            else {
                Raw("\xEF\xBF\xBD"); // U+FFFD for bytes that are not UTF-8
                i += illFormed - 1;
            }
            plainStart = i + 1;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F)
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
        default: escapeCode(c);
        }
        plainStart = i + 1;
    }
    Raw(utf8.substr(plainStart));
    return Raw('"');
}

JsonWriter& JsonWriter::Int(std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error code needs no check.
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
