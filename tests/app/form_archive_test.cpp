// The window opening shapefiles inside zip archives.
#include "support/form_fixture.h"

#include "support/zip_writer.h"

#include "app/archive_chooser.h"
#include "app/properties_dialog.h"
#include "app/quenby_application.h"

#include <QKeyEvent>
#include <QLocale>
#include <QTreeWidget>

namespace quenby::test {
namespace {

// Point i lies at (i, 2i), so a count of 3 gives (0,0), (1,2) and (2,4). Callers vary the count to
// get members of different sizes.
std::vector<std::uint8_t> PointsFile(int count)
{
    MainFileBuilder shapes;
    for (int i = 0; i < count; ++i)
        shapes.Point({i * 1.0, i * 2.0});
    std::vector<std::uint8_t> bytes = shapes.Bytes();
    // The type is a little-endian integer at bytes 32 to 35, so its low byte comes first. The
    // chooser test expects the kind "Point" for this file.
    bytes[32] = 1; // the header's shape type: Point
    return bytes;
}

std::vector<std::uint8_t> SquareFile()
{
    MainFileBuilder shapes;
    // One part starting at vertex 0: a 4 by 2 rectangle whose fifth vertex repeats the first, as a
    // shapefile ring must be closed.
    shapes.Polygon({0}, {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}});
    return shapes.Bytes();
}

class ArchiveFormTest : public FormTest {
protected:
    // An archive of two shapefiles: points in a folder, deflated, then a stored polygon with
    // its table.
    QString TwoShapefiles()
    {
        // Order and spelling both matter here. The chooser's answer is an index into the
        // shapefiles in this order, 0 for the points and 1 for the square. Square.SHP and
        // square.dbf differ in case, so the table is found only if the names are matched without
        // regard to it.
        return QString::fromStdString(dir.Write(
            "two.zip", ZipArchiveBytes({Deflated("inner/points.shp", PointsFile(3)), Stored("Square.SHP", SquareFile()),
                                        Stored("square.dbf", DbfFile({{"NAME", 'C', 8}}, {{"Box"}}))})));
    }

    // Records what the chooser was asked, and answers with answer.
    void Choose(std::optional<int> answer)
    {
        // The answer is captured by value, while the question is written to the fixture's fields.
        // Calling Choose again replaces the answer but keeps the count in asks.
        form->SetArchiveChooser([this, answer](const QString& archive, const QList<ArchiveChoice>& choices) {
            askedArchive = archive;
            asked = choices;
            ++asks;
            return answer;
        });
    }

    QString askedArchive;
    QList<ArchiveChoice> asked;
    int asks = 0;
};

TEST_F(ArchiveFormTest, AnArchiveOfSeveralShapefilesAsksWhichOneToOpen)
{
    const QString archive = TwoShapefiles();
    // Index 1 is Square.SHP, so a form that ignored the answer and took the first shapefile would
    // fail on the title below.
    Choose(1);
    ASSERT_TRUE(form->LoadFile(archive));
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(askedArchive, archive);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].member, "inner/points.shp");
    EXPECT_EQ(asked[0].kind, QStringLiteral("Point"));
    // The size offered is that of the unpacked file, although this member is stored deflated.
    EXPECT_EQ(asked[0].size, static_cast<std::int64_t>(PointsFile(3).size()));
    EXPECT_EQ(asked[1].member, "Square.SHP");
    EXPECT_EQ(asked[1].kind, QStringLiteral("Polygon"));
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + archive + "/Square.SHP] [Shape File Type: Polygons]");
    EXPECT_TRUE(AttributeArea()->isVisible());
    // Column 0 of grid row 1 is the first record, since row 0 is the heading. The value shows that
    // the table was read from the archive along with the shapes.
    EXPECT_EQ(form->grdDrawCell(0, 1), QStringLiteral("Box"));

    // Cancelled, nothing changes and nothing is said.
    Choose(std::nullopt);
    // A dismissed chooser makes LoadFile return false, and the square opened above stays the
    // document.
    EXPECT_FALSE(form->LoadFile(archive));
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + archive + "/Square.SHP] [Shape File Type: Polygons]");
    EXPECT_NE(form->DataSet(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ArchiveFormTest, PathsIntoArchivesOpenWithoutAsking)
{
    const QString two = TwoShapefiles();
    const QString one = QString::fromStdString(dir.Write("one.zip", ZipArchiveBytes({Deflated("a/b/p.shp", PointsFile(2))})));
    // Only a guard: a question asked by mistake gets an answer and is counted in asks, which must
    // still be 0 after the loop.
    Choose(0);
    struct Case {
        QString path;
        QString title;
    };
    // The first archive holds a single shapefile, so its bare path is enough. The last path spells
    // the member square.shp, yet the title carries the archive's own spelling, Square.SHP.
    const Case cases[] = {
        {one, "Quenby - [" + one + "/a/b/p.shp] [Shape File Type: Points]"},
        {two + "/inner/points.shp", "Quenby - [" + two + "/inner/points.shp] [Shape File Type: Points]"},
        {two + "/square.shp", "Quenby - [" + two + "/Square.SHP] [Shape File Type: Polygons]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_TRUE(form->LoadFile(c.path));
        EXPECT_EQ(form->windowTitle(), c.title);
    }
    EXPECT_EQ(asks, 0);

    // On the command line, too.
    Open({two + "/inner/points.shp"});
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + two + "/inner/points.shp] [Shape File Type: Points]");
}

TEST_F(ArchiveFormTest, AnArchiveThatCannotBeReadLeavesNoDocument)
{
    QStringList errors;
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink([&](const QString& text) { errors << text; });
    // A document is opened first, so that the null data set at the end proves the failed opens
    // dropped it rather than that none was ever there.
    ASSERT_TRUE(form->LoadFile(QString::fromStdString(dir.Write("p.shp", PointsFile(1)))));
    const QString broken = QString::fromStdString(dir.Write("broken.zip", std::string(100, 'z')));
    const QString two = TwoShapefiles();
    const QString missingMember = two + "/nothing.shp";
    const QString missingArchive = QString::fromStdString(dir.File("missing.zip")) + "/p.shp";
    // Each path fails at a different point: the archive's structure, the member's name, the
    // archive's existence. The first two reach the error sink, the third is a message to the user,
    // hence the wait for two errors and not three.
    for (const QString& path : {broken, missingMember, missingArchive})
        form->OpenFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 2; }, 5000));
    EXPECT_EQ(errors, (QStringList{"Cannot read the archive \"" + broken + "\": the archive is damaged (Not a zip archive)",
                                   "Cannot read \"nothing.shp\" from the archive \"" + two +
                                       "\": the archive holds no such file"}));
    EXPECT_EQ(messages, QStringList{"File \"" + missingArchive + "\" does not exist"});
    EXPECT_EQ(form->DataSet(), nullptr);
}

TEST_F(ArchiveFormTest, ThePrjInsideTheArchiveNamesTheCoordinateSystem)
{
    // The two raw literals join into one string. It holds no EPSG code, so the 4326 expected below
    // has to be worked out from the names and figures of the definition.
    const std::string wgs84 = R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
                              R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
    // P.prj belongs to p.shp although the case differs, and both sit in the folder "in".
    const QString archive = QString::fromStdString(dir.Write(
        "crs.zip", ZipArchiveBytes({Stored("in/p.shp", PointsFile(2)), Deflated("in/P.prj", {wgs84.begin(), wgs84.end()})})));
    ASSERT_TRUE(form->LoadFile(archive));
    form->Properties1Click();
    auto* dialog = form->findChild<PropertiesDialog*>(QStringLiteral("PropertiesDlg"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Text().contains(QStringLiteral("\nCoordinate system: WGS 84\nEPSG code: 4326\nKind: geographic\n")))
        << dialog->Text().toStdString();
    // The dialog lists the member under its name without the folder, with its unpacked length.
    EXPECT_TRUE(dialog->Text().contains(QStringLiteral("\n  P.prj  %1 bytes  ").arg(wgs84.size())));
    dialog->close();
}

TEST(ArchiveChooserTest, ListsPathKindAndSizeWithTheFirstSelectedAndEnterOpens)
{
    // The default locale applies to QLocale objects made after this call, so it has to come before
    // the chooser is built. The size column can then be compared with the C locale's text on a
    // machine with any regional settings.
    QLocale::setDefault(QLocale::c());
    const QList<ArchiveChoice> choices = {{"roads/roads.shp", "PolyLine", 2'500'000}, {"towns.shp", "Point", 100}};
    // A fresh chooser for each number of Down presses: with 0, Enter takes the row selected at the
    // start; with 1, the second row.
    for (int downs : {0, 1}) {
        SCOPED_TRACE(downs);
        ArchiveChooser chooser(QStringLiteral("/data/x.zip"), choices);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        QTreeWidget* list = chooser.List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("roads/roads.shp"));
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("PolyLine"));
        EXPECT_EQ(list->topLevelItem(0)->text(2), QLocale::c().formattedDataSize(2'500'000));
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("towns.shp"));
        EXPECT_EQ(chooser.Selected(), std::optional<int>(0));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // The key goes to the list and not to a button, so this covers accepting the dialog from
        // the list. The selection must still be readable afterwards.
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.Selected(), std::optional<int>(downs));
    }
}

} // namespace
} // namespace quenby::test
