/*
 * Supplies documents and views for drawing tests. ManyShapes turns generated bytes into a document
 * without touching the disk, and ViewsOf derives its views from one fitted to the document's
 * extent, except the last.
 */
#include "render_fixture.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

namespace quenby::test {

std::shared_ptr<const Document> ManyShapes(ShapeKind kind, int count, unsigned seed)
{
    return std::make_shared<const Document>(DataSetFromBytes(ManyShapesFile(kind, count, seed).Bytes()));
}

std::vector<NamedView> ViewsOf(const Document& document, int width, int height)
{
    // The document must have an extent: it is read here and again for the corner view.
    const MapView fitted = FitToExtent(*document.Extent(), width, height, 0);
    const auto zoomed = [&](double factor) {
        MapView view = fitted;
        // Only the scale changes, so the fitted centre stays until a view below moves it.
        view.Scale *= factor;
        return view;
    };
    MapView panned = zoomed(3);
    panned.CenterX += 7000000;
    panned.CenterY -= 4000000;
    MapView corner = zoomed(4);
    corner.CenterX = document.Extent()->Right;
    corner.CenterY = document.Extent()->Bottom;
    MapView nothing = fitted;
    nothing.CenterX += 400000000;
    // A scale of zero, with the box size still set.
    MapView unfitted{0, 0, 0, width, height};
    return {{"fitted", fitted},   {"zoomed8", zoomed(8)}, {"zoomed64", zoomed(64)}, {"panned", panned},
            {"corner", corner},   {"off the data", nothing}, {"not fitted", unfitted}};
}

} // namespace quenby::test
