/*
 * The numbers that give a framed card its body (depth, side colour, key unit, split-off deck) are
 * checked against formulas written out with each case's own values. The remaining tests cover the
 * geometry used to paint that body: a projection turns local points into canvas points with a view
 * depth, the sign of an outline's area tells its winding, and faces are sorted by key before they
 * are painted in that order. The projection has to agree with CardPlacement's quad, or the body
 * would come apart from the card's front.
 */
#include "canvas/card/DeviceFaces.h"
#include "canvas/card/DeviceNumbers.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/layout/FrameHelpers.h"
#include "document/payload/CanvasFraming.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace pictavo {
namespace {

using DeviceFaces::Face;
using DeviceFaces::FaceList;

// Phones, the laptop and the desktop scale with the card's width and ignore the framing depth: the
// first row expects 0.116 x 400 = 46.4, not 7. The other styles pass the framing depth through.
TEST(DeviceNumbers, BodyDepthByStyle) {
    struct Case {
        FrameStyle style;
        double depth; // for a card 400 wide and a framing depth of 7
    };
    const Case cases[] = {
        {FrameStyle::iphone, 0.116 * 400},
        {FrameStyle::android, 0.126 * 400},
        {FrameStyle::macbook, 0.017 * 400},
        {FrameStyle::imac, 0.021 * 400},
        {FrameStyle::ipad, 7},
        {FrameStyle::macWindow, 7},
        {FrameStyle::none, 7},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(DeviceNumbers::depth(c.style, 400, 7), c.depth) << int(c.style);
}

TEST(DeviceNumbers, SideColourByStyle) {
    const auto grey = [](double v) { return Color::rgba(v, v, v, 1); };
    // Three unequal channels, so that a mix-up between red, green and blue would show.
    const Color finish = Color::rgba(0.3, 0.5, 0.9);
    struct Case {
        FrameStyle style;
        bool withFinish;
        Color colour;
    };
    // The finish matters only to the last three rows, which shade or tint it. The winWindow and
    // android rows are given one as well and must still return their fixed grey.
    const Case cases[] = {
        {FrameStyle::ipad, false, grey(0.22)},
        {FrameStyle::macWindow, false, grey(0.8)},
        {FrameStyle::winWindow, true, grey(0.8)},
        {FrameStyle::none, false, grey(0.45)},
        {FrameStyle::android, true, grey(0.16)},
        {FrameStyle::macbook, true, FrameHelpers::frameShade(finish, 0.82)},
        {FrameStyle::imac, true, FrameHelpers::frameShade(finish, 1.025)},
        {FrameStyle::iphone, true, FrameHelpers::frameTint(finish, 0.1)},
    };
    for (const Case &c : cases) {
        CanvasFraming f;
        f.bgFrame = c.style;
        if (c.withFinish)
            f.frameColorOverride = DeviceFrameColor{"Test", finish, std::nullopt};
        const Color got = DeviceNumbers::sideColor(f);
        EXPECT_NEAR(got.red, c.colour.red, 1e-9) << int(c.style);
        EXPECT_NEAR(got.green, c.colour.green, 1e-9) << int(c.style);
        EXPECT_NEAR(got.blue, c.colour.blue, 1e-9) << int(c.style);
        EXPECT_EQ(got.alpha, 1);
    }
}

// The gap is 0.14 of the unit, and 14.5 units fill the width inside a 4.5 % margin on both sides:
// 0.91 x 580 = 527.8 = 14.5 x 36.4.
TEST(DeviceNumbers, DeckKeyUnit) {
    const DeviceNumbers::KeyUnit k = DeviceNumbers::keyUnit(580);
    EXPECT_NEAR(k.unit, 36.4, 1e-9);
    EXPECT_NEAR(k.gap, 5.096, 1e-9);
}

// The upper part is as tall as the screen plus its top inset twice, and for the desktop also the
// chin. When what remains of the card is within 2, as with 221.5 - 220 = 1.5, the region is the
// full card and there is no deck. The desktop never gets a deck, even with 54 left over.
TEST(DeviceNumbers, LaptopAndDesktopSplitOffTheirLowerPart) {
    struct Case {
        const char *name;
        FrameStyle style;
        QSizeF card;
        QRectF screen;
        QRectF region;
        bool deck;
    };
    const Case cases[] = {
        // Lid 200 + 2 x 10 tall on a card 300 tall: the rest is the deck.
        {"laptop", FrameStyle::macbook, {500, 300}, {20, 10, 460, 200}, {0, 0, 500, 220}, true},
        {"laptop lid within 2 of the height",
         FrameStyle::macbook,
         {500, 221.5},
         {20, 10, 460, 200},
         {0, 0, 500, 221.5},
         false},
        // Panel 200 + 20 + 26 (the chin, 0.13 x 200).
        {"desktop", FrameStyle::imac, {500, 300}, {20, 10, 460, 200}, {0, 0, 500, 246}, false},
        {"desktop panel within 2 of the height",
         FrameStyle::imac,
         {500, 247.5},
         {20, 10, 460, 200},
         {0, 0, 500, 247.5},
         false},
        {"phone", FrameStyle::iphone, {300, 600}, {10, 10, 280, 580}, {0, 0, 300, 600}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = DeviceNumbers::deckParts(c.style, c.card, c.screen);
        EXPECT_EQ(parts.region, c.region);
        // Stops the test on a mismatch, since the checks below dereference the optional.
        ASSERT_EQ(parts.deck.has_value(), c.deck);
        if (c.deck) {
            // The hinge lies at the lid's lower edge, and the deck's depth follows from that lid
            // height: 0.92 x 220 = 202.4. The thickness is 0.033 x 480 = 15.84, just above its
            // floor of 15.
            EXPECT_DOUBLE_EQ(parts.deck->hingeYDown, 220);
            EXPECT_DOUBLE_EQ(parts.deck->width, 480);
            EXPECT_DOUBLE_EQ(parts.deck->depth, 0.92 * 220);
            EXPECT_DOUBLE_EQ(parts.deck->thickness, std::max(0.033 * 480, 15.0));
            EXPECT_DOUBLE_EQ(parts.deck->corner, 20);
        }
    }
}

TEST(DeviceFaces, SortIsByKeyAndStableOnEqualKeys) {
    std::vector<int> order;
    FaceList faces;
    const double keys[] = {3, 1, 2, 1, 3, -1};
    // Each face records its own index when drawn. Key -1 puts index 5 first, then come 1 and 3
    // with key 1, 2 with key 2, and 0 and 4 with key 3; pairs with equal keys must stay in list
    // order.
    for (int i = 0; i < 6; ++i)
        faces.push_back(Face{keys[i], [&order, i](QPainter &) { order.push_back(i); }});
    DeviceFaces::sortFaces(faces);
    // The faces draw nothing; the single pixel only provides a painter to pass along.
    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    DeviceFaces::paintFaces(p, faces);
    EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 2, 0, 4}));
}

// Faces use the card's own projection: the card's corners at depth 0 are the card quad.
TEST(DeviceFaces, ProjectionMeetsTheCardQuadAndFacesByTheRotation) {
    // The fixed seed repeats the same poses on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> angle(-3, 3);
    const QRectF card(40, 30, 320, 200);
    for (int i = 0; i < 20; ++i) {
        CanvasFraming f;
        // Yaw spans -3 to 3, beyond a quarter turn, so poses that show the card's back are covered
        // too. Pitch stays within 1 and rotation within 0.75.
        f.bgYaw = angle(rng);
        f.bgPitch = angle(rng) / 3;
        f.bgRotation = angle(rng) / 4;
        const auto pr = DeviceFaces::projection(card.width(), card.height(), card.center(), f.bgYaw,
                                                f.bgPitch, f.bgRotation);
        const auto quad = CardPlacement::cardQuadCanvas(f, card);
        // projectQuad's order: bottom-left, bottom-right, top-right, top-left (y up).
        const QPointF local[] = {
            {0, card.height()}, {card.width(), card.height()}, {card.width(), 0}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            const QPointF got = pr.local(local[k].x(), local[k].y(), 0).p;
            EXPECT_NEAR(got.x(), quad[k].x(), 1e-9);
            EXPECT_NEAR(got.y(), quad[k].y(), 1e-9);
        }
        // Rotation within the view plane does not enter the facing value. At yaw and pitch 0 the
        // two directions give -1 and 1; at yaw 3 the cosine is about -0.99 and the signs swap, as
        // front and back trade places.
        EXPECT_NEAR(pr.facing(0, 0, -1), -std::cos(f.bgYaw) * std::cos(f.bgPitch), 1e-12);
        EXPECT_NEAR(pr.facing(0, 0, 1), std::cos(f.bgYaw) * std::cos(f.bgPitch), 1e-12);
        // A point's view depth is the facing value of its position.
        const auto v = pr.vertex(12, -7, -5);
        EXPECT_NEAR(v.z, pr.facing(12, -7, -5), 1e-12);
    }
}

TEST(DeviceFaces, SignedAreaAndShade) {
    using V = DeviceFaces::Vertex;
    // Down then right on the y-down canvas: the visible winding, twice the area.
    const std::vector<V> visible{{{0, 0}, 0}, {{0, 10}, 0}, {{10, 10}, 0}};
    EXPECT_DOUBLE_EQ(DeviceFaces::signedArea(visible), -100);
    const std::vector<V> reversed(visible.rbegin(), visible.rend());
    EXPECT_DOUBLE_EQ(DeviceFaces::signedArea(reversed), 100);
    // The factor applies to the colour channels alone: green becomes 1.2 and stays above 1, while
    // the input's alpha of 0.3 is replaced by 1.
    const Color c = DeviceFaces::shade(Color::rgba(0.5, 0.8, 0.2, 0.3), 1.5);
    EXPECT_DOUBLE_EQ(c.red, 0.75);
    EXPECT_DOUBLE_EQ(c.green, 0.8 * 1.5); // uncapped
    EXPECT_DOUBLE_EQ(c.blue, 0.2 * 1.5);
    EXPECT_EQ(c.alpha, 1);
}

} // namespace
} // namespace pictavo
