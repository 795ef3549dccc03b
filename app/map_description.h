#pragma once

#include "view/view_transform.h"

#include <QString>

#include <optional>

namespace quenby {

class Document;

// What the map shows, for assistive technologies: "Map of 100 polygons" (lines, points), with
// ", row 5 selected" while a record is; "Empty map" without a document.
QString MapDescription(const Document* document, std::optional<int> selectedRecord);

// What view shows of document when it is not the whole map fitted to the box, to follow
// MapDescription: ", shown at 204 % of the whole map, centred on 12.5, -3.25" in the file's
// units; empty at the fitted view and before the first fit.
QString MapViewDescription(const Document& document, const MapView& view);

} // namespace quenby
