// Leafing through a folder or an archive, the recent files and the Open dialog's folder.
#include "support/form_fixture.h"

#include "support/zip_writer.h"

#include "app/neighbour_shapefiles.h"
#include "app/quenby_application.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace quenby::test {
namespace {

// Checks how the window moves between the shapefiles of a folder or an archive, what it remembers
// of the files opened, and where its Open dialog starts. The first tests call the ordering and
// neighbour functions directly, on bare names or on files written to a temporary directory. The
// later ones drive the whole window by keys, menu actions and direct calls, and read the outcome
// mainly from its title. Their fixtures build on one another, so the three part files written for
// leafing also serve the tests of the recent files. The shapes hardly matter here, so a unit
// square does for nearly every file.
std::vector<std::uint8_t> SquareAt(double x)
{
    MainFileBuilder shapes;
    shapes.Polygon({0}, {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}});
    return shapes.Bytes();
}

// The neighbour functions take and return paths as bytes, while the temporary directory hands out
// std::string.
QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Digits compare by value, so 9 comes before 10, and that decides before any later letter: zone9_w
// stands before zone10_e although w follows e. Case counts only between names otherwise alike;
// compared byte by byte, Zone11 would come first in its row instead of last.
TEST(ShapefileNameOrderTest, NumbersAsNumbersAndCaseAsALesserDifference)
{
    // Each row: names in the order a user expects.
    const std::vector<std::vector<QByteArray>> rows = {
        {"roads2.shp", "roads9.shp", "roads10.shp", "roads100.shp"},
        {"Roads1.shp", "roads2.shp", "Roads10.shp"},
        {"a2.shp", "B1.shp", "c.shp"},
        {"map 2.shp", "map 10.shp", "map b.shp"},
        {"zone9_w.shp", "zone10_e.shp", "Zone11.shp"},
    };
    for (const std::vector<QByteArray>& row : rows) {
        SCOPED_TRACE(row.front().toStdString());
        std::vector<QByteArray> sorted = row;
        // Reversed first, so that the sort has to move the names; a comparison that called all
        // names equal could otherwise leave the row as it was and pass.
        std::reverse(sorted.begin(), sorted.end());
        std::sort(sorted.begin(), sorted.end(), ShapefileNameLess);
        EXPECT_EQ(sorted, row);
    }
    // Names alike but for case are still two places, one way round.
    EXPECT_NE(ShapefileNameLess("a.shp", "A.shp"), ShapefileNameLess("A.shp", "a.shp"));
    // std::sort requires that no name be less than itself.
    EXPECT_FALSE(ShapefileNameLess("a.shp", "a.shp"));
}

class NeighbourShapefilesTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(NeighbourShapefilesTest, MainFilesOfTheFolderInNameOrder)
{
    // Only A1.shp, b9.SHP and b10.shp count: the extension matches in either case but must be
    // whole, which rules out c.shpx.
    for (const char* name : {"b10.shp", "b9.SHP", "A1.shp", "a1.dbf", "notes.txt", "all.zip", "c.shpx"})
        dir.Write(name, SquareAt(0));
    // A directory whose name ends in .shp must not be listed as a shapefile.
    std::filesystem::create_directory(dir.Path() / "folder.shp");
    const std::string folder = dir.Path().string() + "/";
    EXPECT_EQ(NeighbourShapefiles(Bytes(folder + "b9.SHP")),
              (std::vector<QByteArray>{Bytes(folder + "A1.shp"), Bytes(folder + "b9.SHP"), Bytes(folder + "b10.shp")}));

    // The second argument is the direction, +1 for the following name and -1 for the one before.
    // At either end the result is empty; the order does not wrap round.
    EXPECT_EQ(NeighbourShapefile(Bytes(folder + "b9.SHP"), +1), Bytes(folder + "b10.shp"));
    EXPECT_EQ(NeighbourShapefile(Bytes(folder + "b9.SHP"), -1), Bytes(folder + "A1.shp"));
    EXPECT_EQ(NeighbourShapefile(Bytes(folder + "b10.shp"), +1), std::nullopt) << "the last";
    EXPECT_EQ(NeighbourShapefile(Bytes(folder + "A1.shp"), -1), std::nullopt) << "the first";
    // A file gone since it was opened still has its place in the order.
    EXPECT_EQ(NeighbourShapefile(Bytes(folder + "b5.shp"), +1), Bytes(folder + "b9.SHP"));
    // b5 is not on disk, yet it sorts between A1 and b9, so both directions give an answer.
    EXPECT_EQ(NeighbourShapefile(Bytes(folder + "b5.shp"), -1), Bytes(folder + "A1.shp"));
}

TEST_F(NeighbourShapefilesTest, AFolderOfOneShapefileHasNoOther)
{
    const std::string only = dir.Write("only.shp", SquareAt(0));
    // The table beside the shapefile shares its base name but is no neighbour, so both directions
    // stay empty.
    dir.Write("only.dbf", DbfFile({{"NAME", 'C', 4}}, {{"x"}}));
    EXPECT_EQ(NeighbourShapefile(Bytes(only), +1), std::nullopt);
    EXPECT_EQ(NeighbourShapefile(Bytes(only), -1), std::nullopt);
}

TEST_F(NeighbourShapefilesTest, RelativePathsStayRelative)
{
    dir.Write("r1.shp", SquareAt(0));
    dir.Write("r2.shp", SquareAt(0));
    // The current directory belongs to the whole process. It is put back before the result is
    // checked, so that neither the outcome nor a later test depends on it.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path().string())));
    const std::optional<QByteArray> next = NeighbourShapefile("r1.shp", +1);
    QDir::setCurrent(before);
    EXPECT_EQ(next, QByteArray("r2.shp"));
}

TEST_F(NeighbourShapefilesTest, MembersOfTheWholeArchiveInNameOrder)
{
    // The members are stored out of name order, so the result cannot come from the archive's
    // directory as it stands. Those in subfolders are listed too, under the archive's path
    // followed by their own, while the __MACOSX entry is left out despite its .shp ending.
    const std::string archive =
        dir.Write("maps.zip", ZipArchiveBytes({Stored("b/2.shp", SquareAt(0)), Deflated("a10.shp", SquareAt(0)),
                                               Stored("__MACOSX/._a9.shp", {1, 2}), Stored("a9.SHP", SquareAt(0)),
                                               Stored("readme.txt", {'x'})}));
    EXPECT_EQ(NeighbourShapefiles(Bytes(archive + "/a10.shp")),
              (std::vector<QByteArray>{Bytes(archive + "/a9.SHP"), Bytes(archive + "/a10.shp"), Bytes(archive + "/b/2.shp")}));
    EXPECT_EQ(NeighbourShapefile(Bytes(archive + "/a10.shp"), +1), Bytes(archive + "/b/2.shp"));
    EXPECT_EQ(NeighbourShapefile(Bytes(archive + "/b/2.shp"), +1), std::nullopt);
}

// The window: a folder of three shapefiles with tables, so that the grid is shown.
class LeafThroughTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // In name order these are Part1, part2 and part10, which is neither the order of writing
        // nor that of the bytes. Each table has a single record holding the file's own name, so a
        // grid cell tells which table is loaded.
        for (const char* name : {"part10", "part2", "Part1"}) {
            dir.Write(std::string(name) + ".shp", SquareAt(0));
            dir.Write(std::string(name) + ".dbf", DbfFile({{"NAME", 'C', 8}}, {{name}}));
        }
    }
    QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }
    // The caption expected for a loaded polygon file; comparing it whole checks both the path and
    // the shape type.
    QString Title(const QString& path) const { return "Quenby - [" + path + "] [Shape File Type: Polygons]"; }
    // A test may set a sink that captures its own local list by reference. The application object
    // is not part of the fixture, so the sink is cleared here lest a later error be written to a
    // list that no longer exists.
    void TearDown() override { static_cast<QuenbyApplication*>(qApp)->SetErrorSink({}); }
};

TEST_F(LeafThroughTest, CtrlPageDownAndUpWithTheFocusOnTheGridOrTheMap)
{
    ASSERT_TRUE(form->LoadFile(Path("part2.shp")));
    // Focus can arrive through the event loop some time after the load, so the test waits up to
    // five seconds before sending keys.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Grid()->hasFocus(); }, 5000));
    QTest::keyClick(Grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(Path("part10.shp")));
    // The title alone would not show that the table was exchanged along with the shapes; the cell
    // does.
    EXPECT_EQ(form->grdDrawCell(0, 1), QStringLiteral("part10"));
    QTest::keyClick(Grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(Path("part10.shp"))) << "the last: nothing happens";

    QTest::keyClick(Grid(), Qt::Key_Tab);
    ASSERT_TRUE(Img()->hasFocus());
    // All three files hold the same square, so the view fitted to part10 must also be the one
    // found after leafing back to Part1.
    const MapView fitted = form->View();
    QTest::keyClick(Img(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(Path("part2.shp")));
    QTest::keyClick(Img(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(Path("Part1.shp")));
    QTest::keyClick(Img(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(Path("Part1.shp"))) << "the first: nothing happens";
    EXPECT_TRUE(SameView(form->View(), fitted)) << "each file fitted as File > Open fits it";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LeafThroughTest, PlainPageKeysStayTheGrids)
{
    MainFileBuilder many;
    std::vector<std::vector<std::string>> rows;
    // A hundred rows leave the grid room to move by a page. The name part5 has a neighbour on both
    // sides, part2 and part10, so a plain page key taken for leafing would show in the title.
    for (int i = 0; i < 100; ++i) {
        many.Point({i * 1.0, 0});
        rows.push_back({std::to_string(i)});
    }
    const QString path = Write("part5", many, DbfFile({{"N", 'C', 3}}, rows));
    ASSERT_TRUE(form->LoadFile(path));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Grid()->hasFocus(); }, 5000));
    const int row = Grid()->Row();
    QTest::keyClick(Grid(), Qt::Key_PageDown);
    EXPECT_GT(Grid()->Row(), row);
    QTest::keyClick(Grid(), Qt::Key_PageUp);
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + path + "] [Shape File Type: Points]");
}

TEST_F(LeafThroughTest, NothingWithoutADocumentAndAFailedFileIsPassedOnFrom)
{
    QTest::keyClick(Grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));

    // A shapefile's header is 100 bytes long, so 99 bytes cannot hold one. The name part3 places
    // the file between part2 and part10.
    const QString broken = QString::fromStdString(dir.Write("part3.shp", std::string(99, '\0')));
    QStringList errors;
    // This error is collected through the application's sink, and the wait further down allows for
    // its arriving after the click has returned.
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink([&](const QString& text) { errors << text; });
    ASSERT_TRUE(form->LoadFile(Path("part2.shp")));
    form->NextShapefile1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
    EXPECT_EQ(errors, QStringList{broken + " has an incorrect structure"}) << "the error of File > Open";
    EXPECT_EQ(form->DataSet(), nullptr);
    // No document is open after the failure, but the window still stands at part3, so the next
    // step leads to part10 rather than back to the damaged file.
    form->NextShapefile1Click();
    EXPECT_EQ(form->windowTitle(), Title(Path("part10.shp"))) << "the user goes on past a damaged file";

    // Closing, unlike a failed load, gives up the place in the folder.
    Part<QAction>("Close1")->trigger();
    form->PreviousShapefile1Click();
    EXPECT_EQ(form->DataSet(), nullptr) << "closed: nothing to leaf from";
}

TEST_F(LeafThroughTest, ThroughTheShapefilesOfAnArchive)
{
    const QString archive = QString::fromStdString(dir.Write(
        "maps.zip", ZipArchiveBytes({Stored("roads10.shp", SquareAt(0)), Deflated("inner/Roads2.shp", SquareAt(0)),
                                     Stored("lakes.shp", SquareAt(0))})));
    // The chooser answers with an index from 0, so 1 picks inner/Roads2.shp, the second member
    // written.
    form->SetArchiveChooser([](const QString&, const QList<ArchiveChoice>&) { return std::optional<int>(1); });
    ASSERT_TRUE(form->LoadFile(archive));
    EXPECT_EQ(form->windowTitle(), Title(archive + "/inner/Roads2.shp"));
    // Whole member paths are compared, folder included: inner/Roads2.shp, lakes.shp, roads10.shp.
    // Leafing does not stop at the member's own folder.
    QTest::keyClick(Grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(archive + "/lakes.shp"));
    QTest::keyClick(Grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(archive + "/roads10.shp"));
    QTest::keyClick(Grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->windowTitle(), Title(archive + "/roads10.shp"));
    form->PreviousShapefile1Click();
    form->PreviousShapefile1Click();
    EXPECT_EQ(form->windowTitle(), Title(archive + "/inner/Roads2.shp"));
}

TEST_F(LeafThroughTest, TheMenuHoldsTheCommandsWithTheirKeys)
{
    auto* next = Part<QAction>("NextShapefile1");
    auto* previous = Part<QAction>("PreviousShapefile1");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    const QList<QAction*> file = Part<QMenu>("File1")->actions();
    // Only the relative order is checked, so other entries may stand between these four.
    EXPECT_LT(file.indexOf(Part<QAction>("Open1")), file.indexOf(next));
    EXPECT_LT(file.indexOf(next), file.indexOf(previous));
    EXPECT_LT(file.indexOf(previous), file.indexOf(Part<QAction>("Close1")));
}

// What the window remembers of the files opened, across two window lifetimes.
class RecentFilesTest : public LeafThroughTest {
protected:
    QMenu* Recent() const { return Part<QMenu>("RecentFiles1"); }
    QStringList RecentTexts() const
    {
        // Texts in menu order, to compare what the user sees with the list the form keeps.
        QStringList texts;
        for (QAction* action : Recent()->actions())
            texts << action->text();
        return texts;
    }
};

TEST_F(RecentFilesTest, FirstStartHasAnEmptyDisabledMenuAndTheDialogsOwnFolder)
{
    ASSERT_NE(Recent(), nullptr);
    EXPECT_FALSE(Recent()->isEnabled());
    EXPECT_TRUE(Recent()->actions().isEmpty());
    // An empty folder means that the form has no preference and leaves the choice to the dialog.
    EXPECT_TRUE(form->OpenDialogFolder().isEmpty());
    EXPECT_TRUE(form->RecentFiles().isEmpty());
}

TEST_F(RecentFilesTest, TheLastTenLatestFirstWithoutDuplicatesKeptForTheNextStart)
{
    std::vector<QString> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(QString::fromStdString(dir.Write("f" + std::to_string(i) + ".shp", SquareAt(i))));
    for (const QString& path : paths)
        ASSERT_TRUE(form->LoadFile(path));
    // Loading f5 a second time moves it to the front instead of adding another entry. The ten are
    // then f5, f11, f10, f9, f8, f7, f6, f4, f3 and f2, while f0 and f1 have dropped out.
    ASSERT_TRUE(form->LoadFile(paths[5]));
    QByteArrayList expected{QFile::encodeName(paths[5])};
    for (int i = 11; expected.size() < 10; --i)
        if (i != 5)
            expected << QFile::encodeName(paths[static_cast<std::size_t>(i)]);
    EXPECT_EQ(form->RecentFiles(), expected);
    EXPECT_EQ(RecentTexts().size(), 10);
    EXPECT_EQ(RecentTexts().front(), paths[5]);

    Open({}); // the window closed, and started again
    EXPECT_EQ(form->RecentFiles(), expected);
    ASSERT_TRUE(Recent()->isEnabled());
    // Entry 1 is f11, behind f5. Opening it from the menu moves it to the front like any other
    // load.
    Recent()->actions().at(1)->trigger();
    EXPECT_EQ(form->windowTitle(), Title(paths[11]));
    EXPECT_EQ(form->RecentFiles().front(), QFile::encodeName(paths[11]));
}

TEST_F(RecentFilesTest, AnArchiveMemberByItsArchivePathAndRelativePathsMadeAbsolute)
{
    const QString archive = QString::fromStdString(
        dir.Write("maps.zip", ZipArchiveBytes({Stored("inner/a.shp", SquareAt(0)), Stored("b.shp", SquareAt(0))})));
    form->SetArchiveChooser([](const QString&, const QList<ArchiveChoice>&) { return std::optional<int>(0); });
    ASSERT_TRUE(form->LoadFile(archive));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path().string())));
    const bool loaded = form->LoadFile(QStringLiteral("part2.shp"));
    // Restored before the assertion, which would leave the test early on a failed load and keep
    // the process in the temporary directory.
    QDir::setCurrent(before);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(form->RecentFiles(), (QByteArrayList{QFile::encodeName(Path("part2.shp")), QFile::encodeName(archive + "/inner/a.shp")}));
    // The stored path already names the member, so the chooser has nothing to decide.
    form->RecentFile1Click(form->RecentFiles().at(1));
    EXPECT_EQ(form->windowTitle(), Title(archive + "/inner/a.shp")) << "opened without asking again";
}

TEST_F(RecentFilesTest, AMissingOneIsDroppedWhenChosenWithTheMessageOfAMissingFile)
{
    const QString gone = QString::fromStdString(dir.Write("gone.shp", SquareAt(0)));
    ASSERT_TRUE(form->LoadFile(gone));
    ASSERT_TRUE(form->LoadFile(Path("part2.shp")));
    // part2 was loaded later, so the missing file is entry 1. It is still listed after the restart
    // and goes only when it is chosen.
    std::filesystem::remove(dir.File("gone.shp"));
    Open({});
    Recent()->actions().at(1)->trigger();
    EXPECT_EQ(messages, QStringList{"File \"" + gone + "\" does not exist"});
    EXPECT_EQ(form->RecentFiles(), QByteArrayList{QFile::encodeName(Path("part2.shp"))});
    EXPECT_EQ(RecentTexts(), QStringList{Path("part2.shp")});
    EXPECT_EQ(form->DataSet(), nullptr);
}

TEST_F(RecentFilesTest, TheOpenDialogStartsInTheDocumentsFolderElseTheLastOneUsed)
{
    const std::filesystem::path sub = dir.Path() / "sub";
    std::filesystem::create_directory(sub);
    const QString inSub = QString::fromStdString(dir.Write("sub/s.shp", SquareAt(0)));
    const QString archive = QString::fromStdString(dir.Write("sub/one.zip", ZipArchiveBytes({Stored("deep/x.shp", SquareAt(0))})));
    ASSERT_TRUE(form->LoadFile(Path("part2.shp")));
    EXPECT_EQ(form->OpenDialogFolder(), QString::fromStdString(dir.Path().string()));
    ASSERT_TRUE(form->LoadFile(archive));
    EXPECT_EQ(form->OpenDialogFolder(), QString::fromStdString(sub.string())) << "the archive's folder";

    // What the dialog shows when it opens.
    auto* dialog = Part<QFileDialog>("OpenDlg");
    QString shown;
    // Set before the action is triggered, because the dialog runs its own event loop inside
    // trigger(). The timer fires in that loop, reads the folder and closes the dialog; without it
    // the test would wait there for a user.
    QTimer::singleShot(0, dialog, [&] {
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    Part<QAction>("Open1")->trigger();
    EXPECT_EQ(shown, QString::fromStdString(sub.string()));

    ASSERT_TRUE(form->LoadFile(inSub));
    Part<QAction>("Close1")->trigger();
    EXPECT_EQ(form->OpenDialogFolder(), QString::fromStdString(sub.string())) << "no document: the last folder";
    Open({});
    EXPECT_EQ(form->OpenDialogFolder(), QString::fromStdString(sub.string())) << "remembered";
    // The remembered folder is looked for when it is asked for, so its removal shows without
    // another restart.
    std::filesystem::remove_all(sub);
    EXPECT_TRUE(form->OpenDialogFolder().isEmpty()) << "gone: the dialog's own choice";
}

} // namespace
} // namespace quenby::test
