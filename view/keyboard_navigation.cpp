#include "keyboard_navigation.h"

#include <algorithm>

namespace quenby {

MapKeyStep MapKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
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
    if (!(view.Scale > 0))
        return std::nullopt;
    const int dx = step.Fine ? 1 : std::max(1, view.Width / 8);
    const int dy = step.Fine ? 1 : std::max(1, view.Height / 8);
    // Showing what lies left moves the map's picture right, as a drag to the right does.
    const auto pan = [&view](int x, int y) -> std::optional<MapView> {
        const MapView next = DragBy(view, {0, 0}, {x, y});
        if (next == view)
            return std::nullopt;
        return next;
    };
    const TPoint centre{view.Width / 2, view.Height / 2};
    switch (step.Command) {
    case MapKeyCommand::PanLeft: return pan(dx, 0);
    case MapKeyCommand::PanRight: return pan(-dx, 0);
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
