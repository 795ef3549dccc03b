#pragma once

#include <QString>

#include <optional>

namespace quenby {

class Document;

// What the map shows, for assistive technologies: "Map of 100 polygons" (lines, points), with
// ", row 5 selected" while a record is; "Empty map" without a document.
QString MapDescription(const Document* document, std::optional<int> selectedRecord);

} // namespace quenby
