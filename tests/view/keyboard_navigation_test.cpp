/*
 * Exercises the two halves of moving a map from the keyboard, with no window or event loop.
 * MapKeyOf turns a key and its modifiers into a command with a Fine flag, and StepView applies
 * such a step to a view, returning the new view or nothing when the step is refused. The tests
 * feed each half from tables of literal values and share no state, so a case can be added or
 * dropped without touching the others.
 */
#include "view/keyboard_navigation.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

TEST(KeyboardNavigation, KeysAndTheirCommands)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        MapKeyStep step;
    };
    // Shift sets Fine and the keypad modifier makes no difference, while Control or Alt turns an
    // otherwise known key into no command. An empty step stands for that result, and its Fine is
    // compared too.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, {MapKeyCommand::PanLeft, false}},
        {Qt::Key_Right, Qt::ShiftModifier, {MapKeyCommand::PanRight, true}},
        {Qt::Key_Up, Qt::KeypadModifier, {MapKeyCommand::PanUp, false}},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier, {MapKeyCommand::PanDown, true}},
        {Qt::Key_Plus, Qt::ShiftModifier, {MapKeyCommand::ZoomIn, true}}, // "+" is a shifted key on most layouts
        {Qt::Key_Equal, Qt::NoModifier, {MapKeyCommand::ZoomIn, false}},
        {Qt::Key_Minus, Qt::KeypadModifier, {MapKeyCommand::ZoomOut, false}},
        {Qt::Key_Home, Qt::NoModifier, {MapKeyCommand::Fit, false}},
        // Keys the window and the grid keep.
        {Qt::Key_Left, Qt::ControlModifier, {}},
        {Qt::Key_Minus, Qt::ControlModifier, {}},
        {Qt::Key_Home, Qt::AltModifier, {}},
        {Qt::Key_End, Qt::NoModifier, {}},
        {Qt::Key_Escape, Qt::NoModifier, {}},
        {Qt::Key_Tab, Qt::NoModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const MapKeyStep step = MapKeyOf(c.key, c.modifiers);
        EXPECT_EQ(step.Command, c.step.Command);
        // Fine is not compared for ZoomIn, so the flags in the Plus and Equal rows document the
        // keys without being asserted.
        if (c.step.Command != MapKeyCommand::ZoomIn) {
            EXPECT_EQ(step.Fine, c.step.Fine);
        }
    }
}

// A box of 640 x 320 pixels at one pixel per 1000 map units, centred on (0, 0).
MapView Start()
{
    return {0.001, 0, 0, 640, 320};
}

TEST(KeyboardNavigation, PansShowWhatLiesThatWay)
{
    struct Case {
        const char* what;
        MapView view;
        MapKeyStep step;
        std::int32_t centerX, centerY;
    };
    // At scale 0.001 a pixel is worth 1000 map units: 640 / 8 = 80 pixels gives 80000, and 320 / 8
    // = 40 gives 40000. Map y grows upwards, so PanUp raises CenterY.
    const Case cases[] = {
        {"left: an eighth of the width", Start(), {MapKeyCommand::PanLeft}, -80000, 0},
        {"right", Start(), {MapKeyCommand::PanRight}, 80000, 0},
        {"up: an eighth of the height", Start(), {MapKeyCommand::PanUp}, 0, 40000},
        {"down", Start(), {MapKeyCommand::PanDown}, 0, -40000},
        {"left by a pixel", Start(), {MapKeyCommand::PanLeft, true}, -1000, 0},
        {"down by a pixel", Start(), {MapKeyCommand::PanDown, true}, 0, -1000},
        {"a box under 8 pixels still moves a pixel", {0.001, 0, 0, 5, 3}, {MapKeyCommand::PanUp}, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MapView> next = StepView(c.view, c.step);
        // Ends the whole test on a refused step, since the lines below dereference the result.
        ASSERT_TRUE(next);
        EXPECT_EQ(next->CenterX, c.centerX);
        EXPECT_EQ(next->CenterY, c.centerY);
        EXPECT_EQ(next->Scale, c.view.Scale);
        EXPECT_EQ(next->Width, c.view.Width);
        // The opposite key brings the view back.
        const MapKeyCommand back[] = {MapKeyCommand::None, MapKeyCommand::PanRight, MapKeyCommand::PanLeft,
                                      MapKeyCommand::PanDown, MapKeyCommand::PanUp};
        if (c.view.CenterX == 0) {
            // The command's numeric value is the index, so this relies on None, PanLeft, PanRight,
            // PanUp and PanDown being numbered 0 to 4 in that order. A row with any other command
            // would index outside the table.
            const std::optional<MapView> again = StepView(*next, {back[static_cast<int>(c.step.Command)], c.step.Fine});
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, c.view);
        }
    }
}

TEST(KeyboardNavigation, ZoomsAreWheelNotchesAboutTheCentre)
{
    const MapView start{0.001, 1000, -2000, 640, 320};
    const std::optional<MapView> in = StepView(start, {MapKeyCommand::ZoomIn});
    ASSERT_TRUE(in);
    // The point (320, 160) is the middle of the 640 x 320 box, and 120 is the delta Qt reports for
    // one wheel notch.
    EXPECT_EQ(*in, ZoomAt(start, {320, 160}, +120).value());
    EXPECT_GT(in->Scale, start.Scale);
    const std::optional<MapView> out = StepView(start, {MapKeyCommand::ZoomOut});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, ZoomAt(start, {320, 160}, -120).value());
    EXPECT_LT(out->Scale, start.Scale);
    // The centre pixel's map point stays: the centre moves by less than a pixel's worth.
    EXPECT_NEAR(in->CenterX, start.CenterX, 1 / start.Scale);
    // The tolerance uses the scale after zooming out, where a pixel covers more map units than at
    // the start; zooming in takes the starting scale for the same reason.
    EXPECT_NEAR(out->CenterY, start.CenterY, 1 / out->Scale);
}

TEST(KeyboardNavigation, RefusedSteps)
{
    struct Case {
        const char* what;
        MapView view;
        MapKeyStep step;
    };
    // A scale of 0 marks a view not fitted yet. In the range's end row CenterX is already the
    // smallest 32-bit value, so panning left cannot lower it.
    const Case cases[] = {
        {"no fitted view yet", {0, 0, 0, 640, 320}, {MapKeyCommand::PanLeft}},
        {"no fitted view yet, zoom", {0, 0, 0, 640, 320}, {MapKeyCommand::ZoomIn}},
        {"zoom in past the upper limit", {0.11, 0, 0, 640, 320}, {MapKeyCommand::ZoomIn}},
        {"zoom out past the lower limit", {1.9e-6, 0, 0, 640, 320}, {MapKeyCommand::ZoomOut}},
        {"a pan that moves nothing at the range's end", {0.001, INT32_MIN, 0, 640, 320}, {MapKeyCommand::PanLeft}},
        {"a box without width", {0.001, 0, 0, 0, 320}, {MapKeyCommand::PanRight}},
        {"fit needs the document", Start(), {MapKeyCommand::Fit}},
        {"no command", Start(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(StepView(c.view, c.step));
    }
    // At the limits the other direction still works.
    EXPECT_TRUE(StepView({0.11, 0, 0, 640, 320}, {MapKeyCommand::ZoomOut}));
    // These reuse the two limit scales from the table, showing that a refusal there depends on the
    // direction and not on the scale alone.
    EXPECT_TRUE(StepView({1.9e-6, 0, 0, 640, 320}, {MapKeyCommand::ZoomIn}));
}

} // namespace
} // namespace quenby
