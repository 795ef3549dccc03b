/*
 * Checks the row order that SortRows gives for columns of tables built in memory. Short tables are
 * compared with orders written out by hand. The tables of 20000 rows are compared with
 * std::stable_sort over the strings they were made from, with QCollator comparing the texts, so
 * that the expected order does not come from the code under test. Sorted runs a sort to its end
 * with a control of its own; the tests of cancelling call the sort, the filter and the statistics
 * directly, because they must prepare the control before the work starts.
 */
#include "view/table_sort.h"

#include "table_fixture.h"

#include "view/column_statistics.h"
#include "view/filter_expression.h"
#include "view/table_filter.h"
#include "view/work_control.h"

#include "esri/attributes.h"

#include <QCollator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace quenby {
namespace {

using test::DbfField;

// Sorts the shown rows by one column and returns their indices, counted from 0. The number of rows
// comes from the document and not from the column, so rows that a short table lacks are sorted
// too. The German default locale keeps the expected text orders independent of the machine's
// settings.
std::vector<std::uint32_t> Sorted(const Document& document, int col, SortDirection direction,
                                  const QLocale& locale = QLocale(QLocale::German, QLocale::Germany))
{
    WorkControl control;
    const TESRIAttribute& column = *document.DataSet().Attributes()->GetAttribute(col);
    return SortRows(column, static_cast<std::uint32_t>(document.ShownCount()), direction,
                    TextOrder{document.Decoder().Name(), locale}, control);
}

// The expected lists hold row indices, not values. A descending order is not the ascending one
// reversed: in the first two cases the two -2 in rows 1 and 6 stay in that sequence both ways, and
// the blank row 2 and the unreadable row 4 stay at the end.
TEST(TableSort, OrdersEachFieldTypeWithBlanksLastAndTiesInFileOrder)
{
    constexpr auto Up = SortDirection::Ascending;
    constexpr auto Down = SortDirection::Descending;
    struct Case {
        const char* what;
        DbfField field;
        std::vector<std::string> values;
        SortDirection direction;
        std::vector<std::uint32_t> rows;
    };
    const Case cases[] = {
        {"numbers, negatives and exponents; blank and unreadable last", {"N", 'N', 8},
         {"10", "-2", "", "1e3", "abc", "2.5", "-2"}, Up, {1, 6, 5, 0, 3, 2, 4}},
        {"numbers descending: blanks still last, ties still in file order", {"N", 'N', 8},
         {"10", "-2", "", "1e3", "abc", "2.5", "-2"}, Down, {3, 0, 5, 1, 6, 2, 4}},
        {"floats: -0 ties with 0, a + sign is read", {"F", 'F', 10},
         {"1.5E+02", "-1.0E-03", "0", "-0", "+7"}, Up, {1, 2, 3, 4, 0}},
        {"numbers as numbers, not as texts", {"N", 'N', 6}, {"9", "10", "100", "-10", "-9"}, Up, {3, 4, 0, 1, 2}},
        {"dates, blank last", {"D", 'D', 8}, {"20200131", "19991231", "", "20200101", "20200131"}, Up, {1, 3, 0, 4, 2}},
        {"dates descending, blank last", {"D", 'D', 8}, {"20200131", "19991231", "", "20200101"}, Down, {0, 3, 1, 2}},
        {"logicals: false, true, unknown", {"L", 'L', 1}, {"T", "F", "?", "", "f", "N", "T"}, Up, {1, 4, 5, 0, 6, 2, 3}},
        {"logicals descending: true, false, unknown", {"L", 'L', 1}, {"T", "F", "?", "", "f", "T"}, Down,
         {0, 5, 1, 4, 2, 3}},
        {"texts in the locale's order: accents next to their letters, case after", {"C", 'C', 10},
         {"Zebra", "\xC4rzte", "Arzt", "arzt", "Arzu", "\xE4rger"}, Up, {5, 3, 2, 1, 4, 0}},
        {"numbers inside texts compare as numbers", {"C", 'C', 10},
         {"a10", "a2", "a1", "b", "a02"}, Up, {2, 1, 4, 0, 3}},
        {"equal texts keep file order both ways", {"C", 'C', 10},
         {"Oslo", "Bergen", "Oslo", "Bergen"}, Down, {0, 2, 1, 3}},
        {"texts sharing a long beginning", {"C", 'C', 30},
         {"Long street name 12 b", "Long street name 12 a", "Long street name 9", "Long street name 12 a"}, Up,
         {2, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto document = test::ColumnDocument(c.field, c.values);
        EXPECT_EQ(Sorted(*document, 0, c.direction), c.rows);
    }
}

// Enough rows that both threads work and their halves are merged.
TEST(TableSort, ManyRowsAgreeWithAnIndependentStableSort)
{
    // Kept beside the document, since the expected orders below are worked out from these strings.
    std::vector<std::vector<std::string>> rows;
    std::uint32_t seed = 12345;
    // The fixed seed and unsigned arithmetic, which wraps round at 32 bits, give the same rows in
    // each run. The low 8 bits are dropped because they repeat after short periods in such a
    // generator; results lie in 0 to 999.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000u; };
    const char* prefixes[] = {"Station ", "station ", "St\xE4tion ", "Stat"};
    for (int i = 0; i < 20000; ++i) {
        const unsigned a = next(), b = next();
        // With i = 1, a = 123 and b = 45 the row becomes -377.5, "station 123" and "Stat7". Any a
        // divisible by 50 gives a blank instead of a number.
        const std::string number = a % 50 == 0 ? "" : std::to_string(static_cast<int>(a) - 500) + "." + std::to_string(b % 10);
        // NAME repeats few texts, LABEL is nearly all distinct: the two ways texts are sorted.
        rows.push_back({number, std::string(prefixes[b % 4]) + std::to_string(a % 300),
                        std::string(prefixes[a % 4]) + std::to_string(i * 7 % 19000)});
    }
    const auto document =
        test::TableDocument({{"NUM", 'N', 10, 1}, {"NAME", 'C', 20}, {"LABEL", 'C', 20}}, rows);

    std::vector<std::uint32_t> expected(rows.size());
    std::iota(expected.begin(), expected.end(), 0u);
    // Blanks count as infinity, which puts them after the largest number. This suits an ascending
    // order alone: a descending comparison would bring them to the front.
    const auto numberOf = [&](std::uint32_t r) {
        return rows[r][0].empty() ? HUGE_VAL : std::strtod(rows[r][0].c_str(), nullptr);
    };
    std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) { return numberOf(a) < numberOf(b); });
    EXPECT_EQ(Sorted(*document, 0, SortDirection::Ascending), expected);

    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setNumericMode(true);
    // Start from file order again: a stable sort leaves ties in the order it finds them, here that
    // of the previous sort.
    std::iota(expected.begin(), expected.end(), 0u);
    // Latin-1 and code page 1252 agree on 0xE4, the one accented byte in these rows, so both sides
    // compare the same text.
    const auto textOf = [&](std::uint32_t r) { return QString::fromLatin1(rows[r][1]); };
    // Descending swaps the arguments of the comparison. Reversing an ascending result would also
    // turn round equal names, and there are many: at most 4 x 300 = 1200 names for 20000 rows.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](auto a, auto b) { return collator.compare(textOf(b), textOf(a)) < 0; });
    EXPECT_EQ(Sorted(*document, 1, SortDirection::Descending), expected);

    for (const SortDirection direction : {SortDirection::Ascending, SortDirection::Descending}) {
        std::iota(expected.begin(), expected.end(), 0u);
        const auto labelOf = [&](std::uint32_t r) { return QString::fromLatin1(rows[r][2]); };
        std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
            const int c = collator.compare(labelOf(a), labelOf(b));
            return direction == SortDirection::Ascending ? c < 0 : c > 0;
        });
        EXPECT_EQ(Sorted(*document, 2, direction), expected);
    }
}

// Texts that repeat, but in too many kinds for ranking them to pay: a half meets more than it
// keeps count of and the sort takes the texts' first key bytes instead, to the same order.
TEST(TableSort, TextsOfManyKindsSortAsTextsOfFew)
{
    // 7919 and 9000 share no factor, so any 9000 successive rows hold different items. Rows 9000
    // apart tie, and must keep file order in both directions.
    constexpr int Rows = 20000;
    std::vector<std::string> values;
    for (int i = 0; i < Rows; ++i)
        values.push_back("Item " + std::to_string(i * 7919 % 9000)); // 9000 kinds, each twice or thrice
    const auto document = test::ColumnDocument({"ITEM", 'C', 12}, values);
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setNumericMode(true);
    for (const SortDirection direction : {SortDirection::Ascending, SortDirection::Descending}) {
        std::vector<std::uint32_t> expected(Rows);
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
            const int c = collator.compare(QString::fromStdString(values[a]), QString::fromStdString(values[b]));
            return direction == SortDirection::Ascending ? c < 0 : c > 0;
        });
        EXPECT_EQ(Sorted(*document, 0, direction), expected);
    }
}

// Four points, but a table of two rows with 5 and 3: rows 1 and 0 are sorted by value, then rows 2
// and 3, which have no value, follow in file order.
TEST(TableSort, RowsPastTheTableCountAsBlank)
{
    test::MainFileBuilder points;
    for (int i = 0; i < 4; ++i)
        points.Point({static_cast<double>(i), 0});
    const Document document(test::DataSetFromBytes(points.Bytes(), test::DbfFile({{"N", 'N', 4}}, {{"5"}, {"3"}}, 0x57)));
    EXPECT_EQ(Sorted(document, 0, SortDirection::Ascending), (std::vector<std::uint32_t>{1, 0, 2, 3}));
}

// The cancel comes before the work here, so the sort must notice a control that does not change
// while it runs.
TEST(TableSort, CancelledSortThrows)
{
    std::vector<std::string> values(10000, "1");
    const auto document = test::ColumnDocument({"N", 'N', 4}, values);
    WorkControl control;
    control.Cancel();
    const TESRIAttribute& column = *document->DataSet().Attributes()->GetAttribute(0);
    EXPECT_THROW(SortRows(column, 10000, SortDirection::Ascending, TextOrder{"windows-1252", QLocale()}, control),
                 WorkCancelled);
}

// Work stopped at any point throws, whichever way a column is sorted, filtered or counted.
TEST(TableSort, WorkCancelledHalfWayThrowsAtEachStage)
{
    constexpr std::uint32_t Rows = 20000;
    std::vector<std::vector<std::string>> rows;
    for (std::uint32_t i = 0; i < Rows; ++i)
        rows.push_back({std::to_string(i % 977), "code " + std::to_string(i % 50), "label " + std::to_string(i)});
    // NUM holds numbers, CODE repeats 50 texts and LABEL has a different text in each row, so the
    // loop over the columns meets numbers, few texts and many texts.
    const auto document = test::TableDocument({{"NUM", 'N', 6}, {"CODE", 'C', 10}, {"LABEL", 'C', 12}}, rows);
    const TESRIAttributes& columns = *document->DataSet().Attributes();
    const FilterExpression expression(QStringLiteral("LABEL LIKE '%7%' OR NUM > 3"), columns);
    // Steps done by then: within the first scan, after it, after the sort of the halves.
    for (const std::uint64_t after : {std::uint64_t{1}, std::uint64_t{Rows / 2}, std::uint64_t{Rows + 1},
                                      std::uint64_t{Rows + Rows / 2}}) {
        SCOPED_TRACE(after);
        for (int col = 0; col < 3; ++col) {
            // A new control for each call, so that neither the steps nor the cancel of one call
            // carries over to the next.
            WorkControl control;
            control.CancelAfter(after);
            EXPECT_THROW(SortRows(*columns.GetAttribute(col), Rows, SortDirection::Ascending,
                                  TextOrder{"windows-1252", QLocale()}, control),
                         WorkCancelled)
                << "column " << col;
        }
        // Filtering and counting are tried with the cancels after 1 and 10000 steps alone; those
        // after 20001 and 30000 lie past one step for each of the 20000 rows.
        if (after <= Rows / 2) {
            WorkControl filter;
            filter.CancelAfter(after);
            EXPECT_THROW(FilterRows(expression, columns, Rows, "windows-1252", filter), WorkCancelled);
            WorkControl statistics;
            statistics.CancelAfter(after);
            EXPECT_THROW(ComputeColumnStatistics(*columns.GetAttribute(1), Rows, nullptr, "windows-1252", statistics),
                         WorkCancelled);
        }
    }
}

} // namespace
} // namespace quenby
