/*
 * Gives each column's cells as text, number and truth value, worked out anew on each request. A
 * column holds only a shared pointer to the table's records and its field's place in them;
 * ValueText fetches the text and GetValue passes it to TESRIAttributeValue, which parses it. Text
 * that does not parse gives 0 and false, not an error.
 */
#include "attributes.h"

#include "text_util.h"
#include "dbf/table_records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <string_view>

namespace quenby {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text as a number in the grammar [spaces][sign]digits[sep digits][(E|e)[sign]digits][spaces]
// (digits may stand on either side of the separator only); nullopt for any other text.
// As with the table's integers, a zero byte ends the text.
std::optional<double> ParseFloat(std::string_view text, std::string_view separator)
{
    // Cutting at the zero byte comes before trimming, so spaces just ahead of it are removed too.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    text = Trimmed(text, [](char c) { return c == ' '; });

    // Copy to the form from_chars reads: no '+', '.' as separator.
    std::string number;
    // With separator ",", the text " +1,5E2 " is rebuilt as "1.5e2" and gives 150.
    number.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        number += text[i];
    // An empty separator would match everywhere and insert a point, so it is excluded.
    if (!separator.empty() && text.substr(i, separator.size()) == separator) {
        number += '.';
        for (i += separator.size(); i < text.size() && IsDigit(text[i]); ++i, ++digits)
            number += text[i];
    }
    // Digits on both sides are counted together, so "5." and ".5" pass while a lone separator or
    // sign does not.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            number += text[i++];
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits)
            number += text[i];
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over refuses the whole text: "12abc" is not read as 12.
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    const auto [end_, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A well-formed number can still fail here, such as 1e999, which is out of range for a double.
    if (error != std::errc() || end_ != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool ParseBoolean(std::string_view text)
{
    // The cast keeps bytes above 127 from counting as negative and being trimmed.
    text = Trimmed(text, [](char c) { return static_cast<unsigned char>(c) <= 32; });
    // No accepted text is longer than "TRUE", so longer ones need no capital copy.
    if (text.size() > 4)
        return false;
    const std::string upper = UpperAscii(text);
    constexpr std::array<std::string_view, 5> trueTexts{"TRUE", "-1", "1", "YES", "Y"};
    return std::find(trueTexts.begin(), trueTexts.end(), upper) != trueTexts.end();
}

} // namespace

TESRIAttributeValue::TESRIAttributeValue(std::string text) : AsString(std::move(text))
{
    const char* separator = std::localeconv()->decimal_point;
    // Parsing reads AsString because text has already been moved from.
    AsFloat = ParseFloat(AsString, separator ? separator : ".").value_or(0.0);
    AsBoolean = ParseBoolean(AsString);
}

TESRIAttribute::TESRIAttribute(std::string name, std::shared_ptr<const TableRecords> records, FieldLayout field)
    : Name(std::move(name)), FieldType(field.FieldType), records_(std::move(records)), field_(field)
{
}

TESRIAttribute::~TESRIAttribute() = default;

int TESRIAttribute::Count() const
{
    // Indexes are int, so records past INT_MAX cannot be reached; a column without records counts
    // as empty.
    return records_ ? static_cast<int>(std::min<std::uint64_t>(records_->Count(), INT_MAX)) : 0;
}

std::string TESRIAttribute::ValueText(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return records_->FieldText(static_cast<std::uint64_t>(index), field_);
}

std::optional<TESRIAttributeValue> TESRIAttribute::GetValue(int index) const
{
    if (index < 0 || index >= Count())
        return std::nullopt;
    // A record the file no longer holds still gives a value here, with empty text, 0 and false;
    // nullopt is only for an index out of range.
    return TESRIAttributeValue(ValueText(index));
}

TESRIAttributes::TESRIAttributes() = default;
TESRIAttributes::~TESRIAttributes() = default;

} // namespace quenby
