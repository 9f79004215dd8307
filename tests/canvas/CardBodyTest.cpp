/*
 * Renders a small framed screenshot through CanvasRenderer and judges shadows, rings and image by
 * single pixels. framed builds the document on a white background, draw paints it at canvas size,
 * and the tests derive their sample points from the document's own layout, so they follow the
 * padding and insets. The caller owns the render caches, which lets a test draw several times and
 * then ask how often a shadow was really rendered.
 */
#include "CanvasTestSupport.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Grey 240 with a blue block over the middle half: at 200 x 120 the block starts at (50, 30) and
// is 100 x 60. The grey border is what the auto ring is compared with, the block what the image
// centre is compared with.
QImage shot(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(240, 240, 240));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is returned.
    QPainter(&img).fillRect(QRect(w / 4, h / 4, w / 2, h / 2), QColor(20, 80, 200));
    return img;
}

struct Drawn {
    QImage image;
    // The running total of the caches passed in, not the count of one draw.
    std::int64_t shadowRenders;
};

Drawn draw(CanvasDocument &doc, RenderCaches &caches, int times = 1) {
    CanvasViewState view;
    const BGLayout lay = doc.layout();
    QImage out(lay.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    // Each pass gets a new painter and renderer while the caches carry over. Refilling with white
    // keeps translucent shadows from adding up over the passes.
    for (int i = 0; i < times; ++i) {
        out.fill(Qt::white);
        QPainter p(&out);
        CanvasRenderer r(doc, view, caches, PainterSet::builtIn());
        r.draw(p, CanvasRenderer::Options{true, 1, {}});
    }
    return {out, caches.cardShadows.renders()};
}

CanvasDocument framed() {
    CanvasDocument doc(CapturedImage(shot(200, 120), QSizeF(200, 120)));
    doc.framing = test::bareFraming();
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(1, 1, 1);
    // Leaves room around the card for the samples taken 4 and 15 pixels below its bottom edge.
    doc.framing.bgPadding = 60;
    ShadowSpec drop;
    drop.opacity = 0.8;
    drop.blur = 6;
    drop.offsetY = 10;
    doc.framing.bgShadowSpecs = {drop};
    return doc;
}

TEST(CardBody, ShadowsFollowTheSwitchAndAreCached) {
    struct Case {
        const char *name;
        bool shadowsOn;
        double inset;
        bool expectShadow;
    };
    const Case cases[] = {
        {"plain card", true, 0, true},
        {"ringed card", true, 12, true},
        {"shadows off", false, 0, false},
        {"ringed, shadows off", false, 12, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = framed();
        doc.framing.bgShadowsOn = c.shadowsOn;
        doc.framing.bgInset = c.inset;
        doc.framing.bgInsetKind = InsetKind::solid;
        doc.framing.bgInsetColor = Color::rgba(0.9, 0.2, 0.2);
        RenderCaches caches;
        const Drawn d = draw(doc, caches, 3);
        const BGLayout lay = doc.layout();
        // Just below the card's bottom edge the drop shadow darkens the white background.
        const QPoint below(int(lay.card.center().x()), int(lay.card.bottom() + 4));
        const int level = qRed(d.image.pixel(below));
        if (c.expectShadow) {
            EXPECT_LT(level, 230);
            EXPECT_EQ(d.shadowRenders, 1) << "three draws render the layer once";
        } else {
            // Exact equality works because the background is pure white: even a faint shadow would
            // pull the value below 255.
            EXPECT_EQ(level, 255);
            EXPECT_EQ(d.shadowRenders, 0);
        }
        if (c.inset > 0) { // the ring shows its colour between card edge and screenshot
            // 5 pixels in from the edge lies well within the 12 wide ring. Its colour is about 230
            // red and 51 green, so both limits leave some margin.
            const QRgb ring = d.image.pixel(int(lay.card.left() + 5), int(lay.card.center().y()));
            EXPECT_GT(qRed(ring), 200);
            EXPECT_LT(qGreen(ring), 80);
        }
        // The screenshot itself sits in the layout's image rectangle.
        EXPECT_EQ(d.image.pixel(lay.image.center().toPoint()), qRgb(20, 80, 200));
    }
}

TEST(CardBody, AutoRingContinuesTheBackgroundAndLayersGoLastFirst) {
    CanvasDocument doc = framed();
    doc.framing.bgInset = 16;
    doc.framing.bgInsetKind = InsetKind::auto_;
    ShadowSpec a, b;
    a.opacity = 1;
    // Both layers are moved down by 30, so the sample 15 pixels below the card lies under both of
    // them.
    a.offsetY = 30;
    a.color = {1, 0, 0, 1};
    // The copy gives both layers the same shape and place. Only the drawing order then decides
    // which colour is seen where they overlap.
    b = a;
    b.color = {0, 0, 1, 1};
    doc.framing.bgShadowSpecs = {a, b};
    RenderCaches caches;
    const Drawn d = draw(doc, caches);
    const BGLayout lay = doc.layout();
    const QRgb ring = d.image.pixel(int(lay.card.left() + 4), int(lay.card.center().y()));
    // No ring colour is set here; 240 is the grey at the border of the screenshot.
    EXPECT_NEAR(qRed(ring), 240, 2);
    EXPECT_NEAR(qBlue(ring), 240, 2);
    // The first layer lands on top: red below the card.
    const QRgb under = d.image.pixel(int(lay.card.center().x()), int(lay.card.bottom() + 15));
    EXPECT_GT(qRed(under), 150);
    EXPECT_LT(qBlue(under), 100);
}

// The auto ring's matte is the screenshot grown by the inner ring: inside an outer ring it still
// fills its ring right up to the screenshot, so the card's shadow never shows through a gap.
TEST(CardBody, AutoRingInsideAnOuterRingLeavesNoGapForTheShadow) {
    // Without an outer ring the inner one starts at the card's edge; with 14 it starts that much
    // further in.
    for (const double outer : {0.0, 14.0}) {
        SCOPED_TRACE(outer);
        CanvasDocument doc = framed();
        doc.framing.bgInset = 16;
        doc.framing.bgInsetKind = InsetKind::auto_;
        doc.framing.bgInset2 = outer;
        doc.framing.bgInset2Kind = InsetKind::solid;
        doc.framing.bgInset2Color = Color::rgba(0.1, 0.7, 0.2);
        RenderCaches caches;
        const Drawn d = draw(doc, caches);
        const BGLayout lay = doc.layout();
        const int y = int(lay.image.center().y());
        // Walks across the inner ring, staying 2 pixels clear of both borders, where smoothing may
        // blend colours. A gap would show as a pixel away from grey 240, and the outer ring's
        // green would fail on red as well.
        for (int x = int(lay.card.left() + outer + 2); x <= int(lay.image.left()) - 2; ++x) {
            const QRgb ring = d.image.pixel(x, y);
            EXPECT_NEAR(qRed(ring), 240, 3) << "at x " << x;
            EXPECT_NEAR(qGreen(ring), 240, 3) << "at x " << x;
        }
    }
}

} // namespace
} // namespace pictavo
