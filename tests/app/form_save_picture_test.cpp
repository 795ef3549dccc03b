// File > Save map picture...: what it writes, and what a failed write leaves.
#include "support/form_fixture.h"

#include "view/keyboard_navigation.h"

#include <QAction>
#include <QFile>

#include <filesystem>

namespace quenby::test {
namespace {

class SavePictureTest : public FormTest {
protected:
    QString PathIn(const char* name) const { return QString::fromStdString(dir.File(name)); }
};

// The chain under test runs from the menu action through the target source, which answers in place
// of the dialog, to the file. The source is handed the map box's size and returns a path and a
// size, or nothing.
TEST_F(SavePictureTest, TheSavedPictureIsTheBoxsBufferFramed)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    form->imgKeyStep({MapKeyCommand::ZoomIn});
    QTest::keyClick(Grid(), Qt::Key_Down); // selects the middle square: its highlight is in the buffer
    form->repaint();
    ASSERT_NE(Map().Buffer(), nullptr);
    // This copy keeps its pixels even if the box paints again while the picture is being saved.
    // The check after it makes sure the buffer belongs to the present view and is not left from
    // before the zoom.
    const QImage buffer = *Map().Buffer();
    ASSERT_EQ(Map().BufferView(), std::optional<MapView>(form->View()));

    std::optional<QSize> askedWith;
    form->SetPictureTargetSource([&](QSize box) {
        askedWith = box;
        return TFormQuenby::PictureTarget{PathIn("map.png"), box};
    });
    Part<QAction>("SaveMapPicture1")->trigger();
    EXPECT_EQ(askedWith, std::optional<QSize>(Img()->size()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Reading a PNG may give another pixel format, so it is converted before pixels are compared
    // as opaque RGB.
    const QImage saved = QImage(PathIn("map.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), buffer.size());
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x) {
            // The frame is one black pixel wide and replaces the outermost pixels instead of
            // adding to them, which is why the saved size equals the buffer's.
            const bool frame = x == 0 || y == 0 || x == saved.width() - 1 || y == saved.height() - 1;
            ASSERT_EQ(saved.pixel(x, y), frame ? qRgb(0, 0, 0) : buffer.pixel(x, y)) << x << "," << y;
        }

    // Another size the user entered.
    form->SetPictureTargetSource([&](QSize) { return TFormQuenby::PictureTarget{PathIn("big.png"), QSize(1000, 900)}; });
    Part<QAction>("SaveMapPicture1")->trigger();
    EXPECT_EQ(QImage(PathIn("big.png")).size(), QSize(1000, 900));

    // The user gives up: nothing written.
    form->SetPictureTargetSource([](QSize) { return std::nullopt; });
    Part<QAction>("SaveMapPicture1")->trigger();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4) << "the two files, two pictures";
}

TEST_F(SavePictureTest, AFailedWriteSaysWhyAndLeavesNoFile)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    // An ordinary file named folder makes the first case's path fail as "Not a directory".
    dir.Write("folder", "a file where a folder should be");
    dir.Write("kept.png", "what was there before");
    struct Case {
        const char* what;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {"a file in place of the folder", PathIn("folder") + "/map.png",
         "cannot write " + PathIn("folder") + "/map.png: Not a directory"},
        {"a folder nobody may write in", "/proc/quenby-map.png", "cannot write /proc/quenby-map.png: No such file or directory"},
        {"a folder that is not there", PathIn("missing") + "/map.png",
         "cannot write " + PathIn("missing") + "/map.png: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // The source refers to c, which lives for one round only, so a new source is set in each
        // round before the action is triggered.
        form->SetPictureTargetSource([&](QSize box) { return TFormQuenby::PictureTarget{c.path, box}; });
        Part<QAction>("SaveMapPicture1")->trigger();
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(QFile::exists(c.path));
    }
    // The four are the shapefile, its table, folder and kept.png.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4) << "no temporary file left";

    // Sizes beyond what the dialog allows are refused before anything is drawn or written.
    messages.clear();
    // The target is a file that already exists, so its old contents, read back below, show that
    // the refusal came before the file was opened for writing.
    form->SetPictureTargetSource([&](QSize) { return TFormQuenby::PictureTarget{PathIn("kept.png"), QSize(16385, 10)}; });
    Part<QAction>("SaveMapPicture1")->trigger();
    EXPECT_EQ(messages.size(), 1);
    QFile kept(PathIn("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("what was there before"));
}

} // namespace
} // namespace quenby::test
