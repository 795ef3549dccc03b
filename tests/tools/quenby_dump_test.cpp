// quenby-dump run as a process on small files written by the test.
#include "support/program_run.h"
#include "support/shapefile_writer.h"
#include "support/special_files.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenby {
namespace {

using test::Bytes;
using ToolRun = test::ProgramRun;

// Runs quenby-dump as a child process on small shapefiles, tables, archives and .prj texts, and
// compares the exit code, standard output and standard error with what the input must give. A test
// first writes its input into the fixture's temporary folder, then passes the path it gets back on
// the command line; that path is also part of the expected text. Exit code 0 goes with output, 1
// with a load that failed and 2 with a refused command line. Files read back here as raw bytes are
// packed into archives, so that both forms hold the same data.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The default-made iterator marks the end of the stream. A file that cannot be opened gives an
    // empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class QuenbyDumpTest : public ::testing::Test {
protected:
    // The tool must end by itself: one still running after a while is stopped and fails.
    ToolRun Dump(const std::vector<std::string>& args)
    {
        // The program's path goes first, as argv[0]; the arguments follow in the order given, so a
        // test can put an option before or after the file.
        std::vector<std::string> argv{QUENBY_DUMP};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::RunProgram(argv, dir_);
    }

    // Two polygons with a table of two records: a C field with characters that need
    // escaping and one from the upper half of code page 1252, and an N field.
    std::string WritePolygonsWithTable()
    {
        Bytes shp = test::ShpHeader();
        // The box {1, 2, 3, 4} does not match the points, so the output shows that bounds are
        // taken from the record and not worked out from the points.
        shp.Append(test::PolyRecord(1, 5, {1, 2, 3, 4}, {0}, {{0, 0}, {1, 1}, {0, 1}}));
        // 2147.483648 times 10^6 is 2^31, one more than a signed 32-bit number holds, and comes
        // out as -2147483648. 0.0078125 gives 7812.5, printed as 7812. The parts start at points 0
        // and 1, so each has a single point.
        shp.Append(test::PolyRecord(2, 5, {0, 0, 0, 0}, {0, 1}, {{-0.5, 2147.483648}, {0.0078125, 0}}));
        Bytes dbf;
        // The header length is 97: 32 bytes here, 32 for each of the two field descriptors and one
        // for the end mark 0x0D. A record is 15 bytes: one for the deletion flag, 8 for NAME and 6
        // for N. Changing a field's width means changing these sums and the padding of the values
        // below.
        dbf.U8(3).U8(125).U8(1).U8(1).U32LE(2).U16LE(32 + 2 * 32 + 1).U16LE(1 + 8 + 6).Repeat(0, 17).U8(0x57).Repeat(0, 2);
        dbf.Padded("NAME", 11).Text("C").U32LE(0).U8(8).U8(0).Repeat(0, 14);
        dbf.Padded("N", 11).Text("N").U32LE(0).U8(6).U8(1).Repeat(0, 14);
        dbf.U8(0x0D);
        // Each value is padded by hand to its field's full width, as one character more or less
        // would shift all that follows. In the output NAME loses its trailing blanks but keeps
        // leading ones, as in "  x", while N loses its leading ones.
        dbf.Text(" ").Text("A\"\\\x01\xE9   ").Text("    -1");
        dbf.Text(" ").Text("  x     ").Text("  12.5");
        dbf.U8(0x1A);
        dir_.Write("polygons.dbf", dbf);
        return dir_.Write("polygons.shp", shp);
    }

    // GoogleTest makes a new fixture object for each test, so tests do not share this object and
    // can use the same file names.
    test::TempDir dir_;
};

TEST_F(QuenbyDumpTest, PrintsTheDataSetAsJson)
{
    const std::string path = WritePolygonsWithTable();
    const ToolRun run = Dump({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Bounds are printed as left, top, right, bottom: the record's xmin 1, ymin 2, xmax 3, ymax 4
    // become 1, 4, 3, 2 million. Byte 0xE9 of code page 1252 comes out as the UTF-8 bytes C3 A9.
    EXPECT_EQ(run.out,
              "{\"file\":\"" + path +
                  "\",\"polygons\":2,\"lines\":null,\"points\":null,\"shown\":\"polygons\",\"charset\":0,"
                  "\"encoding\":\"windows-1252\",\"crs\":null,\"hasAttributes\":true,\n"
                  "\"columns\":[\n"
                  "{\"name\":\"NAME\",\"type\":\"C\",\"count\":2,\"values\":[\"A\\\"\\\\\\u0001\xC3\xA9\",\"  x\"]},\n"
                  "{\"name\":\"N\",\"type\":\"N\",\"count\":2,\"values\":[\"-1\",\"12.5\"]}\n"
                  "],\n"
                  "\"records\":[\n"
                  "{\"recNo\":1,\"bounds\":[1000000,4000000,3000000,2000000],\"parts\":[0],"
                  "\"points\":[[0,0],[1000000,1000000],[0,1000000]]},\n"
                  "{\"recNo\":2,\"bounds\":[0,0,0,0],\"parts\":[0,1],\"points\":[[-500000,-2147483648],[7812,0]]}\n"
                  "]}\n");

    // The summary keeps each column's name, type and count, but has neither the values nor the
    // list of records.
    const ToolRun summary = Dump({"--summary", path});
    EXPECT_EQ(summary.exitCode, 0);
    EXPECT_EQ(summary.out,
              "{\"file\":\"" + path +
                  "\",\"polygons\":2,\"lines\":null,\"points\":null,\"shown\":\"polygons\",\"charset\":0,"
                  "\"encoding\":\"windows-1252\",\"crs\":null,\"hasAttributes\":true,\n"
                  "\"columns\":[\n"
                  "{\"name\":\"NAME\",\"type\":\"C\",\"count\":2},\n"
                  "{\"name\":\"N\",\"type\":\"N\",\"count\":2}\n"
                  "]}\n");
}

TEST_F(QuenbyDumpTest, PointsWithoutTable)
{
    Bytes shp = test::ShpHeader(8);
    // Each point of a multipoint becomes an entry of its own with the record's number, so 7
    // appears twice. The null record 8 adds nothing, which leaves a count of 2.
    shp.Append(test::MultiPointRecord(7, {{1, 2}, {-3, 4}})).Append(test::NullRecord(8));
    const std::string path = dir_.Write("points.shp", shp);
    const ToolRun run = Dump({path, "--summary"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"file\":\"" + path +
                           "\",\"polygons\":null,\"lines\":null,\"points\":2,\"shown\":\"points\",\"charset\":0,"
                           "\"encoding\":\"windows-1252\",\"crs\":null,\"hasAttributes\":false,\n"
                           "\"columns\":null}\n");
    const ToolRun full = Dump({path});
    EXPECT_EQ(full.exitCode, 0);
    EXPECT_NE(full.out.find("\"columns\":null,\n\"records\":[\n"
                            "{\"recNo\":7,\"x\":1000000,\"y\":2000000},\n"
                            "{\"recNo\":7,\"x\":-3000000,\"y\":4000000}\n"
                            "]}\n"),
              std::string::npos)
        << full.out;
}

TEST_F(QuenbyDumpTest, FailedLoadsGiveTheMessageAndExitCodeOne)
{
    const std::string missing = dir_.File("missing.shp");
    const std::string folder = dir_.Path().string();
    // A header with no record after it is already refused as a broken structure.
    const std::string truncated = dir_.Write("short.shp", test::ShpHeader());
    struct Case {
        std::string path;
        std::string message;
    };
    std::vector<Case> cases = {
        {missing, "File \"" + missing + "\" does not exist\n"},
        {folder, "File \"" + folder + "\" does not exist\n"},
        {truncated, truncated + " has an incorrect structure\n"},
    };
    // Refused before anything is read: a FIFO would otherwise wait for a writer for ever.
    for (const auto kind : {test::SpecialFile::Fifo, test::SpecialFile::Socket, test::SpecialFile::DeviceLink}) {
        // One file per kind, named after it, so that the three can lie in the same folder.
        const std::string path = dir_.File(std::string(test::NameOf(kind)) + ".shp");
        test::MakeSpecialFile(kind, path);
        cases.push_back({path, "Cannot open file \"" + path + "\". Not a regular file\n"});
    }
    for (const auto& c : cases) {
        const ToolRun run = Dump({c.path});
        EXPECT_EQ(run.exitCode, 1) << c.path;
        EXPECT_EQ(run.err, c.message);
        // A failed load leaves standard output empty, so a reader of the JSON gets no half-written
        // text.
        EXPECT_EQ(run.out, "");
    }
}

// File names are bytes: one that is not UTF-8 is opened as it is, and shown in the JSON with
// U+FFFD for each byte that is no text, so that the output stays UTF-8.
// The same shapefile on disk and in archives prints the same, its name aside; an archive of
// several is refused with their names.
TEST_F(QuenbyDumpTest, ZipArchivePathsPrintWhatTheFilesOnDiskPrint)
{
    const std::string shp = WritePolygonsWithTable();
    const std::string plain = Dump({shp}).out;
    const std::string prefix = "{\"file\":\"" + shp + "\"";
    // The comparison below swaps this prefix for another name and keeps the rest of the output,
    // which only works if the output really starts with it.
    ASSERT_EQ(plain.substr(0, prefix.size()), prefix);
    const std::vector<std::uint8_t> main = FileBytes(shp);
    const std::vector<std::uint8_t> table = FileBytes(dir_.File("polygons.dbf"));
    // The table's name differs from the main file's in case. The expected output still has its
    // columns, so the two must be paired regardless of case.
    const std::string one = dir_.Write(
        "one.zip", test::ZipArchiveBytes({test::Deflated("in/polygons.shp", main), test::Deflated("in/POLYGONS.DBF", table)}));
    const std::string two = dir_.Write(
        "two.zip", test::ZipArchiveBytes({test::Stored("polygons.shp", main), test::Stored("polygons.dbf", table),
                                          test::Stored("copy/other.shp", main)}));
    struct Case {
        std::string path;
        std::string name;
    };
    // An archive with one shapefile may be named alone, and the output then shows the full path
    // inside it. With two inside, the path has to name one.
    const Case cases[] = {
        {one, one + "/in/polygons.shp"},
        {one + "/in/polygons.shp", one + "/in/polygons.shp"},
        {two + "/polygons.shp", two + "/polygons.shp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolRun run = Dump({c.path});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "{\"file\":\"" + c.name + "\"" + plain.substr(prefix.size()));
    }
    const ToolRun several = Dump({"--summary", two});
    EXPECT_EQ(several.exitCode, 1);
    EXPECT_EQ(several.out, "");
    // The names are listed in the order they were added to the archive: polygons.shp comes before
    // copy/other.shp, which sorting would turn round.
    EXPECT_EQ(several.err, "Cannot read the archive \"" + two + "\": it holds several shapefiles; name one of them as " +
                               two + "/<shapefile>:\n  polygons.shp\n  copy/other.shp\n");
    const ToolRun missing = Dump({dir_.File("missing.zip") + "/polygons.shp"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "File \"" + dir_.File("missing.zip") + "/polygons.shp\" does not exist\n");
}

TEST_F(QuenbyDumpTest, PathThatIsNotUtf8IsOpenedAndWrittenAsUtf8)
{
    Bytes shp = test::ShpHeader(1);
    shp.Append(test::PointRecord(1, {1, 2}));
    // Neither byte is valid UTF-8 here: 0xE9 would need continuation bytes but is followed by a
    // hyphen, and 0xFF never occurs in UTF-8.
    const std::string path = dir_.Write("caf\xE9-\xFF.shp", shp);
    // The file name is 10 bytes long, so cutting 10 leaves the folder with its slash. Each bad
    // byte becomes the three bytes of U+FFFD.
    const std::string shown = path.substr(0, path.size() - 10) + "caf\xEF\xBF\xBD-\xEF\xBF\xBD.shp";
    const ToolRun run = Dump({"--summary", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\"file\":\"" + shown +
                           "\",\"polygons\":null,\"lines\":null,\"points\":1,\"shown\":\"points\",\"charset\":0,"
                           "\"encoding\":\"windows-1252\",\"crs\":null,\"hasAttributes\":false,\n"
                           "\"columns\":null}\n");
}

// The same file of UTM metres (northings wrap at a millionth of a metre) without and with
// fitting: only the factor and the coordinates differ.
TEST_F(QuenbyDumpTest, FitCoordinatesPrintsTheFactorAndTheFittedCoordinates)
{
    Bytes shp = test::ShpHeader(3);
    shp.Append(test::PolyRecord(4, 3, {500000, 4000000, 500001.5, 4000002.25}, {0},
                                {{500000, 4000000}, {500001.5, 4000002.25}}));
    const std::string path = dir_.Write("utm.shp", shp);
    // The text is split after "crs" because the factor is printed right there when fitting is
    // asked for; head and tail serve both runs.
    const std::string head = "{\"file\":\"" + path +
                             "\",\"polygons\":null,\"lines\":1,\"points\":null,\"shown\":\"lines\",\"charset\":0,"
                             "\"encoding\":\"windows-1252\",\"crs\":null";
    const std::string tail = ",\"hasAttributes\":false,\n\"columns\":null,\n\"records\":[\n";
    // In millionths of a metre 500000 m becomes the low 32 bits of 5e11, 1783793664, and
    // 4000000 m those of 4e12, 1385447424.
    const ToolRun plain = Dump({path});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, head + tail +
                             "{\"recNo\":4,\"bounds\":[1783793664,1387697424,1785293664,1385447424],\"parts\":[0],"
                             "\"points\":[[1783793664,1385447424],[1785293664,1387697424]]}\n]}\n");
    const ToolRun fitted = Dump({"--fit-coordinates", path});
    EXPECT_EQ(fitted.exitCode, 0);
    EXPECT_EQ(fitted.err, "");
    // 100 is the largest power of ten that fits: 4000002.25 times 100 is 400000225, but times 1000
    // it would pass the signed 32-bit limit of 2147483647.
    EXPECT_EQ(fitted.out, head + ",\"coordinateFactor\":100" + tail +
                              "{\"recNo\":4,\"bounds\":[50000000,400000225,50000150,400000000],\"parts\":[0],"
                              "\"points\":[[50000000,400000000],[50000150,400000225]]}\n]}\n");
    // Coordinates that fit as they are keep the factor 10^6.
    Bytes degrees = test::ShpHeader(1);
    // Ten times the usual factor would still fit, as -179.5 would become -1795000000, so this also
    // shows that fitting does not go above 10^6.
    degrees.Append(test::PointRecord(1, {-179.5, 89.25}));
    const ToolRun fittedDegrees = Dump({"--fit-coordinates", dir_.Write("degrees.shp", degrees)});
    EXPECT_NE(fittedDegrees.out.find("\"encoding\":\"windows-1252\",\"crs\":null,\"coordinateFactor\":1000000,\"hasAttributes\""),
              std::string::npos)
        << fittedDegrees.out;
    EXPECT_NE(fittedDegrees.out.find("{\"recNo\":1,\"x\":-179500000,\"y\":89250000}"), std::string::npos);
}

// The .prj beside the main file, with and without the summary; a text PROJ cannot read is
// printed as not understood, with its first line, and loads the same shapes.
TEST_F(QuenbyDumpTest, PrintsTheCoordinateSystemAfterTheEncoding)
{
    // The text holds no EPSG code, and its name and unit are spelled differently from the expected
    // "NAD83 / UTM zone 17N" and "metre"; these come from recognising the system, not from copying
    // the text.
    const std::string utm17 =
        R"(PROJCS["NAD_1983_UTM_Zone_17N",GEOGCS["GCS_North_American_1983",DATUM["D_North_American_1983",)"
        R"(SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],)"
        R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
        R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
        R"(PARAMETER["Central_Meridian",-81.0],PARAMETER["Scale_Factor",0.9996],)"
        R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";
    // The raw strings with the delimiter w are needed because the name contains a parenthesis
    // followed by a quote, which would end a plain raw string. The binary text is given its length
    // of 4, since it starts with a zero byte and would otherwise be empty.
    const struct {
        const char* what;
        std::string prj;
        std::string crs;
    } cases[] = {
        {"projected", utm17,
         R"({"name":"NAD83 / UTM zone 17N","epsg":26917,"kind":"projected","unit":"metre"})"},
        {"no EPSG code",
         R"w(GEOGCS["GRS 1980(IUGG, 1980)",DATUM["D_unknown",SPHEROID["GRS80",6378137,298.257222101]],)w"
         R"(PRIMEM["Greenwich",0],UNIT["Degree",0.017453292519943295]])",
         R"w({"name":"GRS 1980(IUGG, 1980)","epsg":null,"kind":"geographic","unit":"Degree"})w"},
        {"garbage", "not \"a\" system\nsecond line",
         R"({"name":null,"epsg":null,"kind":"not understood","unit":null,"firstLine":"not \"a\" system"})"},
        {"binary", std::string("\x00\x01\x02\xFF", 4),
         R"({"name":null,"epsg":null,"kind":"not understood","unit":null,"firstLine":")"
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
    };
    Bytes shp = test::ShpHeader(1);
    shp.Append(test::PointRecord(1, {-179.5, 89.25}));
    const std::string path = dir_.Write("place.shp", shp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the .prj and leaves the shapefile alone, so a difference in output
        // can only come from this text.
        dir_.Write("place.prj", c.prj);
        for (const char* summary : {"--summary", ""}) {
            // The empty string stands for a run without the option; it must not reach the program
            // as an argument.
            const ToolRun run = Dump(*summary ? std::vector<std::string>{summary, path} : std::vector<std::string>{path});
            EXPECT_EQ(run.exitCode, 0);
            // Including the next key in the search proves that the object ends where expected and
            // that nothing is printed after it.
            EXPECT_NE(run.out.find("\"encoding\":\"windows-1252\",\"crs\":" + c.crs + ",\"hasAttributes\":false"),
                      std::string::npos)
                << run.out;
            EXPECT_NE(run.out.find("\"points\":1,"), std::string::npos) << run.out;
        }
    }
}

TEST_F(QuenbyDumpTest, BadUsageExitsWithTwoAndHelpWithZero)
{
    const std::string path = WritePolygonsWithTable();
    // In turn: no argument, an option without a file, two files, an unknown long option and an
    // unknown short one. The file itself is valid, so the exit code 2 is due to the arguments
    // alone.
    const std::vector<std::string> badUsages[] = {{}, {"--summary"}, {path, path}, {"--bogus", path}, {"-s", path}};
    for (const auto& args : badUsages) {
        const ToolRun run = Dump(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("usage: quenby-dump [--summary] [--fit-coordinates] <file.shp>\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const ToolRun help = Dump({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help that was asked for goes to standard output, while the same line after bad usage goes to
    // standard error.
    EXPECT_EQ(help.out, "usage: quenby-dump [--summary] [--fit-coordinates] <file.shp>\n");
    EXPECT_EQ(help.err, "");
}

} // namespace
} // namespace quenby
