/*
 * Checks a text search over the records of a document built in memory, with two text cells to a
 * record. A search is made from a document, a text and a place to start; Continue is called until
 * it no longer answers Searching, and FoundRecord then tells the outcome. The search object keeps
 * its place between calls, so a long search can be cut into slices. Where a row order is passed as
 * well, the starting place is a row while the result is still a record number.
 */
#include "view/record_search.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

#include "view/document.h"
#include "view/row_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quenby {
namespace {

using Clock = std::chrono::steady_clock;
using Result = RecordSearch::Result;

// One point per record with a two-column table in code page 1252.
std::unique_ptr<Document> Table(const std::vector<std::vector<std::string>>& rows)
{
    test::MainFileBuilder points;
    // One shape for each table row, so that record i and row i belong together.
    for (std::size_t i = 0; i < rows.size(); ++i)
        points.Point({static_cast<double>(i), 0});
    return std::make_unique<Document>(test::DataSetFromBytes(
        points.Bytes(), test::DbfFile({{"NAME", 'C', 10}, {"CITY", 'C', 12}}, rows, 0x57)));
}

Result RunToTheEnd(RecordSearch& search)
{
    // A deadline that is never reached lets a single call run to a final result.
    return search.Continue(Clock::time_point::max());
}

TEST(RecordSearch, NextRecordWithTheTextInAnyCellWrappingAtTheEnd)
{
    const auto document = Table({{"Alpha", "Oslo"}, {"Beta", "Bergen"}, {"Gamma", "OSLO"}, {"Delta", "Trondheim"},
                                 {"\xC4RGER", "Kiel"}});
    struct Case {
        const char* what;
        const char* text;
        int first;
        int found; // -1: not found
    };
    // With five records, "beta" from record 2 is looked for in 2, 3, 4, 0 and last in 1. The byte
    // C4 is a capital A with diaeresis in code page 1252, so the lower-case search text matches
    // only once the cell is decoded and case is ignored.
    const Case cases[] = {
        {"a later record, ignoring case", "oslo", 1, 2},
        {"past the last: from the first again", "oslo", 3, 0},
        {"the record searched from counts last of all", "beta", 2, 1},
        {"one past the last record starts at the first", "alpha", 5, 0},
        {"the second column", "trond", 0, 3},
        {"on the decoded text, ignoring case", "\u00e4rg", 0, 4},
        {"nowhere", "paris", 0, -1},
        {"an empty text", "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSearch search(*document, QString::fromUtf8(c.text), c.first);
        const Result result = RunToTheEnd(search);
        EXPECT_EQ(result, c.found >= 0 ? Result::Found : Result::NotFound);
        EXPECT_EQ(search.FoundRecord(), c.found);
    }
}

TEST(RecordSearch, WorksInSlicesUntilItsDeadline)
{
    std::vector<std::vector<std::string>> rows(3000, {"x", "y"});
    rows[2900] = {"x", "needle"};
    const auto document = Table(rows);
    RecordSearch search(*document, QStringLiteral("NEEDLE"), 0);
    int slices = 0;
    double progress = 0;
    Result result = Result::Searching;
    while ((result = search.Continue(Clock::now())) == Result::Searching) {
        ++slices;
        // Strictly greater: a slice that looked at no record would leave the progress unchanged
        // and fail here.
        EXPECT_GT(search.Progress(), progress);
        progress = search.Progress();
        // Ends the loop if the search never finishes; 3000 records cannot need more slices than
        // that.
        ASSERT_LT(slices, 3000);
    }
    EXPECT_GT(slices, 1) << "a deadline already past still lets each slice look at some records";
    EXPECT_EQ(result, Result::Found);
    EXPECT_EQ(search.FoundRecord(), 2900);
    EXPECT_EQ(search.Continue(Clock::now()), Result::Found) << "and stays found";

    // Starting at 1234, the search has to go round the end, yet its progress must come to exactly
    // 1.
    RecordSearch missing(*document, QStringLiteral("hay"), 1234);
    EXPECT_EQ(RunToTheEnd(missing), Result::NotFound);
    EXPECT_EQ(missing.Progress(), 1.0) << "each record once";
}

// Through the grid's rows when they are sorted or filtered, saying when it went round.
TEST(RecordSearch, FollowsTheRowsOrderAndSaysWhenItWrapped)
{
    const auto document = Table({{"Oslo", "a"}, {"Bergen", "b"}, {"Oslo", "c"}, {"Molde", "d"}});
    // Indexed by row, giving the record: row 0 shows record 3 and row 3 shows record 0. "molde"
    // from row 1 passes rows 1, 2 and 3 and wraps to row 0, which is record 3.
    const std::vector<std::uint32_t> sorted{3, 2, 1, 0};
    // Indexed by record: record 2 is hidden, so "oslo" from row 1 passes records 1 and 3 and wraps
    // to record 0.
    const std::vector<std::uint8_t> matches{1, 1, 0, 1};
    const RowOrder reversed(4, &sorted, nullptr);
    const RowOrder filtered(4, nullptr, &matches);
    struct Case {
        const char* what;
        const RowOrder* order;
        const char* text;
        int first; // a row
        int found; // a record
        bool wrapped;
    };
    const Case cases[] = {
        {"file order, ahead", nullptr, "oslo", 1, 2, false},
        {"file order, round past the end", nullptr, "oslo", 3, 0, true},
        {"rows reversed: the next row down is the earlier record", &reversed, "oslo", 0, 2, false},
        {"rows reversed, round past the end", &reversed, "molde", 1, 3, true},
        {"a filtered-out record is never found", &filtered, "oslo", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSearch search(*document, QString::fromUtf8(c.text), c.first, c.order);
        ASSERT_EQ(RunToTheEnd(search), Result::Found);
        EXPECT_EQ(search.FoundRecord(), c.found);
        EXPECT_EQ(search.Wrapped(), c.wrapped);
    }
}

} // namespace
} // namespace quenby
