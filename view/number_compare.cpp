#include "number_compare.h"

#include "field_values.h"

#include <emmintrin.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace quenby {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\0'; }

// The field's number where it is written the way nearly every table writes it ([blanks][sign]
// up to 15 digits with at most one point [blanks]), computed as FieldNumber computes it; any
// other field is read by FieldNumber itself. begin..end: the field without its blanks.
inline std::optional<double> NumberOf(const char* field, std::size_t length, const char* begin, const char* end)
{
    const char* at = begin;
    if (at < end && *at == '+')
        ++at;
    const bool negative = at < end && *at == '-';
    if (negative)
        ++at;
    std::uint64_t mantissa = 0;
    std::size_t digits = 0, fractionDigits = 0;
    for (; at < end && static_cast<unsigned>(*at - '0') < 10; ++at, ++digits)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
    if (at < end && *at == '.')
        for (++at; at < end && static_cast<unsigned>(*at - '0') < 10; ++at, ++digits, ++fractionDigits)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
    if (at != end || digits == 0 || digits > 15)
        return FieldNumber(std::string_view(field, length));
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
    return (negative ? -value : value) + 0.0;
}

// The same, the blanks found a byte at a time.
inline std::optional<double> NumberOf(const char* field, std::size_t length)
{
    const char* begin = field;
    const char* end = field + length;
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return NumberOf(field, length, begin, end);
}

unsigned BitCount(unsigned bits)
{
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return (((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The same for a field of 1 to 16 bytes with 16 bytes readable from its start and the 16
// bytes up to its last non-blank one readable too (none before lowest): the bytes sorted and
// the digits added up at once, so that the work does not jump on how many blanks, digits and
// points there are. A form it does not take (a plus, a blank inside, an exponent, too many
// digits) goes the way above.
inline std::optional<double> NumberOf16(const char* field, std::size_t length, const char* lowest)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const auto maskOf = [](__m128i is) { return static_cast<unsigned>(_mm_movemask_epi8(is)); };
    const auto digitsOf = [](__m128i v) {
        const __m128i sinceZero = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(sinceZero, _mm_set1_epi8(9)), sinceZero), sinceZero);
    };
    const unsigned inField = (1u << length) - 1;
    const unsigned filled =
        ~maskOf(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) &
        inField;
    if (filled == 0)
        return std::nullopt; // blank
    const auto first = static_cast<unsigned>(__builtin_ctz(filled));
    const auto last = static_cast<unsigned>(31 - __builtin_clz(filled));
    const unsigned run = (2u << last) - (1u << first);
    const __m128i sinceZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const unsigned digits = maskOf(_mm_cmpeq_epi8(_mm_min_epu8(sinceZero, _mm_set1_epi8(9)), sinceZero)) & run;
    const unsigned point = maskOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))) & run;
    const unsigned minus = maskOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))) & (1u << first);
    const unsigned digitCount = BitCount(digits);
    const char* end = field + last + 1;
    if (filled != run || (digits | point | minus) != run || (point & (point - 1)) != 0 || digitCount == 0 ||
        digitCount > 15 || end - lowest < 16)
        return NumberOf(field, length);

    // The 16 bytes ending with the last digit: its digits' values, 0 before the first byte of
    // the number and at the point, then the ones before the point moved up one place over it.
    static constexpr unsigned char Ones[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                               0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i ending = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    const __m128i inNumber = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Ones + 16 - (first + 15 - last)));
    const __m128i values = _mm_and_si128(digitsOf(ending), inNumber);
    __m128i upToPoint = _mm_and_si128(_mm_cmpeq_epi8(ending, _mm_set1_epi8('.')), inNumber);
    upToPoint = _mm_or_si128(upToPoint, _mm_srli_si128(upToPoint, 1));
    upToPoint = _mm_or_si128(upToPoint, _mm_srli_si128(upToPoint, 2));
    upToPoint = _mm_or_si128(upToPoint, _mm_srli_si128(upToPoint, 4));
    upToPoint = _mm_or_si128(upToPoint, _mm_srli_si128(upToPoint, 8));
    const __m128i placed = _mm_or_si128(_mm_and_si128(upToPoint, _mm_slli_si128(values, 1)),
                                        _mm_andnot_si128(upToPoint, values));
    // Pairs of digits, then fours, then the whole.
    const __m128i tens = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(placed, _mm_setzero_si128()), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(placed, _mm_setzero_si128()), tens));
    alignas(16) std::uint32_t fours[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(fours),
                    _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100)));
    const std::uint64_t mantissa =
        ((std::uint64_t{fours[0]} * 10000 + fours[1]) * 10000 + fours[2]) * 10000 + fours[3];
    const unsigned fractionDigits = BitCount(digits & ~((point << 1) - 1));
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
    return (minus != 0 ? -value : value) + 0.0;
}

template <class Test>
void CompareAll(const char* records, std::size_t recordLength, std::size_t count, std::size_t offset,
                std::size_t length, std::uint8_t* out, Test test)
{
    // Records whose field has 16 bytes readable from its start, all of them before the end.
    const std::size_t wide =
        length >= 1 && length <= 16 && count * recordLength >= offset + 16
            ? std::min(count, (count * recordLength - offset - 16) / recordLength + 1)
            : 0;
    for (std::size_t i = 0; i < wide; ++i) {
        // A hint only: it never faults, not even past the end of the bytes.
        _mm_prefetch(records + i * recordLength + 1024, _MM_HINT_T0);
        const std::optional<double> value = NumberOf16(records + i * recordLength + offset, length, records);
        out[i] = value && test(*value);
    }
    for (std::size_t i = wide; i < count; ++i) {
        const std::optional<double> value = NumberOf(records + i * recordLength + offset, length);
        out[i] = value && test(*value);
    }
}

} // namespace

void CompareNumberField(const char* records, std::size_t recordLength, std::size_t count, std::size_t offset,
                        std::size_t length, NumberComparison comparison, double constant, std::uint8_t* out)
{
    const auto all = [&](auto test) { CompareAll(records, recordLength, count, offset, length, out, test); };
    switch (comparison) {
    case NumberComparison::Equal: all([constant](double v) { return v == constant; }); break;
    case NumberComparison::NotEqual: all([constant](double v) { return !(v == constant); }); break;
    case NumberComparison::Less: all([constant](double v) { return v < constant; }); break;
    case NumberComparison::LessEqual: all([constant](double v) { return v < constant || v == constant; }); break;
    case NumberComparison::Greater: all([constant](double v) { return constant < v; }); break;
    case NumberComparison::GreaterEqual: all([constant](double v) { return constant < v || v == constant; }); break;
    }
}

} // namespace quenby
