// Shapefiles read from zip archives the tests write field by field.
#include "support/fixture_files.h"
#include "support/shapefile_writer.h"
#include "support/zip_writer.h"

#include "esri/archive_path.h"
#include "esri/dataset.h"
#include "esri/load_errors.h"
#include "esri/shapefile_location.h"
#include "esri/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace quenby {
namespace {

using test::Deflated;
using test::Stored;
using test::ZipEntry;

// Three squares and a table naming them; an "ANSI 1251" code page names windows-1251.
std::vector<std::uint8_t> Squares()
{
    // Each shape has one part starting at vertex 0, and its ring repeats the first corner to
    // close. For i = 1 the vertices are (1,0), (2,0), (2,1), (1,1), (1,0), so neighbouring squares
    // share an edge.
    test::MainFileBuilder shapes;
    for (int i = 0; i < 3; ++i)
        shapes.Polygon({0}, {{i * 1.0, 0}, {i + 1.0, 0}, {i + 1.0, 1}, {i * 1.0, 1}, {i * 1.0, 0}});
    return shapes.Bytes();
}

std::vector<std::uint8_t> Points(int count)
{
    test::MainFileBuilder shapes;
    // Points run down the diagonal: a count of 3 gives (0,0), (1,-1), (2,-2). Callers give archive
    // members different counts so that the count loaded tells which member was read.
    for (int i = 0; i < count; ++i)
        shapes.Point({i * 1.0, -i * 1.0});
    return shapes.Bytes();
}

std::vector<std::uint8_t> SquaresTable()
{
    // The records follow the order of the squares, so record 2 is "Gamma". The tests also pair
    // this table with a file of two points, where the third record must still be readable.
    return test::DbfFile({{"NAME", 'C', 10}}, {{"Alpha"}, {"Beta"}, {"Gamma"}});
}

std::vector<std::uint8_t> Text(std::string_view text)
{
    // Copies the characters alone, without a terminating zero, so the member is exactly as long as
    // the text.
    return {text.begin(), text.end()};
}

// entry with one field changed.
template <class Change>
ZipEntry With(ZipEntry entry, Change change)
{
    // The entry is a copy, and the callable must take it by reference for its change to last. It
    // runs after Stored or Deflated has filled the entry, so a size or checksum set here replaces
    // the one they gave.
    change(entry);
    return entry;
}

class ZipShapefileTest : public ::testing::Test {
protected:
    // Returns the full path of the archive. Calls that keep the default name write to the same
    // file, so a test that needs two archives at once must name one of them. The zip64 flag here
    // is for the archive as a whole; each entry has its own.
    std::string WriteZip(const std::vector<ZipEntry>& entries, bool zip64 = false, const std::string& name = "data.zip")
    {
        return dir.Write(name, test::ZipArchiveBytes(entries, zip64));
    }

    // Belongs to the fixture, so it outlives the data sets and sources that a test body opens
    // inside it.
    test::TempDir dir;
};

TEST_F(ZipShapefileTest, LoadsAShapefileWithItsCompanionsFromInsideAnArchive)
{
    // Rows fill the fields by position and leave out trailing ones that keep their defaults, so a
    // new field belongs at the end. The defaults describe the three squares with their table and
    // no code-page file.
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string path; // after the archive's
        bool zip64 = false;
        std::string name; // after the archive's path
        int count = 3;
        bool attributes = true;
        std::string encoding = "windows-1252";
    };
    // The expected name has the archive's own spelling, not the caller's: asking for "/B/TWO.Shp"
    // reports "/b/two.shp". Ignoring case has a limit: in the code page 437 row the table's name
    // has a capital U with umlaut where the shapefile has a small one, and it does not count as a
    // companion.
    const Case cases[] = {
        {"the only shapefile, stored", {Stored("squares.shp", Squares()), Stored("squares.dbf", SquaresTable())},
         "", false, "/squares.shp"},
        {"the only shapefile, deflated, with a code page",
         {Deflated("squares.shp", Squares()), Deflated("squares.dbf", SquaresTable()), Deflated("squares.cpg", Text("ANSI 1251"))},
         "", false, "/squares.shp", 3, true, "windows-1251"},
        {"companions in a folder, their names in other case",
         {Stored("maps/Roads.SHP", Squares()), Deflated("MAPS/ROADS.dbf", SquaresTable()), Stored("maps/roads.CPG", Text("UTF-8"))},
         "", false, "/maps/Roads.SHP", 3, true, "UTF-8"},
        {"a table in another folder is no companion",
         {Stored("maps/roads.shp", Squares()), Stored("roads.dbf", SquaresTable())}, "", false, "/maps/roads.shp", 3, false},
        {"one of several named by its path",
         {Stored("a/one.shp", Points(1)), Deflated("b/two.shp", Points(2)), Stored("b/two.dbf", SquaresTable())},
         "/b/two.shp", false, "/b/two.shp", 2},
        {"a member named ignoring case", {Stored("a/one.shp", Points(1)), Deflated("b/two.shp", Points(2))},
         "/B/TWO.Shp", false, "/b/two.shp", 2, false},
        {"folders of their own in the archive",
         {Stored("maps/", {}), Stored("maps/inner/", {}), Deflated("maps/inner/p.shp", Points(4))},
         "", false, "/maps/inner/p.shp", 4, false},
        {"Zip64 headers throughout",
         {With(Stored("squares.shp", Squares()), [](ZipEntry& e) { e.zip64 = true; }),
          With(Deflated("squares.dbf", SquaresTable()), [](ZipEntry& e) { e.zip64 = true; })},
         "", true, "/squares.shp"},
        {"a UTF-8 name", {With(Deflated("\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB8.shp", Points(2)), [](ZipEntry& e) { e.utf8Name = true; })},
         "/\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB8.shp", false,
         "/\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB8.shp", 2, false},
        {"a name in the legacy code page 437", {Stored("m\x81nchen.shp", Points(2)), Stored("M\x9Anchen.dbf", SquaresTable())},
         "/m\xC3\xBCnchen.shp", false, "/m\xC3\xBCnchen.shp", 2, false},
        {"a Mac's copies are not shapefiles", {Stored("p.shp", Points(2)), Stored("__MACOSX/._p.shp", Text("junk"))},
         "", false, "/p.shp", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = WriteZip(c.entries, c.zip64);
        try {
            // With an empty c.path the archive alone is opened, which works only when it holds a
            // single shapefile. The other rows name their member.
            const TESRIDataSet dataSet(archive + c.path);
            EXPECT_EQ(dataSet.ShpFileName(), archive + c.name);
            // Polygons fill ShapeList. For a file of points that is null and the count comes from
            // PointList.
            const int count = dataSet.ShapeList() ? dataSet.ShapeList()->Count() : dataSet.PointList()->Count();
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(dataSet.HasAttributes(), c.attributes);
            EXPECT_EQ(dataSet.Encoding(), c.encoding);
            if (c.attributes) {
                ASSERT_EQ(dataSet.Attributes()->Count(), 1);
                // The record index counts from 0, so 2 is the last of the three names. The value
                // must come back without the padding of its ten-character field.
                EXPECT_EQ(dataSet.Attributes()->GetAttribute(0)->ValueText(2), "Gamma");
            }
        } catch (const std::exception& e) {
            // Catching here turns an error into a failure of this row, and the rows after it still
            // run.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(ZipShapefileTest, ReadsMembersAnywhereAndInAnyOrder)
{
    std::vector<std::uint8_t> data(300000);
    // The byte counter wraps after 255, so this alone repeats every 256 bytes.
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    // Breaks up that repetition, without which a read misplaced by a multiple of 256 would still
    // compare equal. For example, byte 7000 becomes 7000 >> 9 = 13 instead of 88.
    for (std::size_t i = 0; i < data.size(); i += 7)
        data[i] = static_cast<std::uint8_t>(i >> 9);
    // A stored member's data are found behind its local header, whatever extra fields it holds.
    const std::string archive = WriteZip({Stored("s.bin", data), Deflated("d.bin", data),
                                          With(Stored("z.bin", data), [](ZipEntry& e) { e.zip64 = true; })});
    const auto zip = ZipArchive::OpenFile(archive);
    // The order matters, because one source serves all the reads: going from 299990 back to 5, and
    // from 65536 back to 1, makes a stream return to data it has already passed. Two offsets lie
    // within 100 bytes of the end, so those reads must come back short.
    const std::int64_t offsets[] = {0, 299990, 5, 65536, 1, 150000, 299999};
    for (const char* name : {"s.bin", "d.bin", "z.bin"}) {
        SCOPED_TRACE(name);
        // Both ways of opening a member must give the same size and bytes, whether it is stored or
        // deflated.
        for (bool stream : {true, false}) {
            const auto source = stream ? zip->OpenStream(*zip->Find(name)) : zip->OpenWhole(*zip->Find(name));
            ASSERT_EQ(source->Size(), static_cast<std::int64_t>(data.size()));
            for (std::int64_t offset : offsets) {
                std::vector<std::byte> got(100);
                const std::size_t n = source->ReadAt(offset, got.data(), got.size());
                // A read at 299990 gives 10 bytes and one at 299999 gives 1. This has to be an
                // assertion, since the comparison below trusts n to stay within data.
                ASSERT_EQ(n, std::min<std::size_t>(100, data.size() - offset)) << offset;
                EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, reinterpret_cast<const std::byte*>(data.data()) + offset))
                    << offset;
            }
        }
    }
}

TEST_F(ZipShapefileTest, RefusesWhatCannotBeReadWithAMessageNamingArchiveAndMember)
{
    const std::vector<std::uint8_t> big = Points(2000);
    std::vector<std::uint8_t> notZip(200, 'x');
    // An empty member means that the error concerns the archive as a whole. The reason then brings
    // its own closing quote and colon, as in the first three rows.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string path; // after the archive's
        std::string reason; // after the archive's path in the message; empty: see member
        std::string member = "p.shp";
    };
    auto zip = [](const std::vector<ZipEntry>& entries) { return test::ZipArchiveBytes(entries); };
    std::vector<std::uint8_t> cut = zip({Deflated("p.shp", big)});
    // The record that ends a zip archive takes 22 bytes when it has no comment, so losing 30
    // removes it whole, and the file is no longer recognised as an archive.
    cut.resize(cut.size() - 30);
    std::vector<std::uint8_t> garbled = zip({Deflated("p.shp", big)});
    // A local header is 30 bytes plus the name, here 35 without extra fields, so bytes 60 to 199
    // lie in the deflate stream. The headers stay readable and the failure comes from
    // decompression. XOR with a nonzero value changes every byte it touches.
    for (std::size_t i = 60; i < 200; ++i)
        garbled[i] ^= 0x5A;
    // The size rows go to both sides of the true size: 8 bytes less, 8 more, and zero. The huge
    // ones, 2^40 and 2^36, exceed a 32-bit size field and so need zip64. Deflate expands data
    // about 1032 times at most, so 2000 points, some 56 KB, can never reach them.
    const Case cases[] = {
        {"no archive at all", notZip, "", "\": the archive is damaged (Not a zip archive)", ""},
        {"an archive cut short", cut, "", "\": the archive is damaged (Not a zip archive)", ""},
        {"an archive without shapefiles", zip({Stored("readme.txt", Text("hello"))}), "", "\": it holds no shapefile", ""},
        {"a member that is not there", zip({Stored("p.shp", big)}), "/q.shp", "the archive holds no such file", "q.shp"},
        {"an encrypted main file", zip({With(Stored("p.shp", big), [](ZipEntry& e) { e.encrypted = true; })}), "",
         "it is encrypted"},
        {"an encrypted table", zip({Stored("p.shp", big), With(Stored("p.dbf", SquaresTable()), [](ZipEntry& e) { e.encrypted = true; })}),
         "", "it is encrypted", "p.dbf"},
        {"another compression method", zip({With(Stored("p.shp", big), [](ZipEntry& e) { e.method = 12; })}), "",
         "it is compressed by a method that cannot be read (method 12)"},
        {"a stored main file not matching its checksum", zip({With(Stored("p.shp", big), [](ZipEntry& e) { e.crc = 1; })}),
         "", "its data does not match its checksum"},
        {"a deflated main file not matching its checksum",
         zip({With(Deflated("p.shp", big), [](ZipEntry& e) { e.crc = 1; })}), "", "its data does not match its checksum"},
        {"a deflated table not matching its checksum",
         zip({Stored("p.shp", big), With(Deflated("p.dbf", SquaresTable()), [](ZipEntry& e) { e.crc = 1; })}), "",
         "its data does not match its checksum", "p.dbf"},
        {"a main file declaring more than deflate can give (a zip bomb)",
         zip({With(Deflated("p.shp", big), [](ZipEntry& e) { e.size = std::uint64_t{1} << 40; e.zip64 = true; })}), "",
         "its data does not match its declared size"},
        {"a table declaring more than deflate can give",
         zip({Stored("p.shp", big), With(Deflated("p.dbf", SquaresTable()), [](ZipEntry& e) { e.size = std::uint64_t{1} << 36; e.zip64 = true; })}),
         "", "its data does not match its declared size", "p.dbf"},
        {"a deflated main file holding more than it declares",
         zip({With(Deflated("p.shp", big), [&](ZipEntry& e) { e.size = big.size() - 8; })}), "",
         "its data does not match its declared size"},
        {"a deflated main file declaring no data at all",
         zip({With(Deflated("p.shp", big), [&](ZipEntry& e) { e.size = 0; })}), "",
         "its data does not match its declared size"},
        {"a deflated main file holding less than it declares",
         zip({With(Deflated("p.shp", big), [&](ZipEntry& e) { e.size = big.size() + 8; })}), "",
         "its data does not match its declared size"},
        {"a stored main file whose sizes disagree",
         zip({With(Stored("p.shp", big), [&](ZipEntry& e) { e.size = big.size() + 8; })}), "",
         "its data does not match its declared size"},
        {"a deflate stream garbled", garbled, "", "the archive is damaged ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = dir.Write("bad.zip", c.bytes);
        // For the encrypted table this gives: Cannot read "p.dbf" from the archive "<path>": it is
        // encrypted.
        const std::string expected = c.member.empty()
                                         ? "Cannot read the archive \"" + archive + c.reason
                                         : "Cannot read \"" + c.member + "\" from the archive \"" + archive + "\": " + c.reason;
        try {
            const TESRIDataSet dataSet(archive + c.path);
            ADD_FAILURE() << "loaded";
        } catch (const EArchiveError& e) {
            // Only the start of the message is compared, because the garbled row leaves open what
            // follows "damaged (". The full text is printed on a mismatch.
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
        } catch (const std::exception& e) {
            // A refusal by any other error type is a failure too: callers must be able to tell
            // archive errors apart.
            ADD_FAILURE() << "another error: " << e.what();
        }
    }
}

TEST_F(ZipShapefileTest, AnArchiveOfSeveralShapefilesNamesThem)
{
    const std::string archive =
        WriteZip({Stored("b/two.shp", Points(2)), Stored("readme.txt", Text("x")), Deflated("a/one.SHP", Points(1))});
    try {
        LocateShapefile(archive);
        ADD_FAILURE() << "located";
    } catch (const EArchiveChoiceError& e) {
        // The names keep the archive's order and letter case and are not sorted, so "b/two.shp"
        // comes first. The text file is left out, while the capital ".SHP" counts as a shapefile.
        EXPECT_EQ(e.Shapefiles(), (std::vector<std::string>{"b/two.shp", "a/one.SHP"}));
        EXPECT_EQ(std::string(e.what()), "Cannot read the archive \"" + archive +
                                             "\": it holds several shapefiles; name one of them as " + archive +
                                             "/<shapefile>:\n  b/two.shp\n  a/one.SHP");
    }
}

TEST_F(ZipShapefileTest, SplitsPathsThatLeadIntoAnArchive)
{
    const std::string archive = WriteZip({Stored("p.shp", Points(1))});
    // The name differs from data.zip in more than case, so both archives exist side by side even
    // on a file system that ignores case.
    const std::string upper = WriteZip({Stored("p.shp", Points(1))}, false, "UP.ZIP");
    const std::string plain = dir.Write("p.shp", Points(1));
    std::filesystem::create_directory(dir.File("folder.zip")); // a folder named like an archive
    dir.Write("folder.zip/inner.shp", Points(1));
    struct Case {
        std::string path;
        // No value means that the path does not lead into an archive and is to be taken as an
        // ordinary path.
        std::optional<ArchivePath> expected;
    };
    // The split looks at the archive only: "inner/deeper/p.shp" is accepted although the archive
    // has no such member. The ending ".zip" is not enough, since a folder or an absent file of
    // that name gives no split, and neither does a regular file without that ending.
    const Case cases[] = {
        {archive, ArchivePath{archive, ""}},
        {archive + "/p.shp", ArchivePath{archive, "p.shp"}},
        {archive + "/inner/deeper/p.shp", ArchivePath{archive, "inner/deeper/p.shp"}},
        {archive + "//p.shp", ArchivePath{archive, "p.shp"}},
        {upper + "/p.shp", ArchivePath{upper, "p.shp"}},
        {plain, std::nullopt},
        {dir.File("folder.zip/inner.shp"), std::nullopt},
        {dir.File("missing.zip/p.shp"), std::nullopt},
        {plain + "/p.shp", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<ArchivePath> got = SplitArchivePath(c.path);
        // Stops before either optional is read when just one of them holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->archive, c.expected->archive);
            EXPECT_EQ(got->member, c.expected->member);
        }
        // A path into an existing archive counts as existing whether or not the member is there.
        // Of the paths that do not split, only the two real shapefiles on disk exist.
        EXPECT_EQ(ShapefileExists(c.path), got.has_value() || c.path == plain || c.path == dir.File("folder.zip/inner.shp"));
    }
}

} // namespace
} // namespace quenby
