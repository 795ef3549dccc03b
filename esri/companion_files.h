#pragma once

#include <string>

namespace quenby {

// The path with everything after its file name's last "." replaced by extension
// ("maps/roads.shp", "DBF" -> "maps/roads.DBF"); with no "." in the file name the
// extension is appended directly ("maps/roads" -> "maps/roadsDBF").
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// The path of an existing regular file: path itself when it names one, else the file in the
// same folder whose name matches path's ignoring case (of several, the first in byte order);
// path unchanged when there is none.
std::string FindCompanionFile(const std::string& path);

} // namespace quenby
