// File > Properties and View > Coordinates in the shown window.
#include "support/form_fixture.h"

#include "app/coordinate_status_line.h"
#include "app/properties_dialog.h"
#include "view/map_split.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace quenby::test {
namespace {

// Adds lookups by object name to the form fixture. They search again on each call, so they also
// find the parts of a window that Open has made anew in the middle of a test.
class FormPropertiesTest : public FormTest {
protected:
    void SetUp() override
    {
        OpenSettings()->remove(QLatin1String(CoordinatesSetting)); // every test starts as a first start
        // Must come after the removal: a new window takes its status line from the stored setting,
        // and a value left by an earlier test would change the heights expected here.
        FormTest::SetUp();
    }

    QAction* Action(const char* name) const { return Part<QAction>(name); }
    CoordinateStatusLine* StatusLine() const { return Part<CoordinateStatusLine>("StatusLine1"); }
    PropertiesDialog* Dialog() const { return Part<PropertiesDialog>("PropertiesDlg"); }

    void Toggle(QAction* action)
    {
        action->trigger();
        // Lets the layout settle, so that the heights read after a toggle are those with the
        // status line in or out.
        QApplication::processEvents();
    }
};

TEST_F(FormPropertiesTest, FirstStartShowsNoStatusLineAndTheMenusHoldTheNewCommands)
{
    EXPECT_FALSE(form->ShowsCoordinates());
    EXPECT_EQ(form->ClientHeight(), 575);
    QAction* properties = Action("Properties1");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    const QList<QAction*> file = Part<QMenu>("File1")->actions();
    // The index one past Properties has to be that of N1, so nothing may stand between the two.
    EXPECT_EQ(file.indexOf(properties) + 1, file.indexOf(Action("N1"))) << "Properties stands above the separator";
    ASSERT_NE(Action("Coordinates1"), nullptr);
    EXPECT_TRUE(Action("Coordinates1")->isCheckable());
    EXPECT_FALSE(Action("Coordinates1")->isChecked());
}

// The status line takes its height from the client area; the map and attribute areas share
// what is left by the same arithmetic as the whole client height.
TEST_F(FormPropertiesTest, LayoutWithTheStatusLineShown)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    ASSERT_EQ(form->MapAreaHeight(), 402);
    Toggle(Action("Coordinates1"));
    ASSERT_TRUE(form->ShowsCoordinates());
    const int line = StatusLine()->height();
    EXPECT_GT(line, 0);
    const int client = form->ClientHeight();
    EXPECT_EQ(client + line, 575);
    // The areas keep their proportion, not their pixels. With a status line of 20, for example,
    // the client height is 555 and the map gets 402 / 575 of it, about 388.
    EXPECT_EQ(form->MapAreaHeight(), MapHeightForShare(client, 402.0 / 575));
    // Both positions are converted to form coordinates, so they can be compared whatever the
    // parents of the two widgets are.
    EXPECT_EQ(Splitter()->mapTo(form.get(), QPoint(0, 0)).y() + Splitter()->height(),
              StatusLine()->mapTo(form.get(), QPoint(0, 0)).y())
        << "the status line lies right below the splitter's areas";

    // A load divides the smaller client height.
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    // A load does not keep the proportion from before but divides the height anew, as a first load
    // would at this client height.
    EXPECT_EQ(form->MapAreaHeight(), LoadedMapHeight(client));
    ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
    // Without a table the map takes all that the status line leaves.
    EXPECT_EQ(form->MapAreaHeight(), client);

    // Turned off, the map area takes the whole client height again.
    Toggle(Action("Coordinates1"));
    EXPECT_FALSE(form->ShowsCoordinates());
    EXPECT_EQ(form->ClientHeight(), 575);
    EXPECT_EQ(form->MapAreaHeight(), 575);
}

TEST_F(FormPropertiesTest, TheChoiceIsRememberedForTheNextStart)
{
    Toggle(Action("Coordinates1"));
    // Opening again stands for the next start of the program. It is done once after turning the
    // line on and once after turning it off, so both values must be stored.
    Open({});
    EXPECT_TRUE(form->ShowsCoordinates());
    EXPECT_TRUE(Action("Coordinates1")->isChecked());
    EXPECT_EQ(form->ClientHeight() + StatusLine()->height(), 575);
    Toggle(Action("Coordinates1"));
    Open({});
    EXPECT_FALSE(form->ShowsCoordinates());
    EXPECT_EQ(form->ClientHeight(), 575);
}

// Reads the two numbers out of a text such as "X 1.5, Y 0.5 units", giving (1.5, 0.5). An empty
// text, a missing unit or a decimal comma gives no value, which the caller reports as a failure.
std::optional<QPointF> PositionIn(const QString& text)
{
    // Static, so the expression is built once and shared by all calls.
    static const QRegularExpression pattern(QStringLiteral("^X (-?[0-9.]+), Y (-?[0-9.]+) (.+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

// The squares span 0 to 3 and 0 to 1 in the file's units (no .prj: "units"): the cursor over
// the map's centre reads (1.5, 0.5), over its left edge X 0; a zoom under a still cursor
// changes the pixel size shown.
TEST_F(FormPropertiesTest, TheStatusLineFollowsTheCursorOverTheMap)
{
    Toggle(Action("Coordinates1"));
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    // The box size and the scale are read next, so the layout after the load has to be finished
    // first.
    QApplication::processEvents();
    const QSize box = Img()->size();
    // The inverse of the view's scale: the further the map is zoomed in, the fewer file units a
    // pixel covers.
    const double unitsPerPixel = 1e-6 / form->View().Scale;
    EXPECT_TRUE(StatusLine()->PixelText().startsWith(QStringLiteral("1 px = "))) << StatusLine()->PixelText().toStdString();
    EXPECT_TRUE(StatusLine()->PixelText().endsWith(QStringLiteral(" units")));
    // The pixel size is known as soon as a file is shown, but a position needs the mouse to have
    // moved over the map.
    EXPECT_EQ(StatusLine()->PositionText(), QString());

    // The second pixel is the left edge of the squares, which are centred in the box. At 0.005
    // units per pixel, say, their width of 3 covers 600 pixels, and in a box 640 wide they start
    // at (640 - 600) / 2 = 20.
    const struct {
        QPoint pixel;
        QPointF expected;
    } cases[] = {
        {QPoint(box.width() / 2, box.height() / 2), QPointF(1.5, 0.5)},
        {QPoint((box.width() - 3.0 / unitsPerPixel) / 2, box.height() / 2), QPointF(0, 0.5)},
    };
    for (const auto& c : cases) {
        QTest::mouseMove(Img(), c.pixel);
        QApplication::processEvents();
        const std::optional<QPointF> at = PositionIn(StatusLine()->PositionText());
        ASSERT_TRUE(at.has_value()) << StatusLine()->PositionText().toStdString();
        // Pixel positions are cut to whole numbers, which can move the point by nearly a pixel, so
        // a deviation of one and a half pixels is allowed; at 0.005 units per pixel that is
        // 0.0075.
        EXPECT_NEAR(at->x(), c.expected.x(), 1.5 * unitsPerPixel);
        EXPECT_NEAR(at->y(), c.expected.y(), 1.5 * unitsPerPixel);
        EXPECT_TRUE(StatusLine()->PositionText().endsWith(QStringLiteral(" units")));
    }

    const QString before = StatusLine()->PixelText();
    QWheelEvent wheel(QPointF(box.width() / 2, box.height() / 2), Img()->mapToGlobal(QPointF(box.width() / 2, box.height() / 2)),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Img(), &wheel);
    // repaint draws before it returns, while update would just queue the drawing, so the text
    // below is read with the zoomed map already painted.
    Img()->repaint();
    EXPECT_NE(StatusLine()->PixelText(), before);

    form->Close1Click();
    QApplication::processEvents();
    // The cursor has not left the map, so the texts must go because of the close and not because
    // the mouse moved away.
    EXPECT_EQ(StatusLine()->PositionText(), QString());
    EXPECT_EQ(StatusLine()->PixelText(), QString());
}

// Alt+Return shows the dialog; it follows a close and a load; Copy puts its whole text on the
// clipboard.
TEST_F(FormPropertiesTest, ThePropertiesDialogFollowsTheDocument)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    // Sent to the form as a key press, so the shortcut of the action is tested along with the
    // dialog it opens.
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->isVisible());
    // It must not be modal: the document is closed and replaced below while the dialog stays open.
    EXPECT_FALSE(Dialog()->isModal());
    // The line breaks on both sides pin down the whole line; without the last one, "Polygon 3"
    // would also be found in "Polygon 31".
    EXPECT_TRUE(Dialog()->Text().contains(QStringLiteral("\nRecords read: Polygon 3\n"))) << Dialog()->Text().toStdString();
    EXPECT_TRUE(Dialog()->Text().contains(QStringLiteral("\nTable records: 3\n")));
    EXPECT_TRUE(Dialog()->Text().contains(QStringLiteral("\nCoordinate system: none\n")));

    form->Close1Click();
    // The dialog stays open through a close and becomes empty, instead of still describing the
    // file that is gone.
    EXPECT_EQ(Dialog()->Text(), QString());

    ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
    EXPECT_TRUE(Dialog()->Text().contains(QStringLiteral("\nRecords read: Polygon 1\n")));
    EXPECT_TRUE(Dialog()->Text().contains(QStringLiteral("\nTable: none\n")));

    // Emptied first, so that the text compared below can come from the button alone.
    QApplication::clipboard()->clear();
    Part<QPushButton>("CopyButton")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), Dialog()->Text());
    EXPECT_TRUE(Dialog()->Text().startsWith(QStringLiteral("Main file: ")));

    // Closed, it shows the document of its next opening.
    Dialog()->close();
    // Loaded while the dialog is closed. The text last shown spoke of one polygon, so finding
    // three after the reopening proves that it was brought up to date.
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    form->Properties1Click();
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_TRUE(Dialog()->Text().contains(QStringLiteral("\nRecords read: Polygon 3\n")));
}

} // namespace
} // namespace quenby::test
