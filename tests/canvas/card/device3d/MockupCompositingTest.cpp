/*
 * Checks how a document's framing becomes a rendered device mock-up. Some tests call the static
 * functions directly with hand-worked numbers for scale, finish, request, shadow and output size.
 * Others draw a whole document through CanvasRenderer with the Canvas helper, whose model folder
 * starts out empty. A successful model render leaves a screen quad and a hull in the document,
 * which card placement and hit testing then use. The model loader's cache, the render counter and
 * the OpenGL switch are shared by the whole process, so the tests clear them, compare differences
 * or set them back.
 */
#include "canvas/card/device3d/MockupCompositing.h"
#include "../../InteractionTestSupport.h"
#include "DeviceFixtures.h"
#include "LookGrab.h"
#include "canvas/card/TiltedCard.h"
#include "canvas/card/device3d/GlDeviceRenderer.h"
#include "canvas/card/device3d/ModelLoader.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The expected numbers fit backing * magnification * 1.7, raised to at least 0.8 and then cut to
// 2.5 * backing. Zoom 4 on a 2x screen would give 13.6 and is cut to 5. The order of the two
// bounds shows at backing 0.25: 0.425 is raised to 0.8, then cut to 0.625. A backing of 0 counts
// as 2, and an export uses the backing alone, whatever the magnification.
TEST(MockupCompositing, RenderScaleFollowsTheZoomWithinItsBounds) {
    struct Case {
        const char *what;
        bool exporting;
        double backing, magnification, scale;
    } cases[] = {
        {"far out on a 2x screen: the floor", false, 2, 0.01, 0.8},
        {"zoom 4 on a 2x screen: the cap", false, 2, 4, 5},
        {"zoom 1 on a 1x screen", false, 1, 1, 1.7},
        {"no window: backing 2", false, 0, 1, 3.4},
        {"a 0.25x backing caps below the floor", false, 0.25, 1, 0.625},
        {"export: the backing scale", true, 1.5, 4, 1.5},
        {"export without a window", true, 0, 1, 2},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(MockupCompositing::renderScale(c.exporting, c.backing, c.magnification),
                         c.scale)
            << c.what;
}

TEST(MockupCompositing, FrameRecolourFollowsTheFinishIndex) {
    CanvasFraming f;
    f.bgFrame = FrameStyle::iphone;
    const auto &table = DeviceFrameColors::iphone();
    // Entry 1 is read below, so a shorter table has to end the test here.
    ASSERT_GE(table.size(), 2u);
    // Zero and negative indexes choose no finish: the returned hook is empty and must not be
    // called.
    for (std::int64_t none : {0, -3}) {
        f.bgFrameColor = none;
        EXPECT_FALSE(MockupCompositing::frameRecolor(f)) << none;
    }
    const auto colourOf = [](const Color &c) {
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
    };
    f.bgFrameColor = 1;
    // For the phone the hook decides by the part's name: Aluminum takes the body colour,
    // Frosted_glass the accent or, without one, the body, and Glass gets no new colour.
    auto hook = MockupCompositing::frameRecolor(f);
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook("Aluminum", Qt::gray), colourOf(table[1].body));
    EXPECT_EQ(hook("Frosted_glass", Qt::gray),
              colourOf(table[1].accent ? *table[1].accent : table[1].body));
    EXPECT_FALSE(hook("Glass", Qt::gray));
    f.bgFrameColor = 999; // beyond the table: its last entry
    hook = MockupCompositing::frameRecolor(f);
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook("Aluminum", Qt::gray), colourOf(table.back().body));

    // The desktop's accent parts take the body colour when the finish has no accent.
    f.bgFrame = FrameStyle::imac;
    const auto &imac = DeviceFrameColors::imac();
    // Starts at 1 because index 0 yields no hook and would fail the assertion.
    for (std::size_t i = 1; i < imac.size(); ++i) {
        f.bgFrameColor = std::int64_t(i);
        hook = MockupCompositing::frameRecolor(f);
        ASSERT_TRUE(hook);
        EXPECT_EQ(hook("DarkBlue", Qt::gray),
                  colourOf(imac[i].accent ? *imac[i].accent : imac[i].body));
    }
    // The laptop tints bright neutral greys only, keeping their brightness.
    f.bgFrame = FrameStyle::macbook;
    f.bgFrameColor = 1;
    // Here the decision rests on the colour passed in, so the part's name is arbitrary. The second
    // grey has channels 0.3 apart; the third is bright with a spread of only 0.01 and is tinted.
    hook = MockupCompositing::frameRecolor(f);
    ASSERT_TRUE(hook);
    EXPECT_FALSE(hook("x", QColor::fromRgbF(0.2f, 0.2f, 0.2f))); // too dark
    EXPECT_FALSE(hook("x", QColor::fromRgbF(0.8f, 0.5f, 0.5f))); // not neutral
    EXPECT_TRUE(hook("x", QColor::fromRgbF(0.85f, 0.85f, 0.86f)));
    // Index 1 is still set from above, yet this frame style yields no hook.
    f.bgFrame = FrameStyle::android;
    EXPECT_FALSE(MockupCompositing::frameRecolor(f));
}

TEST(MockupCompositing, TabletFillsByWidthInLandscapeAndByHeightInPortrait) {
    CanvasDocument doc = test::bareDocument({400, 300});
    doc.framing.bgFrame = FrameStyle::ipad;
    doc.framing.bgPadding = 60;
    for (bool landscape : {false, true}) {
        doc.framing.bgIpadLandscape = landscape;
        // Taken inside the loop, after the orientation is set, so that the request and the
        // expected fraction rest on the same layout.
        const BGLayout lay = doc.layout();
        const auto r = MockupCompositing::request(doc, lay, "x", {100, 100}, QImage());
        const double expected = landscape ? lay.card.width() / lay.canvas.width()
                                          : lay.card.height() / lay.canvas.height();
        // The fraction is optional and is dereferenced next, so an empty one has to end the test.
        ASSERT_TRUE(r.fillFraction);
        EXPECT_DOUBLE_EQ(*r.fillFraction, expected) << landscape;
        EXPECT_EQ(r.screenNodeName, "Object_9");
        EXPECT_TRUE(r.fitToFrame);
    }
}

TEST(MockupCompositing, GlossAndLightReachTheRequest) {
    CanvasDocument doc = test::bareDocument();
    const BGLayout lay = doc.layout();
    struct Case {
        FrameStyle frame;
        double gloss, roughness;
    } cases[] = {{FrameStyle::iphone, 0, 0.6},
                 {FrameStyle::iphone, 1, 0.05},
                 {FrameStyle::iphone, -1, 1},
                 {FrameStyle::android, 0.5, 0.495},
                 {FrameStyle::macbook, -0.5, 0.875}};
    for (const Case &c : cases) {
        doc.framing.bgFrame = c.frame;
        doc.glossiness = c.gloss;
        doc.lightBrightness = 1;
        const auto r = MockupCompositing::request(doc, lay, "x", {10, 10}, QImage());
        EXPECT_NEAR(*r.roughnessOverride, c.roughness, 1e-12);
        EXPECT_DOUBLE_EQ(r.lightScale, 2);
    }
}

// The first visible layer shadows the mock-up at 0.9 times its opacity; with the card's shadows
// off there is none.
TEST(MockupCompositing, OneShadowFromTheFirstVisibleLayer) {
    CanvasFraming f = test::bareFraming();
    // This layer must be passed over: taken as the first one, its opacity of 0 would leave the
    // mock-up without a shadow.
    ShadowSpec hidden;
    hidden.opacity = 0;
    hidden.blur = 0;
    ShadowSpec shown;
    shown.opacity = 0.5;
    // Without blur and spread the shadow is a plain copy of the device moved 30 down, so a single
    // pixel can be tested for its alpha.
    shown.blur = 0;
    shown.offsetX = 0;
    shown.offsetY = 30;
    shown.spread = 0;
    f.bgShadowSpecs = {hidden, shown};
    QImage device(100, 100, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::transparent);
    // The device covers rows 25 to 44 and its shadow rows 55 to 74, so (50, 65) shows shadow
    // alone, at 0.5 * 0.9 = 0.45. The temporary painter ends with this statement, before the image
    // is read.
    QPainter(&device).fillRect(25, 25, 50, 20, Qt::white);
    const auto composite = [&](const CanvasFraming &framing) {
        QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        MockupCompositing::compositeSceneKit(p, device, framing, {100, 100}, QRectF(0, 0, 100, 100),
                                             1);
        return canvas;
    };
    const QImage with = composite(f);
    EXPECT_NEAR(qAlpha(with.pixel(50, 65)) / 255.0, 0.45, 0.02); // below the device, in shadow
    EXPECT_EQ(qAlpha(with.pixel(50, 30)), 255);
    f.bgShadowsOn = false;
    EXPECT_EQ(qAlpha(composite(f).pixel(50, 65)), 0);
}

TEST(MockupCompositing, AClickInsideTheDeviceHullSelectsTheCard) {
    test::CardCanvas cv;
    cv.doc.framing.bgFrame = FrameStyle::iphone;
    cv.doc.setCardSelected(false);
    // Refreshed after the frame style is set, since the outside point below is derived from this
    // rectangle.
    cv.card = cv.doc.layout().card;
    // A hull reaching well beyond the card's own quad, to the canvas's top-left.
    cv.doc.sceneKitDeviceHull = std::vector<QPointF>{{2, 2}, {30, 2}, {30, 30}, {2, 30}};
    cv.press({10, 10});
    EXPECT_TRUE(cv.doc.cardSelected());
    // Ends the first gesture, so that the second press starts a new one.
    cv.release({10, 10});
    cv.doc.setCardSelected(false);
    cv.doc.sceneKitDeviceHull.reset();
    // With the hull gone, a press 3 units off the card's corner leaves the card unselected, which
    // shows that the hull made the first press count.
    const QPointF outside(cv.card.left() - 3, cv.card.top() - 3);
    cv.press(outside);
    EXPECT_FALSE(cv.doc.cardSelected());
}

// --- The canvas's draw pass

struct Canvas {
    CanvasDocument doc = test::bareDocument({300, 200});
    CanvasViewState view;
    // Held by pointer so that a test can swap in empty caches and force a real redraw.
    std::unique_ptr<RenderCaches> caches = std::make_unique<RenderCaches>();
    PainterSet painters;
    // Empty at first and deleted with the helper; a test that wants a model writes it here before
    // drawing.
    QTemporaryDir models;

    Canvas(FrameStyle frame) {
        doc.framing.bgFrame = frame;
        doc.framing.bgPadding = 40;
        doc.deviceModelFolder = models.path();
        // The loader's cache outlives a single Canvas; clearing it makes each one start from its
        // own folder.
        device3d::ModelLoader::clearCache();
    }
    // Draws at one pixel per canvas unit. The renderer is built anew for each call, so what lasts
    // between two calls is held in doc, view, caches and painters.
    QImage draw(double backing = 1, double magnification = 1) {
        const QSizeF size = doc.layout().canvas;
        QImage out(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        CanvasRenderer renderer(doc, view, *caches, painters);
        CanvasRenderer::Options o;
        o.backingScale = backing;
        o.magnification = magnification;
        renderer.draw(p, o);
        return out;
    }
};

// No model ships: the lookup finds none, and the projected faces draw every device.
TEST(MockupCompositing, WithoutAModelTheFacesDrawAndNothingIsRecorded) {
    for (FrameStyle frame : {FrameStyle::iphone, FrameStyle::android, FrameStyle::macbook,
                             FrameStyle::imac, FrameStyle::ipad}) {
        Canvas c(frame);
        const QImage faces = c.draw();
        EXPECT_FALSE(c.doc.sceneKitScreenQuad);
        EXPECT_FALSE(c.doc.sceneKitDeviceHull);
        c.doc.useSceneKitIPhone = false;
        // Without fresh caches the second picture could repeat the first instead of being drawn by
        // the other path.
        c.caches = std::make_unique<RenderCaches>();
        EXPECT_EQ(c.draw(), faces) << int(frame);
    }
}

TEST(MockupCompositing, ModelRenderIsCachedAndRecordsItsQuadAndHull) {
    REQUIRE_DEVICE_GL();
    Canvas c(FrameStyle::iphone);
    ASSERT_TRUE(test::phoneModel().write(c.models.filePath("iphone17pro.gltf")));
    c.doc.framing.bgYaw = 0.35;
    // The counter runs on across tests, so only differences from this value mean anything.
    const long long before = device3d::DeviceScene::renderCount();
    const QImage first = c.draw();
    EXPECT_EQ(device3d::DeviceScene::renderCount(), before + 1);
    ASSERT_TRUE(c.doc.sceneKitScreenQuad);
    ASSERT_EQ(c.doc.sceneKitScreenQuad->size(), 4u);
    ASSERT_TRUE(c.doc.sceneKitDeviceHull);
    EXPECT_GE(c.doc.sceneKitDeviceHull->size(), 4u);
    // The measured quad drives the card mapping.
    const auto q = CardPlacement::cardQuadCanvas(c.doc.framing, c.doc.layout().card,
                                                 *c.doc.sceneKitScreenQuad);
    EXPECT_EQ(q[0], (*c.doc.sceneKitScreenQuad)[0]);
    // A redraw with nothing changed renders nothing; a new pose renders again.
    EXPECT_EQ(c.draw(), first);
    EXPECT_EQ(device3d::DeviceScene::renderCount(), before + 1);
    c.doc.framing.bgYaw = 0.4;
    c.draw();
    EXPECT_EQ(device3d::DeviceScene::renderCount(), before + 2);
    test::saveLookGrab(first, QStringLiteral("MockupCompositing"),
                       QStringLiteral("device3d-canvas-phone"));

    // Without OpenGL the render fails and the faces draw; the earlier render's quad and hull,
    // which no longer match the picture, are dropped.
    device3d::GlDeviceRenderer::setUnavailableForTesting(true);
    // A new yaw is needed: at 0.4 the cached render could serve and the failure would never be
    // reached.
    c.doc.framing.bgYaw = 0.5;
    const QImage faces = c.draw();
    // Set back before the expectations, so that later tests have OpenGL again.
    device3d::GlDeviceRenderer::setUnavailableForTesting(false);
    EXPECT_FALSE(c.doc.sceneKitScreenQuad);
    EXPECT_FALSE(c.doc.sceneKitDeviceHull);
    c.doc.useSceneKitIPhone = false;
    c.caches = std::make_unique<RenderCaches>();
    EXPECT_EQ(c.draw(), faces);
}

// 4000 x 5000 at 5x would be 20000 x 25000, or 500 million pixels. The scale shrinks by sqrt(80 /
// 500) = 0.4 to 2, which gives 8000 x 10000.
TEST(MockupCompositing, OutputStaysWithinEightyMegapixels) {
    struct Case {
        QSizeF canvas;
        double scale;
        QSize pixels;
    } cases[] = {
        {{400, 300}, 2, {800, 600}},
        {{2, 3}, 1, {8, 8}},              // never below 8 pixels a side
        {{4000, 5000}, 5, {8000, 10000}}, // 20 megapoints at 5x: scaled to 80 MP
    };
    for (const Case &c : cases) {
        double used = 0;
        const QSize px = MockupCompositing::outputSize(c.canvas, c.scale, &used);
        EXPECT_EQ(px, c.pixels);
        // 64 stands for the 8 x 8 minimum. The scale reported back may be lower than the one asked
        // for but not higher, even where the size was raised to 8.
        EXPECT_LE(double(px.width()) * px.height(), std::max(64.0, MockupCompositing::maxPixels));
        EXPECT_LE(used, c.scale);
    }
}

} // namespace
} // namespace pictavo
