// The three programs' command lines, seen from outside: --help and --version, bad usage, the
// end of the options, and arguments that reach the programs as the bytes they are.
#include "support/shapefile_writer.h"
#include "support/tool_process.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quenby::test {
namespace {

const std::string ViewerUsage = "usage: quenby [[--] <file.shp> [--fit-coordinates]]\n";
const std::string DumpUsage = "usage: quenby-dump [--summary] [--fit-coordinates] <file.shp>\n";
const std::string RenderUsage =
    "usage: quenby-render [--fit-coordinates] <file.shp> <out.png> [--size WxH | --size N] [--scale R]\n";

class CommandLineTest : public ::testing::Test {
protected:
    // A square with no table, as name inside the test's folder; returns the name alone.
    std::string Square(const std::string& name)
    {
        MainFileBuilder shapes;
        shapes.Polygon({0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
        dir_.Write(name, shapes.Bytes());
        return name;
    }

    // Runs program in the test's folder, so that relative names find the files written there.
    ProgramRun RunHere(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, dir_, environment, 60, dir_.Path().string());
    }

    TempDir dir_;
};

// Answered without a display and without looking at the rest of the line, the viewer too.
TEST_F(CommandLineTest, HelpAndVersionAnswerOnTheTerminal)
{
    const std::string version = " " QUENBY_VERSION "\n";
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {QUENBY_VIEWER, {"--help"}, ViewerUsage},
        {QUENBY_VIEWER, {"map.shp", "--help"}, ViewerUsage},
        {QUENBY_VIEWER, {"--version", "--help"}, "quenby" + version},
        {QUENBY_DUMP, {"--summary", "--help"}, DumpUsage},
        {QUENBY_DUMP, {"--bogus", "--help"}, DumpUsage},
        {QUENBY_DUMP, {"a.shp", "b.shp", "--version"}, "quenby-dump" + version},
        {QUENBY_RENDER, {"--size", "0", "--help"}, RenderUsage},
        {QUENBY_RENDER, {"in.shp", "out.png", "--version", "--help"}, "quenby-render" + version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + ::testing::PrintToString(c.args));
        const ProgramRun run = RunHere(c.program, c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CommandLineTest, BadUsageSaysWhatIsWrongAndExitsWithTwo)
{
    const std::string shp = Square("square.shp");
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {QUENBY_DUMP, {}, DumpUsage},
        {QUENBY_DUMP, {shp, shp}, DumpUsage},
        {QUENBY_DUMP, {"--bogus", shp}, "quenby-dump: unknown option --bogus\n" + DumpUsage},
        {QUENBY_DUMP, {shp, "-s"}, "quenby-dump: unknown option -s\n" + DumpUsage},
        {QUENBY_DUMP, {"--summary=yes", shp}, "quenby-dump: --summary=yes takes no value\n" + DumpUsage},
        {QUENBY_DUMP, {"--", "--summary"}, "File \"--summary\" does not exist\n"},
        {QUENBY_RENDER, {shp}, RenderUsage},
        {QUENBY_RENDER, {shp, "a.png", "b.png"}, "quenby-render: too many paths\n" + RenderUsage},
        {QUENBY_RENDER, {shp, "a.png", "--size"}, "quenby-render: --size needs a value\n" + RenderUsage},
        {QUENBY_RENDER, {shp, "a.png", "--size="}, "quenby-render: bad size : WxH or N, 1 to 16384\n" + RenderUsage},
        {QUENBY_RENDER,
         {"--size", "--help", shp, "a.png"},
         "quenby-render: bad size --help: WxH or N, 1 to 16384\n" + RenderUsage},
        {QUENBY_RENDER,
         {"--fit-coordinates=1", shp, "a.png"},
         "quenby-render: --fit-coordinates=1 takes no value\n" + RenderUsage},
        {QUENBY_RENDER, {"--siz", "8", shp, "a.png"}, "quenby-render: unknown option --siz\n" + RenderUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + ::testing::PrintToString(c.args));
        const ProgramRun run = RunHere(c.program, c.args);
        EXPECT_EQ(run.exitCode, c.err.starts_with("File ") ? 1 : 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "a.png"));
}

// Names after "--" are files whatever they look like; names that are no UTF-8 are opened and
// written by their bytes.
TEST_F(CommandLineTest, ToolsTakeEveryNameAsTheBytesGiven)
{
    const std::string dashed = Square("--summary.shp");
    const ProgramRun dump = RunHere(QUENBY_DUMP, {"--summary", "--", dashed});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("{\"file\":\"--summary.shp\",\"polygons\":1,", 0), 0u) << dump.out;

    struct Case {
        std::vector<std::string> args;
        std::string png;
        QSize size;
    };
    const std::string latin1 = Square("caf\xE9.shp");
    const Case cases[] = {
        {{"--size", "8", "--", dashed, "-out.png"}, "-out.png", {8, 8}},
        {{latin1, "--size=8", "\xFF\xFE.png"}, "\xFF\xFE.png", {8, 8}},
        {{"--", latin1, "--size"}, "--size", {643, 344}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProgramRun run = RunHere(QUENBY_RENDER, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string png = ReadFile(dir_.Path() / c.png);
        EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(png), "PNG").size(), c.size);
    }
}

// The viewer loads its first argument whatever it looks like. It closes itself once it has
// painted a loaded map (QUENBY_CLOSE_AFTER_PAINT); a file it did not load would leave it
// waiting with an error box, and the run would fail when it is stopped.
TEST_F(CommandLineTest, TheViewerLoadsItsFirstArgumentUnlessItAsksForHelpOrVersion)
{
    Square("-dashed.shp");
    Square("--help.shp");
    const std::vector<std::string> cases[] = {
        {"--", "-dashed.shp"},
        {"-dashed.shp", "--fit-coordinates"},
        {"--help.shp"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // Settings, should the viewer keep any, go to the test's folder.
        const ProgramRun run = RunHere(
            QUENBY_VIEWER, args,
            {"QT_QPA_PLATFORM=offscreen", "QUENBY_CLOSE_AFTER_PAINT=1", "XDG_CONFIG_HOME=" + dir_.File("config")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace quenby::test
