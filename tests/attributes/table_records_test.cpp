/*
 * Checks that TableRecords holds the same records, in number and in text, as a walk with the TDBF
 * reader delivers. WalkTexts steps through the file record by record, while ColumnTexts reads the
 * records through OpenedTable and lays a TESRIAttribute column over them for each field. The tests
 * compare the two lists of rows, for built tables with odd headers and for real ones. A column
 * finds its cell by an offset within the record and a length, so it needs the reader's field
 * layout as well as the records.
 */
#include "esri/table_records.h"
#include "esri/attributes.h"
#include "dbf/dbf.h"

#include "support/shapefile_writer.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quenby {
namespace {

using namespace std::string_literals;
using test::DbfTable;
using test::TempDir;

// Every text of every record, as a walk with the reader gives them.
std::vector<std::vector<std::string>> WalkTexts(const std::string& path)
{
    TDBF table(path);
    std::vector<std::vector<std::string>> rows;
    // The bound makes a reader that never reaches its end fail the comparison instead of running
    // on without limit.
    while (!table.Eof() && rows.size() < 100000) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < table.Count(); ++i)
            row.push_back(table.GetFieldValue(i));
        table.Next();
    }
    return rows;
}

// A table reader and the records it delivers, over one opened file.
struct OpenedTable {
    explicit OpenedTable(const std::string& path)
        : source(std::make_shared<FileByteSource>(path)), reader(std::make_unique<SharedByteSource>(source))
    {
    }
    std::shared_ptr<const TableRecords> Records() const { return TableRecords::Read(reader, source); }

    // Must stay declared ahead of reader: members are initialised in this order, and the reader is
    // built from this pointer.
    std::shared_ptr<const ByteSource> source;
    TDBF reader;
};

// The same texts from columns over the records.
std::vector<std::vector<std::string>> ColumnTexts(const std::string& path, std::uint64_t& recordCount)
{
    const OpenedTable opened(path);
    const TDBF& table = opened.reader;
    const auto records = opened.Records();
    recordCount = records->Count();
    std::vector<TESRIAttribute> columns;
    for (int i = 0; i < table.Count(); ++i) {
        const TDBFFieldInfo info = table.GetFieldInfo(i);
        columns.emplace_back(info.Name, info.FieldType, records, table.FieldOffset(i),
                             static_cast<std::size_t>(info.Length));
    }
    // Sized from the records rather than the columns, so a table without fields would still give
    // one empty row per record, as the walk does.
    std::vector<std::vector<std::string>> rows(records->Count());
    // Columns are taken in field order, so each pass appends the next field to every row, matching
    // the order in WalkTexts.
    for (const TESRIAttribute& column : columns) {
        EXPECT_EQ(static_cast<std::uint64_t>(column.Count()), records->Count());
        for (int r = 0; r < column.Count(); ++r)
            rows[static_cast<std::size_t>(r)].push_back(column.ValueText(r));
    }
    return rows;
}

TEST(TableRecords, HoldsExactlyTheRecordsTheReaderDelivers)
{
    const DbfTable fields({{"NAME", 'C', 5}, {"N", 'N', 4}, {"OK", 'L', 1}, {"DAY", 'D', 8}});
    const std::string row1 = fields.Row({"Ashe", "12", "T", "20100801"});
    // The star replaces the row's first byte, the deletion mark, so the record keeps its length.
    // Deleted records count like the others.
    const std::string row2 = "*" + fields.Row({"Alle", "-3", "F", "19991231"}).substr(1);
    struct Case {
        const char* what;
        // The count written in the header, which may disagree with the records present.
        std::uint32_t declared;
        std::vector<std::string> records;
        std::string tail;
        // Overrides the record length in the header; when empty, the length follows from the
        // fields.
        std::optional<std::uint16_t> recordLength;
        std::uint64_t count;
    };
    // A record here takes 1 + 5 + 4 + 1 + 8 = 19 bytes. With 9 declared, three whole records and 7
    // bytes more give 3, as the incomplete one is not delivered. A declared count below the
    // records present cuts them off, except that 0 still delivers the one record there.
    const Case cases[] = {
        {"as declared", 2, {row1, row2}, "\x1A", {}, 2},
        {"declared 0, one record", 0, {row1}, "\x1A", {}, 1},
        {"declared 0, nothing", 0, {}, "\x1A", {}, 0},
        {"declared 1 of 2", 1, {row1, row2}, "", {}, 1},
        {"declared 9, last incomplete", 9, {row1, row2, row1}, row2.substr(0, 7), {}, 3},
        {"declared beyond 32 bits of bytes", 0xFFFFFFFF, {row1, row2}, "", {}, 2},
        {"record length 0", 4, {}, "", 0, 4},
        {"record length 0, declared 0", 0, {}, "", 0, 1},
        {"record shorter than its fields", 3, {"  abcd", " efghi", " jklmn"}, "", 6, 3},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        DbfTable table = fields;
        table.records = c.records;
        // The tail goes in as a last record so that it follows the others directly; the builder's
        // own end mark is turned off because the tail brings one where a case wants it.
        table.records.push_back(c.tail);
        table.recordCount = c.declared;
        table.recordLength = c.recordLength;
        table.endOfFileMarker = false;
        const std::string path = dir.Write("t.dbf", table.Bytes());
        std::uint64_t count = 0;
        const auto columns = ColumnTexts(path, count);
        // Checked apart from the texts, because the two lists would still agree if both ways of
        // reading stopped at the same wrong record.
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(columns, WalkTexts(path)) << c.what;
    }
}

TEST(TableRecords, TableWithoutFieldsStillCountsItsRecords)
{
    DbfTable table;
    // Each record is nothing but its deletion mark, so there is no column to take a count from.
    table.records = {" ", " ", " "};
    const TempDir dir;
    const OpenedTable opened(dir.Write("t.dbf", table.Bytes()));
    EXPECT_EQ(opened.Records()->Count(), 3u);
}

TEST(TableRecords, LargeTableReadInOneGo)
{
    // Big enough for the huge-page path: 40,000 records of 101 bytes.
    DbfTable table({{"ID", 'N', 10}, {"TEXT", 'C', 90}});
    for (int i = 0; i < 40000; ++i) {
        const std::string id = std::to_string(i);
        // Pads the number on the left to the field's 10 characters; 7 becomes nine spaces and "7",
        // and ValueText is expected to give "7".
        table.records.push_back(table.Row({std::string(10 - id.size(), ' ') + id, "record " + id}));
    }
    const TempDir dir;
    const OpenedTable opened(dir.Write("t.dbf", table.Bytes()));
    const auto records = opened.Records();
    ASSERT_EQ(records->Count(), 40000u);
    // Offset 1 steps over the deletion mark, and TEXT begins at 1 + 10 = 11.
    const TESRIAttribute id("ID", 'N', records, 1, 10);
    const TESRIAttribute text("TEXT", 'C', records, 11, 90);
    for (const int i : {0, 1, 20000, 39999}) {
        EXPECT_EQ(id.ValueText(i), std::to_string(i));
        EXPECT_EQ(text.ValueText(i), "record " + std::to_string(i));
        EXPECT_DOUBLE_EQ(id.GetValue(i)->AsFloat, i);
    }
    // The valid rows are 0 to 39999; one outside them gives no value, or an empty text, rather
    // than a read beyond the records.
    EXPECT_FALSE(id.GetValue(40000).has_value());
    EXPECT_FALSE(id.GetValue(-1).has_value());
    EXPECT_EQ(id.ValueText(40000), "");
}

TEST(TableRecords, RealTablesMatchTheWalk)
{
    const std::string folder = std::string(QUENBY_REALDATA) + "/sf";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << folder << " is absent";
    for (const char* name : {"nc.dbf", "olinda1.dbf", "storms_xyz.dbf", "storms_xyz_feature.dbf"}) {
        const std::string path = folder + "/" + name;
        std::uint64_t count = 0;
        const auto columns = ColumnTexts(path, count);
        EXPECT_EQ(columns, WalkTexts(path)) << name;
        // Two empty lists would pass the comparison above.
        EXPECT_GT(count, 0u) << name;
    }
}

} // namespace
} // namespace quenby
