/*
 * Fills a popup menu from a fixed table and ties each entry to the caller's function; the call
 * returns while the menu is still open, so the choice comes later.
 */
#include "map_key_menu.h"

#include <QMenu>

namespace quenby {

QMenu* PopUpMapKeyMenu(QWidget* parent, QPoint globalPos, std::function<void(MapKeyStep)> run)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MapKeyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Entry {
        const char* text; // the key after the tab shows as the entry's shortcut
        MapKeyCommand command;
    };
    static constexpr Entry entries[] = {
        {"Pan &left\tLeft", MapKeyCommand::PanLeft},  {"Pan &right\tRight", MapKeyCommand::PanRight},
        {"Pan &up\tUp", MapKeyCommand::PanUp},        {"Pan &down\tDown", MapKeyCommand::PanDown},
        {"Zoom &in\t+", MapKeyCommand::ZoomIn},       {"Zoom &out\t-", MapKeyCommand::ZoomOut},
        {"&Fit map\tHome", MapKeyCommand::Fit},
    };
    for (const Entry& entry : entries) {
        // The separators part panning, zooming and fitting, which relies on the order of the
        // table.
        if (entry.command == MapKeyCommand::ZoomIn || entry.command == MapKeyCommand::Fit)
            menu->addSeparator();
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        // run and the command are captured by copy because the signal comes after this function
        // has returned.
        QObject::connect(action, &QAction::triggered, menu, [run, command = entry.command] { run({command}); });
    }
    menu->popup(globalPos);
    return menu;
}

} // namespace quenby
