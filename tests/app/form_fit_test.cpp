// View > Fit coordinates and the note of a map that wraps.
#include "support/form_fixture.h"

#include "view/map_painter.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>

namespace quenby::test {
namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb NoteStrip = 0xFFFFFFE1;

class FitCoordinatesTest : public FormTest {
protected:
    // A square of 100 km in UTM metres: in millionths of a metre it wraps, in hundredths it fits.
    QString UtmSquare()
    {
        MainFileBuilder shapes;
        shapes.Polygon({0}, {{500000, 4000000}, {600000, 4000000}, {600000, 4100000}, {500000, 4100000}, {500000, 4000000}});
        return Write("utm", shapes);
    }
    QString DegreesSquare()
    {
        MainFileBuilder shapes;
        shapes.Polygon({0}, {{-80, 35}, {-79, 35}, {-79, 36}, {-80, 36}, {-80, 35}});
        return Write("degrees", shapes);
    }

    QAction* FitAction() const { return Part<QAction>("FitCoordinates1"); }

    // The buffer once the box has been painted (the buffer is drawn when the box is).
    QImage PaintedBuffer() const
    {
        OnScreen(Img());
        return Map().Buffer()->copy();
    }

    // The pixel near the left end of the map box's bottom edge, inside the frame.
    QRgb BottomLeftOnScreen() const
    {
        const QImage shown = OnScreen(Img());
        return shown.pixel(2, shown.height() - 3);
    }

    // Inside the frame, the box shows exactly the buffer.
    void ExpectBufferShownAsItIs() const
    {
        const QImage shown = OnScreen(Img());
        const QImage& buffer = *Map().Buffer();
        ASSERT_EQ(shown.size(), buffer.size());
        for (int y = 1; y + 1 < shown.height(); ++y)
            for (int x = 1; x + 1 < shown.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y), buffer.pixel(x, y)) << x << "," << y;
    }
};

TEST_F(FitCoordinatesTest, TheViewMenuHoldsTheChoiceOffAtStart)
{
    auto* bar = Part<QMenuBar>("MainMenu1");
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    // The captions without their mnemonics' marks.
    EXPECT_EQ(menus[0]->iconText(), QStringLiteral("File"));
    EXPECT_EQ(menus[1]->iconText(), QStringLiteral("View"));
    ASSERT_NE(FitAction(), nullptr);
    EXPECT_EQ(FitAction()->iconText(), QStringLiteral("Fit coordinates"));
    EXPECT_TRUE(FitAction()->isCheckable());
    EXPECT_FALSE(FitAction()->isChecked());
    EXPECT_FALSE(form->FitCoordinates());

    FitAction()->trigger(); // without a document: nothing to load
    EXPECT_TRUE(form->FitCoordinates());
    EXPECT_EQ(form->DataSet(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FitCoordinatesTest, AWrappingMapShowsTheNoteAndAFittingOneDoesNot)
{
    ASSERT_TRUE(form->LoadFile(DegreesSquare()));
    EXPECT_FALSE(form->DataSet()->CoordinatesWrap());
    ExpectBufferShownAsItIs();
    EXPECT_NE(BottomLeftOnScreen(), NoteStrip);

    // Kilometres of UTM wrap, every X and every Y by one multiple of 2^32 map units: the
    // picture is the map moved, whole, and needs no note.
    MainFileBuilder km;
    km.Polygon({0}, {{500, 5768}, {600, 5768}, {600, 6119}, {500, 6119}, {500, 5768}});
    ASSERT_TRUE(form->LoadFile(Write("km", km)));
    EXPECT_TRUE(form->DataSet()->CoordinatesWrap());
    EXPECT_NE(BottomLeftOnScreen(), NoteStrip);

    ASSERT_TRUE(form->LoadFile(UtmSquare()));
    EXPECT_TRUE(form->DataSet()->CoordinatesWrap());
    EXPECT_EQ(BottomLeftOnScreen(), NoteStrip);
    const QImage buffer = PaintedBuffer();
    EXPECT_NE(buffer.pixel(2, buffer.height() - 3), NoteStrip) << "the note stays out of the buffer";
    // The note is text on the strip, one line along the bottom edge.
    const QImage shown = OnScreen(Img());
    bool text = false;
    for (int x = 1; x + 1 < shown.width() && !text; ++x)
        for (int y = shown.height() - 20; y + 1 < shown.height(); ++y)
            text = text || shown.pixel(x, y) == 0xFF000000u;
    EXPECT_TRUE(text);
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 3), buffer.pixel(shown.width() / 2, shown.height() / 3))
        << "above the strip the map shows as it is";
}

TEST_F(FitCoordinatesTest, TurningTheChoiceOnAndOffLoadsTheDocumentAgain)
{
    const QString path = UtmSquare();
    ASSERT_TRUE(form->LoadFile(path));
    const QString title = form->windowTitle();
    const QImage wrapped = PaintedBuffer();
    const MapView wrappedView = form->View();

    FitAction()->trigger();
    EXPECT_TRUE(form->FitCoordinates());
    ASSERT_NE(form->DataSet(), nullptr);
    EXPECT_EQ(form->DataSet()->CoordinateExponent(), 2);
    EXPECT_FALSE(form->DataSet()->CoordinatesWrap());
    EXPECT_EQ(form->windowTitle(), title);
    // Fitted to the square in hundredths of a metre, 5e7..6e7 by 4e8..4.1e8.
    EXPECT_EQ(form->View().CenterX, 55000000);
    EXPECT_EQ(form->View().CenterY, 405000000);
    EXPECT_DOUBLE_EQ(form->View().Scale, static_cast<double>(Img()->height()) / 10000000);
    const QImage fitted = PaintedBuffer();
    EXPECT_EQ(fitted.pixel(fitted.width() / 2, fitted.height() / 2), White) << "the square in the middle";
    EXPECT_EQ(fitted.pixel(2, fitted.height() / 2), MapBackgroundColor) << "the box is wider than the square";
    EXPECT_NE(fitted, wrapped);
    ExpectBufferShownAsItIs();
    EXPECT_NE(BottomLeftOnScreen(), NoteStrip);

    FitAction()->trigger();
    EXPECT_FALSE(form->FitCoordinates());
    EXPECT_EQ(form->DataSet()->CoordinateExponent(), 6);
    EXPECT_TRUE(form->DataSet()->CoordinatesWrap());
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_TRUE(SameView(form->View(), wrappedView));
    EXPECT_EQ(PaintedBuffer(), wrapped);
    EXPECT_EQ(BottomLeftOnScreen(), NoteStrip);
}

TEST_F(FitCoordinatesTest, TheChoiceIsRememberedOnceTheUserChangesIt)
{
    const QString path = UtmSquare();
    struct Step {
        QStringList arguments;
        bool trigger;     // the user turns the choice over
        bool onAtStart;
        int exponent;     // of the document loaded at start
    };
    const Step steps[] = {
        {{path}, false, false, 6},                       // a first start: off
        {{path, "--fit-coordinates"}, false, true, 2},   // the option: on for one start
        {{path}, true, false, 6},                        // still off; the user turns it on
        {{path}, true, true, 2},                         // remembered; the user turns it off
        {{path}, false, false, 6},                       // remembered off
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        Open(s.arguments);
        EXPECT_EQ(form->FitCoordinates(), s.onAtStart);
        EXPECT_EQ(FitAction()->isChecked(), s.onAtStart);
        ASSERT_NE(form->DataSet(), nullptr);
        EXPECT_EQ(form->DataSet()->CoordinateExponent(), s.exponent);
        if (s.trigger)
            FitAction()->trigger();
    }
}

TEST_F(FitCoordinatesTest, AReloadFailsAsAnOpenOfTheSamePath)
{
    const QString path = UtmSquare();
    ASSERT_TRUE(form->LoadFile(path));
    ASSERT_TRUE(QFile::remove(path));
    FitAction()->trigger();
    EXPECT_EQ(messages, QStringList{"File \"" + path + "\" does not exist"});
    ASSERT_NE(form->DataSet(), nullptr) << "the open document stays";
    EXPECT_EQ(form->DataSet()->CoordinateExponent(), 6);
}

TEST_F(FitCoordinatesTest, TheCommandLineOptionFollowsTheFile)
{
    const QString path = UtmSquare();
    Open({path, "--fit-coordinates"});
    EXPECT_TRUE(form->FitCoordinates());
    EXPECT_TRUE(FitAction()->isChecked());
    ASSERT_NE(form->DataSet(), nullptr);
    EXPECT_EQ(form->DataSet()->CoordinateExponent(), 2);
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + path + "] [Shape File Type: Polygons]");

    Open({path});
    EXPECT_FALSE(form->FitCoordinates());
    ASSERT_NE(form->DataSet(), nullptr);
    EXPECT_EQ(form->DataSet()->CoordinateExponent(), 6);

    // The first argument names the file, whatever it says.
    Open({"--fit-coordinates", path});
    EXPECT_FALSE(form->FitCoordinates());
    EXPECT_EQ(messages, QStringList{"File \"--fit-coordinates\" does not exist"});
}

} // namespace
} // namespace quenby::test
