#pragma once

#include "crs/projection_file.h"
#include "esri/dataset.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

// One file of a shapefile on disk, or a member of the zip archive that holds it.
struct FileEntry {
    std::string Path;    // the bytes the file system takes; of a member, the archive's path, "/" and its own
    std::int64_t Size = 0;
    QDateTime Modified;  // local time; invalid when the file is gone
};

// What File > Properties shows of an open data set: its files, shapes, coordinate system,
// encoding and table.
struct FileProperties {
    FileEntry Main;
    // The other files beside the main one whose names start with its name and a "." (".shx",
    // ".dbf", ".cpg", ".prj", ".shp.xml" ...), ignoring case, in the order of their names; of a
    // shapefile inside a zip archive, such members of the same folder of the archive.
    std::vector<FileEntry> Companions;
    std::int32_t HeaderShapeType = 0;
    std::array<double, 4> HeaderExtent{}; // Xmin, Ymin, Xmax, Ymax of the main file's header
    RecordTally Tally;
    std::optional<ProjectionFileReading> Projection; // nullopt: no .prj file
    std::string Encoding;
    QString EncodingOrigin; // where the encoding came from, in words
    std::optional<TableFacts> Table;
};

// The properties of dataSet, with its files looked at now. Never throws for what the files hold.
FileProperties CollectFileProperties(const TESRIDataSet& dataSet);

// "Polygon", "PolyLineZ", "MultiPatch", "Null" ...; "unknown (N)" for any other N.
QString ShapeTypeName(std::int32_t shapeType);

// True for the shape types whose records are read into the lists; records of every other type
// are passed over.
bool IsReadShapeType(std::int32_t shapeType);

// The whole as text, one fact per line, as the dialog shows it and Copy puts it on the
// clipboard.
QString FilePropertiesText(const FileProperties& properties);

} // namespace quenby
