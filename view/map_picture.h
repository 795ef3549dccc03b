#pragma once

#include "document.h"
#include "view_transform.h"

#include <QImage>

#include <optional>

class QPainter;

namespace quenby {

// The view that shows the whole of document's shown list in a box of width x height, as a load
// fits it; nullopt when the document shows nothing (the view then stays as it was).
// previousScale: the scale kept by a box of zero width or height.
std::optional<MapView> FitToDocument(const Document& document, int width, int height, double previousScale);

// Frames the box (0, 0, width, height) on canvas, which works in box pixels, with a black line
// over its outermost pixels. The map box draws it over its buffer and never into it.
void DrawMapFrame(QPainter& canvas, int width, int height);

// What a map box of width x height shows right after document is loaded into it: the fitted
// map on the background, framed, drawn in style (the image's size is in its device pixels and
// carries style's ratio). A null image when there is no memory for it.
QImage MapPicture(const Document& document, int width, int height, PictureStyle style = {});

} // namespace quenby
