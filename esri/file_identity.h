#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace quenby {

// What the file system says of one file: which file it is and when it last changed.
struct FileStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0;
    std::int64_t ChangedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A companion file as a load finds it: the name found (ignoring case) and its stamp.
struct CompanionStamp {
    std::string Path;
    FileStamp Stamp;
    friend bool operator==(const CompanionStamp&, const CompanionStamp&) = default;
};

// The files a load of a shapefile reads: equal identities taken before two loads mean that the
// second would read exactly what the first read.
struct ShapefileIdentity {
    std::string MainPath;
    FileStamp Main;
    std::optional<CompanionStamp> Table;    // nullopt: no table found
    std::optional<CompanionStamp> CodePage; // nullopt: no code-page file found
    friend bool operator==(const ShapefileIdentity&, const ShapefileIdentity&) = default;
};

// The identity of the shapefile at mainPath and the companions a load would find beside it.
// nullopt when it cannot vouch for the files: a stat failing for any other reason than a missing
// companion, or a file changed within the file system clock's current tick, where a further
// change in the same tick would leave every stamp as it is.
std::optional<ShapefileIdentity> IdentifyShapefile(const std::string& mainPath);

} // namespace quenby
