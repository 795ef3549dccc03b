// libFuzzer target: a data set loaded from the input as a document, fitted to a small box and
// painted by the window's painter, then moved by a few wheel turns and drags, each followed by a paint, as the window
// does. Any crash, sanitizer report or exception other than the loader's own errors is a
// finding, std::bad_alloc included.
//
// Input layout: 12 bytes that steer the view, then a data set as fuzz_input.h describes it.
// The steering bytes are the box's width and height (1 + byte % 48 each), then five steps of
// two bytes a and b: a % 4 chooses a wheel turn in or out about a pixel, a drag, or a refit to
// a box of another size; the pixels are (a / 4 - 16, b - 64), so that they may lie outside the
// box as a cursor can.
#include "fuzz_input.h"

#include "esri/load_errors.h"
#include "esri/shapefile_sources.h"
#include "view/document.h"
#include "view/highlight_painter.h"
#include "view/identify.h"
#include "view/parallel_map_painter.h"
#include "view/view_transform.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>

namespace {

constexpr std::size_t SteeringBytes = 12;

int BoxSide(std::uint8_t byte)
{
    return 1 + byte % 48;
}

void Steer(const quenby::Document& document, std::span<const std::uint8_t, SteeringBytes> steering)
{
    QImage image(BoxSide(steering[0]), BoxSide(steering[1]), QImage::Format_RGB32);
    quenby::ParallelMapPainter painter;
    quenby::MapView view;
    const auto fit = [&](int width, int height) {
        if (document.Extent()) {
            view = quenby::FitToExtent(*document.Extent(), width, height, view.Scale);
        } else {
            view.Width = width;
            view.Height = height;
        }
    };
    fit(image.width(), image.height());
    painter.Paint(image, document.Layers(), view);

    for (std::size_t i = 2; i + 1 < SteeringBytes; i += 2) {
        const std::uint8_t a = steering[i];
        const std::uint8_t b = steering[i + 1];
        const quenby::TPoint pixel{a / 4 - 16, b - 64};
        switch (a % 4) {
        case 0:
        case 1:
            if (const auto zoomed = quenby::ZoomAt(view, pixel, a % 4 == 0 ? 120 : -120))
                view = *zoomed;
            break;
        case 2:
            view = quenby::DragBy(view, pixel, quenby::TPoint{b % 64 - 8, a % 64 - 8});
            break;
        case 3:
            image = QImage(BoxSide(a), BoxSide(b), QImage::Format_RGB32);
            fit(image.width(), image.height());
            break;
        }
        const quenby::ScreenMapping mapping(view);
        painter.Paint(image, document.Layers(), mapping);
        if (const auto record = quenby::IdentifyAt(document.Layers(), mapping, QPoint(b % 64, a % 64)))
            quenby::DrawHighlight(image, document.Layers(), mapping, *record);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < SteeringBytes)
        return 0;
    const std::span<const std::uint8_t, SteeringBytes> steering(data, SteeringBytes);
    quenby::fuzz::ShapefileInput input;
    if (!quenby::fuzz::SplitShapefileInput(std::as_bytes(std::span(data + SteeringBytes, size - SteeringBytes)), input))
        return 0;
    const quenby::ShapefileBytes files(input.main, input.table, input.codePage);
    try {
        const quenby::Document document(std::make_unique<quenby::TESRIDataSet>("input.shp", files));
        Steer(document, steering);
    } catch (const quenby::EStructureError&) {
    } catch (const quenby::EInvalidOp&) {
    }
    return 0;
}
