#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quenby {

class TESRIAttribute;
class WorkControl;

// What a column holds over a set of rows.
struct ColumnStatistics {
    QString name;
    char type = 'C';
    std::uint64_t count = 0; // rows looked at
    std::uint64_t empty = 0; // of them, empty fields

    // Numbers (N and F fields): over the fields read as numbers.
    bool numeric = false;
    std::uint64_t numbers = 0;
    std::uint64_t unreadable = 0; // neither empty nor a number
    double min = 0, max = 0, sum = 0, mean = 0;
    double standardDeviation = 0; // of a sample: divided by numbers - 1; 0 for fewer than two

    // Other fields: distinct values other than empty, exact while at most the limit, else a
    // lower bound with moreDistinct set; the most frequent values, most first, equal counts in
    // the order of their bytes.
    std::uint64_t distinct = 0;
    bool moreDistinct = false;
    std::vector<std::pair<QString, std::uint64_t>> mostFrequent;
};

constexpr std::size_t StatisticsDistinctLimit = 1'000'000;
constexpr std::size_t StatisticsMostFrequent = 10;

// The statistics of column over the rows 0..rowCount-1 where rows (one byte per row) is not 0,
// or over all of them when rows is null. Texts are decoded from encodingName. Works on two
// threads, counts rows in control and throws WorkCancelled when control is cancelled.
ColumnStatistics ComputeColumnStatistics(const TESRIAttribute& column, std::uint32_t rowCount,
                                         const std::vector<std::uint8_t>* rows, const std::string& encodingName,
                                         WorkControl& control, std::size_t distinctLimit = StatisticsDistinctLimit);

// The statistics as lines of text to read and copy ("Count: 100" ...).
QString StatisticsText(const ColumnStatistics& statistics);

} // namespace quenby
