/*
 * Checks the statistics of a table column and the mapping between grid rows and records. Column
 * tests build a document in memory from a list of field texts, compute its statistics through one
 * helper and compare them with values worked out by other means or by hand. The row order test
 * needs no document: it combines a sort order with a filter and checks the mapping in both
 * directions.
 */
#include "view/column_statistics.h"

#include "table_fixture.h"

#include "view/row_order.h"
#include "view/work_control.h"

#include "esri/attributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace quenby {
namespace {

// A null rows takes in every record; otherwise it holds one byte per record, and zero leaves that
// record out. The attribute is dereferenced unchecked, so the document needs a table with column
// col.
ColumnStatistics Statistics(const Document& document, int col, const std::vector<std::uint8_t>* rows = nullptr,
                            std::size_t distinctLimit = StatisticsDistinctLimit)
{
    WorkControl control;
    return ComputeColumnStatistics(*document.DataSet().Attributes()->GetAttribute(col),
                                   static_cast<std::uint32_t>(document.ShownCount()), rows, document.Decoder().Name(),
                                   control, distinctLimit);
}

// Numbers on both threads, against sums taken here in two passes.
TEST(ColumnStatistics, NumbersAgreeWithTwoPassSums)
{
    std::vector<std::string> values;
    for (int i = 0; i < 9000; ++i)
        values.push_back(i % 97 == 0 ? "" : i % 101 == 0 ? "n/a" : std::to_string((i * 7919) % 2003 - 1000) + ".25");
    const auto document = test::ColumnDocument({"V", 'N', 10, 2}, values);
    std::vector<std::uint8_t> odd(values.size());
    for (std::size_t i = 0; i < odd.size(); ++i)
        odd[i] = i % 2;

    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "odd rows only" : "all rows");
        std::vector<double> numbers;
        std::uint64_t count = 0, empty = 0, unreadable = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (filtered && odd[i] == 0)
                continue;
            // Empty and unreadable values stay in the count, but not in the numbers that sum, mean
            // and deviation are taken from.
            ++count;
            if (values[i].empty())
                ++empty;
            else if (values[i] == "n/a")
                ++unreadable;
            else
                numbers.push_back(std::strtod(values[i].c_str(), nullptr));
        }
        double sum = 0, min = HUGE_VAL, max = -HUGE_VAL;
        for (const double x : numbers)
            sum += x, min = std::min(min, x), max = std::max(max, x);
        const double mean = sum / static_cast<double>(numbers.size());
        double squares = 0;
        for (const double x : numbers)
            squares += (x - mean) * (x - mean);
        // Dividing by one less than the number of values gives the sample deviation, not that of a
        // whole population.
        const double deviation = std::sqrt(squares / static_cast<double>(numbers.size() - 1));

        const ColumnStatistics s = Statistics(*document, 0, filtered ? &odd : nullptr);
        EXPECT_TRUE(s.numeric);
        EXPECT_EQ(s.count, count);
        EXPECT_EQ(s.empty, empty);
        EXPECT_EQ(s.unreadable, unreadable);
        EXPECT_EQ(s.numbers, numbers.size());
        // The extremes are values of the column and must match exactly. Sum, mean and deviation
        // get a tolerance, as floating-point rounding depends on the order of the additions.
        EXPECT_EQ(s.min, min);
        EXPECT_EQ(s.max, max);
        EXPECT_NEAR(s.sum, sum, 1e-6);
        EXPECT_NEAR(s.mean, mean, 1e-9);
        EXPECT_NEAR(s.standardDeviation, deviation, 1e-9);
    }
}

TEST(ColumnStatistics, TextsDatesAndLogicalsCountDistinctAndMostFrequentValues)
{
    struct Case {
        const char* what;
        test::DbfField field;
        std::vector<std::string> values;
        std::uint64_t empty;
        std::uint64_t distinct;
        std::vector<std::pair<QString, std::uint64_t>> top;
    };
    // Blanks alone count as empty, so the texts have 2 empty values and 3 distinct ones. For
    // logicals "?" counts as empty, and "F" and "f" are one value; FALSE and TRUE then tie at 2
    // and FALSE comes first.
    const Case cases[] = {
        {"texts, decoded; equal counts in byte order", {"T", 'C', 8},
         {"Oslo", "Bergen", "", "Oslo", "M\xFCnchen", "Bergen", "Oslo", "  "}, 2, 3,
         {{"Oslo", 3}, {"Bergen", 2}, {QString::fromUtf8("M\u00fcnchen"), 1}}},
        {"dates as the grid shows them", {"D", 'D', 8}, {"20200131", "", "20200131", "19991231"}, 1, 2,
         {{"01/31/2020", 2}, {"12/31/1999", 1}}},
        {"logicals by truth value", {"L", 'L', 1}, {"T", "F", "?", "T", "f"}, 1, 2, {{"FALSE", 2}, {"TRUE", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto document = test::ColumnDocument(c.field, c.values);
        const ColumnStatistics s = Statistics(*document, 0);
        EXPECT_FALSE(s.numeric);
        EXPECT_EQ(s.count, c.values.size());
        EXPECT_EQ(s.empty, c.empty);
        EXPECT_EQ(s.distinct, c.distinct);
        EXPECT_FALSE(s.moreDistinct);
        EXPECT_EQ(s.mostFrequent, c.top);
    }
}

TEST(ColumnStatistics, TenMostFrequentAndALimitOnDistinctValues)
{
    std::vector<std::string> values;
    for (int value = 0; value < 30; ++value)
        for (int n = 0; n <= value * 20; ++n)
            values.push_back("v" + std::to_string(value)); // v29 most often, then v28 ...
    const auto document = test::ColumnDocument({"T", 'C', 4}, values);

    const ColumnStatistics exact = Statistics(*document, 0);
    EXPECT_EQ(exact.distinct, 30u);
    EXPECT_FALSE(exact.moreDistinct);
    ASSERT_EQ(exact.mostFrequent.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(exact.mostFrequent[i].first, QStringLiteral("v%1").arg(29 - i));
        EXPECT_EQ(exact.mostFrequent[i].second, static_cast<std::uint64_t>((29 - i) * 20 + 1));
    }

    // With 30 distinct values and a limit of 20 the count stays at 20, and moreDistinct tells that
    // it is only a lower bound.
    const ColumnStatistics limited = Statistics(*document, 0, nullptr, 20);
    EXPECT_TRUE(limited.moreDistinct);
    EXPECT_EQ(limited.distinct, 20u);
    EXPECT_TRUE(StatisticsText(limited).contains(QStringLiteral("Distinct values: more than 20")));
}

TEST(RowOrder, SortAndFilterCombine)
{
    // The sort order lists the record shown in each row, while matches has one flag per record,
    // not per row. Walking 3, 1, 4, 0, 2 and dropping the unmatched 1 and 4 gives 3, 0, 2.
    const std::vector<std::uint32_t> sorted{3, 1, 4, 0, 2};
    const std::vector<std::uint8_t> matches{1, 0, 1, 1, 0};
    struct Case {
        const char* what;
        const std::vector<std::uint32_t>* sorted;
        const std::vector<std::uint8_t>* matches;
        std::vector<int> records; // of each row
    };
    const Case cases[] = {
        {"file order", nullptr, nullptr, {0, 1, 2, 3, 4}},
        {"sorted", &sorted, nullptr, {3, 1, 4, 0, 2}},
        {"filtered", nullptr, &matches, {0, 2, 3}},
        {"sorted and filtered", &sorted, &matches, {3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copying the sort's order, and sharing it.
        const auto shared = c.sorted != nullptr ? std::make_shared<const std::vector<std::uint32_t>>(*c.sorted) : nullptr;
        for (const RowOrder& order : {RowOrder(5, c.sorted, c.matches), RowOrder(5, shared, c.matches)}) {
            ASSERT_EQ(order.RowCount(), c.records.size());
            EXPECT_EQ(order.IsFileOrder(), c.sorted == nullptr && c.matches == nullptr);
            for (int row = 0; row < static_cast<int>(c.records.size()); ++row) {
                EXPECT_EQ(order.RecordOfRow(row), c.records[row]);
                // The way back must lead to the same row, so the two mappings are inverse to each
                // other.
                EXPECT_EQ(order.RowOfRecord(c.records[row]), row);
            }
            // Rows and records out of range give -1 in both directions; with a filter, the row
            // limit is the number of rows left and not 5.
            EXPECT_EQ(order.RecordOfRow(-1), -1);
            EXPECT_EQ(order.RecordOfRow(order.RowCount()), -1);
            EXPECT_EQ(order.RowOfRecord(-1), -1);
            EXPECT_EQ(order.RowOfRecord(5), -1);
            if (c.matches != nullptr) {
                EXPECT_EQ(order.RowOfRecord(1), -1) << "a record left out has no row";
                EXPECT_EQ(order.RowOfRecord(4), -1) << "a record left out has no row";
            }
        }
    }
}

} // namespace
} // namespace quenby
