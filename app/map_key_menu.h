#pragma once

#include "view/keyboard_navigation.h"

#include <QPoint>

#include <functional>

class QMenu;
class QWidget;

namespace quenby {

// Opens, at globalPos, a menu of the map's key commands (pan by an eighth each way, zoom in and
// out, fit) with their keys; the chosen one goes to run. The menu is owned by parent and deletes
// itself once closed; returned for tests.
QMenu* PopUpMapKeyMenu(QWidget* parent, QPoint globalPos, std::function<void(MapKeyStep)> run);

} // namespace quenby
