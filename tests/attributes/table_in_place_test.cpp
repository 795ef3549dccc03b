// Cells read from the table file when asked for: the same texts as a copy of the whole file in
// any order of asking, and what the file holds once another program has cut or changed it.
#include "esri/dataset.h"

#include "support/fixture_files.h"
#include "support/shapefile_writer.h"
#include "support/table_texts.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quenby {
namespace {

using test::DbfTable;
using test::MainFileBuilder;
using test::TempDir;

enum class Order { ColumnByColumn, RowByRow, Scattered };

// The texts of the data set's cells, asked for in the given order.
std::vector<std::vector<std::string>> CellTexts(const TESRIAttributes& attributes, Order order)
{
    const int columns = attributes.Count();
    const int rows = columns > 0 ? attributes.GetAttribute(0)->Count() : 0;
    std::vector<std::vector<std::string>> texts(static_cast<std::size_t>(rows),
                                                std::vector<std::string>(static_cast<std::size_t>(columns)));
    const auto ask = [&](int row, int col) {
        texts[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = attributes.GetAttribute(col)->ValueText(row);
    };
    if (order == Order::ColumnByColumn) {
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                ask(r, c);
    } else if (order == Order::RowByRow) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                ask(r, c);
    } else {
        // Jumps back and forth, as a grid scrolled about asks.
        for (int r = 0; r < rows; ++r) {
            const int row = (r % 2 == 0) ? rows - 1 - r / 2 : (r * 7919) % rows;
            for (int c = columns - 1; c >= 0; --c)
                ask(row, c);
        }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                ask(r, c);
    }
    return texts;
}

void ExpectTextsOfACopy(const std::string& shpPath, const std::string& dbfPath)
{
    const TESRIDataSet dataSet(shpPath);
    ASSERT_NE(dataSet.Attributes(), nullptr) << shpPath;
    const test::TableTexts copy = test::TableTextsFromCopy(test::FileBytes(dbfPath));
    for (const Order order : {Order::ColumnByColumn, Order::RowByRow, Order::Scattered}) {
        const auto texts = CellTexts(*dataSet.Attributes(), order);
        if (dataSet.Attributes()->Count() > 0) {
            EXPECT_EQ(texts, copy) << shpPath << ", order " << static_cast<int>(order);
        }
    }
}

TEST(TableInPlace, EveryRealTableGivesTheTextsOfACopyInAnyOrder)
{
    const std::filesystem::path folder(QUENBY_REALDATA);
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no real data at " << folder;
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".dbf")
            continue;
        std::filesystem::path shp = entry.path();
        shp.replace_extension(".shp");
        if (!std::filesystem::exists(shp))
            continue;
        ExpectTextsOfACopy(shp.string(), entry.path().string());
        ++tables;
    }
    EXPECT_GT(tables, 10);
}

// A main file of count points and a table of count records in four kinds of field, the
// records long enough that the table spans several of the reader's blocks.
struct PointsWithTable {
    explicit PointsWithTable(int count)
    {
        MainFileBuilder shapes;
        for (int i = 0; i < count; ++i)
            shapes.Point({i * 1.0, i * 0.5});
        DbfTable table({{"NAME", 'C', 60}, {"N", 'N', 8}, {"OK", 'L', 1}, {"DAY", 'D', 8}});
        for (int i = 0; i < count; ++i) {
            std::string row = table.Row({"name " + std::to_string(i), std::to_string(i), i % 3 ? "T" : "F",
                                         "2024" + std::string(i % 2 ? "0131" : "1205")});
            if (i % 17 == 5)
                row[0] = '*'; // deleted records are delivered all the same
            table.records.push_back(row);
        }
        recordLength = table.DerivedRecordLength();
        shp = dir.Write("p.shp", shapes.Bytes());
        dbf = dir.Write("p.dbf", table.Bytes());
        headerLength = std::filesystem::file_size(dbf) - static_cast<std::uintmax_t>(count) * recordLength - 1;
    }

    TempDir dir;
    std::string shp, dbf;
    std::uintmax_t recordLength = 0;
    std::uintmax_t headerLength = 0;
};

TEST(TableInPlace, AFixtureGivesTheTextsOfACopyInAnyOrder)
{
    const PointsWithTable files(3000);
    ExpectTextsOfACopy(files.shp, files.dbf);
}

// Cuts the file to size bytes from a process of its own, as another program would.
void TruncateFromAnotherProcess(const std::string& path, std::uintmax_t size)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(::truncate(path.c_str(), static_cast<off_t>(size)) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TableInPlace, ATableCutShortAfterTheLoadGivesEmptyCellsWhereRecordsAreMissing)
{
    const PointsWithTable files(3000);
    const TESRIDataSet dataSet(files.shp);
    const TESRIAttributes& attributes = *dataSet.Attributes();
    const auto before = CellTexts(attributes, Order::RowByRow);
    ASSERT_EQ(before.size(), 3000u);

    // Records 0..999 stay whole, record 1000 loses its last half, the rest are gone.
    TruncateFromAnotherProcess(files.dbf, files.headerLength + 1000 * files.recordLength + files.recordLength / 2);
    for (const Order order : {Order::ColumnByColumn, Order::RowByRow, Order::Scattered}) {
        const auto after = CellTexts(attributes, order);
        ASSERT_EQ(after.size(), 3000u);
        for (std::size_t r = 0; r < after.size(); ++r) {
            if (r < 1000)
                ASSERT_EQ(after[r], before[r]) << "row " << r;
            else
                ASSERT_EQ(after[r], std::vector<std::string>(4)) << "row " << r << ", order " << static_cast<int>(order);
        }
    }
    EXPECT_EQ(attributes.GetAttribute(0)->Count(), 3000) << "the row count is the load's";

    // Cut to nothing at all, and asked again from the start.
    TruncateFromAnotherProcess(files.dbf, 0);
    EXPECT_EQ(attributes.GetAttribute(0)->ValueText(0), "");
    EXPECT_EQ(attributes.GetAttribute(1)->ValueText(2999), "");
    EXPECT_FALSE(attributes.GetAttribute(2)->GetValue(5)->AsBoolean);
}

TEST(TableInPlace, ACellAskedForAfterAJumpShowsWhatTheFileHoldsNow)
{
    const PointsWithTable files(3000);
    const TESRIDataSet dataSet(files.shp);
    const TESRIAttribute& name = *dataSet.Attributes()->GetAttribute(0);
    EXPECT_EQ(name.ValueText(5), "name 5");
    EXPECT_EQ(name.ValueText(6), "name 6");
    {
        std::fstream file(files.dbf, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(files.headerLength + 5 * files.recordLength + 1));
        file << "changed";
    }
    EXPECT_EQ(name.ValueText(5), "changed") << "the new bytes over the old name";
    EXPECT_EQ(name.ValueText(6), "name 6");
}

} // namespace
} // namespace quenby
