#include "panels/island/IslandFrame.h"

#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

// Sizes from a host are held to the screens' bounding rectangle before the panel (and its
// fade's off-screen image) is allocated: 1e9 × 1e9 once cost gigabytes.
TEST(IslandFrame, FramesAreHeldToTheScreens) {
    const std::vector<QRect> one{QRect(0, 0, 1920, 1080)};
    // A second screen to the right and lower: the union is 0,0 to 3200,1280.
    const std::vector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1080)};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *label;
        QRectF requested;
        std::vector<QRect> screens;
        std::optional<QRectF> expected;
    } cases[] = {
        {"inside", QRectF(100, 50, 640, 420), one, QRectF(100, 50, 640, 420)},
        {"fractional", QRectF(10.5, 0.25, 640, 420), one, QRectF(10.5, 0.25, 640, 420)},
        {"8000 square", QRectF(0, 0, 8000, 8000), one, QRectF(0, 0, 1920, 1080)},
        {"1e9 square", QRectF(0, 0, 1e9, 1e9), one, QRectF(0, 0, 1920, 1080)},
        {"past the right edge", QRectF(1800, 900, 640, 420), one, QRectF(1280, 660, 640, 420)},
        {"far negative", QRectF(-1e12, -1e12, 640, 420), one, QRectF(0, 0, 640, 420)},
        {"zero size", QRectF(10, 10, 0, -5), one, QRectF(10, 10, 1, 1)},
        {"across two screens", QRectF(1500, 100, 1000, 420), two, QRectF(1500, 100, 1000, 420)},
        {"the union bounds", QRectF(0, 0, 1e9, 1e9), two, QRectF(0, 0, 3200, 1280)},
        {"infinite", QRectF(0, 0, inf, 10), one, std::nullopt},
        {"not a number", QRectF(nan, 0, 10, 10), one, std::nullopt},
        {"no screen", QRectF(0, 0, 10, 10), {}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IslandFrame::clamped(c.requested, c.screens), c.expected) << c.label;
}

} // namespace
} // namespace pictavo
