#include "canvas/card/PhoneFaces.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double W = 300, H = 600;

struct Pose {
    double yaw = 0, pitch = 0, roll = 0;
};

DeviceFaces::Projection at(Pose pose) {
    return DeviceFaces::projection(W, H, QPointF(400, 400), pose.yaw, pose.pitch, pose.roll);
}

PhoneFaces::Input input(FrameStyle style, const DeviceFaces::Projection &pr, double depth = 35) {
    return {style, pr, depth, Color::rgba(0.3, 0.3, 0.3)};
}

std::size_t buttons(FrameStyle style, Pose pose, double depth = 35) {
    const auto pr = at(pose);
    return PhoneFaces::sideButtonFaces(input(style, pr, depth), 12).size();
}

// The yaw at which the right side's facing value is `f` (and the walls, facing forwards by
// about cos(yaw), keep the same set).
double yawFacingRight(double f) {
    return -std::asin(f);
}

TEST(PhoneFaces, SideButtonsByStyleAndView) {
    struct Case {
        const char *name;
        FrameStyle style;
        Pose pose;
        std::size_t faces;
    };
    // Seen exactly from the side every wall is edge-on: only the caps (and the camera key) show.
    const Case cases[] = {
        {"phone, left side to the viewer: its three caps", FrameStyle::iphone, {pi / 2}, 3},
        {"phone, right side: its cap and the camera key", FrameStyle::iphone, {-pi / 2}, 2},
        {"android, right side: two caps", FrameStyle::android, {-pi / 2}, 2},
        {"android, left side: nothing", FrameStyle::android, {pi / 2}, 0},
        {"tablet: nothing", FrameStyle::ipad, {-pi / 2}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(buttons(c.style, c.pose), c.faces) << c.name;
    EXPECT_EQ(buttons(FrameStyle::iphone, {-pi / 2}, 0.5), 0u);
    EXPECT_GT(buttons(FrameStyle::iphone, {-pi / 2}, 0.51), 0u);
}

TEST(PhoneFaces, CameraKeyAndCapsNeedTheirFacingThresholds) {
    // Between 0.04 and 0.07 only the camera key (above 0.06) is added.
    EXPECT_EQ(buttons(FrameStyle::iphone, {yawFacingRight(0.07)}) -
                  buttons(FrameStyle::iphone, {yawFacingRight(0.04)}),
              1u);
    // Between 0.01 and 0.03 the two caps of the android's right buttons (above 0.02).
    EXPECT_EQ(buttons(FrameStyle::android, {yawFacingRight(0.03)}) -
                  buttons(FrameStyle::android, {yawFacingRight(0.01)}),
              2u);
}

TEST(PhoneFaces, BottomEdgeOnlyForTheIphoneSeenFromBelow) {
    // A negative pitch turns the bottom edge towards the viewer.
    struct Case {
        FrameStyle style;
        double pitch, depth;
        std::size_t faces;
    };
    const Case cases[] = {
        {FrameStyle::iphone, -0.5, 35, 11},
        {FrameStyle::iphone, 0.5, 35, 0},
        {FrameStyle::android, -0.5, 35, 0},
        {FrameStyle::iphone, -0.5, 0.5, 0},
        {FrameStyle::iphone, -std::asin(0.04), 35, 0},
        {FrameStyle::iphone, -std::asin(0.06), 35, 11},
    };
    for (const Case &c : cases) {
        const auto pr = at({0, c.pitch});
        EXPECT_EQ(PhoneFaces::bottomFaces(input(c.style, pr, c.depth)).size(), c.faces)
            << int(c.style) << " pitch " << c.pitch << " depth " << c.depth;
    }
}

TEST(PhoneFaces, BackDetailsFollowTheBacksFacing) {
    struct Case {
        const char *name;
        double yaw;
        std::size_t atLeast, atMost;
    };
    // Square on, every wall faces sideways: plateau top, three lenses, the flash and the mark.
    // At a grazing 0.03 the camera shows without the mark (walls may add to it).
    const Case cases[] = {
        {"front view", 0, 0, 0},
        {"back square on", pi, 6, 6},
        {"back at a grazing 0.03", pi / 2 + std::asin(0.03), 5, 5 + 24 + 90},
        {"back at 0.01", pi / 2 + std::asin(0.01), 0, 0},
    };
    for (const Case &c : cases) {
        const auto pr = at({c.yaw});
        const auto faces = PhoneFaces::backFaces(input(FrameStyle::iphone, pr), 0);
        EXPECT_GE(faces.size(), c.atLeast) << c.name;
        EXPECT_LE(faces.size(), c.atMost) << c.name;
    }
    EXPECT_TRUE(PhoneFaces::backFaces(input(FrameStyle::android, at({pi})), 0).empty());
    // Between 0.045 and 0.055 the walls stay the same; only the mark (above 0.05) is added.
    const auto count = [](double f) {
        const auto pr = at({pi / 2 + std::asin(f)});
        return PhoneFaces::backFaces(input(FrameStyle::iphone, pr), 0).size();
    };
    EXPECT_EQ(count(0.055) - count(0.045), 1u);
}

TEST(PhoneFaces, BackFacesPaintAfterTheCardFace) {
    const double E = 35;
    const auto pr = at({pi * 0.8, 0.2});
    const auto least = [](const DeviceFaces::FaceList &faces) {
        double m = faces.front().z;
        for (const auto &f : faces)
            m = std::min(m, f.z);
        return m;
    };
    // Far below every key: the faces are only raised by E.
    const auto low = PhoneFaces::backFaces(input(FrameStyle::iphone, pr, E), -1e6);
    ASSERT_FALSE(low.empty());
    const double m = least(low) - E; // the unshifted smallest key
    const auto high = PhoneFaces::backFaces(input(FrameStyle::iphone, pr, E), 1e5);
    EXPECT_NEAR(least(high), 1e5 + E, 1e-6);
    const auto mid = PhoneFaces::backFaces(input(FrameStyle::iphone, pr, E), m - 1);
    EXPECT_NEAR(least(mid), m + E, 1e-6);
    // The shift keeps the layers' order: the same list, moved by one amount.
    ASSERT_EQ(high.size(), low.size());
    for (std::size_t i = 0; i < low.size(); ++i)
        EXPECT_NEAR(high[i].z - low[i].z, high[0].z - low[0].z, 1e-6);
}

} // namespace
} // namespace pictavo
