// quenby-render run as a process, as a file manager's thumbnailer runs it: without a display.
#include "support/tool_process.h"

#include "support/shapefile_writer.h"
#include "support/zip_writer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace quenby::test {
namespace {

constexpr QRgb Background = 0xFFA6CAF0; // red 166, green 202, blue 240
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
const std::string Usage =
    "usage: quenby-render [--fit-coordinates] <file.shp> <out.png> [--size WxH | --size N] [--scale R]\n";

class QuenbyRenderTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(OutFolder()); }

    ProgramRun Render(const std::vector<std::string>& args) { return RunWithoutDisplay(QUENBY_RENDER, args, dir_); }

    // The pictures go to a folder of their own, so that what else lies there shows.
    std::filesystem::path OutFolder() const { return dir_.Path() / "out"; }
    std::string Out(const std::string& name) const { return (OutFolder() / name).string(); }
    std::vector<std::string> OutFolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(OutFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Two squares side by side, without table: A from (0, 0) to (4, 4) and B from (6, 1) to
    // (10, 5), so that the extent is 10 x 5 units; each coordinate times unit.
    std::string TwoSquares(double unit = 1, const std::string& name = "squares.shp")
    {
        return dir_.Write(name, TwoSquaresBytes(unit));
    }
    static std::vector<std::uint8_t> TwoSquaresBytes(double unit = 1)
    {
        const auto xy = [unit](double x, double y) { return XY{x * unit, y * unit}; };
        MainFileBuilder shapes;
        shapes.Polygon({0}, {xy(0, 0), xy(0, 4), xy(4, 4), xy(4, 0), xy(0, 0)});
        shapes.Polygon({0}, {xy(6, 1), xy(6, 5), xy(10, 5), xy(10, 1), xy(6, 1)});
        return shapes.Bytes();
    }

    TempDir dir_;
};

// The two squares as the fit places them in a box of width x height: the extent's middle
// (5, 2.5) at the box's middle, scale pixels per unit the smaller quotient of the two axes. At a
// ratio other than 1, the box as a screen of ratio device pixels per pixel shows it.
void ExpectTwoSquaresFramed(const QImage& picture, int boxWidth, int boxHeight, double ratio = 1)
{
    const int width = static_cast<int>(std::lround(boxWidth * ratio));
    const int height = static_cast<int>(std::lround(boxHeight * ratio));
    ASSERT_EQ(picture.size(), QSize(width, height));
    for (int x = 0; x < width; ++x) {
        ASSERT_EQ(picture.pixel(x, 0), Black) << "frame, top, x " << x;
        ASSERT_EQ(picture.pixel(x, height - 1), Black) << "frame, bottom, x " << x;
    }
    for (int y = 0; y < height; ++y) {
        ASSERT_EQ(picture.pixel(0, y), Black) << "frame, left, y " << y;
        ASSERT_EQ(picture.pixel(width - 1, y), Black) << "frame, right, y " << y;
    }
    const double scale = std::min(boxWidth / 10.0, boxHeight / 5.0) * ratio;
    const auto px = [&](double x) { return static_cast<int>(boxWidth / 2.0 * ratio + (x - 5) * scale); };
    const auto py = [&](double y) { return static_cast<int>(boxHeight / 2.0 * ratio - (y - 2.5) * scale); };
    const int row = py(2.5); // crosses both squares
    EXPECT_EQ(picture.pixel(px(2), row), White) << "inside A";
    EXPECT_EQ(picture.pixel(px(8), row), White) << "inside B";
    EXPECT_EQ(picture.pixel(px(5), row), Background) << "between them";
    EXPECT_EQ(picture.pixel(px(2), py(4.5)), Background) << "above A";
    EXPECT_EQ(picture.pixel(px(8), py(0.5)), Background) << "below B";
    // Black outlines on the squares' inner edges, give or take the pixels the cut lands on.
    const int slack = static_cast<int>(std::ceil(ratio));
    for (const double edge : {4.0, 6.0}) {
        int black = 0;
        for (int x = px(edge) - slack; x <= px(edge) + slack; ++x)
            black += picture.pixel(x, row) == Black;
        EXPECT_GE(black, 1) << "outline at x = " << edge;
    }
}

TEST_F(QuenbyRenderTest, WritesTheFramedMapAtTheSizeAsked)
{
    const std::string shp = TwoSquares();
    struct Case {
        std::string png;
        std::vector<std::string> args;
        int width, height;
        double ratio = 1;
    };
    const Case cases[] = {
        {Out("default.png"), {shp, Out("default.png")}, 643, 344},
        {Out("wide.png"), {shp, Out("wide.png"), "--size", "200x100"}, 200, 100},
        {Out("square.png"), {"--size", "300", shp, Out("square.png")}, 300, 300},
        {Out("narrow.png"), {shp, "--size=40X300", "--", Out("narrow.png")}, 40, 300},
        // As a screen of that many device pixels per pixel shows the box of the size.
        {Out("double.png"), {shp, Out("double.png"), "--scale", "2", "--size", "200x100"}, 200, 100, 2},
        {Out("half-again.png"), {"--scale=1.5", shp, Out("half-again.png")}, 643, 344, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        const ProgramRun run = Render(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "") << "no warning either, without a display";
        EXPECT_EQ(run.out, "");
        ExpectTwoSquaresFramed(QImage(QString::fromStdString(c.png)), c.width, c.height, c.ratio);
    }
    EXPECT_EQ(OutFolderNames().size(), 6u) << "no temporary files left";
}

// A shapefile inside an archive, named by the archive alone or by its path inside it.
TEST_F(QuenbyRenderTest, DrawsAShapefileFromInsideAZipArchive)
{
    const std::vector<std::uint8_t> squares = TwoSquaresBytes();
    const std::string one = dir_.Write("one.zip", ZipArchiveBytes({Deflated("maps/squares.shp", squares)}));
    const std::string two =
        dir_.Write("two.zip", ZipArchiveBytes({Stored("a.shp", squares), Deflated("b/squares.shp", squares)}));
    for (const std::string& input : {one, one + "/maps/squares.shp", two + "/a.shp", two + "/b/squares.shp"}) {
        SCOPED_TRACE(input);
        const ProgramRun run = Render({input, Out("zip.png"), "--size", "200x100"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ExpectTwoSquaresFramed(QImage(QString::fromStdString(Out("zip.png"))), 200, 100);
    }
    const ProgramRun several = Render({two, Out("several.png")});
    EXPECT_EQ(several.exitCode, 1);
    EXPECT_EQ(several.err, "Cannot read the archive \"" + two + "\": it holds several shapefiles; name one of them as " +
                               two + "/<shapefile>:\n  a.shp\n  b/squares.shp\n");
    EXPECT_EQ(OutFolderNames(), std::vector<std::string>{"zip.png"});
}

// Squares a hundred kilometres wide, in metres as projected maps give them: in millionths of a
// metre they wrap around, fitted to the map units they are drawn whole, as thumbnails ask.
TEST_F(QuenbyRenderTest, FitCoordinatesDrawsAProjectedMapWhole)
{
    const std::string shp = TwoSquares(100000, "metres.shp");
    const ProgramRun fitted = Render({"--fit-coordinates", shp, Out("fitted.png"), "--size", "200x100"});
    EXPECT_EQ(fitted.exitCode, 0) << fitted.err;
    ExpectTwoSquaresFramed(QImage(QString::fromStdString(Out("fitted.png"))), 200, 100);

    const ProgramRun wrapped = Render({shp, Out("wrapped.png"), "--size", "200x100"});
    EXPECT_EQ(wrapped.exitCode, 0) << wrapped.err;
    EXPECT_NE(QImage(QString::fromStdString(Out("wrapped.png"))), QImage(QString::fromStdString(Out("fitted.png"))));
}

TEST_F(QuenbyRenderTest, FailedLoadsWriteNothingAndExitWithOne)
{
    const std::string broken = dir_.Write("broken.shp", Bytes().Repeat(0, 99));
    const std::string missing = dir_.File("missing.shp");
    const std::string old = dir_.Write("out/old.png", "what was there");
    struct Case {
        std::string input, output, message;
    };
    const Case cases[] = {
        {broken, Out("new.png"), broken + " has an incorrect structure\n"},
        {broken, old, broken + " has an incorrect structure\n"},
        {missing, old, "File \"" + missing + "\" does not exist\n"},
        {dir_.Path().string(), old, "File \"" + dir_.Path().string() + "\" does not exist\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " -> " + c.output);
        const ProgramRun run = Render({c.input, c.output});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(OutFolderNames(), std::vector<std::string>{"old.png"});
        EXPECT_EQ(ReadFile(old), "what was there");
    }

    // A picture that cannot be written: the reason, and nothing left behind.
    const std::string shp = TwoSquares();
    const std::string intoFolder = Out("");
    const ProgramRun run = Render({shp, intoFolder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("cannot write " + intoFolder + ": ", 0), 0u) << run.err;
    EXPECT_EQ(OutFolderNames(), std::vector<std::string>{"old.png"});
}

TEST_F(QuenbyRenderTest, BadUsageExitsWithTwoHelpAndVersionWithZero)
{
    const std::string shp = TwoSquares();
    const std::string png = Out("p.png");
    const std::vector<std::string> badUsages[] = {
        {},
        {shp},
        {shp, png, png},
        {shp, png, "--size"},
        {shp, png, "--size", "0"},
        {shp, png, "--size", "20x"},
        {shp, png, "--size", "x20"},
        {shp, png, "--size", "-5"},
        {shp, png, "--size", "20x20x20"},
        {shp, png, "--size", "16385"},
        {shp, png, "--size", "ten"},
        {shp, png, "--scale"},
        {shp, png, "--scale", "0"},
        {shp, png, "--scale", "-2"},
        {shp, png, "--scale", "8.5"},
        {shp, png, "--scale", "two"},
        {shp, png, "--scale", "2x"},
        {shp, png, "--scale", "nan"},
        {shp, png, "--scale", "inf"},
        {shp, png, "--scale", "0.001"},                // a picture of no pixels
        {shp, png, "--size", "10000", "--scale", "2"}, // of more than 16384 a side
        {shp, png, "-s", "20"},
        {"--bogus", shp, png},
    };
    for (const auto& args : badUsages) {
        const ProgramRun run = Render(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find(Usage), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(OutFolderNames().empty());

    const ProgramRun help = Render({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, Usage);
}

// Every program answers --version with the project's one version number, the viewer too,
// before it needs a display.
TEST_F(QuenbyRenderTest, EveryProgramPrintsTheProjectsVersion)
{
    const std::pair<std::string, std::string> programs[] = {
        {QUENBY_RENDER, "quenby-render"}, {QUENBY_DUMP, "quenby-dump"}, {QUENBY_VIEWER, "quenby"}};
    for (const auto& [path, name] : programs) {
        const ProgramRun run = RunWithoutDisplay(path, {"--version"}, dir_);
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.out, name + " " QUENBY_VERSION "\n");
        EXPECT_EQ(run.err, "") << name;
    }
}

} // namespace
} // namespace quenby::test
