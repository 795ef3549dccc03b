/*
 * Checks how TDBF takes a dBase file apart, mostly on tables that DbfTable builds in memory with
 * header values that may contradict the data. TableOf wraps the bytes in a ByteSource and hands it
 * to TDBF, whose constructor throws on a header it cannot use. From there Records gives the record
 * count and the texts, and GetFieldLayout says where in a record a field lies; FieldText needs an
 * index and such a layout. Indexes outside the table, for records as for fields, are expected to
 * give empty results and no error.
 */
#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "dbf/file_errors.h"
#include "dbf/table_records.h"

#include "support/fixture_files.h"
#include "support/shapefile_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quenby {
namespace {

using namespace std::string_literals;
using test::DbfField;
using test::DbfTable;

TDBF TableOf(const std::vector<std::uint8_t>& bytes)
{
    return TDBF(std::make_shared<MemoryByteSource>(std::as_bytes(std::span(bytes))));
}

// The text of one field in every record the table delivers.
std::vector<std::string> FieldTexts(const TDBF& table, int field)
{
    // Stops after 1000 records, so that a wrongly huge count shows as a failed comparison and not
    // as a loop of billions of steps.
    const auto records = table.Records();
    std::vector<std::string> texts;
    for (std::uint64_t i = 0; i < records->Count() && i < 1000; ++i)
        texts.push_back(records->FieldText(i, table.GetFieldLayout(field)));
    return texts;
}

DbfTable OneTextField() { return DbfTable({{"NAME", 'C', 4}}); }

TEST(TDBF, RefusesHeadersItCannotRead)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    DbfTable tooLong = OneTextField();
    tooLong.recordLength = 10001;
    // 66 bytes: 32 of header, 32 for the one descriptor, the terminator and the end-of-file byte.
    // The first 31 are one short of the fixed part of the header.
    const std::vector<std::uint8_t> whole = OneTextField().Bytes();
    const Case cases[] = {
        {"empty file", {}, "Incorrect header length"},
        {"31 header bytes", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 31), "Incorrect header length"},
        {"record length 10001", tooLong.Bytes(), "Record is too long"},
    };
    for (const Case& c : cases) {
        try {
            TableOf(c.bytes);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EDBFError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
    const test::TempDir dir;
    EXPECT_THROW(TDBF(dir.File("missing.dbf")), EFOpenError);
}

TEST(TDBF, AcceptsRecordLengthOf10000)
{
    DbfTable table({{"TEXT", 'C', 255}});
    table.recordLength = 10000;
    // The deletion flag and 9999 characters make the declared 10,000 bytes. The field covers 255
    // of them, the most its one-byte length can state.
    table.records = {" " + std::string(9999, 'x')};
    const TDBF reader = TableOf(table.Bytes());
    EXPECT_EQ(FieldTexts(reader, 0), std::vector<std::string>{std::string(255, 'x')});
}

TEST(TDBF, DescriptorAreaEndsAtTerminatorHeaderLengthOrEndOfFile)
{
    const std::vector<DbfField> three = {{"A", 'C', 1}, {"B", 'C', 1}, {"C", 'C', 1}};
    struct Case {
        const char* what;
        DbfTable table;
        int count;
    };
    DbfTable terminated(three);
    DbfTable byHeaderLength(three);
    byHeaderLength.terminator = false;
    byHeaderLength.headerLength = 32 + 2 * 32; // the third would end past it
    byHeaderLength.records = {" abc"};
    DbfTable partlyPastHeader(three);
    partlyPastHeader.terminator = false;
    // 80 bytes. The second descriptor covers bytes 64 to 95, so it is only partly inside and does
    // not count.
    partlyPastHeader.headerLength = 32 + 32 + 16;
    DbfTable byEndOfFile(three);
    byEndOfFile.terminator = false;
    byEndOfFile.endOfFileMarker = false;
    // The header claims 4000 bytes, but the file ends after 32 + 3 * 32 = 128; the descriptors
    // that are there count.
    byEndOfFile.headerLength = 4000;
    DbfTable terminatorAfterOne({{"A", 'C', 1}});
    terminatorAfterOne.headerLength = 32 + 3 * 32; // longer than the descriptors: the terminator decides
    // Two more descriptors would fit before byte 128, and the 64 bytes of this record make the
    // file long enough for them. So it is the 0x0D at byte 64 that ends the list at one.
    terminatorAfterOne.records = {" x" + std::string(62, ' ')};
    DbfTable headerShorterThanItself(three);
    headerShorterThanItself.headerLength = 20;
    const Case cases[] = {
        {"terminator", terminated, 3},
        {"header length", byHeaderLength, 2},
        {"descriptor ending past header length", partlyPastHeader, 1},
        {"end of file", byEndOfFile, 3},
        {"terminator before header length", terminatorAfterOne, 1},
        {"header length below 32", headerShorterThanItself, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableOf(c.table.Bytes()).Count(), c.count) << c.what;
}

TEST(TDBF, DeliversRecordsByDeclaredCountAndCompleteness)
{
    struct Case {
        const char* what;
        std::uint32_t declared;
        std::vector<std::string> records;
        std::string tail; // bytes after the records
        std::vector<std::string> delivered;
    };
    // The expected count is the smaller of two numbers: the declared count, with 0 taken as 1, and
    // the number of whole records in the file. With 5 declared and 13 bytes of 5-byte records, two
    // are whole. A record flagged as deleted is delivered like the others.
    const Case cases[] = {
        {"declared 0, one record", 0, {" AAAA"}, "\x1A", {"AAAA"}},
        {"declared 1, one record", 1, {" AAAA"}, "\x1A", {"AAAA"}},
        {"declared 0, end-of-file byte only", 0, {}, "\x1A", {}},
        {"declared 0, nothing", 0, {}, "", {}},
        {"declared 2 of 3", 2, {" AAAA", " BBBB", " CCCC"}, "", {"AAAA", "BBBB"}},
        {"declared 5, third incomplete", 5, {" AAAA", " BBBB"}, " CC", {"AAAA", "BBBB"}},
        {"declared beyond 32 bits of bytes", 0xFFFFFFFF, {" AAAA", " BBBB"}, "\x1A", {"AAAA", "BBBB"}},
        {"deleted record", 2, {"*AAAA", " BBBB"}, "\x1A", {"AAAA", "BBBB"}},
    };
    for (const Case& c : cases) {
        DbfTable table = OneTextField();
        table.records = c.records;
        table.records.push_back(c.tail);
        // Has to be set: a derived count would take the tail, pushed as one more record, for a
        // real one.
        table.recordCount = c.declared;
        table.endOfFileMarker = false;
        const TDBF reader = TableOf(table.Bytes());
        EXPECT_EQ(reader.Records()->Count(), c.delivered.size()) << c.what;
        EXPECT_EQ(FieldTexts(reader, 0), c.delivered) << c.what;
    }
}

TEST(TDBF, RecordLengthZeroDeliversTheDeclaredRecordsWithEmptyTexts)
{
    // Pairs of declared and delivered counts. Records of no length take no room, so the file size
    // sets no limit and the declared count stands, with 0 again taken as 1.
    const std::pair<std::uint32_t, std::uint64_t> cases[] = {{3, 3}, {0, 1}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& [declared, delivered] : cases) {
        DbfTable table({{"A", 'C', 4}, {"B", 'L', 1}, {"C", 'D', 8}});
        table.recordLength = 0;
        table.recordCount = declared;
        const TDBF reader = TableOf(table.Bytes());
        const auto records = reader.Records();
        EXPECT_EQ(records->Count(), delivered) << "declared " << declared;
        // Just the first and the last record, as going through 0xFFFFFFFF of them would take too
        // long. delivered - 1 cannot wrap, since delivered is at least 1.
        for (const std::uint64_t index : {std::uint64_t{0}, delivered - 1}) {
            // The texts are empty even for L and D, which give FALSE and a date when the field
            // merely lies past the end of a record.
            for (int i = 0; i < reader.Count(); ++i)
                EXPECT_EQ(records->FieldText(index, reader.GetFieldLayout(i)), "") << "record " << index;
        }
    }
}

TEST(TDBF, RendersFieldsOfEveryRecord)
{
    DbfTable table({{"NAME", 'C', 6}, {"VALUE", 'N', 8, 2}, {"OK", 'L', 1}, {"DAY", 'D', 8}, {"NOTE", 'M', 10}});
    table.records = {table.Row({"  AB", "  12.50", "T", "20100801", "0000000001"}),
                     table.Row({"", "", "t", "", "1"})};
    const TDBF reader = TableOf(table.Bytes());
    // Character fields keep leading blanks and lose trailing ones; numbers do the reverse, so
    // 12.50 keeps the blank of its padding. A capital T gives TRUE, a small t FALSE. A date turns
    // from year, month, day into month/day/year, and a blank one gives 12/22/2005. The M field
    // gives no text for either value.
    const std::vector<std::vector<std::string>> expected = {{"  AB", "12.50 ", "TRUE", "08/01/2010", ""},
                                                            {"", "", "FALSE", "12/22/2005", ""}};
    const auto records = reader.Records();
    ASSERT_EQ(records->Count(), 2u);
    for (std::uint64_t r = 0; r < 2; ++r) {
        for (int i = 0; i < reader.Count(); ++i)
            EXPECT_EQ(records->FieldText(r, reader.GetFieldLayout(i)), expected[r][static_cast<std::size_t>(i)])
                << "record " << r << ", field " << i;
        EXPECT_EQ(records->FieldText(r, reader.GetFieldLayout(-1)), "");
        EXPECT_EQ(records->FieldText(r, reader.GetFieldLayout(reader.Count())), "");
    }
    EXPECT_EQ(records->FieldText(2, reader.GetFieldLayout(0)), "") << "no third record";
}

TEST(TDBF, FieldInformationAsTheDescriptorSaysIt)
{
    // Names that strain the 11 bytes: empty, with a zero byte inside, and filling all 11 so that
    // no zero byte ends it. The zero bytes of the padding are dropped, the one inside the name is
    // kept.
    DbfTable table({{"CODE", 'N', 10, 3}, {"", 'C', 5}, {"A\0B"s, 'C', 1}, {"ELEVENCHARS", 'D', 8}});
    table.languageDriver = 0xC9;
    const TDBF reader = TableOf(table.Bytes());
    ASSERT_EQ(reader.Count(), 4);
    const TDBFFieldInfo code = reader.GetFieldInfo(0);
    EXPECT_EQ(code.Name, "CODE");
    EXPECT_EQ(code.FieldType, 'N');
    EXPECT_EQ(code.Length, 10);
    EXPECT_EQ(code.Decimals, 3);
    EXPECT_EQ(reader.GetFieldInfo(1).Name, "");
    EXPECT_EQ(reader.GetFieldInfo(2).Name, "A\0B"s);
    EXPECT_EQ(reader.GetFieldInfo(3).Name, "ELEVENCHARS");
    for (const int outside : {-1, 4}) {
        const TDBFFieldInfo none = reader.GetFieldInfo(outside);
        EXPECT_EQ(none.Name, "");
        EXPECT_EQ(none.FieldType, '\0');
        EXPECT_EQ(none.Length, 0);
        EXPECT_EQ(none.Decimals, 0);
        EXPECT_EQ(none.Address, 0u);
        const FieldLayout noField = reader.GetFieldLayout(outside);
        EXPECT_EQ(noField.FieldType, '\0');
        EXPECT_EQ(noField.Length, 0u);
    }
    EXPECT_EQ(reader.GetLanguageDriver(), 0xC9);
    const FieldLayout day = reader.GetFieldLayout(3);
    // 17: the deletion flag takes byte 0, then come the lengths of the three fields before.
    EXPECT_EQ(day.Offset, 1u + 10 + 5 + 1);
    EXPECT_EQ(day.Length, 8u);
    EXPECT_EQ(day.FieldType, 'D');
}

TEST(TDBF, FieldsPastTheRecordEndGiveOnlyTheBytesInside)
{
    DbfTable table({{"A", 'C', 3}, {"B", 'C', 10}, {"C", 'D', 8}, {"D", 'L', 1}});
    table.recordLength = 6; // the flag, A and two bytes of B
    table.records = {" abcde", " fghij"};
    const TDBF reader = TableOf(table.Bytes());
    // B starts at byte 4 and has two bytes left of its ten. C would start at 14 and D at 22, both
    // past the record.
    const std::vector<std::string> texts[] = {{"abc", "fgh"}, {"de", "ij"}, {"12/22/2005", "12/22/2005"},
                                              {"FALSE", "FALSE"}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FieldTexts(reader, i), texts[i]) << "field " << i;
}

// A table whose last record lies past 2^32 bytes, without the bytes in between: its header and
// that record, zero bytes elsewhere.
class TableWithFarRecord final : public ByteSource {
public:
    TableWithFarRecord(std::vector<std::uint8_t> header, std::int64_t recordOffset, std::string record)
        : header_(std::move(header)), recordOffset_(recordOffset), record_(std::move(record))
    {
    }

    std::int64_t Size() const override { return recordOffset_ + static_cast<std::int64_t>(record_.size()); }
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override
    {
        // Past the end the subtraction below would go negative and turn into a huge size.
        if (offset >= Size())
            return 0;
        n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), Size() - offset));
        // The zeros go first; the header and the record then overwrite the parts they cover.
        std::memset(destination, 0, n);
        Overlay(offset, destination, n, 0, header_.data(), header_.size());
        Overlay(offset, destination, n, recordOffset_, record_.data(), record_.size());
        return n;
    }

private:
    static void Overlay(std::int64_t offset, std::byte* destination, std::size_t n, std::int64_t at,
                        const void* bytes, std::size_t size)
    {
        // The overlap of what is asked for, [offset, offset + n), with what is stored, [at, at +
        // size). Reading 100 bytes at 0 with a 65-byte header gives 0 to 65; for the far record
        // from exceeds to and nothing is copied.
        const std::int64_t from = std::max(offset, at);
        const std::int64_t to = std::min(offset + static_cast<std::int64_t>(n), at + static_cast<std::int64_t>(size));
        if (from < to)
            std::memcpy(destination + (from - offset), static_cast<const char*>(bytes) + (from - at),
                        static_cast<std::size_t>(to - from));
    }

    std::vector<std::uint8_t> header_;
    std::int64_t recordOffset_;
    std::string record_;
};

TEST(TDBF, LocatesRecordsBeyondFourGibibytes)
{
    // 430,000 records of 10,000 bytes put the last one past 2^32.
    DbfTable table({{"TEXT", 'C', 8}});
    table.recordLength = 10000;
    table.recordCount = 430000;
    table.endOfFileMarker = false;
    // 65 bytes of header and 429,999 records: 4,299,990,065, above 2^32 = 4,294,967,296. The
    // braces make the product 64 bits wide, as it does not fit an int.
    const std::int64_t lastOffset = 32 + 32 + 1 + std::int64_t{429999} * 10000;
    const TDBF reader(std::make_shared<TableWithFarRecord>(table.Bytes(), lastOffset,
                                                           " LASTONE" + std::string(10000 - 8, ' ')));
    const auto records = reader.Records();
    ASSERT_EQ(records->Count(), 430000u);
    // An offset cut to 32 bits would land at 5,022,769, among the zero bytes, and give an empty
    // text instead.
    EXPECT_EQ(records->FieldText(429999, reader.GetFieldLayout(0)), "LASTONE");
    EXPECT_EQ(records->FieldText(429998, reader.GetFieldLayout(0)), "");
    EXPECT_EQ(records->FieldText(430000, reader.GetFieldLayout(0)), "");
}

TEST(TDBF, ReadsTheRealNorthCarolinaTable)
{
    const std::string path = std::string(QUENBY_REALDATA) + "/sf/nc.dbf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is absent";
    const TDBF reader(path);
    EXPECT_EQ(reader.Count(), 14);
    EXPECT_EQ(reader.GetLanguageDriver(), 0x57);
    EXPECT_EQ(reader.GetFieldInfo(4).Name, "NAME");
    const auto records = reader.Records();
    EXPECT_EQ(records->Count(), 100u);
    EXPECT_EQ(records->FieldText(0, reader.GetFieldLayout(4)), "Ashe");
    // Zeros at the end of a number are kept, as in the file.
    EXPECT_EQ(records->FieldText(0, reader.GetFieldLayout(0)), "0.114000000000000");
}

} // namespace
} // namespace quenby
