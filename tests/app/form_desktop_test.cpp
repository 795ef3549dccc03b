// The window among the desktop's programs: files dropped on it, the wait cursor while a file
// loads, its icon.
#include "support/form_fixture.h"
#include "support/zip_writer.h"

#include "app/quenby_application.h"
#include "esri/load_errors.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

namespace quenby::test {
namespace {

class DesktopTest : public FormTest {
protected:
    // The sink belongs to the application, which outlives each test. A sink set in a test holds a
    // reference to that test's local list, so it is cleared before a later error could call it.
    void TearDown() override { static_cast<QuenbyApplication*>(qApp)->SetErrorSink({}); }

    // The defaults are those of a refused drag, and DragOntoTheMap overwrites them with what each
    // event reports.
    struct DragAnswers {
        bool enterAccepted = false;
        bool moveAccepted = false;
        bool dropAccepted = false;
        Qt::DropAction dropAction = Qt::IgnoreAction;
    };

    // Drags data from another program over the map box and drops it there, through the
    // window as the window system delivers a drag; the source offers a copy and a move.
    DragAnswers DragOntoTheMap(const QMimeData& data)
    {
        // The events go to the top-level window, so the centre of the map box is converted to the
        // form's coordinates.
        const QPointF where = Img()->mapTo(form.get(), Img()->rect().center());
        // With both actions on offer, the action reported after the drop is the form's own choice.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        DragAnswers answers;
        // Enter, move and drop follow the order of a real drag. All three are sent even if the
        // first is refused, so a test can check each answer on its own.
        QDragEnterEvent enter(where.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &enter);
        answers.enterAccepted = enter.isAccepted();
        QDragMoveEvent move(where.toPoint() + QPoint(5, 5), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &move);
        answers.moveAccepted = move.isAccepted();
        QDropEvent drop(where + QPointF(5, 5), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &drop);
        answers.dropAccepted = drop.isAccepted();
        answers.dropAction = drop.dropAction();
        return answers;
    }

    static QUrl Local(const QString& path) { return QUrl::fromLocalFile(path); }
};

TEST_F(DesktopTest, OneDroppedShapefileOrArchiveOpensAsFileOpenWould)
{
    const QString squares = SquaresWithoutTable();
    const QString upper = QString::fromStdString(dir.Write("UPPER.SHP", MainFileBuilder().Point({1, 1}).Bytes()));
    struct Case {
        QString path;
        QString title;
    };
    // The archive holds a single shapefile, so the drop opens it without a question. Its
    // upper-case extension, like that of UPPER.SHP, must be recognised too.
    const QString zip = QString::fromStdString(
        dir.Write("Archive.ZIP", ZipArchiveBytes({Deflated("in/p.shp", MainFileBuilder().Point({1, 1}).Bytes())})));
    const Case cases[] = {
        {squares, "Quenby - [" + squares + "] [Shape File Type: Polygons]"},
        {upper, "Quenby - [" + upper + "] [Shape File Type: Points]"},
        {zip, "Quenby - [" + zip + "/in/p.shp] [Shape File Type: Points]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QMimeData data;
        data.setUrls({Local(c.path)});
        const DragAnswers answers = DragOntoTheMap(data);
        EXPECT_TRUE(answers.enterAccepted);
        EXPECT_TRUE(answers.moveAccepted);
        EXPECT_TRUE(answers.dropAccepted);
        EXPECT_EQ(answers.dropAction, Qt::CopyAction) << "a move would take the file from its folder";
        // The load may finish after the drop has been answered, so the title is waited for rather
        // than read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == c.title; }, 5000)) << form->windowTitle().toStdString();
        EXPECT_NE(form->DataSet(), nullptr);
    }

    // The errors of the load are those of File > Open, and reach the error box.
    QStringList errors;
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink([&](const QString& text) { errors << text; });
    // These 99 bytes are one short of the 100-byte header that a shapefile starts with.
    const QString broken = QString::fromStdString(dir.Write("broken.shp", Bytes().Repeat(0, 99)));
    const QString missing = QString::fromStdString(dir.File("missing.shp"));
    for (const QString& path : {broken, missing}) {
        QMimeData data;
        data.setUrls({Local(path)});
        // Accepting a drop says nothing about the load: both files are taken, and one of them does
        // not even exist.
        EXPECT_TRUE(DragOntoTheMap(data).dropAccepted);
    }
    // The two failures arrive by different routes, the damaged file through the error sink and the
    // missing one as a message, so the wait needs both lists to be filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty() && !messages.isEmpty(); }, 5000));
    EXPECT_EQ(errors, QStringList{broken + " has an incorrect structure"});
    EXPECT_EQ(messages, QStringList{"File \"" + missing + "\" does not exist"});
    EXPECT_EQ(form->DataSet(), nullptr);
}

TEST_F(DesktopTest, AnyOtherDragIsRefused)
{
    const QString a = SquaresWithoutTable();
    const QString b = SquaresWithTable();
    const QString text = QString::fromStdString(dir.Write("notes.txt", "not a map"));
    struct Case {
        const char* what;
        QList<QUrl> urls;
    };
    // Each case breaks one condition: a single file, a known extension, a local path, a URL at
    // all.
    const Case cases[] = {
        {"two shapefiles", {Local(a), Local(b)}},
        {"a text file", {Local(text)}},
        {"a shapefile on a web server", {QUrl(QStringLiteral("https://example.org/roads.shp"))}},
        {"no file at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        // The text is the path of a shapefile that would open, which shows that a path dragged as
        // plain text does not count as a file.
        if (c.urls.isEmpty())
            data.setText(a);
        else
            data.setUrls(c.urls);
        const DragAnswers answers = DragOntoTheMap(data);
        EXPECT_FALSE(answers.enterAccepted);
        EXPECT_FALSE(answers.moveAccepted);
        EXPECT_FALSE(answers.dropAccepted);
    }
    // A load queued by mistake would run here, before the title and the document are checked.
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));
    EXPECT_EQ(form->DataSet(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DesktopTest, TheWaitCursorShowsWhileAFileLoads)
{
    // The title is set in the middle of a load; what the cursor is then is what the user sees.
    struct CursorAtTitle : QObject {
        // Stays empty if the title never changes, and an empty optional does not equal WaitCursor,
        // so the test cannot pass without a title change having been seen.
        std::optional<Qt::CursorShape> shape;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Qt sends this event from within setWindowTitle, so the cursor is read while the load
            // is still under way. With no override cursor set, the arrow is recorded.
            if (event->type() == QEvent::WindowTitleChange)
                shape = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            // False lets the event go on to the form, which is watched without being disturbed.
            return false;
        }
    } watch;
    form->installEventFilter(&watch);
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    EXPECT_EQ(watch.shape, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "back once the load is done";

    const QString broken = QString::fromStdString(dir.Write("broken.shp", Bytes().Repeat(0, 99)));
    // Called directly, LoadFile lets the exception out to its caller. The wait cursor must be
    // taken back on that path too, as well as when the load returns false for the missing file
    // below.
    EXPECT_THROW(form->LoadFile(broken), EStructureError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "back after a failed load";

    EXPECT_FALSE(form->LoadFile(QString::fromStdString(dir.File("missing.shp"))));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    form->removeEventFilter(&watch);
}

TEST_F(DesktopTest, WindowShowsTheApplicationIcon)
{
    if (!QFile::exists(QStringLiteral(":/icons/quenby.svg")))
        GTEST_SKIP() << "built without the icon file";
    const QImage icon = form->windowIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull()) << "Qt's SVG plugin draws it";
    // Counts the pixels that are not fully transparent. The icon passes with at least 65 of the
    // 256, more than a quarter of the square.
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            opaque += qAlpha(icon.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 16 * 16 / 4) << "a drawing, not an empty square";
}

} // namespace
} // namespace quenby::test
