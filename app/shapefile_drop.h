#pragma once

#include <QString>

#include <optional>

class QDropEvent;
class QMimeData;

namespace quenby {

// The path of the one local file that data carries when its name ends in .shp or .zip (in any
// case); nullopt for anything else: no URL, several, a remote one, another kind of file.
std::optional<QString> DroppedShapefile(const QMimeData* data);

// For a drag entering, moving over or dropped on the window: accepts one local shapefile or zip archive as a
// copy, so that the source keeps its file, and returns its path; refuses anything else, so that
// the cursor shows the drop is not wanted.
std::optional<QString> TakeShapefileDrag(QDropEvent* event);

} // namespace quenby
