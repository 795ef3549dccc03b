#pragma once

#include "support/many_shapes.h"

#include "view/document.h"
#include "view/view_transform.h"

#include <memory>
#include <string>
#include <vector>

namespace quenby::test {

// The document of ManyShapesFile, read from memory.
std::shared_ptr<const Document> ManyShapes(ShapeKind kind, int count, unsigned seed = 1);

struct NamedView {
    std::string name;
    MapView view;
};

// Views of document in a box of width x height: fitted, zoomed 8 and 64 times about the
// centre, panned, showing only a corner of the data, showing none of it, and one not yet fitted.
std::vector<NamedView> ViewsOf(const Document& document, int width, int height);

} // namespace quenby::test
