/*
 * Computes a column's statistics in one pass over the rows, split into two halves that each fill a
 * Half of their own, so the counting needs no lock. Numeric fields feed running sums; other fields
 * are counted by value in a hash map of limited size. Once both halves are done, they are merged
 * into one ColumnStatistics, and only then are the most frequent values ranked and decoded.
 * StatisticsText turns that result into lines, choosing them by the same split between numeric and
 * other columns.
 */
#include "column_statistics.h"

#include "column_scan.h"
#include "field_values.h"

#include "dbf/field_text.h"
#include "esri/attributes.h"
#include "esri/text_decoder.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace quenby {

namespace {

// One half's sums: Welford's running mean and squared deviations, merged by Chan's rule.
struct NumberSums {
    std::uint64_t n = 0;
    double mean = 0, m2 = 0;
    // The total is sum + compensation; the two are added only when the result is filled in.
    double sum = 0, compensation = 0; // Neumaier's compensated sum
    // Infinities let the first value replace both limits without a special case.
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void Add(double x)
    {
        ++n;
        const double delta = x - mean;
        mean += delta / static_cast<double>(n);
        // Needs delta from the old mean and x - mean from the new one, so the mean must be updated
        // in between. For 2 and then 4, delta is 2, the mean becomes 3 and m2 grows by 2 * 1 = 2.
        m2 += delta * (x - mean);
        const double t = sum + x;
        // Recovers the low bits that rounding dropped from t, starting from the operand of larger
        // magnitude. With sum 1e16 and x 1, t stays 1e16 and the lost 1 goes into compensation.
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
        min = std::min(min, x);
        max = std::max(max, x);
    }

    void Merge(const NumberSums& o)
    {
        // With this return and the next one, total below is never zero and both means are real.
        if (o.n == 0)
            return;
        if (n == 0) {
            *this = o;
            return;
        }
        const double total = static_cast<double>(n + o.n);
        const double delta = o.mean - mean;
        // Must run before mean and n change. Merging 2, 4 (mean 3, m2 2) with 9 gives delta 6 and
        // m2 = 2 + 36 * 2 * 1 / 3 = 26; the mean then moves to 3 + 6 / 3 = 5.
        m2 += o.m2 + delta * delta * static_cast<double>(n) * static_cast<double>(o.n) / total;
        mean += delta * static_cast<double>(o.n) / total;
        n += o.n;
        const double t = sum + o.sum;
        compensation += (std::fabs(sum) >= std::fabs(o.sum) ? (sum - t) + o.sum : (o.sum - t) + sum) + o.compensation;
        sum = t;
        min = std::min(min, o.min);
        max = std::max(max, o.max);
    }
};

struct Half {
    std::uint64_t count = 0, empty = 0, unreadable = 0;
    NumberSums numbers;
    std::unordered_map<std::string, std::uint64_t> values;
    bool full = false; // a value was left out of values for want of room
};

} // namespace

ColumnStatistics ComputeColumnStatistics(const TESRIAttribute& column, std::uint32_t rowCount,
                                         const std::vector<std::uint8_t>* rows, const std::string& encodingName,
                                         WorkControl& control, std::size_t distinctLimit)
{
    const char type = column.FieldType;
    const bool numeric = type == 'N' || type == 'F';
    // ScanColumn counts every row as done, including those that rows leaves out, so the total is
    // rowCount and not the number of selected rows.
    control.AddTotal(rowCount);
    Half halves[2];
    RunInTwoHalves(rowCount, [&](int part, std::uint64_t first, std::uint64_t last) {
        Half& half = halves[part];
        ScanColumn(column, first, last, control, [&](std::uint64_t row, std::string_view field) {
            // rows is indexed by row number and so needs at least rowCount entries. Rows left out
            // here do not enter count either.
            if (rows != nullptr && (*rows)[row] == 0)
                return;
            ++half.count;
            if (FieldIsEmpty(field, type)) {
                ++half.empty;
                return;
            }
            if (numeric) {
                if (const auto number = FieldNumber(field))
                    half.numbers.Add(*number);
                else
                    ++half.unreadable;
                return;
            }
            // Logicals by truth value, so that F and f count as one FALSE.
            const std::string_view key = type == 'C'   ? TrimmedFieldText(field, type)
                                         : type == 'L' ? (FieldTruth(field) == Truth::True ? "T" : "F")
                                                       : field;
            // The limit applies to each half by itself. Once it is reached, values already in the
            // map are still counted, but a new one only sets full.
            if (half.values.size() < distinctLimit) {
                ++half.values[std::string(key)];
            } else if (const auto it = half.values.find(std::string(key)); it != half.values.end()) {
                ++it->second;
            } else {
                half.full = true;
            }
        });
    });

    control.ThrowIfCancelled(); // also when it came after the last look at it

    ColumnStatistics result;
    result.name = QString::fromLatin1(column.Name);
    result.type = type;
    result.numeric = numeric;
    result.count = halves[0].count + halves[1].count;
    result.empty = halves[0].empty + halves[1].empty;
    if (numeric) {
        NumberSums sums = halves[0].numbers;
        sums.Merge(halves[1].numbers);
        result.numbers = sums.n;
        result.unreadable = halves[0].unreadable + halves[1].unreadable;
        if (sums.n > 0) {
            result.min = sums.min;
            result.max = sums.max;
            result.sum = sums.sum + sums.compensation;
            result.mean = sums.mean;
            // Dividing by n - 1 needs at least two numbers; a single one gives 0.
            result.standardDeviation = sums.n > 1 ? std::sqrt(sums.m2 / static_cast<double>(sums.n - 1)) : 0.0;
        }
        return result;
    }

    // Merges into the first half's map in place, which may then hold up to twice distinctLimit
    // values.
    auto& values = halves[0].values;
    for (auto& [key, count] : halves[1].values)
        values[key] += count;
    // Two halves can each stay within the limit and still exceed it together: with a limit of 3,
    // a, b, c and b, c, d merge to 4 values, reported as more than 3.
    result.moreDistinct = halves[0].full || halves[1].full || values.size() > distinctLimit;
    result.distinct = result.moreDistinct ? std::min(values.size(), distinctLimit) : values.size();
    // Points at the keys inside values instead of copying them, so values must not lose entries
    // while ranked is in use.
    std::vector<std::pair<const std::string*, std::uint64_t>> ranked;
    ranked.reserve(values.size());
    for (const auto& [key, count] : values)
        ranked.emplace_back(&key, count);
    const std::size_t top = std::min(StatisticsMostFrequent, ranked.size());
    // Sorts only the entries that will be shown. Breaking ties by key makes the result independent
    // of the hash map's order.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(top), ranked.end(),
                      [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : *a.first < *b.first; });
    const TextDecoder decoder(encodingName);
    for (std::size_t i = 0; i < top; ++i) {
        const std::string& key = *ranked[i].first;
        // Keys of C fields were trimmed when counted; other types still hold field bytes, or T or
        // F for logicals, and pass through FieldText first.
        const QString text = type == 'C' ? decoder.Decode(key) : decoder.Decode(FieldText(key, 0, key.size(), type));
        result.mostFrequent.emplace_back(text, ranked[i].second);
    }
    return result;
}

QString StatisticsText(const ColumnStatistics& s)
{
    const QLocale locale;
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads as 0.3.
    const auto number = [&](double value) { return locale.toString(value, 'g', 15); };
    QString text = QStringLiteral("Column: %1\n").arg(s.name);
    text += QStringLiteral("Count: %1\n").arg(s.count);
    text += QStringLiteral("Empty: %1\n").arg(s.empty);
    if (s.numeric) {
        if (s.unreadable > 0)
            text += QStringLiteral("Not numbers: %1\n").arg(s.unreadable);
        if (s.numbers > 0) {
            text += QStringLiteral("Minimum: %1\n").arg(number(s.min));
            text += QStringLiteral("Maximum: %1\n").arg(number(s.max));
            text += QStringLiteral("Sum: %1\n").arg(number(s.sum));
            text += QStringLiteral("Mean: %1\n").arg(number(s.mean));
            text += QStringLiteral("Standard deviation: %1\n").arg(number(s.standardDeviation));
        }
        return text;
    }
    text += s.moreDistinct ? QStringLiteral("Distinct values: more than %1\n").arg(s.distinct)
                           : QStringLiteral("Distinct values: %1\n").arg(s.distinct);
    if (!s.mostFrequent.empty()) {
        text += s.moreDistinct ? QStringLiteral("Most frequent (counted among the first values found):\n")
                               : QStringLiteral("Most frequent:\n");
        for (const auto& [value, count] : s.mostFrequent)
            text += QStringLiteral("%1\t%2\n").arg(count).arg(value);
    }
    return text;
}

} // namespace quenby
