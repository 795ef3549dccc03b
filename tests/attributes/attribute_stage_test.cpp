/*
 * Loads small shapefiles with a dBase table and an optional code-page file, then checks the
 * columns, the character set and the display encoding that result. Most cases are built in memory;
 * the companion-file tests need real files in a temporary folder, and the last test reads sample
 * data if it is present. The shape part is a single null record, so what varies is the table and
 * the code page. A missing table, a refused one and an empty one are told apart by HasAttributes
 * together with whether Attributes is null.
 */
#include "esri/dataset.h"
#include "esri/load_errors.h"
#include "esri/text_decoder.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quenby {
namespace {

using test::DbfTable;
using test::TempDir;

// One live and one deleted record over a text, a number and a logical field. The language driver
// is a parameter because the character set depends on it.
DbfTable NamesTable(std::uint8_t languageDriver = 0x57)
{
    DbfTable table({{"NAME", 'C', 8}, {"VALUE", 'N', 6, 2}, {"OK", 'L', 1}});
    table.languageDriver = languageDriver;
    // The star replaces the first byte of the second row, its deletion flag, so the record keeps
    // its length and the fields stay aligned.
    table.records = {table.Row({"Ashe", "  1.50", "T"}), "*" + table.Row({"Alle", "    -2", "F"}).substr(1)};
    return table;
}

std::vector<std::uint8_t> NullShapeFile()
{
    return test::MainFileBuilder().Null().Bytes();
}

TEST(AttributeStage, ReadsEveryRecordIntoColumns)
{
    const std::unique_ptr<TESRIDataSet> loaded = test::DataSetFromBytes(NullShapeFile(), NamesTable().Bytes());
    const TESRIDataSet& dataSet = *loaded;
    ASSERT_TRUE(dataSet.HasAttributes());
    const TESRIAttributes* attributes = dataSet.Attributes();
    ASSERT_NE(attributes, nullptr);
    ASSERT_EQ(attributes->Count(), 3);
    // Indexes outside 0 to 2 give null here, and record indexes out of range give an empty
    // optional further down, so neither throws.
    EXPECT_EQ(attributes->GetAttribute(-1), nullptr);
    EXPECT_EQ(attributes->GetAttribute(3), nullptr);

    const TESRIAttribute* name = attributes->GetAttribute(0);
    const TESRIAttribute* value = attributes->GetAttribute(1);
    const TESRIAttribute* ok = attributes->GetAttribute(2);
    EXPECT_EQ(name->Name, "NAME");
    EXPECT_EQ(name->FieldType, 'C');
    EXPECT_EQ(value->FieldType, 'N');
    for (const TESRIAttribute* column : {name, value, ok}) {
        EXPECT_EQ(column->Count(), 2) << column->Name; // the deleted record is delivered too
        EXPECT_FALSE(column->GetValue(-1).has_value());
        EXPECT_FALSE(column->GetValue(2).has_value());
    }
    EXPECT_EQ(name->GetValue(1)->AsString, "Alle");
    EXPECT_DOUBLE_EQ(value->GetValue(0)->AsFloat, 1.5);
    EXPECT_DOUBLE_EQ(value->GetValue(1)->AsFloat, -2);
    EXPECT_TRUE(ok->GetValue(0)->AsBoolean);
    EXPECT_FALSE(ok->GetValue(1)->AsBoolean);
    // The text of a logical value is the spelled-out word, not the letter F stored in the table.
    EXPECT_EQ(ok->ValueText(1), "FALSE");
}

TEST(AttributeStage, TablesWithoutRecordsOrFields)
{
    {
        DbfTable noRecords = NamesTable();
        // The field descriptions remain, so the columns exist but hold no values.
        noRecords.records.clear();
        const auto dataSet = test::DataSetFromBytes(NullShapeFile(), noRecords.Bytes());
        EXPECT_TRUE(dataSet->HasAttributes());
        ASSERT_EQ(dataSet->Attributes()->Count(), 3);
        EXPECT_EQ(dataSet->Attributes()->GetAttribute(0)->Count(), 0);
    }
    {
        DbfTable noFields;
        // Without fields a record is its deletion flag alone, one byte.
        noFields.records = {" ", " "};
        const auto dataSet = test::DataSetFromBytes(NullShapeFile(), noFields.Bytes());
        EXPECT_TRUE(dataSet->HasAttributes());
        EXPECT_EQ(dataSet->Attributes()->Count(), 0);
    }
}

TEST(AttributeStage, MissingOrRefusedTables)
{
    // This driver would select character set 204 if the header were accepted, so the 0 expected
    // below shows that a refused header leaves the choice untouched.
    DbfTable tooLong = NamesTable(0xC9);
    tooLong.recordLength = 10001;
    struct Case {
        const char* what;
        std::optional<std::vector<std::uint8_t>> table;
        bool hasAttributes;
        bool attributesExist;
    };
    // Without a table Attributes is null; with a refused one it exists but has no columns. 31
    // bytes is one short of the 32-byte dBase header.
    const Case cases[] = {
        {"no table", std::nullopt, false, false},
        {"31 bytes", std::vector<std::uint8_t>(31, 0x03), false, true},
        {"record too long", tooLong.Bytes(), false, true},
    };
    for (const Case& c : cases) {
        const auto loaded = test::DataSetFromBytes(NullShapeFile(), c.table);
        const TESRIDataSet& dataSet = *loaded;
        EXPECT_EQ(dataSet.HasAttributes(), c.hasAttributes) << c.what;
        // Stops the test on a mismatch, while the check of the count below is skipped when null is
        // the expected answer.
        ASSERT_EQ(dataSet.Attributes() != nullptr, c.attributesExist) << c.what;
        if (dataSet.Attributes()) {
            EXPECT_EQ(dataSet.Attributes()->Count(), 0) << c.what;
        }
        EXPECT_EQ(dataSet.Charset(), 0) << c.what; // a refused header chooses nothing
        EXPECT_EQ(dataSet.Encoding(), "windows-1252") << c.what;
    }
}

// The character set from the language driver and the code-page file, and the inputs of the
// display encoding (whose choice has a table of its own).
TEST(AttributeStage, CharsetAndEncoding)
{
    struct Case {
        std::optional<int> languageDriver; // no table when absent
        std::optional<std::string> cpg;    // no code-page file when absent
        int charset;
        const char* encoding;
    };
    // Character set and encoding are found separately, so one can be known without the other:
    // driver 0x66 gives IBM866 but character set 0. Where both sources are present the code-page
    // file decides, so 0xC8 with 1251 gives windows-1251, while the same driver with an empty file
    // gives windows-1250.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, "windows-1252"},
        {0xC9, std::nullopt, 204, "windows-1251"},
        {0x66, std::nullopt, 0, "IBM866"},
        {0xC8, "1251\r\n", 204, "windows-1251"}, // the code-page file wins
        {0xC8, "", 0, "windows-1250"},          // empty line: no character set, the driver's encoding
        {0x57, "cp1251", 0, "windows-1251"},    // decodable though no row matches
        {0x00, "1257", 186, "windows-1257"},
        {std::nullopt, "88591", 0, "ISO-8859-1"},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<std::uint8_t>> table;
        // Without a driver there is no table at all, which is how the code-page file is tried on
        // its own.
        if (c.languageDriver)
            table = NamesTable(static_cast<std::uint8_t>(*c.languageDriver)).Bytes();
        const auto dataSet = test::DataSetFromBytes(NullShapeFile(), table, c.cpg);
        // Names the case in a failure message; the driver appears in decimal, so 0xC9 reads as
        // 201.
        const std::string what = "driver " + (c.languageDriver ? std::to_string(*c.languageDriver) : "none") +
                                 ", cpg \"" + c.cpg.value_or("none") + '"';
        EXPECT_EQ(dataSet->Charset(), c.charset) << what;
        EXPECT_EQ(dataSet->Encoding(), c.encoding) << what;
        EXPECT_EQ(dataSet->HasAttributes(), c.languageDriver.has_value()) << what;
        EXPECT_EQ(dataSet->Attributes() != nullptr, c.languageDriver.has_value()) << what;
    }
}

TEST(AttributeStage, TextsShowInTheChosenEncoding)
{
    struct Case {
        std::uint8_t languageDriver;
        std::optional<std::string> cpg;
        std::string bytes;
        QString shown;
    };
    // The byte C0 becomes the same Cyrillic letter whether 1251 comes from the driver or from the
    // code-page file. In the UTF-8 row the literal is split after AD because a hex escape would
    // otherwise take the following letter a as another digit.
    const Case cases[] = {
        {0x66, std::nullopt, "\x8C\xAE\xE1\xAA\xA2\xA0", QStringLiteral(u"Москва")},
        {0xC9, std::nullopt, "\xC0", QStringLiteral(u"А")},
        {0x57, "1251", "\xC0", QStringLiteral(u"А")},
        {0x57, "UTF-8", "Tentud\xC3\xAD" "a", QStringLiteral(u"Tentudía")},
        {0x57, std::nullopt, "Na\xE7\xE3o", QStringLiteral(u"Nação")},
    };
    for (const Case& c : cases) {
        DbfTable table({{"NAME", 'C', 12}});
        table.languageDriver = c.languageDriver;
        table.records = {table.Row({c.bytes})};
        const auto dataSet = test::DataSetFromBytes(NullShapeFile(), table.Bytes(), c.cpg);
        // The decoder is made from the encoding the data set chose, so a wrong choice shows up as
        // wrong text.
        const TextDecoder decoder(dataSet->Encoding());
        EXPECT_EQ(decoder.Decode(dataSet->Attributes()->GetAttribute(0)->ValueText(0)), c.shown) << dataSet->Encoding();
    }
}

TEST(AttributeStage, CompanionFilesFoundIgnoringCase)
{
    const TempDir dir;
    const std::string shp = dir.Write("Roads.shp", test::MainFileBuilder().Null().Bytes());
    dir.Write("roads.dbf", NamesTable(0xC9).Bytes()); // another case for the base name too
    dir.Write("ROADS.Cpg", "1250");
    const TESRIDataSet dataSet(shp);
    // The reported name is the shapefile's base name with an upper-case extension, not the
    // spelling on disk; the table is still found.
    EXPECT_EQ(dataSet.DbfFileName(), dir.File("Roads.DBF"));
    EXPECT_TRUE(dataSet.HasAttributes());
    // 238 belongs to code page 1250, so the code-page file was found too; the table's driver alone
    // would have given 204.
    EXPECT_EQ(dataSet.Charset(), 238);
}

TEST(AttributeStage, UnreadableCodePageFileFailsTheLoad)
{
    const TempDir dir;
    const std::string shp = dir.Write("a.shp", test::MainFileBuilder().Null().Bytes());
    const std::string cpg = dir.Write("a.CPG", "1251");
    std::filesystem::permissions(cpg, std::filesystem::perms::none);
    // Some users, such as root, can read a file whatever its permissions, and the failure could
    // not be provoked for them.
    if (::access(cpg.c_str(), R_OK) == 0)
        GTEST_SKIP() << "files stay readable for this user";
    // A code-page file may be absent, but one that exists and cannot be opened makes the
    // constructor throw instead of falling back to the driver.
    EXPECT_THROW(TESRIDataSet{shp}, EFOpenError);
}

TEST(AttributeStage, RealTables)
{
    const std::string folder = std::string(QUENBY_REALDATA) + "/sf";
    // The sample data is optional, so its absence skips the test and does not fail it.
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << folder << " is absent";
    const TESRIDataSet nc(folder + "/nc.shp");
    ASSERT_TRUE(nc.HasAttributes());
    ASSERT_EQ(nc.Attributes()->Count(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(nc.Attributes()->GetAttribute(i)->Count(), 100);
    EXPECT_EQ(nc.Attributes()->GetAttribute(4)->ValueText(0), "Ashe");
    EXPECT_DOUBLE_EQ(nc.Attributes()->GetAttribute(0)->GetValue(0)->AsFloat, 0.114);
    EXPECT_EQ(nc.Charset(), 0);
    EXPECT_EQ(nc.Encoding(), "windows-1252");

    const TESRIDataSet olinda(folder + "/olinda1.shp");
    const TESRIAttribute* district = olinda.Attributes()->GetAttribute(4);
    ASSERT_EQ(district->Name, "NM_BAIR");
    const TextDecoder decoder(olinda.Encoding());
    bool found = false;
    // Searches the column for one name with accented letters, which matches only if the chosen
    // encoding decodes them properly; the loop ends at the first hit.
    for (int i = 0; i < district->Count() && !found; ++i)
        found = decoder.Decode(district->ValueText(i)) == QStringLiteral(u"Alto da Nação");
    EXPECT_TRUE(found);

    const TESRIDataSet storms(folder + "/storms_xyz.shp");
    EXPECT_TRUE(storms.HasAttributes());
    // A table can be accepted and still offer no columns, so HasAttributes does not promise that
    // column 0 exists.
    EXPECT_EQ(storms.Attributes()->Count(), 0);
}

} // namespace
} // namespace quenby
