// The window's map box and quenby-render's picture of the same file at the same size: one fit,
// one painter and one frame, so the same pixels.
#include "support/form_fixture.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

namespace quenby::test {
namespace {

int DifferentPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class MapPictureTest : public FormTest {
protected:
    // What quenby-render writes for path at the map box's size.
    QImage Rendered(const QString& path)
    {
        const QString png = QString::fromStdString(dir.File("picture.png"));
        QProcess render;
        render.start(QStringLiteral(QUENBY_RENDER),
                     {path, png, QStringLiteral("--size"), QStringLiteral("%1x%2").arg(Img()->width()).arg(Img()->height())});
        EXPECT_TRUE(render.waitForFinished(30000));
        EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(MapPictureTest, MapBoxShowsWhatQuenbyRenderWrites)
{
    QStringList paths{
        SquaresWithoutTable(),
        SquaresWithTable(),
        Write("lines", MainFileBuilder().Polyline({0, 2}, {{0, 0}, {3, 1}, {1, 2}, {2, 0}})),
        Write("points", MainFileBuilder().Point({0, 0}).Point({1, 1}).Point({3, 0.5})),
    };
    const QString nc = QStringLiteral(QUENBY_REALDATA "/sf/nc.shp");
    if (QFileInfo::exists(nc))
        paths << nc;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        Open({});
        ASSERT_TRUE(form->LoadFile(path));
        const QImage shown = Img()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage rendered = Rendered(path);
        ASSERT_EQ(rendered.size(), shown.size());
        EXPECT_EQ(DifferentPixels(rendered, shown), 0);
    }
}

} // namespace
} // namespace quenby::test
