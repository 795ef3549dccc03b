// View > Smooth edges: antialiased outlines and markers, off at the first start and remembered
// once the user changes it; with it off the map is drawn as it always was.
#include "support/form_fixture.h"

#include "view/map_style.h"

#include <QAction>

#include <set>

namespace quenby::test {
namespace {

class SmoothEdgesTest : public FormTest {
protected:
    void SetSmoothEdges(bool on)
    {
        auto* action = Part<QAction>("SmoothEdges1");
        ASSERT_NE(action, nullptr);
        if (action->isChecked() != on)
            action->trigger();
        ASSERT_EQ(form->SmoothEdges(), on);
    }

    // The colours of the map box's buffer after a paint.
    std::set<QRgb> BufferColours()
    {
        form->repaint();
        std::set<QRgb> colours;
        const QImage& buffer = *Map().Buffer();
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                colours.insert(buffer.pixel(x, y));
        return colours;
    }
};

TEST_F(SmoothEdgesTest, OffAtFirstAndRememberedOnceChanged)
{
    EXPECT_FALSE(form->SmoothEdges());
    EXPECT_FALSE(Part<QAction>("SmoothEdges1")->isChecked());
    EXPECT_FALSE(Map().Style().Smooth);
    EXPECT_FALSE(OpenSettings()->contains(QLatin1String(SmoothEdgesSetting))) << "nothing written unasked";
    SetSmoothEdges(true);
    Open({});
    EXPECT_TRUE(form->SmoothEdges());
    EXPECT_TRUE(Part<QAction>("SmoothEdges1")->isChecked());
    EXPECT_TRUE(Map().Style().Smooth) << "the map draws as the remembered choice says";
    SetSmoothEdges(false);
    Open({});
    EXPECT_FALSE(form->SmoothEdges());
}

TEST_F(SmoothEdgesTest, SmoothEdgesBlendTheOutlinesAndOffDrawsThePictureAsBefore)
{
    ASSERT_TRUE(form->LoadFile(SquaresWithTable()));
    form->repaint();
    const QImage sharp = *Map().Buffer();
    const std::set<QRgb> sharpColours = BufferColours();
    EXPECT_EQ(sharpColours, (std::set<QRgb>{MapBackgroundColor, QRgb{0xFFFFFFFF}, QRgb{0xFF000000}}));

    SetSmoothEdges(true);
    const std::set<QRgb> smoothColours = BufferColours();
    EXPECT_GT(smoothColours.size(), 3u) << "blended shades along the edges";
    EXPECT_TRUE(Map().BufferStyle().Smooth);

    SetSmoothEdges(false);
    form->repaint();
    EXPECT_TRUE(*Map().Buffer() == sharp);
}

} // namespace
} // namespace quenby::test
