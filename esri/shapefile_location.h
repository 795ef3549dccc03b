#pragma once

#include "load_errors.h"
#include "shapefile_sources.h"

#include <memory>
#include <string>
#include <vector>

namespace quenby {

// An archive that holds several shapefiles, opened without naming one of them.
class EArchiveChoiceError : public EArchiveError {
public:
    EArchiveChoiceError(const std::string& archive, std::vector<std::string> shapefiles);
    // The shapefiles' paths inside the archive, in its order.
    const std::vector<std::string>& Shapefiles() const { return shapefiles_; }

private:
    std::vector<std::string> shapefiles_;
};

// Where the files of a shapefile are read from, and the name the data set is known by.
struct ShapefileLocation {
    std::string name; // the path, or for a member of an archive the archive's path, "/" and the member's
    std::unique_ptr<ShapefileSources> sources;
};

// The shapefile that path names: a main file on disk with its companions beside it; a member
// of a zip archive ("data.zip/inner/roads.shp") with its companions beside it in the archive;
// or the one shapefile a zip archive holds ("data.zip"). Throws EFOpenError when the archive
// cannot be opened, EArchiveChoiceError when it holds several shapefiles and EArchiveError
// when it is damaged, holds none or not the one named.
ShapefileLocation LocateShapefile(const std::string& path);

} // namespace quenby
