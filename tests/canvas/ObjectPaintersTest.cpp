#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/painters/ClipMaskChain.h"
#include "canvas/painters/EmojiSet.h"
#include "canvas/painters/IconLibrary.h"
#include "canvas/painters/ImageObjectPainter.h"
#include "canvas/painters/ObjectShadows.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/SpotlightVeil.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include "CanvasTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

constexpr QRgb kCard = 0xffffffff;  // white capture
constexpr QRgb kShape = 0xff00c000; // what the stand-in shape painter fills

CapturedImage capture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(kCard);
    return {image, QSizeF(w, h), false};
}

PainterSet painters() {
    PainterSet set = PainterSet::builtIn();
    set.bodies[PaintFamily::shapes] = [](const PaintCall &c) {
        QColor col = QColor::fromRgb(kShape);
        col.setAlphaF(float(c.alpha));
        c.painter.fillRect(QRectF(c.annotation.start, c.annotation.end).normalized(), col);
    };
    return set;
}

Annotation rect(double x, double y, double w, double h) {
    Annotation a(Tool::rect, {x, y}, {x + w, y + h}, Color::rgba(0, 0.75, 0));
    a.lineWidth = 0;
    return a;
}

ShadowSpec spec(ShadowSpec::Kind kind, std::vector<double> color, double dx, double dy,
                double blur) {
    ShadowSpec s;
    s.type = kind;
    s.color = std::move(color);
    s.opacity = 1;
    s.offsetX = dx;
    s.offsetY = dy;
    s.blur = blur;
    return s;
}

struct Canvas {
    CanvasDocument doc;
    CanvasViewState view;
    RenderCaches caches;
    PainterSet set = painters();
    explicit Canvas(int w = 200, int h = 160) : doc(capture(w, h)) {
        doc.framing = test::bareFraming();
    }
    QImage render(double scale = 1) {
        const QSizeF size = doc.layout().canvas;
        QImage out(int(size.width() * scale), int(size.height() * scale),
                   QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        CanvasRenderer r(doc, view, caches, set);
        CanvasRenderer::Options o;
        o.isExporting = true;
        r.draw(p, o);
        return out;
    }
};

} // namespace

// --- Shadows

TEST(ObjectShadows, ResolvesListsLegacyShadowsAndToolsWithout) {
    struct Case {
        const char *name;
        Tool tool;
        bool on;
        double strength;
        bool withList;
        std::size_t count;
    } cases[] = {
        {"legacy", Tool::rect, true, 0.5, false, 1},
        {"strength at the threshold", Tool::rect, true, 0.01, false, 0},
        {"switched off", Tool::rect, false, 0.5, true, 0},
        {"blur tool", Tool::blur, true, 0.5, true, 0},
        {"spotlight", Tool::spotlight, true, 0.5, false, 0},
        {"list wins", Tool::object, true, 0.5, true, 2},
    };
    for (const Case &c : cases) {
        Annotation a = rect(0, 0, 10, 10);
        a.tool = c.tool;
        a.shadowsOn = c.on;
        a.shadowStrength = c.strength;
        if (c.withList)
            a.shadows = {spec(ShadowSpec::Kind::hard, {1, 0, 0}, 1, 1, 0),
                         spec(ShadowSpec::Kind::inner, {0, 0, 1}, 1, 1, 0)};
        EXPECT_EQ(ObjectShadows::resolved(a).size(), c.count) << c.name;
    }
    Annotation legacy = rect(0, 0, 10, 10);
    legacy.shadowStrength = 0.5;
    const ShadowSpec s = ObjectShadows::resolved(legacy).at(0);
    EXPECT_EQ(s.type, ShadowSpec::Kind::drop);
    EXPECT_DOUBLE_EQ(s.offsetX, 0);
    EXPECT_DOUBLE_EQ(s.offsetY, 8);
    EXPECT_DOUBLE_EQ(s.blur, 18);
}

TEST(ObjectShadows, FirstSpecLandsOnTopAndKnockoutHidesTheBody) {
    Canvas c;
    Annotation a = rect(40, 40, 40, 40);
    a.shadows = {spec(ShadowSpec::Kind::hard, {1, 0, 0}, 10, 10, 0),
                 spec(ShadowSpec::Kind::hard, {0, 0, 1}, 10, 10, 0)};
    c.doc.setAnnotations({a});
    QImage image = c.render();
    EXPECT_EQ(image.pixel(85, 85), qRgb(255, 0, 0)); // shadow beyond the body: the first spec
    EXPECT_EQ(image.pixel(60, 60), kShape);
    a.shadows[0].knockout = true;
    c.doc.setAnnotations({a});
    image = c.render();
    EXPECT_EQ(image.pixel(45, 45), kCard); // body gone, only the shadows show
    EXPECT_EQ(image.pixel(85, 85), qRgb(255, 0, 0));
}

TEST(ObjectShadows, CacheIsReusedUntilTheDocumentChanges) {
    Canvas c;
    Annotation a = rect(40, 40, 40, 40);
    a.shadows = {spec(ShadowSpec::Kind::long_, {0, 0, 0}, 20, 20, 2),
                 spec(ShadowSpec::Kind::drop, {0, 0, 0}, 0, 6, 8)};
    Annotation b = rect(120, 40, 30, 30);
    b.shadowStrength = 0.5;
    c.doc.setAnnotations({a, b});
    const QImage first = c.render();
    const std::int64_t rendered = c.caches.objectShadows.renders();
    EXPECT_EQ(rendered, 3);
    const QImage again = c.render();
    EXPECT_EQ(c.caches.objectShadows.renders(), rendered); // selection-only redraws reuse
    EXPECT_EQ(first, again);
    c.doc.replaceAnnotation(1, b); // any edit bumps the revision
    c.render();
    EXPECT_EQ(c.caches.objectShadows.renders(), 2 * rendered);
    c.render(2); // another scale is another key
    EXPECT_EQ(c.caches.objectShadows.renders(), 3 * rendered);
}

TEST(ObjectShadows, ManyShadowedObjectsStayCachedAcrossRedraws) {
    // More shadowed objects than a small count cap would hold: a warm redraw renders nothing.
    Canvas c(400, 400);
    std::vector<Annotation> list;
    for (int i = 0; i < 100; ++i) {
        Annotation a = rect(10 + (i % 10) * 38, 10 + (i / 10) * 38, 20, 20);
        a.shadows = {spec(ShadowSpec::Kind::drop, {0, 0, 0}, 2, 2, 2)};
        list.push_back(a);
    }
    c.doc.setAnnotations(list);
    c.render();
    const auto rendered = c.caches.objectShadows.renders();
    c.render();
    EXPECT_EQ(c.caches.objectShadows.renders(), rendered);
}

TEST(ObjectShadows, KindsShapeTheShadowAsDescribed) {
    // A 20 × 20 opaque square with a 30-pixel pad, one pixel per point.
    QImage M(80, 80, QImage::Format_ARGB32_Premultiplied);
    M.fill(Qt::transparent);
    QPainter(&M).fillRect(30, 30, 20, 20, Qt::black);
    const auto alphaAt = [](const QImage &i, int x, int y) { return qAlpha(i.pixel(x, y)); };
    using K = ShadowSpec::Kind;
    // hard: sharp edge whatever the blur
    QImage hard = ObjectShadows::build(M, 1, spec(K::hard, {0, 0, 0}, 5, 0, 20), 20, 30);
    EXPECT_EQ(alphaAt(hard, 54, 40), 255);
    EXPECT_EQ(alphaAt(hard, 56, 40), 0);
    // drop: blurred edge
    QImage drop = ObjectShadows::build(M, 1, spec(K::drop, {0, 0, 0}, 5, 0, 4), 20, 30);
    EXPECT_GT(alphaAt(drop, 57, 40), 10);
    EXPECT_LT(alphaAt(drop, 54, 40), 200);
    // contact: a downward offset is ignored, an upward one lifts the shadow
    QImage down = ObjectShadows::build(M, 1, spec(K::contact, {0, 0, 0}, 0, 10, 0), 20, 30);
    EXPECT_EQ(alphaAt(down, 40, 55), 0);
    EXPECT_GT(alphaAt(down, 40, 49), 0);
    // The fade is anchored at the base: lifted 3 points, the shadow ends 3 points higher.
    QImage up = ObjectShadows::build(M, 1, spec(K::contact, {0, 0, 0}, 0, -3, 0), 20, 30);
    EXPECT_EQ(alphaAt(up, 40, 48), 0);
    EXPECT_GT(alphaAt(up, 40, 46), 0);
    EXPECT_GT(alphaAt(down, 40, 49), alphaAt(down, 40, 44)); // fades out upward
    // long fades to a quarter at its end, longSolid does not
    QImage fading = ObjectShadows::build(M, 1, spec(K::long_, {0, 0, 0}, 20, 0, 0), 20, 30);
    QImage solid = ObjectShadows::build(M, 1, spec(K::longSolid, {0, 0, 0}, 20, 0, 0), 20, 30);
    EXPECT_NEAR(alphaAt(fading, 69, 40), 64, 8);
    EXPECT_EQ(alphaAt(solid, 69, 40), 255);
    // spread: 0.3 pixels changes nothing; a negative spread erodes by spread × scale
    ShadowSpec s = spec(K::hard, {0, 0, 0}, 0, 0, 0);
    s.spread = 0.3;
    EXPECT_EQ(ObjectShadows::build(M, 1, s, 20, 30),
              ObjectShadows::build(M, 1, spec(K::hard, {0, 0, 0}, 0, 0, 0), 20, 30));
    s.spread = -2; // at 2 pixels per point: 4 pixels
    QImage eroded = ObjectShadows::build(M, 2, s, 40, 60);
    EXPECT_EQ(alphaAt(eroded, 33, 40), 0);
    EXPECT_EQ(alphaAt(eroded, 35, 40), 255);
    // inner: inside the shape only, along the side the offset points to
    QImage inner = ObjectShadows::build(M, 1, spec(K::inner, {0, 0, 0}, 0, 6, 0), 20, 30);
    EXPECT_EQ(alphaAt(inner, 40, 20), 0);
    EXPECT_GT(alphaAt(inner, 40, 47), 200);
    EXPECT_EQ(alphaAt(inner, 40, 35), 0);
}

// --- Clip masks

TEST(ClipMasks, ChainsFollowMasksAndCyclesEnd) {
    Annotation a = rect(0, 0, 50, 50);
    a.maskUID = 1;
    a.clipMaskUID = 2;
    Annotation b = rect(20, 20, 50, 50);
    b.maskUID = 2;
    b.clipMaskUID = 1;
    Annotation user = rect(0, 0, 100, 100);
    user.clipMaskUID = 1;
    Annotation dupe = rect(90, 90, 5, 5);
    dupe.maskUID = 2; // a second holder of uid 2: the first in order counts
    const std::vector<Annotation> list{a, b, dupe, user};
    const auto paths = ClipMaskChain::chainPaths(user, list);
    ASSERT_EQ(paths.size(), std::size_t(ClipMaskChain::maxDepth));
    EXPECT_EQ(paths[0].boundingRect(), QRectF(0, 0, 50, 50));
    EXPECT_EQ(paths[1].boundingRect(), QRectF(20, 20, 50, 50));
    EXPECT_EQ(paths[63].boundingRect(), QRectF(20, 20, 50, 50));
    Annotation none = user;
    none.clipMaskUID = 9;
    EXPECT_TRUE(ClipMaskChain::chainPaths(none, list).empty());

    Canvas c(120, 100);
    Annotation shown = rect(0, 0, 100, 100);
    shown.clipMaskUID = 1;
    c.doc.setAnnotations({a, b, shown});
    const QImage image = c.render();
    EXPECT_EQ(image.pixel(35, 35), kShape); // the intersection of the two masks
    EXPECT_EQ(image.pixel(10, 10), kCard);
    EXPECT_EQ(image.pixel(60, 60), kCard);
}

TEST(ClipMasks, TinyMaskHidesAndTransformsApply) {
    Canvas c(120, 100);
    Annotation mask = rect(10, 10, 0.4, 50);
    mask.maskUID = 3;
    Annotation user = rect(0, 0, 100, 100);
    user.clipMaskUID = 3;
    c.doc.setAnnotations({mask, user});
    const QImage image = c.render();
    for (QPoint p : {QPoint(10, 20), QPoint(50, 50), QPoint(90, 90)})
        EXPECT_EQ(image.pixel(p), kCard) << p.x() << "," << p.y();

    struct Case {
        double rotation, px, py;
        QPointF inside, outside;
    } cases[] = {
        {M_PI / 2, 0.5, 0.5, {50, 25}, {25, 50}}, // a 60 × 20 bar turned about its centre
        {M_PI / 2, 0, 0, {10, 70}, {50, 45}},     // about its top-left corner
    };
    for (const Case &k : cases) {
        Annotation m = rect(20, 40, 60, 20);
        m.rotation = k.rotation;
        m.rotationPivotX = k.px;
        m.rotationPivotY = k.py;
        const auto path = ClipMaskChain::worldPath(m);
        ASSERT_TRUE(path);
        EXPECT_TRUE(path->contains(k.inside)) << k.px;
        EXPECT_FALSE(path->contains(k.outside)) << k.px;
    }
    Annotation object(Tool::object, {0, 0}, {30, 30}, Color::rgba(0, 0, 0));
    EXPECT_EQ(ClipMaskChain::worldPath(object)->boundingRect(), QRectF(0, 0, 30, 30));
}

// --- Spotlight veil

TEST(SpotlightVeil, AlphaIsTheLargestOpacityAndHolesAreClear) {
    Canvas c(200, 100);
    Annotation s1(Tool::spotlight, {10, 10}, {50, 50}, Color::rgba(0, 0, 0));
    s1.opacity = 0.3;
    Annotation s2(Tool::spotlight, {110, 10}, {150, 50}, Color::rgba(0, 0, 0));
    s2.opacity = 0.7;
    s2.isSquare = true;
    Annotation faint(Tool::spotlight, {60, 60}, {90, 90}, Color::rgba(0, 0, 0));
    faint.opacity = 0.001;
    c.doc.setAnnotations({s1, s2, faint});
    const QImage image = c.render();
    EXPECT_NEAR(qRed(image.pixel(180, 80)), 255 * 0.3, 2); // white under black at 0.7
    EXPECT_EQ(image.pixel(30, 30), kCard);
    EXPECT_EQ(image.pixel(130, 30), kCard);
    EXPECT_NE(image.pixel(75, 75), kCard); // the faint one cuts no hole
    c.doc.setAnnotations({faint});
    EXPECT_TRUE(SpotlightVeil::spots(c.doc).empty());
    EXPECT_EQ(c.render().pixel(180, 80), kCard);

    // Video: halfway through a one-second fade-in counts half its opacity.
    Annotation v(Tool::spotlight, {10, 10}, {50, 50}, Color::rgba(0, 0, 0));
    v.opacity = 0.6;
    v.animTIn = 0;
    v.animFadeIn = 1;
    c.doc.setAnnotations({v});
    c.doc.videoTime = 0.5;
    const auto spots = SpotlightVeil::spots(c.doc);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_NEAR(spots[0].opacity, 0.3, 1e-9);
    const std::set<std::int64_t> none;
    EXPECT_TRUE(SpotlightVeil::spots(c.doc, {&none, nullptr}).empty());
}

// The renderer hands the view's scope to the veil: a spotlight being dragged out is already a
// hole, and a selection export holes the veil with the exported spotlights only.
TEST(SpotlightVeil, TheViewsDragAndSelectionExportReachTheVeil) {
    Canvas c(200, 100);
    Annotation dragged(Tool::spotlight, {10, 10}, {50, 50}, Color::rgba(0, 0, 0));
    dragged.opacity = 0.5;
    c.view.current = dragged;
    QImage image = c.render();
    EXPECT_NEAR(qRed(image.pixel(180, 80)), 255 * 0.5, 2);
    EXPECT_EQ(image.pixel(30, 30), kCard);
    c.view.current.reset();

    Annotation kept(Tool::spotlight, {110, 10}, {150, 50}, Color::rgba(0, 0, 0));
    kept.opacity = 0.5;
    c.doc.setAnnotations({dragged, kept});
    c.view.exportOnlyIndices = std::set<std::int64_t>{1};
    image = c.render();
    EXPECT_NE(image.pixel(30, 30), kCard); // not exported: no hole
    EXPECT_EQ(image.pixel(130, 30), kCard);
    c.view.exportOnlyIndices = std::set<std::int64_t>{};
    EXPECT_EQ(c.render().pixel(180, 80), kCard); // an empty selection draws no veil
}

// --- Image objects and icons

// A 40 × 40 picture, opaque blue in its middle 20 × 20 only, as an object at (20, 20)–(60, 60).
static Annotation blueSquareObject() {
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(10, 10, 20, 20, Qt::blue);
    Annotation a(Tool::object, {20, 20}, {60, 60}, Color::rgba(0, 0, 0));
    a.imagePNG = test::pngBytes(picture);
    return a;
}

TEST(ImageObjects, OutlineRingsFollowTheOpaquePixels) {
    Canvas c(120, 100);
    Annotation a = blueSquareObject();
    a.outlineWidth = 0.4; // counts as none, so only the outer ring of radius 3 shows
    a.outline2Width = 3;
    a.outline2Color = Color::rgba(1, 0, 0);
    c.doc.setAnnotations({a});
    QImage image = c.render();
    EXPECT_EQ(image.pixel(40, 40), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(51, 40), qRgb(255, 0, 0)); // 1.5 points outside the opaque edge
    EXPECT_EQ(image.pixel(55, 40), kCard);           // beyond the ring
    EXPECT_EQ(image.pixel(25, 25), kCard);           // the clear margin of the picture
    EXPECT_EQ(c.caches.objectOutlineDist.computed, 1);
    c.render();
    EXPECT_EQ(c.caches.objectOutlineDist.computed, 1); // the field is reused
    a.outline2Width = 0.5;
    c.doc.setAnnotations({a});
    image = c.render();
    EXPECT_EQ(image.pixel(51, 40), kCard);
    EXPECT_EQ(ImageObjectPainter::ringCoverage(0, 0.3), 255);
    EXPECT_EQ(ImageObjectPainter::ringCoverage(16, 3), 0);
}

// A slider moving the outline widths: every width is drawn from the field the first one worked
// out, pixel for pixel what a canvas that never drew the object draws at that width, and no
// width within the silhouette's pad works out a field again.
TEST(ImageObjects, OutlineWidthsReuseOneFieldAndDrawWhatAFreshCanvasDraws) {
    QImage blob(60, 45, QImage::Format_ARGB32_Premultiplied);
    blob.fill(Qt::transparent);
    {
        QPainter p(&blob);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(6, 8, 30, 22));
        p.setPen(QPen(Qt::darkGreen, 3));
        p.drawLine(QPointF(30, 40), QPointF(56, 4));
    }
    Annotation turned = blueSquareObject();
    turned.rotation = 0.5;
    Annotation irregular(Tool::object, {30, 25}, {100, 70}, Color::rgba(0, 0, 0));
    irregular.imagePNG = test::pngBytes(blob);
    struct Shape {
        const char *name;
        Annotation object;
    };
    const Shape shapes[] = {{"square", blueSquareObject()},
                            {"turned square", turned},
                            {"ellipse and stroke, stretched", irregular}};
    struct Widths {
        double outline, outline2;
    };
    // All within the first pad (both widths together at most 20), then one beyond it.
    const Widths steps[] = {{1, 0},     {3, 0},   {2.5, 4}, {7.3, 0}, {0, 12},
                            {13.7, 6.3}, {20, 0}, {0.75, 0.6}};
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        Canvas swept(140, 110);
        for (const Widths &w : steps) {
            SCOPED_TRACE(testing::Message() << w.outline << " + " << w.outline2);
            Annotation a = shape.object;
            a.outlineWidth = w.outline;
            a.outline2Width = w.outline2;
            a.outlineColor = Color::rgba(1, 0, 0);
            a.outline2Color = Color::rgba(1, 0.8, 0);
            swept.doc.setAnnotations({a});
            Canvas fresh(140, 110);
            fresh.doc.setAnnotations({a});
            const QImage shown = swept.render(2);
            ASSERT_EQ(shown, fresh.render(2));
            Canvas bare(140, 110);
            bare.doc.setAnnotations({shape.object});
            EXPECT_NE(shown, bare.render(2)) << "a ring is drawn";
        }
        EXPECT_EQ(swept.caches.objectOutlineDist.computed, 1);
        Annotation wide = shape.object;
        wide.outlineWidth = 20;
        wide.outline2Width = 5;
        swept.doc.setAnnotations({wide});
        const QImage shown = swept.render(2);
        Canvas fresh(140, 110);
        fresh.doc.setAnnotations({wide});
        EXPECT_EQ(shown, fresh.render(2));
        EXPECT_EQ(swept.caches.objectOutlineDist.computed, 2) << "a wider pad, a new field";
    }
}

// Where the rings end: the square's opaque right edge is at x = 50; at 2 pixels per point a ring
// of width w covers up to about 50 + w (its soft edge aside) and nothing beyond.
TEST(ImageObjects, OutlineRingsEndAtTheirWidths) {
    struct Case {
        double outline, outline2;
        double insideAt;  // points right of the edge: the colour expected there
        QRgb inside;
        double outsideAt; // points right of the edge: the card again
    };
    const QRgb red = qRgb(255, 0, 0), yellow = qRgb(255, 204, 0);
    const Case cases[] = {
        {3, 0, 1.8, red, 4},          {12, 0, 10.8, red, 13},
        {20, 0, 18.8, red, 21},       {2, 5, 0.8, red, 8},
        {2, 5, 5.8, yellow, 8},       {0.4, 9, 7.8, yellow, 10},
        {24, 10, 32.8, yellow, 35},   {24, 10, 22.8, red, 35},
    };
    Canvas c(160, 100);
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.outline << " + " << k.outline2);
        Annotation a = blueSquareObject();
        a.outlineWidth = k.outline;
        a.outline2Width = k.outline2;
        a.outlineColor = Color::rgba(1, 0, 0);
        a.outline2Color = Color::rgba(1, 0.8, 0);
        a.outlineOpacity = a.outline2Opacity = 1;
        c.doc.setAnnotations({a});
        const QImage image = c.render(2);
        EXPECT_EQ(image.pixel(int(2 * (50 + k.insideAt)), 80), k.inside);
        EXPECT_EQ(image.pixel(int(2 * (50 + k.outsideAt)), 80), kCard);
    }
}

// A picture replaced by another whose PNG file has the same length: the outline follows the new
// picture, as it does on a canvas that never saw the old one.
TEST(ImageObjects, AnOutlineFollowsANewPictureOfTheSameByteLength) {
    const auto stored = [](const QRect &opaque) {
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter(&picture).fillRect(opaque, Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(100); // stored without compression: the length follows the size only
        EXPECT_TRUE(writer.write(picture));
        return bytes;
    };
    const QByteArray left = stored(QRect(2, 10, 20, 20)), right = stored(QRect(18, 10, 20, 20));
    ASSERT_EQ(left.size(), right.size());
    ASSERT_NE(left, right);

    Annotation a(Tool::object, {20, 20}, {60, 60}, Color::rgba(0, 0, 0));
    a.outlineWidth = 0.4;
    a.outline2Width = 3;
    a.outline2Color = Color::rgba(1, 0, 0);
    a.imagePNG = left;
    Canvas c(120, 100);
    c.doc.setAnnotations({a});
    c.render();
    a.imagePNG = right;
    c.doc.setAnnotations({a});
    const QImage shown = c.render();

    Canvas fresh(120, 100);
    fresh.doc.setAnnotations({a});
    const QImage expected = fresh.render();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.pixel(59, 40), qRgb(255, 0, 0)) << "the new picture's right edge has a ring";
}

// The silhouette look: the picture's alpha filled with a colour or a gradient, cached in two
// stages; without a subject (source 0: background removal finds none here) the plain picture.
TEST(ImageObjects, SilhouetteLookFillsThePicturesAlpha) {
    Canvas c(120, 100);
    Annotation a = blueSquareObject();
    a.silhouetteEnabled = true;
    a.silhouetteSource = 1;
    a.silhouetteColor = Color::rgba(0, 1, 0);
    c.doc.setAnnotations({a});
    QImage image = c.render();
    EXPECT_EQ(image.pixel(40, 40), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(25, 25), kCard); // the clear margin stays clear
    EXPECT_EQ(c.caches.silhouettes.maskRenders(), 1);
    EXPECT_EQ(c.caches.silhouettes.tintRenders(), 1);

    struct Case {
        const char *what;
        std::optional<Color> colour;
        std::vector<GradientStop> stops;
        QRgb left, right; // at x 32 and 48 of the object
    };
    const Case cases[] = {
        {"no colour: black", std::nullopt, {}, qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"one stop: its colour",
         Color::rgba(0, 1, 0),
         {{{1, 0, 0, 1}, 0.5}},
         qRgb(255, 0, 0),
         qRgb(255, 0, 0)},
        {"two stops: a gradient", std::nullopt, {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        a.silhouetteColor = k.colour;
        a.silhouetteGradientStops = k.stops;
        c.doc.setAnnotations({a});
        image = c.render();
        if (k.stops.size() < 2) {
            EXPECT_EQ(image.pixel(32, 40), k.left);
            EXPECT_EQ(image.pixel(48, 40), k.right);
        } else { // red on the left, blue on the right at angle 0
            EXPECT_GT(qRed(image.pixel(32, 40)), qBlue(image.pixel(32, 40)));
            EXPECT_GT(qBlue(image.pixel(48, 40)), qRed(image.pixel(48, 40)));
        }
    }
    // Colour and gradient changes tint the cached mask again; they never rebuild it.
    EXPECT_EQ(c.caches.silhouettes.maskRenders(), 1);
    EXPECT_EQ(c.caches.silhouettes.tintRenders(), 4);
    // Angles that differ only in their fraction share one tinted image.
    a.silhouetteGradientAngle = 30.2;
    c.doc.setAnnotations({a});
    c.render();
    a.silhouetteGradientAngle = 30.7;
    c.doc.setAnnotations({a});
    c.render();
    EXPECT_EQ(c.caches.silhouettes.tintRenders(), 5);

    a.silhouetteSource = 0;
    c.doc.setAnnotations({a});
    EXPECT_EQ(c.render().pixel(40, 40), qRgb(0, 0, 255));
}

TEST(ImageObjects, MissingFileBadgeAppearsWithinThreeSeconds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mov");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    Canvas c(120, 100);
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    Annotation a(Tool::object, {10, 10}, {110, 90}, Color::rgba(0, 0, 0));
    a.imagePNG = test::pngBytes(picture);
    a.videoObjectPath = path;
    c.doc.setAnnotations({a});
    EXPECT_EQ(c.render().pixel(15, 15), kCard);
    QFile::remove(path);
    QThread::msleep(3100);
    const QImage image = c.render();
    EXPECT_NEAR(qRed(image.pixel(15, 15)), 255 * 0.45, 2); // the badge's dark veil
    // The warning sign is drawn in yellow in the middle of the box.
    bool yellow = false;
    for (int y = 10; y < 90 && !yellow; ++y)
        for (int x = 40; x < 80 && !yellow; ++x) {
            const QColor px = image.pixelColor(x, y);
            yellow = px.red() > 200 && px.green() > 150 && px.blue() < 80;
        }
    EXPECT_TRUE(yellow);
    Annotation small = a;
    small.end = {18, 110};
    QImage tiny(120, 120, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::white);
    QPainter p(&tiny);
    ImageObjectPainter::drawMissingLinkBadge(p, QRectF(10, 10, 8, 100), path);
    EXPECT_EQ(tiny.pixel(14, 50), qRgb(255, 255, 255));
    ImageObjectPainter::drawMissingLinkBadge(p, QRectF(10, 10, 9, 100), path);
    EXPECT_NE(tiny.pixel(14, 50), qRgb(255, 255, 255));
}

TEST(IconObjects, CursorLabelsSymbolsAndLucideNames) {
    struct Case {
        const char *objectID;
        std::int64_t source, kind;
        bool drawn;
    } cases[] = {
        {"禁止", 0, 3, true},              // the label wins over the kind
        {"unknown", 0, 12, false},         // neither label nor row
        {"", 0, 4, true},                  // row by kind
        {"triangle-alert", 1, 0, true},    // Lucide by name
        {"../../etc/passwd", 1, 0, false}, // never a path
        {"exclamationmark.triangle.fill", 3, 0, true},
        {"no.such.symbol", 3, 0, false},
        {"grinning face", 2, 0, true}, // emoji by name
        {"😀", 2, 0, true},             // or by the emoji itself
        {"no such face", 2, 0, false},
    };
    for (const Case &c : cases) {
        Annotation a(Tool::object, {0, 0}, {48, 48}, Color::rgba(1, 0, 0));
        a.objectID = QString::fromUtf8(c.objectID);
        a.objectSource = c.source;
        a.objectKind = c.kind;
        const QImage icon = IconLibrary::objectIcon(a, 48);
        EXPECT_EQ(!icon.isNull(), c.drawn) << c.objectID;
    }
    EXPECT_EQ(IconLibrary::cursorIcon(QString::fromUtf8("禁止"), 3), QString("ban"));
    // Drawn again, the same icon comes from the cache; another colour or size is rendered anew.
    Annotation again(Tool::object, {0, 0}, {48, 48}, Color::rgba(0, 0, 1));
    again.objectSource = 1;
    again.objectID = "heart";
    const QImage first = IconLibrary::objectIcon(again, 48);
    EXPECT_EQ(IconLibrary::objectIcon(again, 48).cacheKey(), first.cacheKey());
    EXPECT_NE(IconLibrary::objectIcon(again, 49).cacheKey(), first.cacheKey());
    again.color = Color::rgba(0, 0, 0.9);
    EXPECT_NE(IconLibrary::objectIcon(again, 48).cacheKey(), first.cacheKey());
    Canvas c(100, 100);
    Annotation a(Tool::object, {10, 10}, {90, 90}, Color::rgba(1, 0, 0));
    a.objectSource = 1;
    a.objectID = "ban";
    c.doc.setAnnotations({a});
    const QImage image = c.render();
    // The ban circle's stroke passes the left middle of the box, red on white.
    bool red = false;
    for (int x = 10; x < 25 && !red; ++x)
        red = image.pixelColor(x, 50).red() > 200 && image.pixelColor(x, 50).green() < 80;
    EXPECT_TRUE(red);
}

// The emoji set is the Unicode emoji test file: fully-qualified entries only, by short name.
TEST(IconObjects, EmojiSetReadsFullyQualifiedNamesAndDrawsInColour) {
    const QByteArray text = "# group: Smileys\n"
                            "1F600 ; fully-qualified # \xF0\x9F\x98\x80 E1.0 grinning face\n"
                            "263A ; unqualified # \xE2\x98\xBA E0.6 smiling face\n"
                            "1F44B 1F3FD ; fully-qualified # x E1.0 waving hand: medium skin tone\n"
                            "1F3FB ; component # x E1.0 light skin tone\n"
                            "D800 ; fully-qualified # x E1.0 broken surrogate\n"
                            "1F600 ; fully-qualified no comment\n";
    const auto entries = EmojiSet::parse(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, QString("grinning face"));
    EXPECT_EQ(entries[0].second, QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(entries[1].first, QString("waving hand: medium skin tone"));
    EXPECT_EQ(entries[1].second.toUcs4(), (QList<uint>{0x1F44B, 0x1F3FD}));

    ASSERT_TRUE(EmojiSet::available()) << "unicode-data provides " << EmojiSet::defaultPath;
    EXPECT_GT(EmojiSet::entries().size(), 3000u);
    Canvas c(100, 100);
    Annotation a(Tool::object, {10, 10}, {90, 90}, Color::rgba(0, 0, 0));
    a.objectSource = 2;
    a.objectID = "grinning face";
    c.doc.setAnnotations({a});
    // The face is yellow whatever the annotation's colour.
    const QColor middle = c.render().pixelColor(50, 35);
    EXPECT_GT(middle.red(), 180);
    EXPECT_GT(middle.green(), 120);
    EXPECT_LT(middle.blue(), 100);
}

TEST(AnnotationBounds, SquareBalloonCoversItsTailTip) {
    Annotation a(Tool::counter, {100, 100}, {100, 100}, Color::rgba(1, 0, 0));
    a.counterShape = 3;
    a.counterScale = 3;
    const double r = (0 + 14) * 3.0;
    const QRectF b = AnnotationGeometry::annotationBounds(a);
    EXPECT_GE(b.bottom(), 100 + 1.3486 * r - 1e-6);
    EXPECT_LE(b.left(), 100 - r);
}

TEST(ObjectShadows, EveryKindOnAnImageAndAnIconCastsAShadow) {
    // A sheet: one row per shadow kind, an image object and an icon object in each. Set
    // PICTAVO_SHADOW_SHEET to a file path to keep the picture.
    Canvas c(260, 7 * 90 + 20);
    const QByteArray bytes = test::pngBytes(
        test::ellipsePicture(QSize(80, 60), QRectF(4, 4, 72, 52), QColor(40, 120, 230)));
    std::vector<Annotation> list;
    for (int k = 0; k < 7; ++k) {
        ShadowSpec s = spec(ShadowSpec::Kind(k), {0.1, 0.1, 0.1}, 10, 12, 4);
        s.opacity = 0.8;
        const double y = 20 + k * 90;
        Annotation image(Tool::object, {20, y}, {100, y + 60}, Color::rgba(0, 0, 0));
        image.imagePNG = bytes;
        image.shadows = {s};
        Annotation icon(Tool::object, {150, y}, {210, y + 60}, Color::rgba(0.9, 0.2, 0.2));
        icon.objectSource = 1;
        icon.objectID = "heart";
        icon.iconStrokeWidth = 3;
        icon.shadows = {s};
        list.push_back(image);
        list.push_back(icon);
    }
    c.doc.setAnnotations(list);
    const QImage sheet = c.render(2);
    if (const QByteArray out = qgetenv("PICTAVO_SHADOW_SHEET"); !out.isEmpty())
        sheet.save(QString::fromLocal8Bit(out));
    std::vector<Annotation> bare = list;
    for (Annotation &a : bare)
        a.shadows.clear();
    c.doc.setAnnotations(bare);
    const QImage plain = c.render(2);
    for (int k = 0; k < 7; ++k) {
        for (int side = 0; side < 2; ++side) {
            const QRectF cell =
                side ? QRectF(140, 10 + k * 90, 100, 85) : QRectF(10, 10 + k * 90, 120, 85);
            const auto &body = list[std::size_t(2 * k + side)];
            const QRectF box = QRectF(body.start, body.end).normalized();
            int inside = 0, outside = 0;
            for (int y = int(cell.top()); y < int(cell.bottom()); ++y)
                for (int x = int(cell.left()); x < int(cell.right()); ++x)
                    if (qGray(sheet.pixel(2 * x, 2 * y)) < qGray(plain.pixel(2 * x, 2 * y)) - 3)
                        ++(box.contains(QPointF(x, y)) ? inside : outside);
            if (ShadowSpec::Kind(k) == ShadowSpec::Kind::inner) {
                EXPECT_EQ(outside, 0) << "inner shadows stay inside, side " << side;
                EXPECT_GT(inside, 20) << "side " << side;
            } else {
                EXPECT_GT(inside + outside, 20) << "kind " << k << " side " << side;
            }
        }
    }
}
