#include "support/form_fixture.h"

#include "view/map_layers.h"
#include "view/map_painter.h"
#include "app/quenby_application.h"
#include "app/size_move_debounce.h"

#include <QApplication>
#include <QSplitterHandle>
#include <QWindow>

#include <functional>

namespace quenby::test {
namespace {

// Series of window events end only when the test says so.
class SplitTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        debounce = form->findChild<SizeMoveDebounce*>();
        ASSERT_NE(debounce, nullptr);
        debounce->SetInterval(600000);
    }
    void EndSeries()
    {
        ASSERT_TRUE(form->Sizing());
        debounce->Finish();
        ASSERT_FALSE(form->Sizing());
    }

    MapView Fitted() const
    {
        return FitToExtent(*ExtentOf(MapLayers::Of(form->DataSet())), Img()->width(), Img()->height(), 0);
    }
    SizeMoveDebounce* debounce = nullptr;
};

TEST_F(SplitTest, WorkedExampleKeepsTheMapsShare)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    ASSERT_EQ(form->MapAreaHeight(), 402);
    ResizeClient(700);
    EXPECT_TRUE(form->Sizing());
    EXPECT_EQ(form->MapAreaHeight(), 402) << "during the series the attribute area takes the change";
    EXPECT_EQ(form->MapRatio(), 402.0 / 575);
    EndSeries();
    EXPECT_EQ(form->MapAreaHeight(), 489);
    EXPECT_EQ(Map().Buffer()->size(), Img()->size());
    EXPECT_TRUE(SameView(form->View(), Fitted()));
}

TEST_F(SplitTest, AMoveAppliesTheShareAgain)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    Splitter()->setSizes({400, 575 - 400 - 3});
    ASSERT_EQ(form->MapAreaHeight(), 400);
    const QPoint at = form->windowHandle()->position();
    form->windowHandle()->setPosition(at + QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Sizing(); }, 5000));
    EndSeries();
    EXPECT_EQ(form->MapAreaHeight(), 399);
}

// The heights the program sets are applied exactly, even where they leave the attribute area
// less than the 30 pixels a splitter drag keeps.
TEST_F(SplitTest, SharesApplyExactlyWhenTheWindowShrinks)
{
    struct Case {
        int mapHeight, newClientHeight, expected;
    };
    const Case cases[] = {
        {399, 100, 69},
        {540, 300, 281},
        {402, 60, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newClientHeight);
        ResizeClient(575);
        if (form->Sizing())
            EndSeries();
        ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
        Splitter()->setSizes({c.mapHeight, 575 - c.mapHeight - 3});
        ASSERT_EQ(form->MapAreaHeight(), c.mapHeight);
        ResizeClient(c.newClientHeight);
        EndSeries();
        EXPECT_EQ(form->MapAreaHeight(), c.expected);
        EXPECT_EQ(AttributeArea()->height(), c.newClientHeight - c.expected - 3);
    }
}

TEST_F(SplitTest, WithoutTableTheMapTakesTheWholeHeight)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
    ASSERT_EQ(form->MapAreaHeight(), 575);
    ResizeClient(700);
    EndSeries();
    EXPECT_EQ(form->MapAreaHeight(), 700);
}

TEST_F(SplitTest, WithoutDocumentTheHeightsStay)
{
    ResizeClient(700);
    EndSeries();
    EXPECT_EQ(form->MapAreaHeight(), 361);
    EXPECT_EQ(Map().Buffer()->size(), Img()->size());
}

TEST_F(SplitTest, SeveralEventsMakeOneSeries)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    for (int height : {600, 650, 560, 700}) {
        ResizeClient(height);
        EXPECT_TRUE(form->Sizing());
        EXPECT_EQ(form->MapRatio(), 402.0 / 575) << "taken once, at the start";
    }
    EndSeries();
    EXPECT_EQ(form->MapAreaHeight(), 489);
}

TEST_F(SplitTest, SplitterReleaseRefitsAndCollapsesASmallMap)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    QSplitterHandle* handle = Splitter()->handle(1);
    const QPoint middle = handle->rect().center();

    QTest::mousePress(Img(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(Img(), QPoint(150, 80));
    QTest::mouseRelease(Img(), Qt::LeftButton, {}, QPoint(150, 80));
    ASSERT_FALSE(SameView(form->View(), Fitted()));
    QTest::mouseClick(handle, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(SameView(form->View(), Fitted())) << "a release without a move refits too";

    // Dragged up to leave 20 pixels of map: it collapses.
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTest::mouseMove(handle, middle - QPoint(0, 382));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(0, 382));
    EXPECT_EQ(form->MapAreaHeight(), 0);
    EXPECT_TRUE(Map().Buffer()->isNull()) << "a buffer of no height";
    EXPECT_EQ(form->View().Height, 0);
    EXPECT_GT(form->View().Scale, 0);

    // Dragged to the bottom: the attribute area keeps 30 pixels.
    handle = Splitter()->handle(1);
    const QPoint top = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, top);
    QTest::mouseMove(handle, top + QPoint(0, 600));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, top + QPoint(0, 600));
    EXPECT_EQ(AttributeArea()->height(), 30);
}

class ActivationTest : public FormTest {
protected:
    void SetUp() override {}
    void TearDown() override { static_cast<QuenbyApplication*>(qApp)->SetErrorSink({}); }

    // A box of our own takes the activation and gives it back, as a message box does.
    void ModalBoxComesAndGoes()
    {
        QWidget box;
        QApplication::setActiveWindow(&box);
        QApplication::setActiveWindow(form.get());
    }
};

TEST_F(ActivationTest, MissingArgumentIsReportedOncePerActivation)
{
    const QString missing = QString::fromStdString(dir.File("missing.shp"));
    messages.clear();
    form = NewForm(QStringList{missing});
    form->SetMessageSink([this](const QString& text) {
        messages << text;
        ModalBoxComesAndGoes();
    });
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_NE(Map().Buffer(), nullptr);

    // The user goes to another program and comes back: a new activation.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(form.get());
    EXPECT_EQ(messages.size(), 2);
}

// Every activation by the user loads the command-line file; an activation handed back by a box
// or dialog of our own as it closes does not. A box that closes without the focus coming back
// (under X without a window manager it goes nowhere) hands nothing back.
TEST_F(ActivationTest, EveryActivationByTheUserLoadsAndNoneHandedBackByABoxOfOurOwn)
{
    struct Case {
        const char* name;
        std::function<void(QWidget& box, QWidget& other)> steps; // ending with the window active
        int loads;
    };
    const Case cases[] = {
        {"a box closes and hands the activation back",
         [this](QWidget& box, QWidget&) {
             QApplication::setActiveWindow(&box);
             QApplication::setActiveWindow(form.get());
         },
         0},
        {"a box opens another, both close",
         [this](QWidget& box, QWidget& other) {
             QApplication::setActiveWindow(&box);
             QApplication::setActiveWindow(&other);
             QApplication::setActiveWindow(form.get());
         },
         0},
        {"a box closes with the focus going nowhere, then the user comes back",
         [this](QWidget& box, QWidget&) {
             QApplication::setActiveWindow(&box);
             QApplication::setActiveWindow(nullptr);
             QApplication::setActiveWindow(form.get());
         },
         1},
        {"the user goes to another program and comes back",
         [this](QWidget&, QWidget&) {
             QApplication::setActiveWindow(nullptr);
             QApplication::setActiveWindow(form.get());
         },
         1},
    };
    const QString missing = QString::fromStdString(dir.File("missing.shp"));
    form = NewForm(QStringList{missing});
    form->SetMessageSink([this](const QString& text) { messages << text; });
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
    for (const Case& c : cases) {
        const qsizetype before = messages.size();
        {
            QWidget box, other;
            c.steps(box, other);
        }
        EXPECT_EQ(messages.size() - before, c.loads) << c.name;
        // Whatever came before, the user's next activation loads.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(form.get());
        EXPECT_EQ(messages.size() - before, c.loads + 1) << c.name << ", then the user";
    }
}

// The message box of the first activation runs its own event loop, in which the window's first
// series of moves and sizes ends before the buffer exists; once the box is gone, the map box
// shows the background in its frame.
TEST_F(ActivationTest, MapBoxShowsTheBackgroundAfterAMessageAtTheFirstActivation)
{
    const QString missing = QString::fromStdString(dir.File("missing.shp"));
    form = NewForm(QStringList{missing});
    form->SetMessageSink([this](const QString& text) {
        messages << text;
        QTest::qWait(2 * SizeMoveDebounce::IntervalMs);
    });
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    WaitForSeriesEnd();
    ASSERT_EQ(messages.size(), 1);
    const QImage shown = OnScreen(Img());
    EXPECT_EQ(shown.pixel(Img()->width() / 2, Img()->height() / 2), MapBackgroundColor);
    EXPECT_EQ(shown.pixel(0, 0), 0xFF000000u) << "framed";
}

TEST_F(ActivationTest, ErrorOfTheLoadReachesTheErrorBoxAndTheBufferIsMade)
{
    const QString broken = QString::fromStdString(dir.Write("broken.shp", Bytes().Repeat(0, 99)));
    QStringList errors;
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink([&](const QString& text) {
        errors << text;
        ModalBoxComesAndGoes();
    });
    form = NewForm(QStringList{broken});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(errors, QStringList{broken + " has an incorrect structure"});
    EXPECT_EQ(form->DataSet(), nullptr);
    EXPECT_NE(Map().Buffer(), nullptr);

    // A file opened afterwards is drawn.
    ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
    WaitForSeriesEnd();
    EXPECT_EQ(Img()->grab().toImage().pixel(Img()->width() / 2, Img()->height() / 2), 0xFFFFFFFFu);
}

} // namespace
} // namespace quenby::test
