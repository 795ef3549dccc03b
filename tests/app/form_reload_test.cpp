// Loads of files that have not changed, and what the window keeps between starts and loads:
// View > Keep view and its geometry.
#include "support/form_fixture.h"
#include "support/zip_writer.h"

#include "view/keyboard_navigation.h"
#include "view/map_picture.h"

#include "app/filter_bar.h"
#include "app/size_move_debounce.h"
#include "app/table_tools.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSplitterHandle>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

namespace quenby::test {
namespace {

// Three unit squares side by side, moved right by shift (the file's size stays), and their
// table, whose first name is firstName (five letters keep its size).
std::vector<std::uint8_t> Squares(double shift = 0)
{
    MainFileBuilder shapes;
    // Square i runs from shift + i to shift + i + 1, and its first corner is repeated to close the
    // ring. With shift 0.5 the middle square covers 1.5 to 2.5. Only the coordinate values change,
    // so the file keeps its length.
    for (int i = 0; i < 3; ++i)
        shapes.Polygon({0}, {{shift + i, 0}, {shift + i + 1, 0}, {shift + i + 1, 1}, {shift + i, 1}, {shift + i, 0}});
    return shapes.Bytes();
}

std::vector<std::uint8_t> Table(const std::string& firstName = "Alpha")
{
    return DbfFile({{"NAME", 'C', 10}}, {{firstName}, {"Beta"}, {"Gamma"}});
}

// Rewrites path with bytes and gives it back the access and modification times it had.
void RewriteKeepingTimes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The times are read before the file is opened for writing, because the write moves the
    // modification time. A failed ASSERT here leaves only this helper; the calling case goes on.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // "r+b" overwrites the file in place: it is the same file and nothing is cut off, so bytes
    // must be as long as the old contents.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
    // Access and modification times can be set back, but the status change time cannot: utimensat
    // itself moves it to the present. That time is what still tells the rewritten file from the
    // old one.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // These two checks guard the premise of the cases: with another size or modification time, a
    // new read would prove nothing about the harder change.
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Public: the cases' changes are functions of the fixture.
class ReloadTest : public FormTest {
public:
    // The base class's SetUp is not called, so each test opens its own window with Open, after the
    // settings of earlier tests are gone. A test that needs a remembered choice has to make it
    // itself.
    void SetUp() override { OpenSettings()->clear(); }
    using FormTest::dir;
    using FormTest::form;
    using FormTest::ResizeClient;
    using FormTest::Splitter;
    using FormTest::WaitForSeriesEnd;

    // The window's series of moves and sizes end when the test says so.
    void HoldSeries()
    {
        auto* debounce = form->findChild<SizeMoveDebounce*>();
        ASSERT_NE(debounce, nullptr);
        // The interval is far longer than a case takes, so the series cannot end by itself between
        // the event and the checks. EndSeries is then what ends it.
        debounce->SetInterval(600000);
    }
    void EndSeries()
    {
        // Moves and sizes reach the window through the window system, some time after they were
        // asked for. So this waits for the series to begin, handles the events still queued so
        // that they join it, and only then finishes it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->Sizing(); }, 5000));
        QApplication::processEvents();
        form->findChild<SizeMoveDebounce*>()->Finish();
        ASSERT_FALSE(form->Sizing());
    }

    std::string Shp() const { return dir.File("squares.shp"); }
    std::string Dbf() const { return dir.File("squares.dbf"); }

    // Writes the squares and their table, and waits until the file system's clock has moved
    // past their times: a change from now on shows in their stamps.
    void WriteSquares()
    {
        dir.Write("squares.shp", Squares());
        dir.Write("squares.dbf", Table());
        WaitPastFileTimes();
    }

    void WaitPastFileTimes()
    {
        // Polls for up to five seconds, as the clock may need another tick before it passes the
        // newest file.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // The coarse clock moves in ticks, as file times commonly do on Linux. The precise
                // clock could already be ahead of a time that the next write would be given again.
                timespec now{};
                ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
                for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                    struct stat status {};
                    // An equal time counts as not yet past, since a change within the same tick
                    // would get the same stamp. With a file at 10 s + 4000000 ns, a clock at that
                    // very value waits and one at 10 s + 8000000 ns passes. Entries that stat
                    // cannot follow, such as a link to itself, are skipped.
                    if (::stat(entry.path().c_str(), &status) == 0 &&
                        (status.st_ctim.tv_sec > now.tv_sec ||
                         (status.st_ctim.tv_sec == now.tv_sec && status.st_ctim.tv_nsec >= now.tv_nsec)))
                        return false;
                }
                return true;
            },
            5000));
    }

    // Worked out anew from the open document and the map box's present size, so call it after the
    // event under test, not before. It needs an open document; value() throws if there is no fit.
    MapView Fitted() const { return FitToDocument(*form->OpenDocument(), Img()->width(), Img()->height(), 0).value(); }

    void SetKeepView(bool on)
    {
        auto* action = Part<QAction>("KeepView1");
        ASSERT_NE(action, nullptr);
        // Triggering flips the choice, and a new window starts with the remembered one. Comparing
        // first makes the helper work from either state.
        if (action->isChecked() != on)
            action->trigger();
        ASSERT_EQ(form->KeepView(), on);
    }
};

TEST_F(ReloadTest, ALoadOfUnchangedFilesKeepsTheDataSetAndAnyChangeReads)
{
    // The order in each round is before, first load, change, second load. The field reads says
    // whether the second load must give a new document object rather than the one already held.
    struct Case {
        const char* what;
        std::function<void(ReloadTest&)> before; // before the first load
        std::function<void(ReloadTest&)> change;
        bool reads;
    };
    const auto nothing = [](ReloadTest&) {};
    const Case cases[] = {
        {"nothing changed", nothing, nothing, false},
        {"main file rewritten, same size, times restored", nothing,
         [](ReloadTest& t) { RewriteKeepingTimes(t.Shp(), Squares(0.5)); }, true},
        {"table rewritten, same size, times restored", nothing,
         [](ReloadTest& t) { RewriteKeepingTimes(t.Dbf(), Table("Omega")); }, true},
        {"main file replaced by a copy of itself", nothing,
         [](ReloadTest& t) {
             // The copy holds the same bytes under a new file identity, so the expected read shows
             // that equal contents alone do not make a file count as unchanged.
             const std::string copy = t.dir.Write("copy.tmp", Squares());
             std::filesystem::rename(copy, t.Shp());
         },
         true},
        {"code-page file added", nothing, [](ReloadTest& t) { t.dir.Write("squares.cpg", "UTF-8"); }, true},
        {"code-page file removed",
         [](ReloadTest& t) {
             t.dir.Write("squares.cpg", "UTF-8");
             t.WaitPastFileTimes();
         },
         [](ReloadTest& t) { std::filesystem::remove(t.dir.File("squares.cpg")); }, true},
        {"table removed", nothing, [](ReloadTest& t) { std::filesystem::remove(t.Dbf()); }, true},
        {"table renamed in case", nothing,
         [](ReloadTest& t) { std::filesystem::rename(t.Dbf(), t.dir.File("squares.DBF")); }, true},
        // The name the loader looks for first; a name matching it ignoring case that is no
        // regular file counts as absent for the loader and here alike.
        {"a companion that cannot be looked at (a link to itself)",
         [](ReloadTest& t) {
             // The relative target is looked up in the link's own directory, so it leads back to
             // itself and stat fails. Nothing changes between the two loads, yet a read is
             // expected: a companion whose state cannot be learned cannot be called unchanged.
             std::filesystem::create_symlink("squares.CPG", t.dir.File("squares.CPG"));
         },
         nothing, true},
    };
    for (const bool activation : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (activation ? ", activation" : ", File > Open"));
            // Every round starts from an empty directory, or a code-page file or link of one case
            // would be a companion in the next. Removing a link takes away the link itself, so the
            // one to itself goes too.
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                std::filesystem::remove(entry.path());
            c.before(*this);
            WriteSquares();
            Open({QString::fromStdString(Shp())});
            // Holding the first document keeps it alive through the second load. A new document
            // therefore cannot get the same address, and comparing the pointers is enough to tell
            // a read from a reuse.
            const std::shared_ptr<const Document> first = form->SharedDocument();
            ASSERT_NE(first, nullptr);
            c.change(*this);
            // Both ways into a load are tried: the activation loads the file the window was opened
            // with, File > Open the path it is given.
            if (activation)
                form->FormActivate();
            else
                form->OpenFile(QString::fromStdString(Shp()));
            ASSERT_NE(form->SharedDocument(), nullptr);
            EXPECT_EQ(form->SharedDocument() != first, c.reads);
            // Either way the load's other steps ran: title, grid and the fitted view.
            EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Quenby - [")));
            // Once the table is removed there are no attributes to show. Otherwise the grid has
            // four rows, the header and three records.
            if (form->SharedDocument()->DataSet().HasAttributes()) {
                EXPECT_EQ(Grid()->RowCount(), 4);
            }
            EXPECT_TRUE(SameView(form->View(), Fitted()));
            EXPECT_TRUE(messages.isEmpty());
        }
    }
}

// A shapefile inside a zip archive has no files of its own to vouch for it: every load reads it.
TEST_F(ReloadTest, AShapefileInAnArchiveIsReadAgain)
{
    const std::string archive =
        dir.Write("squares.zip", ZipArchiveBytes({Stored("squares.shp", Squares()), Stored("squares.dbf", Table())}));
    WaitPastFileTimes();
    // A member is named by the archive's path followed by its own name, as if the archive were a
    // folder.
    const QString member = QString::fromStdString(archive) + QStringLiteral("/squares.shp");
    Open({member});
    const std::shared_ptr<const Document> first = form->SharedDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(form->LoadFile(member));
    // Nothing was touched between the loads, so the new object comes from the reading rule for
    // archives and not from a change.
    EXPECT_NE(form->SharedDocument(), first);
    EXPECT_TRUE(messages.isEmpty());
}

// The window's remembered View choices all land in the one settings file, whatever the
// application's name.
TEST_F(ReloadTest, EveryRememberedChoiceGoesToTheOneSettingsFile)
{
    Open({});
    const char* const keys[] = {FitCoordinatesSetting, KeepViewSetting, CoordinatesSetting, SmoothEdgesSetting};
    const char* const actions[] = {"FitCoordinates1", "KeepView1", "Coordinates1", "SmoothEdges1"};
    // The settings were cleared, so each choice starts off and one trigger turns it on.
    for (const char* action : actions)
        Part<QAction>(action)->trigger();
    const std::unique_ptr<QSettings> settings = OpenSettings();
    // The default is false, so a key that was never written, or was written to another place,
    // fails the check.
    for (const char* key : keys)
        EXPECT_TRUE(settings->value(QLatin1String(key), false).toBool()) << key;
}

TEST_F(ReloadTest, AnotherChoiceOfCoordinatesReads)
{
    WriteSquares();
    Open({QString::fromStdString(Shp())});
    const std::shared_ptr<const Document> first = form->SharedDocument();
    Part<QAction>("FitCoordinates1")->trigger();
    // The files are unchanged and no load is asked for here. The choice itself leads to a new
    // document, since the one held was read with other options.
    EXPECT_NE(form->SharedDocument(), first);
    EXPECT_TRUE(form->SharedDocument()->DataSet().Options().fitCoordinates);
}

TEST_F(ReloadTest, KeepViewKeepsTheViewThroughMovesSizesSplitterAndActivation)
{
    struct Case {
        const char* what;
        std::function<void(ReloadTest&)> event;
        // Only the activation loads again, and a load clears the selection. A move, a resize or a
        // splitter release merely refits the map, so the selection survives even with Keep view
        // off.
        bool clearsSelectionWhenOff;
    };
    const Case cases[] = {
        {"a move",
         [](ReloadTest& t) {
             t.HoldSeries();
             t.form->windowHandle()->setPosition(t.form->windowHandle()->position() + QPoint(10, 10));
             t.EndSeries();
         },
         false},
        {"a resize", [](ReloadTest& t) {
             t.HoldSeries();
             t.ResizeClient(500);
             t.EndSeries();
         }, false},
        {"a splitter release",
         [](ReloadTest& t) {
             // Handle 1 is the one between the two areas; a QSplitter keeps handle 0 hidden.
             // Dragging it down 40 pixels gives the map a new height, which a refit would answer
             // with another scale.
             QSplitterHandle* handle = t.Splitter()->handle(1);
             QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
             QTest::mouseMove(handle, handle->rect().center() + QPoint(0, 40));
             QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center() + QPoint(0, 40));
         },
         false},
        {"an activation of unchanged files", [](ReloadTest& t) { t.form->FormActivate(); }, true},
    };
    for (const bool keep : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (keep ? ", keep view on" : ", off"));
            OpenSettings()->remove(QLatin1String(WindowGeometrySetting)); // each case starts at the first size
            WriteSquares();
            Open({QString::fromStdString(Shp())});
            SetKeepView(keep);
            // Zooming changes the scale and panning the centre, so a refit would show in both. The
            // assertion before the event makes sure the view really differs from the fitted one;
            // otherwise the two outcomes could not be told apart.
            form->imgKeyStep({MapKeyCommand::ZoomIn});
            form->imgKeyStep({MapKeyCommand::PanRight});
            // Row 0 is the header, so the grid row is the record plus one: Down goes from row 1 to
            // row 2, which is record 1.
            QTest::keyClick(Grid(), Qt::Key_Down);
            ASSERT_EQ(form->Selected(), std::optional<int>(1));
            const MapView before = form->View();
            ASSERT_FALSE(SameView(before, Fitted()));

            c.event(*this);
            if (keep) {
                EXPECT_TRUE(SameView(form->View(), before)) << "centre and scale stay";
                // Centre and scale stay, but the height has to follow the box, which a resize or a
                // splitter drag has changed.
                EXPECT_EQ(form->View().Height, Img()->height());
                EXPECT_EQ(form->Selected(), std::optional<int>(1));
                EXPECT_EQ(Grid()->Row(), 2);
            } else {
                EXPECT_TRUE(SameView(form->View(), Fitted()));
                EXPECT_EQ(form->Selected(), c.clearsSelectionWhenOff ? std::nullopt : std::optional<int>(1));
            }
        }
    }
}

// The grid's sort and filter through an activation that finds the files unchanged: kept with
// the view when Keep view is on; otherwise the new load shows every record in file order, and
// the filter bar no longer shows a condition that is not in force.
TEST_F(ReloadTest, KeepViewKeepsTheSortAndTheFilterThroughAnActivation)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep view on" : "off");
        WriteSquares();
        Open({QString::fromStdString(Shp())});
        SetKeepView(keep);
        form->Table().Sort(0, SortDirection::Descending);
        // The sort may still be running when Sort returns, so it is waited for before the filter
        // is set, and the filter before the grid is used.
        form->Table().WaitForWork();
        Part<QAction>("Filter1")->trigger();
        auto* edit = Part<FilterBar>("FilterBar1")->findChild<QLineEdit*>(QStringLiteral("FilterText"));
        edit->setText(QStringLiteral("NAME <> 'Beta'"));
        QTest::keyClick(edit, Qt::Key_Return);
        form->Table().WaitForWork();
        QTest::keyClick(Grid(), Qt::Key_Down);
        // Descending order gives Gamma, Beta, Alpha, and the filter drops Beta. Down then reaches
        // row 2, Alpha. The selection is the record's number in the file, 0, not its place in the
        // grid.
        ASSERT_EQ(form->Selected(), std::optional<int>(0)) << "the second row: Gamma, Alpha";

        form->FormActivate();
        if (keep) {
            EXPECT_EQ(form->Table().SortColumn(), 0);
            EXPECT_EQ(form->Table().SortOrder(), SortDirection::Descending);
            // The header and the two records that pass the filter.
            EXPECT_EQ(Grid()->RowCount(), 3);
            EXPECT_EQ(Grid()->CellText(0, 1), QStringLiteral("Gamma"));
            EXPECT_EQ(Grid()->CellText(0, 2), QStringLiteral("Alpha"));
            EXPECT_EQ(edit->text(), QStringLiteral("NAME <> 'Beta'"));
            EXPECT_EQ(Part<FilterBar>("FilterBar1")->Status(), QStringLiteral("2 of 3 records"));
            EXPECT_EQ(form->Selected(), std::optional<int>(0));
            EXPECT_EQ(Grid()->Row(), 2);
        } else {
            // Column -1 stands for no sort, and a null Shown for no list of chosen rows: the grid
            // is back to the header and three records in file order.
            EXPECT_EQ(form->Table().SortColumn(), -1);
            EXPECT_EQ(form->Table().Shown(), nullptr);
            EXPECT_EQ(Grid()->RowCount(), 4);
            EXPECT_EQ(Grid()->CellText(0, 1), QStringLiteral("Alpha"));
            EXPECT_EQ(edit->text(), QString());
        }
    }
}

TEST_F(ReloadTest, KeepViewDoesNotKeepTheViewOfChangedFilesOrOfAnOpen)
{
    WriteSquares();
    Open({QString::fromStdString(Shp())});
    SetKeepView(true);
    form->imgKeyStep({MapKeyCommand::ZoomIn});
    QTest::keyClick(Grid(), Qt::Key_Down);
    // The files are unchanged here, so an activation would have kept the view and the selection.
    // Asking for the file by File > Open is what resets both.
    form->OpenFile(QString::fromStdString(Shp()));
    EXPECT_TRUE(SameView(form->View(), Fitted())) << "File > Open shows the whole map";
    EXPECT_EQ(form->Selected(), std::nullopt);

    // The open has just fitted the view, so it is zoomed again; without this the next comparison
    // would hold whatever the activation did.
    form->imgKeyStep({MapKeyCommand::ZoomIn});
    RewriteKeepingTimes(Dbf(), Table("Omega"));
    form->FormActivate();
    EXPECT_TRUE(SameView(form->View(), Fitted())) << "changed files load as a new document";
    EXPECT_EQ(form->OpenDocument()->CellText(0, 1), QStringLiteral("Omega"));
}

TEST_F(ReloadTest, KeepViewIsOffAtFirstAndRememberedOnceChanged)
{
    Open({});
    EXPECT_FALSE(form->KeepView());
    EXPECT_FALSE(Part<QAction>("KeepView1")->isChecked());
    SetKeepView(true);
    // Opening again stands for a new start of the program: the new window can know the choice only
    // from the settings.
    Open({});
    EXPECT_TRUE(form->KeepView());
    EXPECT_TRUE(Part<QAction>("KeepView1")->isChecked());
    SetKeepView(false);
    Open({});
    EXPECT_FALSE(form->KeepView());
}

TEST_F(ReloadTest, TheWindowsGeometryIsRememberedOnceTheUserChangesIt)
{
    Open({});
    EXPECT_EQ(form->ClientWidth(), 647);
    EXPECT_EQ(form->ClientHeight(), 575);
    EXPECT_FALSE(OpenSettings()->contains(QLatin1String(WindowGeometrySetting))) << "the first placement is not the user's";

    ResizeClient(500);
    // The size is taken once the series of size events is over, so that it is the final one the
    // next window is compared with.
    WaitForSeriesEnd();
    const QSize sized = form->size();
    Open({});
    EXPECT_EQ(form->size(), sized);
    EXPECT_EQ(form->ClientHeight(), 500);
}

} // namespace
} // namespace quenby::test
