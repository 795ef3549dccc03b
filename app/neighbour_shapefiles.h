#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quenby {

// True when name a comes before name b in the order a user expects of file names: the user's
// locale's order, numbers inside names as numbers ("roads9" before "roads10"), case a lesser
// difference than letters ("a2" before "B1"); names that this order finds equal go by their
// bytes, so that no two different names tie.
bool ShapefileNameLess(const QByteArray& a, const QByteArray& b);

// The main files (names ending in ".shp", in any case) of the folder the shapefile at path lies
// in, each as path's folder followed by its name; or, for a shapefile inside a zip archive
// ("data.zip/inner/roads.shp"), those of the whole archive, each as the archive's path, "/" and
// its path inside it. In ShapefileNameLess order of their names (of a member: its path inside
// the archive). Throws EFOpenError or EArchiveError when the archive cannot be read; a folder
// that cannot be read has none.
std::vector<QByteArray> NeighbourShapefiles(const QByteArray& path);

// The main file after (step > 0) or before (step < 0) the one at path among its neighbours;
// nullopt at either end. path need not be among them any longer (a file removed since): the
// order says where it would be. Throws as NeighbourShapefiles.
std::optional<QByteArray> NeighbourShapefile(const QByteArray& path, int step);

} // namespace quenby
