/*
 * Finds the box of a shown record and works out views that bring a box into sight. RecordBounds
 * supplies the box in map units; ZoomToBounds changes centre and scale, while PanToBounds changes
 * at most the centre. Both return a new view and leave the given one as it was.
 */
#include "record_zoom.h"

#include <algorithm>
#include <cstdlib>

namespace quenby {

std::optional<TRect> RecordBounds(const MapLayers& layers, int index)
{
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons:
    case TESRIDataSet::Shown::Lines: {
        const TESRIPolyList* list = layers.Shown() == TESRIDataSet::Shown::Polygons
                                        ? static_cast<const TESRIPolyList*>(layers.Shapes())
                                        : layers.Lines();
        if (const TPolyRec* record = list->Get(index))
            return record->Bounds;
        break;
    }
    case TESRIDataSet::Shown::Points:
        if (const TPointRec* point = layers.Points()->GetPoint(index))
            return TRect{point->X, point->Y, point->X, point->Y};
        break;
    case TESRIDataSet::Shown::None: break;
    }
    return std::nullopt;
}

MapView ZoomToBounds(const MapView& view, const TRect& bounds)
{
    MapView next = view;
    // Summed in 64 bits, since two large coordinates overflow 32: 2,000,000,000 and 2,100,000,000
    // add up to 4,100,000,000, while their middle fits again.
    next.CenterX = static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.Left) + bounds.Right) / 2);
    next.CenterY = static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.Top) + bounds.Bottom) / 2);
    if (!(view.Scale > 0) || view.Width <= 0 || view.Height <= 0)
        return next;

    // Bounds come from the file unchecked; bounds given upside down still have their size.
    const std::int64_t spanX = std::llabs(static_cast<std::int64_t>(bounds.Right) - bounds.Left);
    const std::int64_t spanY = std::llabs(static_cast<std::int64_t>(bounds.Top) - bounds.Bottom);
    // Box pixels per map unit: 800 pixels for a span of 1600 give 0.8 * 800 / 1600 = 0.4. The span
    // must not be 0, which the branches below see to.
    const auto fit = [](int size, std::int64_t span) {
        return ZoomedRecordShare * size / static_cast<double>(span);
    };
    double scale = view.Scale;
    if (spanX > 0 && spanY > 0)
        scale = std::min(fit(view.Width, spanX), fit(view.Height, spanY));
    else if (spanX > 0)
        scale = fit(view.Width, spanX);
    else if (spanY > 0)
        scale = fit(view.Height, spanY);
    else
        return next; // a point: only centred
    // At the lower limit a very large record may still take more than its share of the box.
    next.Scale = std::clamp(scale, static_cast<double>(LowerScaleLimit), static_cast<double>(UpperScaleLimit));
    return next;
}

MapView PanToBounds(const MapView& view, const TRect& bounds)
{
    // Without a positive scale there is no shown area to test against, so the view is always
    // recentred.
    if (view.Scale > 0) {
        const TRect shown = GetViewRect(view);
        // Edges count as inside. Testing two opposite corners is enough, because the other two
        // share their coordinates.
        const auto inside = [&](std::int32_t x, std::int32_t y) {
            return x >= shown.Left && x <= shown.Right && y >= shown.Bottom && y <= shown.Top;
        };
        // Bounds come from the file unchecked: either corner may be the smaller.
        if (inside(bounds.Left, bounds.Top) && inside(bounds.Right, bounds.Bottom))
            return view;
    }
    MapView next = view;
    next.CenterX = static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.Left) + bounds.Right) / 2);
    next.CenterY = static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.Top) + bounds.Bottom) / 2);
    return next;
}

} // namespace quenby
