/*
 * Checks the tilted drawing of a card: when its body is rendered again, when it falls back to the
 * flat card, where its corners land, and how its back, its side and its shadow look. Most tests
 * build a document, change its framing and draw it through Probe, which paints the card alone on a
 * transparent image so that alpha tells what was covered. Probe keeps the body cache between
 * draws, so a test of reuse has to draw twice with the same Probe. Expected positions come from
 * the document's layout and from CardPlacement's projected quad.
 */
#include "canvas/card/TiltedCard.h"
#include "../CanvasTestSupport.h"
#include "ExportedCanvas.h"
#include "canvas/card/CardBody.h"
#include "canvas/card/DeviceFaces.h"
#include "canvas/card/DeviceNumbers.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/layout/FrameHelpers.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace pictavo {
namespace {

constexpr double kPi = std::numbers::pi;

// Left half red, right half blue: a mirror shows.
QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(220, 30, 30));
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when it is returned. The width w - w / 2 also covers the last column of an odd width.
    QPainter(&img).fillRect(QRect(w / 2, 0, w - w / 2, h), QColor(30, 30, 220));
    return img;
}

CanvasDocument document(FrameStyle frame = FrameStyle::none) {
    CanvasDocument doc(CapturedImage(halves(300, 200), QSizeF(300, 200)));
    // Sets the whole framing, so padding and frame have to follow it. The padding leaves room
    // around the card for the probes outside its edges.
    doc.framing = test::bareFraming();
    doc.framing.bgPadding = 80;
    doc.framing.bgFrame = frame;
    return doc;
}

// Draws the card alone through the tilted path, counting offscreen body renders.
struct Probe {
    CanvasViewState view;
    // Outlives a single draw() on purpose: the second draw can reuse what the first one stored
    // here.
    std::optional<TiltedCard::BodyCache> cache;
    // Adds up over the draws of this Probe; tests of a second draw subtract the first.
    int bodyRenders = 0;
    bool drawnFlat = false;

    QImage draw(const CanvasDocument &doc, bool exporting = true, double backing = 1) {
        const BGLayout lay = doc.layout();
        QImage out(lay.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // New for each draw, so that of the caches here the body cache alone carries over from one
        // draw to the next.
        RenderCaches caches;
        const TiltedCard::Context c{doc,
                                    view,
                                    lay,
                                    [&](QPainter &q, bool shadow) {
                                        // The same callback draws the card's shadow and its body;
                                        // the count is of bodies.
                                        if (!shadow)
                                            ++bodyRenders;
                                        CardBody::drawCardBody(
                                            q,
                                            CardBody::Context{doc, view, lay, caches.cardImages,
                                                              caches.cardShadows, exporting},
                                            shadow);
                                    },
                                    cache,
                                    exporting,
                                    backing,
                                    1};
        // A false return means the projected path declined the card. Nothing is drawn in its place
        // here, so the image then shows no flat card either.
        drawnFlat = !TiltedCard::draw3DCard(p, c);
        return out;
    }
};

// Outside the image the result is -1, which fails a check for a minimum alpha but passes one for a
// maximum.
int alphaAt(const QImage &img, QPointF at) {
    const QPoint px = at.toPoint();
    if (!img.rect().contains(px))
        return -1;
    return qAlpha(img.pixel(px));
}

TEST(TiltedCard, BodyIsRenderedOncePerSignature) {
    struct Case {
        const char *name;
        std::function<void(CanvasDocument &)> change;
        int renders;
    };
    // The last figure is the number of further body renders after the change. Pose changes cost
    // none, because the kept body is just projected anew. Opacity counts in thousandths: 0.5004
    // still rounds to 500, while 0.5006 becomes 501 and needs a new body.
    const Case cases[] = {
        {"new yaw", [](CanvasDocument &d) { d.framing.bgYaw = 0.6; }, 0},
        {"new pitch and roll",
         [](CanvasDocument &d) {
             d.framing.bgPitch = 0.2;
             d.framing.bgRotation = 0.1;
         },
         0},
        {"opacity rounding to the same 500",
         [](CanvasDocument &d) { d.framing.bgOpacity = 0.5004; }, 0},
        {"opacity rounding to 501", [](CanvasDocument &d) { d.framing.bgOpacity = 0.5006; }, 1},
        {"new video time", [](CanvasDocument &d) { d.videoTime = 2.5; }, 1},
        {"new frame colour", [](CanvasDocument &d) { d.framing.bgFrameColor = 1; }, 1},
        {"capture replaced at the same size",
         [](CanvasDocument &d) {
             // Assigning a new document would reset the framing. Carrying it over leaves the
             // pixels as the difference, so the case shows that equal size is not enough for
             // reuse.
             const CanvasFraming f = d.framing;
             d = CanvasDocument(
                 CapturedImage(halves(300, 200).mirrored(true, false), QSizeF(300, 200)));
             d.framing = f;
         },
         1},
        {"halftone switched on", [](CanvasDocument &d) { d.framing.bgHalftone.on = true; }, 1},
        {"colour adjusted", [](CanvasDocument &d) { d.framing.imageColor.brightness = 0.2; }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = document(FrameStyle::iphone);
        // A yaw other than zero from the start puts the first draw on the projected path, where it
        // fills the cache.
        doc.framing.bgYaw = 0.4;
        doc.framing.bgOpacity = 0.5;
        Probe probe;
        probe.draw(doc);
        ASSERT_EQ(probe.bodyRenders, 1);
        c.change(doc);
        probe.draw(doc);
        EXPECT_EQ(probe.bodyRenders - 1, c.renders);
    }
}

TEST(TiltedCard, WindowStylesRenderTheBodyEveryTime) {
    CanvasDocument doc = document(FrameStyle::macWindow);
    doc.framing.bgYaw = 0.4;
    Probe probe;
    probe.draw(doc);
    // Nothing has changed since the first draw, yet the body is rendered again and the cache stays
    // empty.
    probe.draw(doc);
    EXPECT_EQ(probe.bodyRenders, 2);
    EXPECT_FALSE(probe.cache);
}

TEST(TiltedCard, DegenerateCardsAndPosesFallBackToTheFlatCard) {
    struct Case {
        const char *name;
        std::function<void(CanvasDocument &)> change;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"NaN yaw", [&](CanvasDocument &d) { d.framing.bgYaw = nan; }},
        {"infinite pitch", [&](CanvasDocument &d) { d.framing.bgPitch = inf; }},
        {"NaN roll", [&](CanvasDocument &d) { d.framing.bgRotation = nan; }},
        {"card one point wide",
         [](CanvasDocument &d) {
             const CanvasFraming f = d.framing;
             // The image has two pixels across but a size of one point. The phone frame is dropped
             // below so that the card itself is that narrow.
             d = CanvasDocument(CapturedImage(halves(2, 200), QSizeF(1, 200)));
             d.framing = f;
             d.framing.bgFrame = FrameStyle::none;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = document(FrameStyle::iphone);
        doc.framing.bgYaw = 0.4;
        c.change(doc);
        Probe probe;
        probe.draw(doc);
        EXPECT_TRUE(probe.drawnFlat);
        // The card is declined before the body callback runs, so no offscreen render is wasted on
        // it.
        EXPECT_EQ(probe.bodyRenders, 0);
    }
    // A NaN pose on the canvas draws the flat card: the pixels of a card without any tilt.
    CanvasDocument tilted = document(FrameStyle::none);
    // The pitch is finite and would tilt the card by itself; one angle that is not a number
    // discards the whole pose.
    tilted.framing.bgYaw = nan;
    tilted.framing.bgPitch = 0.3;
    CanvasDocument flat = document(FrameStyle::none);
    EXPECT_EQ(test::exportedCanvas(tilted), test::exportedCanvas(flat));
}

TEST(TiltedCard, OffscreenScaleFollowsZoomAndExport) {
    struct Case {
        bool exporting;
        double backing, magnification, ppp;
    };
    // An export takes the backing scale and disregards the zoom: 1.5 stays 1.5 at magnification
    // 0.2. On screen the two are multiplied and held between 0.6 and the backing scale: 2 x 0.1 =
    // 0.2 gives 0.6, 2 x 0.5 gives 1, and 2 x 4 = 8 gives 2. A backing scale of 0 yields 2 in both
    // modes.
    const Case cases[] = {
        {true, 0, 1, 2},                             // exporting without a window
        {true, 1.5, 0.2, 1.5}, {false, 2, 0.1, 0.6}, // far zoomed out: never below 0.6
        {false, 2, 0.5, 1},    {false, 2, 4, 2},     // zoomed in: never above the backing scale
        {false, 0, 1, 2},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TiltedCard::offscreenScale(c.exporting, c.backing, c.magnification),
                         c.ppp);
}

// The warped front's corners land on the card's projected quad (the one the handles use).
TEST(TiltedCard, WarpedFrontCornersLieOnTheCardQuad) {
    // The fixed seed repeats the same poses on each run, and the trace below names the one that
    // failed.
    std::mt19937 rng(7);
    // Stays below a quarter turn (about 1.57), so the front faces the viewer. The pitch is halved
    // to at most 0.55.
    std::uniform_real_distribution<double> angle(-1.1, 1.1);
    std::uniform_real_distribution<double> roll(-0.6, 0.6);
    for (int i = 0; i < 12; ++i) {
        CanvasDocument doc = document(FrameStyle::none);
        doc.framing.bgYaw = angle(rng);
        doc.framing.bgPitch = angle(rng) * 0.5;
        doc.framing.bgRotation = roll(rng);
        SCOPED_TRACE(testing::Message()
                     << "yaw " << doc.framing.bgYaw << " pitch " << doc.framing.bgPitch << " roll "
                     << doc.framing.bgRotation);
        Probe probe;
        const QImage out = probe.draw(doc);
        ASSERT_FALSE(probe.drawnFlat);
        const auto quad = CardPlacement::cardQuadCanvas(doc.framing, doc.layout().card);
        for (int k = 0; k < 4; ++k) {
            const QPointF q = quad[k];
            const auto unit = [](QPointF v) { return v / std::hypot(v.x(), v.y()); };
            // The corner's two neighbours are k + 1 and k + 3, which is k - 1 without going
            // negative. The sum of the unit vectors towards them points into the card; at a right
            // angle it is about 1.41 long, so the probes lie some 4.2 inside and 2.1 outside the
            // corner.
            const QPointF along = unit(quad[(k + 1) % 4] - q) + unit(quad[(k + 3) % 4] - q);
            // The limits are loose because the edges are smoothed: nearly solid inside, mostly
            // clear outside.
            EXPECT_GT(alphaAt(out, q + 3 * along), 230) << "inside corner " << k;
            EXPECT_LT(alphaAt(out, q - 1.5 * along), 100) << "outside corner " << k;
        }
    }
}

TEST(TiltedCard, BackViewShowsTheMirrorOrTheSideColouredSilhouette) {
    // Frameless, turned round: the screenshot seen from behind, left and right swapped.
    CanvasDocument doc = document(FrameStyle::none);
    doc.framing.bgYaw = kPi;
    Probe probe;
    const QImage out = probe.draw(doc);
    const QRectF card = doc.layout().card;
    const QColor left =
        out.pixelColor(QPointF(card.left() + 0.2 * card.width(), card.center().y()).toPoint());
    const QColor right =
        out.pixelColor(QPointF(card.left() + 0.8 * card.width(), card.center().y()).toPoint());
    // The capture is red on the left and blue on the right, so seen from behind blue has to come
    // first.
    EXPECT_GT(left.blue(), 180);
    EXPECT_GT(right.red(), 180);

    // A window card turned round shows its silhouette in the side colour.
    CanvasDocument window = document(FrameStyle::macWindow);
    window.framing.bgYaw = kPi;
    window.framing.bgDepth = 12;
    const QImage back = probe.draw(window);
    const QPointF mid = window.layout().card.center();
    const QColor c = back.pixelColor(mid.toPoint());
    // Equal red and blue at 0.8 is a light grey, which neither half of the capture could give.
    EXPECT_NEAR(c.redF(), 0.8, 0.02);
    EXPECT_NEAR(c.blueF(), 0.8, 0.02);
}

TEST(TiltedCard, SlabShowsOnlyForADepthBeyondHalfAPoint) {
    // The second depth is the limit itself: exactly half a point still shows no side.
    for (const double depth : {12.0, 0.5}) {
        SCOPED_TRACE(depth);
        CanvasDocument doc = document(FrameStyle::macWindow);
        doc.framing.bgYaw = 0.6;
        doc.framing.bgDepth = depth;
        Probe probe;
        const QImage out = probe.draw(doc);
        // Turned by a positive yaw the body's side shows beyond the front's left edge.
        const auto quad = CardPlacement::cardQuadCanvas(doc.framing, doc.layout().card);
        // Corners 0 and 3 bound the left edge, 1 and 2 the right one; the probes sit 3 outside the
        // middle of each.
        const QPointF leftMid = (quad[0] + quad[3]) / 2;
        const QPointF rightMid = (quad[1] + quad[2]) / 2;
        const QPointF probeAt1 = leftMid + QPointF(-3, 0), probeAt2 = rightMid + QPointF(3, 0);
        const int a1 = alphaAt(out, probeAt1), a2 = alphaAt(out, probeAt2);
        if (depth > 0.5) {
            EXPECT_TRUE(a1 > 200 || a2 > 200);
            // Either side may show the slab; its colour is read where the alpha proved solid.
            const QColor c = out.pixelColor((a1 > 200 ? probeAt1 : probeAt2).toPoint());
            EXPECT_NEAR(c.redF(), 0.8, 0.03);
        } else {
            // A little alpha is allowed for the smoothed edge of the front.
            EXPECT_LT(a1, 40);
            EXPECT_LT(a2, 40);
        }
    }
}

TEST(TiltedCard, CompositionCastsTheFirstVisibleLayerUnlessShadowsAreOff) {
    // Alpha ranges under the card (6 points below it, inside the shadow moved down by 20) and
    // beyond the shadow's edge (24 points below the card).
    struct Case {
        const char *name;
        bool shadowsOn;
        double blur;
        int insideMin, insideMax, beyondMin, beyondMax;
    };
    // The sharp shadow has alpha 0.9 x 0.5 x 255, about 115, and ends 20 below the card, so the
    // probe at 24 finds nothing. Blur thins it near the edge and carries some of it past, hence
    // the wider ranges.
    const Case cases[] = {
        {"sharp", true, 0, 110, 120, 0, 0}, // black at 0.9 x 0.5
        {"blurred", true, 8, 60, 120, 3, 100},
        {"shadows off", false, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = document(FrameStyle::none);
        doc.framing.bgYaw = 0.0002; // tilted just enough to take the projected path
        // Comes first in the list but has no opacity, so the cast has to pass over it and take the
        // next layer.
        ShadowSpec hidden;
        hidden.opacity = 0;
        ShadowSpec inner;
        // An inner shadow is cast below the card like any other here: the kind does not rule it
        // out.
        inner.type = ShadowSpec::Kind::inner;
        inner.opacity = 0.5;
        inner.blur = c.blur;
        inner.offsetY = 20;
        inner.offsetX = 30; // not used
        doc.framing.bgShadowSpecs = {hidden, inner};
        doc.framing.bgShadowsOn = c.shadowsOn;
        Probe probe;
        const QImage out = probe.draw(doc);
        ASSERT_FALSE(probe.drawnFlat);
        const QRectF card = doc.layout().card;
        const QPointF inside(card.center().x(), card.bottom() + 6);
        const QPointF beyond(card.center().x(), card.bottom() + 24);
        EXPECT_GE(alphaAt(out, inside), c.insideMin);
        EXPECT_LE(alphaAt(out, inside), c.insideMax);
        EXPECT_GE(alphaAt(out, beyond), c.beyondMin);
        EXPECT_LE(alphaAt(out, beyond), c.beyondMax);
        const QColor px = out.pixelColor(inside.toPoint());
        EXPECT_LT(px.red() + px.green() + px.blue(), 10); // black (premultiplied: also when clear)
        // Nothing to the side of a sharp shadow: the horizontal offset is not used.
        if (c.blur == 0) {
            // Had the offset of 30 been applied, the shadow would cover this point 6 to the right
            // of the card.
            EXPECT_EQ(alphaAt(out, QPointF(card.right() + 6, card.center().y())), 0);
        }
    }
}

} // namespace
} // namespace pictavo
