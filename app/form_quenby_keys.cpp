// The window from the keyboard: the menus' mnemonics and shortcuts, and the map box's keys.
#include "form_quenby.h"

#include "draw_grid.h"
#include "map_box.h"
#include "map_description.h"
#include "map_key_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace quenby {

void TFormQuenby::CreateKeyboardCommands()
{
    // Qt underlines the mnemonics only while Alt is held.
    File1->setTitle(QStringLiteral("&File"));
    Open1->setText(QStringLiteral("&Open"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Close1->setText(QStringLiteral("&Close"));
    Close1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    Exit1->setText(QStringLiteral("E&xit"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    View1->setTitle(QStringLiteral("&View"));
    FitCoordinates1->setText(QStringLiteral("Fit &coordinates"));
    Properties1->setText(QStringLiteral("&Properties"));
    Coordinates1->setText(QStringLiteral("C&oordinates"));

    // F10 opens the menu bar at its first menu, as on other desktops.
    auto* menuBarKey = new QAction(this);
    menuBarKey->setObjectName(QStringLiteral("MenuBarKey1"));
    menuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuBarKey->setShortcutContext(Qt::WindowShortcut);
    addAction(menuBarKey);
    connect(menuBarKey, &QAction::triggered, this, [this] { menuBar()->setActiveAction(File1->menuAction()); });

    // The description follows every change of the view: keys, wheel, drag, fit and zoom.
    img->Map().SetOnViewChanged([this] { UpdateMapDescription(); });

    // The map box now takes the focus too; the grid keeps it first.
    grd->setFocus();
    // Tab from the grid reaches the map whatever else the window holds (the open dialog's
    // parts join the focus chain once it has been shown).
    setTabOrder(grd, img);
    img->SetOnKey([this](int key, Qt::KeyboardModifiers modifiers) {
        const MapKeyStep step = MapKeyOf(key, modifiers);
        if (step.Command == MapKeyCommand::None)
            return false;
        imgKeyStep(step);
        return true;
    });
    img->SetOnMenuKey([this](QPoint globalPos) {
        PopUpMapKeyMenu(img, globalPos, [this](MapKeyStep step) { imgKeyStep(step); });
    });
}

void TFormQuenby::imgKeyStep(MapKeyStep step)
{
    // A drag under way owns the view until the button is up.
    if (!FDocument || img->Map().Dragging())
        return;
    if (step.Command == MapKeyCommand::Fit) {
        SetCenter();
    } else if (const std::optional<MapView> next = StepView(View(), step)) {
        img->Map().SetView(*next);
    } else {
        return;
    }
    img->update();
}

void TFormQuenby::UpdateMapDescription()
{
    QString text = MapDescription(FDocument.get(), Selected());
    if (FDocument)
        text += MapViewDescription(*FDocument, View());
    // Qt tells assistive technologies of the change.
    if (text != img->accessibleDescription())
        img->setAccessibleDescription(text);
}

} // namespace quenby
