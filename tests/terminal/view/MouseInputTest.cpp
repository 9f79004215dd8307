/*
 * Checks the arithmetic behind mouse handling: the button and wheel codes reported to programs,
 * the scroll speed while dragging outside the grid, and the conversion of wheel deltas to lines.
 * The first two are plain calls from input to result, while WheelAccumulator keeps a remainder and
 * a sensitivity between calls, so the order of its checks matters.
 */
#include "terminal/view/widget/MouseInput.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(MouseInput, ButtonCodesCarryModifiersOnlyWhereTheModeReportsThem) {
    struct Case {
        const char *name;
        Qt::MouseButton button;
        bool release;
        Qt::KeyboardModifiers modifiers;
        MouseMode mode;
        int expected;
    };
    // Modifiers add to the button number: 4 for Shift, 8 for Alt and 16 for Ctrl, so Alt+Ctrl with
    // the left button gives 24. A release gives 3 whichever modifier-free button it was here, and
    // x10 mode leaves the modifiers out.
    const Case cases[] = {
        {"left press", Qt::LeftButton, false, Qt::NoModifier, MouseMode::vt200, 0},
        {"left release", Qt::LeftButton, true, Qt::NoModifier, MouseMode::vt200, 3},
        {"Alt+Ctrl press", Qt::LeftButton, false, Qt::AltModifier | Qt::ControlModifier,
         MouseMode::vt200, 24},
        {"Shift press, any event", Qt::LeftButton, false, Qt::ShiftModifier, MouseMode::anyEvent,
         4},
        {"Alt+Ctrl press in x10", Qt::LeftButton, false, Qt::AltModifier | Qt::ControlModifier,
         MouseMode::x10, 0},
        {"middle", Qt::MiddleButton, false, Qt::NoModifier, MouseMode::buttonEventTracking, 1},
        {"right", Qt::RightButton, false, Qt::NoModifier, MouseMode::buttonEventTracking, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MouseInput::buttonCode(c.button, c.release, c.modifiers, c.mode), c.expected)
            << c.name;
    EXPECT_EQ(MouseInput::wheelCode(true, Qt::NoModifier, MouseMode::vt200), 64);
    // Wheel down is 65, one above wheel up, and Ctrl adds 16 to make 81; in x10 mode it stays 65.
    EXPECT_EQ(MouseInput::wheelCode(false, Qt::ControlModifier, MouseMode::vt200), 81);
    EXPECT_EQ(MouseInput::wheelCode(false, Qt::ControlModifier, MouseMode::x10), 65);
}

// The step grows in bands of distance, the same above and below: 0 or 1 rows away scrolls 1 line,
// 2 to 5 scroll 3, 6 to 9 scroll 10, and from 10 on a whole grid. Distance below counts from row
// 24, so row 30 is 6 away and gives 10.
TEST(MouseInput, AutoScrollGrowsWithTheDistanceFromTheGrid) {
    struct Case {
        std::int64_t screenRow;
        std::int64_t expected;
    };
    // A 24-row grid: the top row itself scrolls, the bottom row does not.
    const Case cases[] = {{0, -1},    {-1, -1}, {-2, -3}, {-5, -3}, {-6, -10}, {-9, -10},
                          {-10, -24}, {1, 0},   {23, 0},  {24, 1},  {25, 1},   {26, 3},
                          {29, 3},    {30, 10}, {31, 10}, {33, 10}, {34, 24}};
    for (const Case &c : cases)
        EXPECT_EQ(MouseInput::autoScrollStep(c.screenRow, 24, 24), c.expected) << c.screenRow;
    // Small grids still jump at least 20 lines far from the edge.
    EXPECT_EQ(MouseInput::autoScrollStep(-12, 5, 5), -20);
}

TEST(MouseInput, WheelLines) {
    WheelAccumulator trackpad;
    // 5-point deltas in 17-point cells: 5, 10, 15 scroll nothing, 20 scrolls one line.
    EXPECT_EQ(trackpad.lines(5, true, 17), 0);
    EXPECT_EQ(trackpad.lines(5, true, 17), 0);
    EXPECT_EQ(trackpad.lines(5, true, 17), 0);
    EXPECT_EQ(trackpad.lines(5, true, 17), 1);
    // The remainder of 3 carries: 14 more make the next line.
    EXPECT_EQ(trackpad.lines(13, true, 17), 0);
    EXPECT_EQ(trackpad.lines(1, true, 17), 1);
    // Nothing is left over at this point, and -40 / 17 is about -2.35; it is cut toward zero to
    // -2, not rounded down to -3.
    EXPECT_EQ(trackpad.lines(-40, true, 17), -2);

    WheelAccumulator wheel;
    struct Case {
        double delta;
        std::int64_t expected;
    };
    // Without precise deltas the value already counts lines. Fractions go away from zero, so the
    // slightest turn moves a line: 0.3 gives 1 and -2.5 gives -3.
    const Case cases[] = {{0.3, 1}, {-0.3, -1}, {1, 1}, {2.5, 3}, {-2.5, -3}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(wheel.lines(c.delta, false, 17), c.expected) << c.delta;
    EXPECT_EQ(wheel.lines(1, false, 0), 0) << "no cell height yet";

    // Zero would stop the wheel altogether, so the setter raises it to 0.05.
    wheel.setSensitivity(0);
    EXPECT_EQ(wheel.sensitivity(), 0.05);
    wheel.setSensitivity(3);
    // One notch times the sensitivity of 3 gives 3 lines.
    EXPECT_EQ(wheel.lines(1, false, 17), 3);
}
