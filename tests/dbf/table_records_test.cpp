// Records read from the table's bytes when asked for: the same texts as a copy of the whole
// table gives, in any order of asking, after the reader that made them is gone.
#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "dbf/table_records.h"

#include "support/fixture_files.h"
#include "support/shapefile_writer.h"
#include "support/table_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quenby {
namespace {

using test::DbfTable;
using test::TableTexts;

struct ReadInPlace {
    std::shared_ptr<const TableRecords> records;
    std::vector<FieldLayout> fields;
};

// The records and field layouts of a table read from bytes; the reader itself is gone.
ReadInPlace Read(const std::vector<std::uint8_t>& bytes)
{
    const TDBF table(std::make_shared<MemoryByteSource>(std::as_bytes(std::span(bytes))));
    ReadInPlace read{table.Records(), {}};
    for (int i = 0; i < table.Count(); ++i)
        read.fields.push_back(table.GetFieldLayout(i));
    return read;
}

enum class Order { Forward, Backward, BothEnds, Scattered };

// Every text of every record, asked for in the given order.
TableTexts TextsInOrder(const ReadInPlace& read, Order order)
{
    const auto count = static_cast<std::size_t>(read.records->Count());
    // Jumps far back and forth, as a grid scrolled about asks: a stride prime to the count
    // meets every record once.
    const std::size_t stride = std::gcd(count, std::size_t{7919}) == 1 ? 7919 : 7907;
    TableTexts texts(count, std::vector<std::string>(read.fields.size()));
    for (std::size_t n = 0; n < count; ++n) {
        std::size_t r = n;
        if (order == Order::Backward)
            r = count - 1 - n;
        else if (order == Order::BothEnds)
            r = n % 2 == 0 ? n / 2 : count - 1 - n / 2;
        else if (order == Order::Scattered)
            r = n * stride % count;
        for (std::size_t f = 0; f < read.fields.size(); ++f)
            texts[r][f] = read.records->FieldText(r, read.fields[f]);
    }
    return texts;
}

DbfTable NumberedTable(int count)
{
    DbfTable table({{"ID", 'N', 10}, {"TEXT", 'C', 90}, {"DAY", 'D', 8}});
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(i);
        table.records.push_back(table.Row({std::string(10 - id.size(), ' ') + id, "record " + id,
                                           i % 2 ? "20240131" : "19991205"}));
    }
    return table;
}

TEST(TableRecords, TableWithoutFieldsStillCountsItsRecords)
{
    DbfTable table;
    table.records = {" ", " ", " "};
    EXPECT_EQ(Read(table.Bytes()).records->Count(), 3u);
}

TEST(TableRecords, EveryOrderOfAskingGivesTheTextsOfACopy)
{
    // 40,000 records of 109 bytes span many blocks of both read sizes; the jumping orders also
    // ask for records inside the last block read, which must be read afresh after a jump.
    const std::vector<std::uint8_t> bytes = NumberedTable(40000).Bytes();
    const TableTexts copy = test::TableTextsFromCopy(bytes);
    ASSERT_EQ(copy.size(), 40000u);
    ASSERT_EQ(copy[39999][1], "record 39999");
    const ReadInPlace read = Read(bytes);
    for (const Order order : {Order::Forward, Order::Backward, Order::BothEnds, Order::Scattered})
        EXPECT_TRUE(TextsInOrder(read, order) == copy) << "order " << static_cast<int>(order);
}

TEST(TableRecords, ThreadsAskingAtOnceGetTheirOwnRecords)
{
    const std::vector<std::uint8_t> bytes = NumberedTable(5000).Bytes();
    const TableTexts copy = test::TableTextsFromCopy(bytes);
    const ReadInPlace read = Read(bytes);
    TableTexts texts[2];
    std::thread backward([&] { texts[1] = TextsInOrder(read, Order::Backward); });
    texts[0] = TextsInOrder(read, Order::Scattered);
    backward.join();
    EXPECT_TRUE(texts[0] == copy);
    EXPECT_TRUE(texts[1] == copy);
}

// A range of whole records at once, as the table's column walks read them: clipped to the count
// and to the records the bytes hold whole, never a part of one. Bytes held in memory are read
// where they are; a file's are copied into the walk's buffer.
TEST(TableRecords, ARangeHoldsTheWholeRecordsThereAre)
{
    // Six records of four bytes after a five-byte header; the file holds five and a half.
    const std::string file = "HEAD!aaaabbbbccccddddeeeeff";
    const test::TempDir dir;
    const auto memory = std::make_shared<MemoryByteSource>(std::as_bytes(std::span(file)));
    const std::shared_ptr<const ByteSource> sources[] = {memory,
                                                         std::make_shared<FileByteSource>(dir.Write("t.dbf", file))};
    struct Case {
        std::uint64_t first;
        std::uint64_t count;
        std::string held;
    };
    const Case cases[] = {
        {0, 3, "aaaabbbbcccc"},
        {1, 1, "bbbb"},
        {3, 10, "ddddeeee"}, // past the count and past the bytes
        {5, 1, ""},          // the record the file holds only half of
        {6, 1, ""},          // past the count
        {2, 0, ""},
        {0, 6, "aaaabbbbccccddddeeee"},
    };
    for (const auto& source : sources) {
        const bool inMemory = source == memory;
        const TableRecords records(source, 5, 4, 6);
        std::vector<char> out{'x'};
        std::vector<char> buffer;
        for (const Case& c : cases) {
            const std::string where = (inMemory ? "memory " : "file ") + std::to_string(c.first) + "+" +
                                      std::to_string(c.count);
            const std::uint64_t got = records.Records(c.first, c.count, out);
            EXPECT_EQ(std::string(out.begin(), out.end()), c.held) << where;
            EXPECT_EQ(got, c.held.size() / 4) << where;

            const char* data = nullptr;
            const std::uint64_t walked = records.Records(c.first, c.count, buffer, data);
            EXPECT_EQ(walked, c.held.size() / 4) << where;
            EXPECT_EQ(walked > 0 ? std::string(data, walked * 4) : std::string(), c.held) << where;
            if (inMemory && walked > 0) {
                EXPECT_EQ(data, reinterpret_cast<const char*>(memory->InPlace()) + 5 + c.first * 4) << where << ": read where the bytes are";
            }
        }
        EXPECT_EQ(buffer.empty(), inMemory) << "only a file's records are copied";
    }
}

TEST(TableRecords, RealTablesGiveTheTextsOfACopy)
{
    const std::string folder = std::string(QUENBY_REALDATA) + "/sf";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << folder << " is absent";
    for (const char* name : {"nc.dbf", "olinda1.dbf", "storms_xyz.dbf", "storms_xyz_feature.dbf"}) {
        const std::vector<std::uint8_t> bytes = test::FileBytes(folder + "/" + name);
        const ReadInPlace read = Read(bytes);
        EXPECT_GT(read.records->Count(), 0u) << name;
        EXPECT_EQ(TextsInOrder(read, Order::Scattered), test::TableTextsFromCopy(bytes)) << name;
    }
}

} // namespace
} // namespace quenby
