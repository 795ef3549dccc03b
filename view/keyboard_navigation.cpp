/*
 * Turns a key press into a map command, and the command into the next view, in two separate steps
 * that keep no state. MapKeyOf looks only at the key and its modifiers; StepView leaves the
 * current view as it is and returns a changed copy, or nullopt when it has no new view to give.
 */
#include "keyboard_navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenby {

MapKeyStep MapKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is left out of this mask because it selects the fine pan below.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const bool fine = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Left: return {MapKeyCommand::PanLeft, fine};
    case Qt::Key_Right: return {MapKeyCommand::PanRight, fine};
    case Qt::Key_Up: return {MapKeyCommand::PanUp, fine};
    case Qt::Key_Down: return {MapKeyCommand::PanDown, fine};
    // "+" needs Shift on most layouts, and "=" shares its key: both zoom in, with or without it.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return {MapKeyCommand::ZoomIn};
    case Qt::Key_Minus: return {MapKeyCommand::ZoomOut};
    case Qt::Key_Home: return {MapKeyCommand::Fit};
    default: return {};
    }
}

std::optional<MapView> StepView(const MapView& view, MapKeyStep step)
{
    // The negated test refuses a NaN scale too.
    if (!(view.Scale > 0) || view.Width <= 0 || view.Height <= 0)
        return std::nullopt; // nothing shown to step from
    // A box 800 wide steps 100 pixels; for one 5 wide the division gives 0, raised to 1.
    const int dx = step.Fine ? 1 : std::max(1, view.Width / 8);
    const int dy = step.Fine ? 1 : std::max(1, view.Height / 8);
    // Pixels east and north, turned into map units and rounded: opposite steps undo each other.
    const auto pan = [&view](int east, int north) -> std::optional<MapView> {
        const auto units = [&view](int pixels) {
            // llround rounds halves away from zero, so -n pixels give exactly minus the units of
            // n. At a scale of 4, one pixel is 0.25 units and rounds to 0, which ends in nullopt.
            return static_cast<std::int64_t>(std::llround(static_cast<long double>(pixels) / view.Scale));
        };
        MapView next = view;
        next.CenterX = Clamped(static_cast<std::int64_t>(view.CenterX) + units(east));
        next.CenterY = Clamped(static_cast<std::int64_t>(view.CenterY) + units(north));
        if (next == view)
            return std::nullopt;
        return next;
    };
    const TPoint centre{view.Width / 2, view.Height / 2};
    switch (step.Command) {
    case MapKeyCommand::PanLeft: return pan(-dx, 0);
    case MapKeyCommand::PanRight: return pan(dx, 0);
    case MapKeyCommand::PanUp: return pan(0, dy);
    case MapKeyCommand::PanDown: return pan(0, -dy);
    case MapKeyCommand::ZoomIn: return ZoomAt(view, centre, +120);
    case MapKeyCommand::ZoomOut: return ZoomAt(view, centre, -120);
    case MapKeyCommand::Fit:
    case MapKeyCommand::None: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quenby
