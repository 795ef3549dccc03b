// The window driven from the keyboard alone: the menus and the map box.
#include "support/form_fixture.h"

#include "view/keyboard_navigation.h"
#include "view/map_picture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QAccessibleEvent>
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace quenby::test {
namespace {

// Drives the window by keys and checks what a user, or a screen reader, would get from it: the
// menus and their shortcuts, the focus on the map box, and panning and zooming. Most tests load a
// document, bring the focus from the grid to the map, send a key and compare the view with one
// worked out by the same stepping and fitting functions. Menus and dialogs need care with order:
// an open popup has to be closed before the next key, and a dialog has to be answered by a timer
// set before the key that opens it.
class KeysTest : public FormTest {
protected:
    // The view a fresh load should give at the map box's present size. It needs an open document,
    // since the document is dereferenced.
    MapView Fitted() const { return FitToDocument(*form->OpenDocument(), Img()->width(), Img()->height(), 0).value(); }
    // Null when no popup is open and also when the open one is not a menu.
    QMenu* OpenPopup() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    void ClosePopups()
    {
        // Popups can be stacked; closing the top one makes the next active, so this goes on until
        // none is left.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // The map box with the focus, taken by Tab from the grid, which has it first.
    void FocusMapByTab()
    {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Grid()->hasFocus(); }, 5000)) << "the grid is the first focus";
        QTest::keyClick(Grid(), Qt::Key_Tab);
        ASSERT_TRUE(Img()->hasFocus());
    }
};

TEST_F(KeysTest, MenuKeysOpenTheMenusAndRunTheCommands)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* menu; // the menu that opens
    };
    const Case cases[] = {
        {"F10", Qt::Key_F10, Qt::NoModifier, "File1"},
        {"Alt+F", Qt::Key_F, Qt::AltModifier, "File1"},
        {"Alt+V", Qt::Key_V, Qt::AltModifier, "View1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::keyClick(Grid(), c.key, c.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([this] { return OpenPopup() != nullptr; }, 5000));
        EXPECT_EQ(OpenPopup()->objectName(), QString::fromLatin1(c.menu));
        // A menu left open would receive the next case's key in place of the window.
        ClosePopups();
    }

    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    QTest::keyClick(Grid(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(form->OpenDocument(), nullptr) << "Ctrl+W closes";

    QTest::keyClick(Grid(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible()) << "Ctrl+Q leaves";

    // Ctrl+Q has hidden the window, so the dialog is tried on a new one.
    Open({});
    // Ctrl+O shows the open dialog; the test closes it as the user would.
    bool dialogShown = false;
    // The key click does not return while the dialog is open. The timer, set beforehand, fires
    // inside the dialog's event loop, notes that it is visible and rejects it.
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = Part<QFileDialog>("OpenDlg");
        dialogShown = dialog != nullptr && dialog->isVisible();
        if (dialog != nullptr)
            dialog->reject();
    });
    QTest::keyClick(Grid(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogShown);
}

TEST_F(KeysTest, EveryMenuEntryHasItsMnemonicAndTheCommandsTheirShortcuts)
{
    struct Case {
        const char* name;
        const char* text;
        QKeySequence keys;
    };
    // The ampersand marks the mnemonic letter, and an empty QKeySequence states that the entry has
    // no shortcut.
    const Case cases[] = {
        {"Open1", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Close1", "&Close", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"SaveMapPicture1", "&Save map picture...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Properties1", "&Properties", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {"Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"FitCoordinates1", "Fit &coordinates", QKeySequence()},
        {"KeepView1", "&Keep view", QKeySequence()},
        {"SmoothEdges1", "&Smooth edges", QKeySequence()},
        {"Coordinates1", "C&oordinates", QKeySequence()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = Part<QAction>(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(action->shortcut(), c.keys);
    }
}

TEST_F(KeysTest, TheMapTakesTheFocusAndShowsItOutsideItsPixels)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    // Taken while the map lacks the focus, to show later that gaining it changes none of the map's
    // pixels.
    const QImage before = OnScreen(Img());
    FocusMapByTab();
    ASSERT_NE(Img()->FocusRing(), nullptr);
    EXPECT_TRUE(Img()->FocusRing()->isVisible());
    // The ring reaches two pixels beyond the map on each side: a map at 10,10 of 100 by 50 has its
    // ring at 8,8 of 104 by 54.
    EXPECT_EQ(Img()->FocusRing()->geometry(), Img()->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_EQ(OnScreen(Img()), before) << "the map's own pixels stay";
    QTest::keyClick(Img(), Qt::Key_Tab);
    EXPECT_FALSE(Img()->hasFocus());
    EXPECT_FALSE(Img()->FocusRing()->isVisible());

    QTest::mouseClick(Img(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Img()->hasFocus()) << "a click focuses it too";
}

TEST_F(KeysTest, KeysStepTheViewAndTheDescriptionFollows)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    FocusMapByTab();
    const MapView fitted = Fitted();
    ASSERT_TRUE(SameView(form->View(), fitted));
    QAccessibleInterface* map = QAccessible::queryAccessibleInterface(Img());
    ASSERT_NE(map, nullptr);

    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        MapKeyStep step;
    };
    // The cases build on one another, each starting from the view the last one left. The second
    // field of a step, set for Shift with an arrow, asks for a single pixel. Two zooms in and one
    // out leave a net step of 1/0.7, about 1.43, which the description gives as 143 %.
    const Case cases[] = {
        {"right", Qt::Key_Right, Qt::NoModifier, {MapKeyCommand::PanRight}},
        {"up by a pixel", Qt::Key_Up, Qt::ShiftModifier, {MapKeyCommand::PanUp, true}},
        {"+", Qt::Key_Plus, Qt::ShiftModifier, {MapKeyCommand::ZoomIn}},
        {"=", Qt::Key_Equal, Qt::NoModifier, {MapKeyCommand::ZoomIn}},
        {"-", Qt::Key_Minus, Qt::NoModifier, {MapKeyCommand::ZoomOut}},
        {"left", Qt::Key_Left, Qt::NoModifier, {MapKeyCommand::PanLeft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Worked out before the key is sent, since the key changes the view it starts from.
        const MapView expected = StepView(form->View(), c.step).value();
        const QString before = map->text(QAccessible::Description);
        QTest::keyClick(Img(), c.key, c.modifiers);
        EXPECT_EQ(form->View(), expected);
        const QString after = map->text(QAccessible::Description);
        EXPECT_NE(after, before) << "every step is told";
        EXPECT_TRUE(after.startsWith(QStringLiteral("Map of 3 polygons, shown at "))) << after.toStdString();
    }
    // The squares span 0..3 by 0..1; zoomed in twice and out once from the fit, then panned
    // back to the middle but a pixel up.
    EXPECT_EQ(map->text(QAccessible::Description).section(QLatin1Char(','), 1, 1),
              QStringLiteral(" shown at 143 % of the whole map"));
    QTest::keyClick(Img(), Qt::Key_Home);
    EXPECT_TRUE(SameView(form->View(), fitted)) << "Home fits as the load did";
    // At the fitted view the description drops its part about the portion shown.
    EXPECT_EQ(map->text(QAccessible::Description), QStringLiteral("Map of 3 polygons"));

    // The grid keeps its own keys.
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_TRUE(SameView(form->View(), fitted));
    // The same Down key that would pan the map moves the grid's row, and the selection goes with
    // it, to index 1.
    EXPECT_EQ(form->Selected(), std::optional<int>(1));
}

TEST_F(KeysTest, ZoomKeysStopAtTheWheelsLimits)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    FocusMapByTab();
    int steps = 0;
    // Ends at the first press that leaves the view unchanged; the cap of 100 keeps a zoom without
    // a limit from looping for ever.
    for (MapView last; !(last == form->View()) && steps < 100; ++steps) {
        last = form->View();
        QTest::keyClick(Img(), Qt::Key_Equal);
    }
    EXPECT_LT(steps, 100);
    EXPECT_GT(static_cast<long double>(form->View().Scale), UpperScaleLimit);
    // The last step may pass the limit, but by less than one factor of 1/0.7. With a limit of 100,
    // a scale of 90 would still go to about 128.6, and the next key would do nothing.
    EXPECT_LT(static_cast<long double>(form->View().Scale), UpperScaleLimit / 0.7L);
}

TEST_F(KeysTest, TheMenuKeyOffersTheSameCommands)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    FocusMapByTab();
    const MapView fitted = form->View();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        QTest::keyClick(Img(), key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([this] { return OpenPopup() != nullptr; }, 5000));
        QMenu* menu = OpenPopup();
        EXPECT_EQ(menu->objectName(), QStringLiteral("MapKeyMenu"));
        QStringList entries;
        // Separators have no text to compare. In the other entries the tab divides the caption
        // from the key shown at the right.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text();
        EXPECT_EQ(entries, (QStringList{"Pan &left\tLeft", "Pan &right\tRight", "Pan &up\tUp", "Pan &down\tDown",
                                        "Zoom &in\t+", "Zoom &out\t-", "&Fit map\tHome"}));
        EXPECT_EQ(menu->parent(), Img());
        int shown = 0;
        // Counts the visible menus among the map's children, because a key handled twice would
        // open a second one that the active popup alone does not reveal.
        for (QMenu* each : Img()->findChildren<QMenu*>())
            shown += each->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "one menu for one key";
        // Four pans take indexes 0 to 3 and the separator 4. The text is checked before the action
        // is used, in case the layout changes.
        QAction* zoomIn = menu->actions().at(5); // after the pans and a separator
        ASSERT_EQ(zoomIn->text(), QStringLiteral("Zoom &in\t+"));
        zoomIn->trigger();
        EXPECT_EQ(form->View(), StepView(fitted, {MapKeyCommand::ZoomIn}).value());
        // Triggering the action from code does not close its menu. Home then restores the fitted
        // view, from which the second key's zoom is also reckoned.
        ClosePopups();
        QTest::keyClick(Img(), Qt::Key_Home);
    }
    // The right button opens no menu.
    QContextMenuEvent mouseMenu(QContextMenuEvent::Mouse, QPoint(5, 5), Img()->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers at once, so a menu opened in answer would already be there for the check.
    QApplication::sendEvent(Img(), &mouseMenu);
    EXPECT_EQ(OpenPopup(), nullptr);
}

// A path typed into the open dialog quickly and Return: the completer's list, filled from a
// model that loads in the background, may come up after the dialog is gone. It must not stay
// over the window and take its keys.
TEST_F(KeysTest, TheOpenDialogsCompleterListGoesWithTheDialog)
{
    Open({});
    QAbstractItemView* list = nullptr;
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = Part<QFileDialog>("OpenDlg");
        ASSERT_NE(dialog, nullptr);
        const QList<QCompleter*> completers = dialog->findChildren<QCompleter*>();
        ASSERT_FALSE(completers.isEmpty()) << "Qt's own dialog completes file names";
        // The completer's list is a window of its own, so it can be shown even after the dialog
        // has been rejected.
        list = completers.first()->popup();
        dialog->reject();
    });
    QTest::keyClick(Grid(), Qt::Key_O, Qt::ControlModifier);
    // An assertion that fails inside the timer's function leaves only that function; the pointer,
    // still null, stops the test here.
    ASSERT_NE(list, nullptr);
    list->show(); // as the late model does
    // The list may be hidden from the event loop rather than within show(), hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 5000));
}

} // namespace
} // namespace quenby::test
