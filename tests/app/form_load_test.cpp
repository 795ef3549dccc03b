/*
 * Drives the main window through loading and closing shapefiles and checks what it then shows:
 * title, map height, grid size, cell texts, messages and pixels. Most tests write a small file set
 * into the test's folder, hand its path to LoadFile and read the outcome back through the form,
 * its grid and its map buffer. LoadFile is seen to end in three ways: true, false with a message,
 * or an exception that leaves the form without a document. Whatever a load or close does not
 * replace stays as it was, so the order of loads within a test matters.
 */
#include "support/form_fixture.h"

#include "app/quenby_application.h"
#include "esri/load_errors.h"
#include "view/map_painter.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

namespace quenby::test {
namespace {

// The defaulted comparison and the stream operator let one EXPECT_EQ check columns, rows and fixed
// rows together, and a failure prints as "3 x 4 fixed 1" instead of raw bytes.
struct GridCounts {
    int cols, rows, fixed;
    friend bool operator==(const GridCounts&, const GridCounts&) = default;
    friend std::ostream& operator<<(std::ostream& out, const GridCounts& c)
    {
        return out << c.cols << " x " << c.rows << " fixed " << c.fixed;
    }
};

class LoadFileTest : public FormTest {
protected:
    GridCounts Counts() const { return {Grid()->ColCount(), Grid()->RowCount(), Grid()->FixedRows()}; }
};

TEST_F(LoadFileTest, StartsWithTitleSizesAndDefaultGrid)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));
    EXPECT_EQ(form->ClientWidth(), 647);
    EXPECT_EQ(form->ClientHeight(), 575);
    EXPECT_EQ(form->MapAreaHeight(), 361);
    EXPECT_EQ(Counts(), (GridCounts{5, 5, 1}));
    EXPECT_EQ(form->DataSet(), nullptr);
    // The map has its buffer before any file is loaded, so the tests below may dereference it
    // without a load of their own.
    ASSERT_NE(Map().Buffer(), nullptr) << "made at the first activation";
    EXPECT_EQ(Map().Buffer()->size(), Img()->size());
    EXPECT_EQ(Map().Buffer()->format(), QImage::Format_RGB32);

    auto* dialog = Part<QFileDialog>("OpenDlg");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"ESRI Shape File (*.shp *.zip)", "All Files (*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("ESRI Shape File (*.shp *.zip)"));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("shp"));
    // AnyFile lets the dialog return a name that does not exist, which leaves it to LoadFile to
    // report a missing file.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
}

TEST_F(LoadFileTest, TitleLayoutAndGridFollowTheDocument)
{
    // Each table has three one-letter texts per record, so a grid filled from it has three
    // columns; the record count is the part that varies.
    const auto table = [](int records) {
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(records), {"x", "y", "z"});
        return DbfFile({{"A", 'C', 4}, {"B", 'C', 4}, {"C", 'C', 4}}, rows);
    };
    struct Case {
        const char* name;
        MainFileBuilder shapes;
        std::optional<std::vector<std::uint8_t>> dbf;
        const char* kind;
        int mapHeight;
        bool attributesShown;
        GridCounts grid;
    };
    // The rows follow the shapes drawn, not the table: one MultiPoint of three points with a
    // single record gives 1 header + 3 = 4 rows, and the Point after the Polygon adds none,
    // leaving 1 + 1 = 2. A Null shape gives one row and no fixed one. The last case has no table
    // and expects 3 x 1 fixed 0, which is the grid left by "unknown", so these two must stay in
    // this order.
    const std::vector<Case> cases = {
        {"polygons", MainFileBuilder().Polygon({0}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}).Point({5, 5}), table(1),
         "Polygons", 402, true, {3, 2, 1}},
        {"lines", MainFileBuilder().Polyline({0}, {{0, 0}, {1, 1}}).Polyline({0}, {{1, 1}, {2, 0}}), table(2), "Lines",
         402, true, {3, 3, 1}},
        {"multipoints", MainFileBuilder().MultiPoint({{0, 0}, {1, 1}, {2, 0}}), table(1), "Points", 402, true,
         {3, 4, 1}},
        {"unknown", MainFileBuilder().Null(), table(1), "Unknown", 402, true, {3, 1, 0}},
        {"no table", MainFileBuilder().Point({1, 2}).Point({3, 4}), std::nullopt, "Points", 575, false, {3, 1, 0}},
    };
    // One form serves all cases without being reopened, so each load also has to undo the title
    // and layout of the one before; the last one hides the attribute area again and gives the map
    // the full 575.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.shapes, c.dbf);
        ASSERT_TRUE(form->LoadFile(path));
        EXPECT_EQ(form->windowTitle(), "Quenby - [" + path + "] [Shape File Type: " + c.kind + "]");
        EXPECT_EQ(form->MapAreaHeight(), c.mapHeight);
        EXPECT_EQ(!AttributeArea()->isHidden(), c.attributesShown);
        EXPECT_EQ(Counts(), c.grid) << "a file without table leaves the grid as it was";
        EXPECT_EQ(Map().Buffer()->size(), Img()->size());
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A table with records but no fields still gets one column, as the grid does after a close. The
// rows are the header plus two points, 3 in all, and both the header and the item cells are empty.
TEST_F(LoadFileTest, TableWithoutFieldsGivesOneEmptyColumn)
{
    const QString path = Write("nofields", MainFileBuilder().Point({0, 0}).Point({1, 1}), DbfFile({}, {{}, {}}));
    ASSERT_TRUE(form->LoadFile(path));
    EXPECT_EQ(Grid()->ColCount(), 1);
    EXPECT_EQ(Grid()->RowCount(), 3);
    EXPECT_EQ(form->grdDrawCell(0, 0), QString());
    EXPECT_EQ(form->grdDrawCell(0, 1), QString());
}

TEST_F(LoadFileTest, MissingFileShowsItsMessageAndChangesNothing)
{
    const QString good = SquaresWithTable();
    ASSERT_TRUE(form->LoadFile(good));
    // Comparing the pointer shows that the very same data set is still in place, not an equal one
    // loaded again.
    const TESRIDataSet* before = form->DataSet();
    const MapView view = form->View();

    // The second path is the test's folder itself: it exists, but is reported as a missing file
    // like the first.
    const QStringList missingPaths{QString::fromStdString(dir.File("nothing.shp")), QString::fromStdString(dir.Path().string())};
    for (const QString& missing : missingPaths) {
        SCOPED_TRACE(missing.toStdString());
        // Cleared in each round so that the comparison with a one-element list also proves that a
        // single message came.
        messages.clear();
        EXPECT_FALSE(form->LoadFile(missing));
        EXPECT_EQ(messages, QStringList{"File \"" + missing + "\" does not exist"});
        EXPECT_EQ(form->DataSet(), before);
        EXPECT_EQ(form->windowTitle(), "Quenby - [" + good + "] [Shape File Type: Polygons]");
        EXPECT_EQ(form->View().CenterX, view.CenterX);
        EXPECT_EQ(form->View().Scale, view.Scale);
    }
}

// Unlike a missing file, which is noticed while the old document is still held, a broken one costs
// the window its document. Title, map height and row count still tell of the good file.
TEST_F(LoadFileTest, StructureErrorLeavesNoDocumentAndTheRestAsItWas)
{
    const QString good = SquaresWithTable();
    ASSERT_TRUE(form->LoadFile(good));
    const QString broken = QString::fromStdString(dir.Write("broken.shp", Bytes().Repeat(0, 100)));
    try {
        // FAIL returns from the test if the load comes back without throwing, so the checks below
        // run after the exception alone.
        form->LoadFile(broken);
        FAIL() << "no error";
    } catch (const EStructureError& error) {
        EXPECT_EQ(std::string(error.what()), broken.toStdString() + " has an incorrect structure");
    }
    EXPECT_EQ(form->DataSet(), nullptr);
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + good + "] [Shape File Type: Polygons]");
    EXPECT_EQ(form->MapAreaHeight(), 402);
    // The header and three squares of the good file still make 4 rows, but with no data set behind
    // them their cells read as empty.
    EXPECT_EQ(Grid()->RowCount(), 4);
    EXPECT_EQ(Grid()->CellText(0, 1), QString()) << "the grid shows empty cells";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LoadFileTest, CloseEmptiesTheGridAndKeepsTitleAndLayout)
{
    // A close without a document is allowed and shrinks the default 5 x 5 grid to a single cell
    // with no fixed row.
    form->Close1Click();
    EXPECT_EQ(Grid()->ColCount(), 1);
    EXPECT_EQ(Grid()->RowCount(), 1);
    EXPECT_EQ(Grid()->FixedRows(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));

    const QString path = SquaresWithTable();
    ASSERT_TRUE(form->LoadFile(path));
    form->Close1Click();
    EXPECT_EQ(form->DataSet(), nullptr);
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + path + "] [Shape File Type: Polygons]");
    EXPECT_EQ(form->MapAreaHeight(), 402);
    EXPECT_FALSE(AttributeArea()->isHidden());
    EXPECT_EQ(Grid()->CellText(0, 0), QString());
}

TEST_F(LoadFileTest, CloseRepaintsTheMapAtOnce)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithoutTable()));
    const QPoint middle(Img()->width() / 2, Img()->height() / 2);
    ASSERT_EQ(OnScreen(Img()).pixel(middle), 0xFFFFFFFFu) << "the polygon";
    // No events are processed between the close and the reading of the screen, so a repaint that
    // was merely queued would still show the white polygon.
    form->Close1Click();
    const QImage shown = OnScreen(Img());
    EXPECT_EQ(shown.pixel(middle), MapBackgroundColor);
    EXPECT_EQ(shown.pixel(0, 0), 0xFF000000u) << "framed";
}

TEST_F(LoadFileTest, ErrorOfALoadFromTheOpenDialogReachesTheErrorBoxOnce)
{
    const QString broken = QString::fromStdString(dir.Write("broken.shp", Bytes().Repeat(0, 99)));
    QStringList errors;
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink([&](const QString& text) { errors << text; });
    auto* dialog = Part<QFileDialog>("OpenDlg");
    // Queued before the action is triggered, because the trigger may not return while the dialog
    // is open; the timer then fires from the event loop running at that moment.
    QTimer::singleShot(0, dialog, [&] {
        dialog->selectFile(broken);
        // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    Part<QAction>("Open1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
    // One more pass through the event queue gives a second report the chance to arrive before the
    // list is compared with exactly one text.
    QApplication::processEvents();
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink({});
    EXPECT_EQ(errors, QStringList{broken + " has an incorrect structure"});
    EXPECT_EQ(form->DataSet(), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));
}

TEST_F(LoadFileTest, CellTextsByRowAndColumn)
{
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(form->grdDrawCell(col, 1), QString()) << "no document";

    // Four items, three records.
    MainFileBuilder shapes;
    shapes.MultiPoint({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const QString path = Write("cells", shapes,
                               DbfFile({{"NAME", 'C', 10}, {"NUM", 'N', 5}}, {{"Alpha", "    1"}, {"Beta", "   22"}, {"Gamma", "  333"}}));
    ASSERT_TRUE(form->LoadFile(path));
    // Four points plus the header make 5 rows although the table has three records; row 4 is thus
    // an item without a record, and its cells must be empty.
    ASSERT_EQ(Grid()->RowCount(), 5);
    struct Case {
        int col, row;
        const char* text;
    };
    // Besides the real cells, these ask for a column past the two fields and for negative indexes,
    // which give an empty text rather than an error. The number is stored as "    1" and expected
    // as "1", without its padding.
    const Case cases[] = {
        {0, 0, "NAME"}, {1, 0, "NUM"}, {0, 1, "Alpha"}, {1, 1, "1"}, {0, 3, "Gamma"}, {1, 3, "333"},
        {0, 4, ""},     {1, 4, ""},    {2, 1, ""},      {-1, 1, ""}, {0, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form->grdDrawCell(c.col, c.row), QString::fromLatin1(c.text)) << c.col << "," << c.row;
        // The grid widget is asked just for cells it has; the out-of-range cases go to grdDrawCell
        // alone.
        if (c.col >= 0 && c.col < 2 && c.row >= 0) {
            EXPECT_EQ(Grid()->CellText(c.col, c.row), QString::fromLatin1(c.text)) << "as the grid shows it";
        }
    }
}

TEST_F(LoadFileTest, TextsAreShownInTheTablesCodePage)
{
    struct Case {
        const char* what;
        std::uint8_t languageDriver;
        std::optional<std::string> codePage;
        char32_t letter;
    };
    const Case cases[] = {
        {"language driver 201: 1251", 201, std::nullopt, U'\u0410'},
        {"code-page file 1251", 0, "1251\r\n", U'\u0410'},
        {"language driver 200: 1250, byte 0xA5", 200, std::nullopt, U'\u0104'},
        {"no code page: 1252", 0, std::nullopt, U'\u00C0'},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same byte 0xC0 is expected as two different letters, depending on the code page. The
        // "b" is appended at run time because in one literal "\xC0b" the b would be read as a
        // further hex digit.
        const std::string byte = c.letter == U'\u0104' ? "\xA5" : "\xC0";
        // A new base name per case keeps the code-page file of the second case from lying beside
        // the later tables.
        const QString path = Write("charset" + std::to_string(n++), MainFileBuilder().Point({0, 0}),
                                   DbfFile({{"T", 'C', 4}}, {{byte + "b"}}, c.languageDriver), c.codePage);
        ASSERT_TRUE(form->LoadFile(path));
        const QString expected = QString::fromUcs4(&c.letter, 1) + "b";
        EXPECT_EQ(form->grdDrawCell(0, 1), expected);
    }
}

TEST_F(LoadFileTest, RealCountiesFillTheGrid)
{
    const QString nc = QStringLiteral(QUENBY_REALDATA "/sf/nc.shp");
    if (!QFileInfo::exists(nc))
        GTEST_SKIP() << "no real data at " QUENBY_REALDATA;
    ASSERT_TRUE(form->LoadFile(nc));
    EXPECT_EQ(Grid()->ColCount(), 14);
    // One header row and 100 counties.
    EXPECT_EQ(Grid()->RowCount(), 101);
    EXPECT_EQ(Grid()->FixedRows(), 1);
    EXPECT_EQ(form->grdDrawCell(4, 0), QStringLiteral("NAME"));
    EXPECT_EQ(form->grdDrawCell(4, 1), QStringLiteral("Ashe"));
}

} // namespace
} // namespace quenby::test
