#include "esri/file_identity.h"

#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

namespace quenby {
namespace {

timespec CoarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

bool SameTick(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file changed in the clock's current tick cannot be vouched for: a second change in that
// tick would leave its stamp as it is. Whether the write and the look fall into one tick is up
// to the machine, so the test tries until they do and checks the rule each time they do.
TEST(FileIdentity, FilesChangedInTheCurrentTickAreNotVouchedFor)
{
    test::TempDir dir;
    int sameTick = 0;
    for (int attempt = 0; attempt < 200 && sameTick < 3; ++attempt) {
        const timespec before = CoarseNow();
        const std::string path = dir.Write("roads.shp", std::to_string(attempt));
        const std::optional<ShapefileIdentity> identity = IdentifyShapefile(path);
        if (!SameTick(before, CoarseNow()))
            continue;
        ++sameTick;
        EXPECT_FALSE(identity);
    }
    if (sameTick == 0)
        GTEST_SKIP() << "no write and look fell into one tick of the clock";
}

TEST(FileIdentity, NamesTheFilesALoadWouldRead)
{
    test::TempDir dir;
    const std::string path = dir.Write("roads.shp", "main");
    dir.Write("ROADS.Dbf", "table");
    // Waits for the clock to pass the files' change times. A kernel that stamps changes with its
    // fine clock may stamp them later than the coarse clock's tick that follows the write.
    timespec latest{};
    for (const char* name : {"roads.shp", "ROADS.Dbf"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir.File(name).c_str(), &info), 0);
        if (info.st_ctim.tv_sec > latest.tv_sec ||
            (info.st_ctim.tv_sec == latest.tv_sec && info.st_ctim.tv_nsec > latest.tv_nsec))
            latest = info.st_ctim;
    }
    for (timespec now = CoarseNow(); now.tv_sec < latest.tv_sec ||
                                      (now.tv_sec == latest.tv_sec && now.tv_nsec <= latest.tv_nsec);
         now = CoarseNow()) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    const std::optional<ShapefileIdentity> identity = IdentifyShapefile(path);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->MainPath, path);
    ASSERT_TRUE(identity->Table);
    EXPECT_EQ(identity->Table->Path, dir.File("ROADS.Dbf"));
    EXPECT_EQ(identity->Table->Stamp.Size, 5);
    EXPECT_FALSE(identity->CodePage);
    EXPECT_FALSE(IdentifyShapefile(dir.File("missing.shp")));
}

} // namespace
} // namespace quenby
