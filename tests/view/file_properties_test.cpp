// The properties of real shapefiles, against what ogrinfo -so -al reports of them (counts,
// extents, field widths, the table's date, the EPSG code) and the tables' header bytes.
#include "view/file_properties.h"

#include "support/fixture_files.h"
#include "support/shapefile_writer.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <filesystem>
#include <string>
#include <vector>

namespace quenby {
namespace {

std::string RealFile(const std::string& name)
{
    return std::string(QUENBY_REALDATA) + "/" + name;
}

// Returns the first line that begins with start. When there is none it returns a message beginning
// with "<", which equals no expected line, so the comparison fails and its output names the line
// that was sought.
QString Line(const QString& text, const QString& start)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(start))
            return line;
    return QStringLiteral("<no line starting with %1>").arg(start);
}

// One expected companion: its file name without the folder, and its size in bytes.
struct Companion {
    const char* name;
    std::int64_t size;
};

// What one real file must report. The strings from headerType to recordExtent hold only the value,
// and the test puts the label before them; those from crs on carry their label. encoding is just
// the beginning of its line, the others are compared whole.
struct RealCase {
    const char* file;
    std::vector<Companion> companions;
    const char* headerType;
    const char* read;
    const char* passedOver;
    const char* headerExtent;
    const char* recordExtent;
    const char* crs; // the line
    const char* encoding;
    const char* tableRecords;
    const char* recordLength;
    const char* headerLength;
    const char* lastUpdate;
    const char* fields;
};

// Opens each real file, collects its properties and checks them twice: sizes, times and companions
// on the collected structure, the rest on the text made from it.
TEST(FileProperties, OfRealFilesAgreeWithOgrinfo)
{
    // GTEST_SKIP leaves the test at once, so a machine without the real data reports it as skipped
    // and not as failed.
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;
    // The numbers of a case hang together, which helps when adding one. A table's header takes 32
    // bytes, 32 more per field and one to end it: 14 fields give 32 + 448 + 1 = 481. For nc.dbf
    // 481 + 100 records of 434 bytes make its 43881 bytes. An .shx holds 100 bytes and 8 per
    // record: 100 + 8 * 100 = 900. Companions are listed in the order in which they are expected.
    const RealCase cases[] = {
        {"sf/nc.shp", {{"nc.dbf", 43881}, {"nc.prj", 168}, {"nc.shx", 900}}, "Polygon", "Polygon 100", "none",
         "(-84.323853, 33.881992) - (-75.456978, 36.589649)", "(-84.323853, 33.881992) - (-75.456978, 36.589649)",
         "Coordinate system: NAD27", "Encoding: windows-1252, from the table's language driver 0x57",
         "Table records: 100", "Record length: 434 bytes", "Header length: 481 bytes", "Last update: 2016-10-26",
         "Fields: 14"},
        {"sf/olinda1.shp", {{"olinda1.dbf", 167075}, {"olinda1.prj", 147}, {"olinda1.shx", 3860}}, "Polygon",
         "Polygon 470", "none", "(-34.916923, -8.044467) - (-34.827789, -7.954672)",
         "(-34.916923, -8.044467) - (-34.827789, -7.954672)", "Coordinate system: GRS 1980(IUGG, 1980)",
         "Encoding: windows-1252, from the table's language driver 0x57", "Table records: 470",
         "Record length: 355 bytes", "Header length: 225 bytes", "Last update: 1995-07-26", "Fields: 6"},
        {"sf/storms_xyzm.shp", {{"storms_xyzm.dbf", 104}, {"storms_xyzm.shx", 668}}, "PolyLineM", "PolyLineM 71",
         "none", "(-102.200000, 8.300000) - (0.000000, 59.500000)", "(-102.200000, 8.300000) - (0.000000, 59.500000)",
         "Coordinate system: none", "Encoding: ", "Table records: 71", "Record length: 1 bytes",
         "Header length: 33 bytes", "Last update: 2124-09-29", "Fields: 0"},
        {"goshp/multipatch.shp", {{"multipatch.dbf", 72}, {"multipatch.shx", 108}}, "MultiPatch",
         "MultiPatch 1", "none", "(0.000000, 0.000000) - (10.000000, 10.000000)",
         "(0.000000, 0.000000) - (10.000000, 10.000000)", "Coordinate system: none",
         "Encoding: windows-1252, from the table's language driver 0x57", "Table records: 1",
         "Record length: 6 bytes", "Header length: 65 bytes", "Last update: 2014-05-13", "Fields: 1"},
        {"goshp/pointz.shp", {{"pointz.dbf", 84}, {"pointz.shx", 124}}, "PointZ", "PointZ 3", "none",
         "(0.000000, 5.000000) - (10.000000, 10.000000)", "(0.000000, 5.000000) - (10.000000, 10.000000)",
         "Coordinate system: none", "Encoding: windows-1252, from the table's language driver 0x57",
         "Table records: 3", "Record length: 6 bytes", "Header length: 65 bytes", "Last update: 2014-05-13",
         "Fields: 1"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.file);
        const TESRIDataSet dataSet(RealFile(c.file));
        const FileProperties properties = CollectFileProperties(dataSet);
        EXPECT_EQ(properties.Main.Size, std::filesystem::file_size(RealFile(c.file)));
        EXPECT_EQ(properties.Main.Modified, QFileInfo(QString::fromStdString(RealFile(c.file))).lastModified());
        // An ASSERT, because the loop below indexes both lists by the same i and must not run past
        // the shorter one.
        ASSERT_EQ(properties.Companions.size(), c.companions.size());
        for (std::size_t i = 0; i < c.companions.size(); ++i) {
            // Only the last part of the path is compared, since the folder depends on where the
            // real data lies.
            EXPECT_EQ(std::filesystem::path(properties.Companions[i].Path).filename(), c.companions[i].name);
            EXPECT_EQ(properties.Companions[i].Size, c.companions[i].size);
        }
        const QString text = FilePropertiesText(properties);
        EXPECT_EQ(Line(text, QStringLiteral("Shape type in the header: ")),
                  QStringLiteral("Shape type in the header: ") + c.headerType);
        EXPECT_EQ(Line(text, QStringLiteral("Records read: ")), QStringLiteral("Records read: ") + c.read);
        EXPECT_EQ(Line(text, QStringLiteral("Records passed over: ")),
                  QStringLiteral("Records passed over: ") + c.passedOver);
        EXPECT_EQ(Line(text, QStringLiteral("Extent in the header: ")),
                  QStringLiteral("Extent in the header: ") + c.headerExtent);
        EXPECT_EQ(Line(text, QStringLiteral("Extent of the records: ")),
                  QStringLiteral("Extent of the records: ") + c.recordExtent);
        EXPECT_EQ(Line(text, QStringLiteral("Coordinate system: ")), QString::fromUtf8(c.crs));
        // For storms_xyzm.shp the expected text is the bare label, so there any encoding passes,
        // but the line must still be present.
        EXPECT_TRUE(Line(text, QStringLiteral("Encoding: ")).startsWith(QString::fromUtf8(c.encoding)));
        // The line breaks on both sides make this a match of whole lines: without the last one
        // "Fields: 1" would also be found in "Fields: 14".
        for (const char* line : {c.tableRecords, c.recordLength, c.headerLength, c.lastUpdate, c.fields})
            EXPECT_TRUE(text.contains(QStringLiteral("\n") + line + QStringLiteral("\n"))) << line;
    }
}

TEST(FileProperties, FieldsOfTheRealTableWithTheirTypesLengthsAndDecimals)
{
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;
    const TESRIDataSet dataSet(RealFile("sf/nc.shp"));
    const QString text = FilePropertiesText(CollectFileProperties(dataSet));
    // ogrinfo: AREA: Real (24.15), NAME: String (80.0), CRESS_ID: Integer (9.0)
    EXPECT_TRUE(text.contains(QStringLiteral("\n  Name       Type  Length  Decimals\n"))) << text.toStdString();
    // The spaces are part of what is checked: names and types start under their headings, while
    // lengths and decimals end under the last letter of theirs.
    EXPECT_TRUE(text.contains(QStringLiteral("\n  AREA       N         24        15\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  NAME       C         80         0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  CRESS_ID   N          9         0\n")));
    // One string for three lines, so that they must also follow one another in this order.
    EXPECT_TRUE(text.contains(QStringLiteral("\nEPSG code: 4267\nKind: geographic\nUnit: Degree\n")));
}

// Written by the test: a code-page file, a .prj that is not understood, a null record and a
// record of an unknown type, an odd companion.
TEST(FileProperties, CodePageOriginUnreadableProjectionAndPassedOverRecords)
{
    const test::TempDir dir;
    test::Bytes shp = test::ShpHeader(1);
    shp.Append(test::PointRecord(1, {3.5, -2}));
    shp.Append(test::NullRecord(2));
    shp.Append(test::OtherRecord(3, 40, 16));
    const std::string path = dir.Write("Roads.shp", shp);
    // The companions differ from Roads.shp in case on purpose: they must be found whatever the
    // case, and be shown under the names they have on disk.
    dir.Write("roads.cpg", "1251\r\n");
    // The literal is split because E is a hexadecimal digit: written in one piece, the escape
    // would read on as \x7FE. The content is 1 + 11 + 1 + 4 = 17 bytes, the size expected below.
    dir.Write("ROADS.PRJ", "\x7F" "ELF garbage\nmore");
    dir.Write("Roads.shp.xml", "<metadata/>");
    // Begins with the same letters as Roads but has another base name, so it must neither be
    // listed nor be taken as the table.
    dir.Write("Roadsides.dbf", "not a companion");
    const TESRIDataSet dataSet(path);
    const QString text = FilePropertiesText(CollectFileProperties(dataSet));
    // The heading is part of the match, so ROADS.PRJ must be the first companion listed.
    EXPECT_TRUE(text.contains(QStringLiteral("Companion files:\n  ROADS.PRJ  17 bytes  ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  Roads.shp.xml  11 bytes  ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  roads.cpg  6 bytes  ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Roadsides")));
    EXPECT_EQ(Line(text, QStringLiteral("Records read: ")), QStringLiteral("Records read: Point 1"));
    // The null record and the one of unknown type are counted apart from each other, and neither
    // adds to the records read.
    EXPECT_EQ(Line(text, QStringLiteral("Records passed over: ")),
              QStringLiteral("Records passed over: Null 1, other types 1"));
    // Only the first line of the .prj is quoted, without "more", and its control character appears
    // as U+FFFD.
    EXPECT_EQ(Line(text, QStringLiteral("Coordinate system: ")),
              QStringLiteral("Coordinate system: \uFFFD" "ELF garbage, not understood"));
    // The quoted content of the code-page file comes without its line break.
    EXPECT_EQ(Line(text, QStringLiteral("Encoding: ")),
              QStringLiteral("Encoding: windows-1251, from code-page file roads.cpg, which says \"1251\""));
    EXPECT_EQ(Line(text, QStringLiteral("Table: ")), QStringLiteral("Table: none"));
}

TEST(FileProperties, OfAShapefileInsideAZipArchive)
{
    // The text carries no EPSG code of its own, so the 4326 and the name "WGS 84" expected below
    // have to be found from the definition.
    const std::string wgs84 = R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
                              R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
    test::MainFileBuilder shapes;
    shapes.Point({1, 2});
    std::vector<std::uint8_t> main = shapes.Bytes();
    // Byte 32 of a shapefile's header is the low byte of its shape type; 1 is Point, matching the
    // one record.
    main[32] = 1;
    const std::vector<std::uint8_t> table = test::DbfFile({{"NAME", 'C', 4}}, {{"a"}});
    const std::vector<std::uint8_t> prj(wgs84.begin(), wgs84.end());
    const test::TempDir dir;
    // The members mix stored and deflated data, and upper and lower case. The last three must be
    // left out: one lies in the archive's root, one in a deeper folder, and one only begins with
    // the same letters.
    const std::string archive = dir.Write(
        "maps.zip", test::ZipArchiveBytes({test::Stored("in/Towns.shp", main), test::Deflated("in/towns.DBF", table),
                                           test::Deflated("in/towns.prj", prj), test::Stored("towns.cpg", {'x'}),
                                           test::Stored("in/deeper/towns.shx", {'x'}), test::Stored("in/townsfolk.txt", {'x'})}));
    // A member is addressed by the archive's path, a slash and the member's name, as if the
    // archive were a folder.
    const TESRIDataSet dataSet(archive + "/in/Towns.shp");
    const FileProperties properties = CollectFileProperties(dataSet);
    EXPECT_EQ(properties.Main.Path, archive + "/in/Towns.shp");
    EXPECT_EQ(properties.Main.Size, static_cast<std::int64_t>(main.size()));
    EXPECT_TRUE(properties.Main.Modified.isValid()) << "the member's time, not a file that is gone";
    std::vector<std::pair<std::string, std::int64_t>> companions;
    for (const FileEntry& entry : properties.Companions)
        companions.emplace_back(entry.Path, entry.Size);
    // The sizes are those of the unpacked data, although both members are deflated. Comparing the
    // whole vector checks number, order, paths and sizes at once.
    EXPECT_EQ(companions, (std::vector<std::pair<std::string, std::int64_t>>{
                              {archive + "/in/towns.DBF", static_cast<std::int64_t>(table.size())},
                              {archive + "/in/towns.prj", static_cast<std::int64_t>(prj.size())}}))
        << "the members of its folder, ignoring case; not another folder's, not another name's";
    const QString text = FilePropertiesText(properties);
    EXPECT_EQ(Line(text, QStringLiteral("Coordinate system: ")), QStringLiteral("Coordinate system: WGS 84"));
    EXPECT_EQ(Line(text, QStringLiteral("EPSG code: ")), QStringLiteral("EPSG code: 4326"));
    // The path ends at the first double space of the line, so section 0 cuts off what follows it.
    EXPECT_EQ(Line(text, QStringLiteral("Main file: ")).section(QStringLiteral("  "), 0, 0),
              QStringLiteral("Main file: ") + QString::fromStdString(archive) + QStringLiteral("/in/Towns.shp"));
    // Companion lines are indented by two spaces, show the name without its folder and end with
    // the time of change, here compared with the collected one.
    EXPECT_TRUE(Line(text, QStringLiteral("  towns.DBF  ")).endsWith(QString::number(properties.Companions[0].Modified.date().year()) +
                                                                  properties.Companions[0].Modified.toString(QStringLiteral("-MM-dd HH:mm:ss"))));
}

} // namespace
} // namespace quenby
