#include "core/ControlCenterClassifier.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using CC = ControlCenterClassifier;

TEST(ControlCenterClassifierTest, SizeAndLayerBoundaries) {
    const std::vector<CC::Screen> screen = {{{0, 0, 1440, 900}}};
    struct Case {
        std::int64_t layer;
        CC::Rect rect;
        CC::Kind kind;
    } cases[] = {
        {22, {10, 10, 99, 400}, CC::Kind::other},
        {22, {10, 10, 400, 99.9}, CC::Kind::other},
        {22, {10, 10, 100, 100}, CC::Kind::body},
        {22, {0, 0, 1300, 820}, CC::Kind::other}, // both sides reach 90 % of the screen
        {22, {0, 0, 1300, 800}, CC::Kind::body},
        {22, {0, 0, 1200, 850}, CC::Kind::body},
        {23, {500, 300, 300, 200}, CC::Kind::module},
        {0, {500, 300, 300, 200}, CC::Kind::other},
        {0, {0, 0, 1440, 900}, CC::Kind::other},
        {24, {500, 300, 300, 200}, CC::Kind::other},
        {22, {10, 10, NAN, 400}, CC::Kind::other},
        {22, {410, 10, -400, 300}, CC::Kind::body}, // sizes count without their sign
    };
    for (const Case &c : cases)
        EXPECT_EQ(CC::classify({c.layer, c.rect}, screen), c.kind)
            << c.layer << " " << c.rect.width << "x" << c.rect.height;
}

TEST(ControlCenterClassifierTest, PopoverLayerHangsFromScreenTop) {
    // Two screens side by side; the right one starts lower.
    const std::vector<CC::Screen> screens = {{{0, 0, 1440, 900}}, {{1440, 200, 1920, 1080}}};
    struct Case {
        CC::Rect rect;
        CC::Kind kind;
    } cases[] = {
        {{1000, 1, 320, 500}, CC::Kind::body},    // 1 pt below the top of its screen
        {{1000, 2, 320, 500}, CC::Kind::body},    // 2 pt: still within
        {{1000, 3, 320, 500}, CC::Kind::module},  // 3 pt: a module
        {{2000, 201, 320, 500}, CC::Kind::body},  // the right screen's own top
        {{2000, 1, 320, 500}, CC::Kind::module},  // left screen's top does not count here
        {{1300, 201, 320, 500}, CC::Kind::body},  // midpoint 1460 lies on the right screen
        {{-1000, 199, 320, 500}, CC::Kind::body}, // on no screen: any top counts
        {{-1000, 1, 320, 500}, CC::Kind::body},   {{-1000, 100, 320, 500}, CC::Kind::module},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CC::classify({101, c.rect}, screens), c.kind) << c.rect.x << "," << c.rect.y;
    // The boundary of a screen's extent belongs to it: midpoint exactly at x = 1440 picks the
    // first screen in list order.
    EXPECT_EQ(CC::classify({101, {1280, 1, 320, 500}}, screens), CC::Kind::body);
    // Without screens a layer-101 window has no reference top.
    EXPECT_EQ(CC::classify({101, {0, 0, 320, 500}}, {}), CC::Kind::module);
}
