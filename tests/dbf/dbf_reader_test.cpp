#include "dbf/dbf.h"
#include "dbf/file_errors.h"

#include "support/shapefile_writer.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quenby {
namespace {

using namespace std::string_literals;
using test::DbfField;
using test::DbfTable;
using test::TempDir;

// The texts of field 0 of every record the reader delivers, walking it as callers do.
std::vector<std::string> Walk(TDBF& table)
{
    std::vector<std::string> texts;
    while (!table.Eof() && texts.size() < 1000) {
        texts.push_back(table.GetFieldValue(0));
        table.Next();
    }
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
    const std::vector<std::uint8_t> whole = OneTextField().Bytes();
    const Case cases[] = {
        {"empty file", {}, "Incorrect header length"},
        {"31 header bytes", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 31), "Incorrect header length"},
        {"record length 10001", tooLong.Bytes(), "Record is too long"},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write("t.dbf", c.bytes);
        try {
            TDBF table(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EDBFError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
    EXPECT_THROW(TDBF(dir.File("missing.dbf")), EFOpenError);
}

TEST(TDBF, AcceptsRecordLengthOf10000)
{
    DbfTable table({{"TEXT", 'C', 255}});
    table.recordLength = 10000;
    table.records = {" " + std::string(9999, 'x')};
    const TempDir dir;
    TDBF reader(dir.Write("t.dbf", table.Bytes()));
    EXPECT_FALSE(reader.Eof());
    EXPECT_EQ(reader.GetFieldValue(0), std::string(255, 'x'));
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
    partlyPastHeader.headerLength = 32 + 32 + 16;
    DbfTable byEndOfFile(three);
    byEndOfFile.terminator = false;
    byEndOfFile.endOfFileMarker = false;
    byEndOfFile.headerLength = 4000;
    DbfTable terminatorAfterOne({{"A", 'C', 1}});
    terminatorAfterOne.headerLength = 32 + 3 * 32; // longer than the descriptors: the terminator decides
    terminatorAfterOne.records = {" x" + std::string(62, ' ')};
    const Case cases[] = {
        {"terminator", terminated, 3},
        {"header length", byHeaderLength, 2},
        {"descriptor ending past header length", partlyPastHeader, 1},
        {"end of file", byEndOfFile, 3},
        {"terminator before header length", terminatorAfterOne, 1},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        TDBF reader(dir.Write("t.dbf", c.table.Bytes()));
        EXPECT_EQ(reader.Count(), c.count) << c.what;
    }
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
    const Case cases[] = {
        {"declared 0, one record", 0, {" AAAA"}, "\x1A", {"AAAA"}},
        {"declared 1, one record", 1, {" AAAA"}, "\x1A", {"AAAA"}},
        {"declared 0, end-of-file byte only", 0, {}, "\x1A", {}},
        {"declared 2 of 3", 2, {" AAAA", " BBBB", " CCCC"}, "", {"AAAA", "BBBB"}},
        {"declared 5, third incomplete", 5, {" AAAA", " BBBB"}, " CC", {"AAAA", "BBBB"}},
        {"deleted record", 2, {"*AAAA", " BBBB"}, "\x1A", {"AAAA", "BBBB"}},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        DbfTable table = OneTextField();
        table.records = c.records;
        table.records.push_back(c.tail);
        table.recordCount = c.declared;
        table.endOfFileMarker = false;
        TDBF reader(dir.Write("t.dbf", table.Bytes()));
        EXPECT_EQ(reader.RecNo(), c.delivered.empty() ? 0u : 1u) << c.what;
        EXPECT_EQ(Walk(reader), c.delivered) << c.what;
    }
}

TEST(TDBF, RecordLengthZeroCountsThroughDeclaredRecordsWithEmptyTexts)
{
    DbfTable table({{"A", 'C', 4}, {"B", 'L', 1}, {"C", 'D', 8}});
    table.recordLength = 0;
    table.recordCount = 3;
    const TempDir dir;
    TDBF reader(dir.Write("t.dbf", table.Bytes()));
    int records = 0;
    for (; !reader.Eof() && records < 10; ++records) {
        EXPECT_EQ(reader.RecNo(), static_cast<std::uint32_t>(records + 1));
        for (int i = 0; i < reader.Count(); ++i)
            EXPECT_EQ(reader.GetFieldValue(i), "");
        reader.Next();
    }
    EXPECT_EQ(records, 3);
}

TEST(TDBF, RendersFieldsOfTheCurrentRecord)
{
    DbfTable table({{"NAME", 'C', 6}, {"VALUE", 'N', 8, 2}, {"OK", 'L', 1}, {"DAY", 'D', 8}, {"NOTE", 'M', 10}});
    table.records = {table.Row({"  AB", "  12.50", "T", "20100801", "0000000001"}),
                     table.Row({"", "", "t", "", "1"})};
    const TempDir dir;
    TDBF reader(dir.Write("t.dbf", table.Bytes()));
    const std::vector<std::string> first = {"  AB", "12.50 ", "TRUE", "08/01/2010", ""};
    const std::vector<std::string> second = {"", "", "FALSE", "12/22/2005", ""};
    for (const auto& expected : {first, second}) {
        ASSERT_FALSE(reader.Eof());
        for (int i = 0; i < reader.Count(); ++i)
            EXPECT_EQ(reader.GetFieldValue(i), expected[static_cast<std::size_t>(i)]) << "field " << i;
        EXPECT_EQ(reader.GetFieldValue(-1), "");
        EXPECT_EQ(reader.GetFieldValue(reader.Count()), "");
        reader.Next();
    }
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.RecNo(), 2u);
}

TEST(TDBF, FieldInformationAsTheDescriptorSaysIt)
{
    DbfTable table({{"CODE", 'N', 10, 3}, {"", 'C', 5}, {"A\0B"s, 'C', 1}, {"ELEVENCHARS", 'D', 8}});
    table.languageDriver = 0xC9;
    const TempDir dir;
    TDBF reader(dir.Write("t.dbf", table.Bytes()));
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
    }
    EXPECT_EQ(reader.GetLanguageDriver(), 0xC9);
    EXPECT_EQ(reader.FieldOffset(3), 1u + 10 + 5 + 1);
}

TEST(TDBF, FieldsPastTheRecordEndGiveOnlyTheBytesInside)
{
    DbfTable table({{"A", 'C', 3}, {"B", 'C', 10}, {"C", 'D', 8}, {"D", 'L', 1}});
    table.recordLength = 6; // the flag, A and two bytes of B
    table.records = {" abcde"};
    const TempDir dir;
    TDBF reader(dir.Write("t.dbf", table.Bytes()));
    EXPECT_EQ(reader.GetFieldValue(0), "abc");
    EXPECT_EQ(reader.GetFieldValue(1), "de");
    EXPECT_EQ(reader.GetFieldValue(2), "12/22/2005");
    EXPECT_EQ(reader.GetFieldValue(3), "FALSE");
}

TEST(TDBF, LocatesRecordsBeyondFourGibibytes)
{
    // A sparse file: 430,000 records of 10,000 bytes put the last one past 2^32.
    DbfTable table({{"TEXT", 'C', 8}});
    table.recordLength = 10000;
    table.recordCount = 430000;
    table.endOfFileMarker = false;
    const TempDir dir;
    const std::string path = dir.Write("big.dbf", table.Bytes());
    const std::uint64_t lastOffset = 32 + 32 + 1 + std::uint64_t{429999} * 10000;
    std::error_code error;
    std::filesystem::resize_file(path, lastOffset + 10000, error);
    if (error)
        GTEST_SKIP() << "cannot make a sparse file: " << error.message();
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(lastOffset));
        file.write(" LASTONE", 8);
    }
    TDBF reader(path);
    std::string record(10000, '?');
    ASSERT_EQ(reader.ReadRecords(430000, 1, record.data()), 1u);
    EXPECT_EQ(record.substr(0, 8), " LASTONE");
    EXPECT_EQ(reader.ReadRecords(430001, 1, record.data()), 0u);
}

TEST(TDBF, ReadsTheRealNorthCarolinaTable)
{
    const std::string path = std::string(QUENBY_REALDATA) + "/sf/nc.dbf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is absent";
    TDBF reader(path);
    EXPECT_EQ(reader.Count(), 14);
    EXPECT_EQ(reader.GetLanguageDriver(), 0x57);
    EXPECT_EQ(reader.GetFieldInfo(4).Name, "NAME");
    EXPECT_EQ(reader.GetFieldValue(4), "Ashe");
    EXPECT_EQ(reader.GetFieldValue(0), "0.114000000000000");
    int records = 0;
    while (!reader.Eof()) {
        ++records;
        reader.Next();
    }
    EXPECT_EQ(records, 100);
}

} // namespace
} // namespace quenby
