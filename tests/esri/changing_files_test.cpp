// Files that change while they are read. A source keeps the size its file had when it was
// opened; whatever the file does afterwards, a load ends with a complete data set of what it
// read or with the structure error: never a crash, a hang or a read past the data (the
// sanitizer build runs these tests too).
#include "support/shapefile_writer.h"
#include "support/special_files.h"

#include "dbf/byte_source.h"
#include "esri/companion_files.h"
#include "esri/dataset.h"
#include "esri/load_errors.h"
#include "esri/shapefile_sources.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace quenby {
namespace {

constexpr int Polygons = 30000;
constexpr int PointsPerPolygon = 64; // about 1 KiB a record: 32 MiB in all

// The main file and table of Polygons polygons, each record NAME in the table.
struct LargeFiles {
    std::vector<std::uint8_t> shp;
    std::vector<std::uint8_t> dbf;
};

LargeFiles MakeLargeFiles()
{
    LargeFiles files;
    test::MainFileBuilder shapes;
    std::vector<test::XY> ring(PointsPerPolygon);
    test::DbfTable table({{"NAME", 'C', 40}, {"NUM", 'N', 10}});
    for (int i = 0; i < Polygons; ++i) {
        for (int k = 0; k < PointsPerPolygon; ++k)
            ring[static_cast<std::size_t>(k)] = {i + 0.001 * k, (k % 2) * 0.5};
        ring.back() = ring.front();
        shapes.Polygon({0}, ring);
        table.records.push_back(table.Row({"polygon " + std::to_string(i), std::to_string(i)}));
    }
    files.shp = shapes.Bytes();
    files.dbf = table.Bytes();
    return files;
}

// Opens the files as the data set would, and cuts each to part of its length right after
// opening it, before anything is read.
class ShrinkingFiles final : public ShapefileSources {
public:
    ShrinkingFiles(std::string main, std::string table, double mainKept, double tableKept)
        : main_(std::move(main)), table_(std::move(table)), mainKept_(mainKept), tableKept_(tableKept) {}

    std::unique_ptr<ByteSource> OpenMain() const override { return OpenAndCut(main_, mainKept_); }
    std::unique_ptr<ByteSource> OpenTable() const override { return OpenAndCut(table_, tableKept_); }
    std::unique_ptr<ByteSource> OpenCodePage() const override { return nullptr; }

private:
    static std::unique_ptr<ByteSource> OpenAndCut(const std::string& path, double kept)
    {
        auto source = std::make_unique<FileByteSource>(path);
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(source->Size() * kept)), 0);
        return source;
    }

    std::string main_, table_;
    double mainKept_, tableKept_;
};

TEST(ChangingFiles, FileCutShortAfterItWasOpened)
{
    const test::TempDir dir;
    const LargeFiles files = MakeLargeFiles();
    struct Case {
        const char* name;
        double mainKept, tableKept;
        bool structureError;
    };
    const Case cases[] = {
        {"main file cut in half", 0.5, 1.0, true},
        {"main file emptied", 0.0, 1.0, true},
        {"table cut in half: the records before the cut, empty ones after it", 1.0, 0.5, false},
        {"table emptied: no attributes", 1.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = dir.Write("cut.shp", files.shp);
        const std::string dbf = dir.Write("cut.dbf", files.dbf);
        const ShrinkingFiles sources(shp, dbf, c.mainKept, c.tableKept);
        try {
            const TESRIDataSet dataSet(shp, sources);
            EXPECT_FALSE(c.structureError) << "loaded";
            ASSERT_NE(dataSet.ShapeList(), nullptr);
            EXPECT_EQ(dataSet.ShapeList()->Count(), Polygons);
            EXPECT_EQ(dataSet.HasAttributes(), c.tableKept > 0);
            if (c.tableKept > 0) {
                // Cells are read when asked for: the records the file held when opened, those
                // cut off since then empty.
                const auto& names = *dataSet.Attributes()->GetAttribute(0);
                EXPECT_EQ(names.Count(), Polygons);
                EXPECT_EQ(names.ValueText(0), "polygon 0");
                EXPECT_EQ(names.ValueText(Polygons - 1), "");
            }
        } catch (const EStructureError& e) {
            EXPECT_TRUE(c.structureError) << e.what();
        }
    }
}

// Cuts the file at path to a random length and writes it back, or writes it anew from the
// start as a program saving it would, again and again until killed.
[[noreturn]] void KeepChanging(const std::vector<std::string>& paths,
                               const std::vector<const std::vector<std::uint8_t>*>& contents)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // should the test end without killing it
    std::mt19937 random(12345);
    for (;;) {
        const std::size_t which = random() % paths.size();
        const std::vector<std::uint8_t>& bytes = *contents[which];
        const int fd = ::open(paths[which].c_str(), O_WRONLY);
        if (fd < 0)
            _exit(2);
        if (random() % 2 == 0) {
            const std::size_t cut = random() % bytes.size();
            if (::ftruncate(fd, static_cast<off_t>(cut)) != 0)
                _exit(3);
            ::usleep(random() % 3000);
            if (::pwrite(fd, bytes.data() + cut, bytes.size() - cut, static_cast<off_t>(cut)) < 0)
                _exit(4);
        } else {
            if (::ftruncate(fd, 0) != 0)
                _exit(3);
            for (std::size_t at = 0; at < bytes.size(); at += 1 << 20) {
                const std::size_t n = std::min<std::size_t>(1 << 20, bytes.size() - at);
                if (::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)) < 0)
                    _exit(4);
            }
        }
        ::close(fd);
        ::usleep(random() % 30000); // the files whole for a while, so that some loads see them so

    }
}

TEST(ChangingFiles, LoadsWhileAnotherProcessCutsAndRewritesTheFiles)
{
    const test::TempDir dir;
    const test::Watchdog watchdog(600);
    const LargeFiles files = MakeLargeFiles();
    const std::string shp = dir.Write("changing.shp", files.shp);
    const std::string dbf = dir.Write("changing.dbf", files.dbf);

    const pid_t changer = ::fork();
    ASSERT_GE(changer, 0);
    if (changer == 0)
        KeepChanging({shp, dbf}, {&files.shp, &files.dbf});

    int complete = 0, structureErrors = 0, shorterTables = 0;
    for (int load = 0; load < 40; ++load) {
        try {
            const TESRIDataSet dataSet(shp);
            ++complete;
            const TESRIAttributes* attributes = dataSet.Attributes();
            if (!attributes || attributes->Count() == 0 || attributes->GetAttribute(0)->Count() < Polygons)
                ++shorterTables;
        } catch (const EStructureError&) {
            ++structureErrors;
        }
        // Anything else leaves the test as a failure.
    }
    ::kill(changer, SIGKILL);
    int status = 0;
    ::waitpid(changer, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the changing process stopped early: " << WEXITSTATUS(status);
    std::cout << complete << " complete loads (" << shorterTables << " with a shorter table), " << structureErrors
              << " structure errors\n";
}

} // namespace
} // namespace quenby
