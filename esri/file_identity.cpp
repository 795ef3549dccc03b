#include "file_identity.h"

#include "companion_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <time.h>

namespace quenby {

namespace {

enum class StatResult { Found, Missing, Failed };

StatResult StampOf(const std::string& path, FileStamp& stamp)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? StatResult::Missing : StatResult::Failed;
    stamp.Device = status.st_dev;
    stamp.Inode = status.st_ino;
    stamp.Size = status.st_size;
    stamp.ModifiedSeconds = status.st_mtim.tv_sec;
    stamp.ModifiedNanoseconds = status.st_mtim.tv_nsec;
    stamp.ChangedSeconds = status.st_ctim.tv_sec;
    stamp.ChangedNanoseconds = status.st_ctim.tv_nsec;
    return S_ISREG(status.st_mode) ? StatResult::Found : StatResult::Missing;
}

// A companion as the data set's sources look for it: the exact name, else one that matches it
// ignoring case; anything but a regular file counts as absent. False when a stat fails.
bool StampCompanion(const std::string& path, std::optional<CompanionStamp>& companion)
{
    CompanionStamp found{FindCompanionFile(path), {}};
    switch (StampOf(found.Path, found.Stamp)) {
    case StatResult::Found: companion = std::move(found); return true;
    case StatResult::Missing: companion.reset(); return true;
    case StatResult::Failed: return false;
    }
    return false;
}

// Linux stamps files from the coarse clock: a change later in the tick a stamp shows would get
// that same stamp again. A stamp without nanoseconds may come from a file system that keeps
// whole seconds only, whose tick is the second.
bool ChangedInCurrentTick(const FileStamp& stamp, const timespec& now)
{
    if (stamp.ChangedNanoseconds == 0)
        return stamp.ChangedSeconds >= now.tv_sec;
    return stamp.ChangedSeconds > now.tv_sec ||
           (stamp.ChangedSeconds == now.tv_sec && stamp.ChangedNanoseconds >= now.tv_nsec);
}

} // namespace

std::optional<ShapefileIdentity> IdentifyShapefile(const std::string& mainPath)
{
    ShapefileIdentity identity;
    identity.MainPath = mainPath;
    if (StampOf(mainPath, identity.Main) != StatResult::Found)
        return std::nullopt;
    if (!StampCompanion(ReplaceExtension(mainPath, "DBF"), identity.Table) ||
        !StampCompanion(ReplaceExtension(mainPath, "CPG"), identity.CodePage))
        return std::nullopt;
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return std::nullopt;
    for (const FileStamp* stamp : {&identity.Main, identity.Table ? &identity.Table->Stamp : nullptr,
                                   identity.CodePage ? &identity.CodePage->Stamp : nullptr})
        if (stamp != nullptr && ChangedInCurrentTick(*stamp, now))
            return std::nullopt;
    return identity;
}

} // namespace quenby
