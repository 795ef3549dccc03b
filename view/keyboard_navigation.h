#pragma once

#include "view_transform.h"

#include <Qt>

#include <optional>

namespace quenby {

// What a key pressed over the focused map does to its view.
enum class MapKeyCommand { None, PanLeft, PanRight, PanUp, PanDown, ZoomIn, ZoomOut, Fit };

struct MapKeyStep {
    MapKeyCommand Command = MapKeyCommand::None;
    bool Fine = false; // a pan of one pixel instead of an eighth of the box
    friend bool operator==(const MapKeyStep&, const MapKeyStep&) = default;
};

// The command of key with modifiers: the arrows pan (Shift: by one pixel), "+" and "=" zoom in,
// "-" zooms out, Home fits. Keys with Ctrl or Alt, and all others, are no command.
MapKeyStep MapKeyOf(int key, Qt::KeyboardModifiers modifiers);

// The view after a pan or zoom step: an arrow shows what lies that way by an eighth of the box's
// width or height (at least a pixel), or by one pixel when fine; a zoom is one wheel notch about
// the box's centre, within the wheel's limits. nullopt when the step changes nothing or is
// refused: no fitted view yet, a box of no size, a zoom past a limit, Fit (which needs the document) or None.
std::optional<MapView> StepView(const MapView& view, MapKeyStep step);

} // namespace quenby
