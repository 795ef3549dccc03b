/*
 * Turns texts into ICU collation keys, so that putting them in order takes only byte comparisons.
 * KeyInto serves both public methods: it converts the text to UTF-16 and leaves the key in key_,
 * where the next call overwrites it. Prefix cuts eight bytes out of that key for a quick
 * comparison, and FullKey copies the key out for ties.
 */
#include "text_sort_key.h"

#include "ascii_text.h"

#include <unicode/ucol.h>

#include <QString>

#include <cstring>
#include <stdexcept>

namespace quenby {

TextSortKeys::TextSortKeys(const TextOrder& order)
    : decoder_(order.encodingName), asciiAsAscii_(DecodesAsciiAsAscii(decoder_))
{
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(order.locale.name().toUtf8().constData(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Cannot compare texts in this locale: ") + u_errorName(status));
    ucol_setAttribute(collator_, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    key_.resize(256);
}

TextSortKeys::~TextSortKeys()
{
    ucol_close(collator_);
}

std::size_t TextSortKeys::KeyInto(std::string_view text, std::size_t capacity)
{
    QString decoded;
    const UChar* chars = nullptr;
    std::int32_t length = 0;
    if (asciiAsAscii_ && AllAscii(text)) {
        // ASCII bytes equal their UTF-16 units, so widening them stands in for decoding.
        widened_.assign(text.begin(), text.end());
        widened_.push_back(0); // never an empty vector's null pointer
        chars = reinterpret_cast<const UChar*>(widened_.data());
        length = static_cast<std::int32_t>(text.size());
    } else {
        decoded = decoder_.Decode(text);
        chars = reinterpret_cast<const UChar*>(decoded.utf16());
        length = static_cast<std::int32_t>(decoded.size());
    }
    if (key_.size() < capacity)
        key_.resize(capacity);
    auto needed = static_cast<std::size_t>(
        ucol_getSortKey(collator_, chars, length, key_.data(), static_cast<std::int32_t>(key_.size())));
    // ICU returns the size the whole key needs even when the buffer is too small, so one retry
    // suffices.
    if (needed > key_.size()) {
        key_.resize(needed);
        needed = static_cast<std::size_t>(
            ucol_getSortKey(collator_, chars, length, key_.data(), static_cast<std::int32_t>(key_.size())));
    }
    return needed;
}

std::uint64_t TextSortKeys::Prefix(std::string_view text, std::string_view common, bool& beginsWithCommon)
{
    const std::size_t length = KeyInto(text, 64);
    beginsWithCommon = length >= common.size() && std::memcmp(key_.data(), common.data(), common.size()) == 0;
    if (!beginsWithCommon)
        return 0;
    std::uint64_t prefix = 0;
    // Bytes past the key's end count as 0: with 3 common bytes and a key of 6, key bytes 3 to 5
    // come first and five zeros follow.
    for (std::size_t i = common.size(); i < common.size() + 8; ++i)
        prefix = (prefix << 8) | (i < length ? key_[i] : 0);
    return prefix;
}

void TextSortKeys::FullKey(std::string_view text, std::string& key)
{
    const std::size_t length = KeyInto(text, 64);
    // The key ends in a zero byte, left out so that a longer key's bytes still compare after it.
    key.assign(reinterpret_cast<const char*>(key_.data()), length > 0 ? length - 1 : 0);
}

} // namespace quenby
