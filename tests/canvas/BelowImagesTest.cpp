#include "canvas/render/BelowImages.h"
#include "canvas/card/CardImages.h"
#include "canvas/render/BelowImageCache.h"

#include "BelowTestSupport.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// 0 rect, 1 blur, 2 rect, 3 magnifier, 4 rect, 5 blur, 6 magnifier.
CanvasDocument layeredDocument() {
    CanvasDocument doc = photoDocument(200, 150);
    // Rectangles over the whole capture: every picture's area meets them, so what a picture
    // shows is decided by its range alone, not by where they lie.
    const auto r = [](double x) { return solidRect({0, 0, 200, 150}, Color::rgba(1, x / 100, 0)); };
    doc.setAnnotations({r(10), blurBox({0, 0, 50, 50}, 0), r(40), lens({60, 60, 40, 40}, 2), r(80),
                        blurBox({100, 0, 50, 50}, 1), lens({120, 80, 40, 40}, 2)});
    return doc;
}

// Records which indices a picture below draws; a blur box or magnifier drawn into one asks for
// its own picture in turn, as the renderer's pass does, and its drawing is bracketed.
struct Recorder {
    const CanvasDocument &doc;
    CanvasViewState view;
    BelowImageCache cache;
    CardImages sources;
    std::recursive_mutex lock;
    std::string drawn;
    std::unique_ptr<BelowImages> below;

    explicit Recorder(const CanvasDocument &d) : doc(d) {
        below = std::make_unique<BelowImages>(
            doc, view, cache, sources, lock,
            BelowImages::Passes{[this](QPainter &, const QRectF &) { drawn += "bg "; },
                                [this](QPainter &, std::size_t i) { step(i); }, [] { return true; },
                                [this](QPainter &) { drawn += "backdrop "; }});
    }
    void step(std::size_t i) {
        drawn += std::to_string(i) + " ";
        const Tool t = doc.annotations()[i].tool;
        if (t == Tool::blur) {
            drawn += "( ";
            below->mosaicBelowImage(std::int64_t(i), QRectF(0, 0, 200, 150),
                                    QRectF(std::size_t(i) * 3.0, 0, 10, 10), "", {});
            drawn += ") ";
        } else if (t == Tool::magnifier) {
            drawn += "[ ";
            below->magnifierSourceImage(std::int64_t(i), QRectF(std::size_t(i) * 3.0, 0, 10, 10),
                                        1);
            drawn += "] ";
        }
    }
};

} // namespace

// Blur boxes see the annotations in front of the card and below them except other blur boxes;
// magnifiers see the same except other magnifiers, plus every blur box above them. A picture
// asked for while another is rendered shows neither kind, so nothing recurses.
TEST(BelowImages, EachPictureShowsItsRangeAndNestsOneLevel) {
    struct Case {
        std::int64_t cardLayer;
        char kind; // m blur box, g magnifier
        std::int64_t upTo;
        const char *drawn;
    } cases[] = {
        {0, 'm', 5, "0 2 3 [ 0 2 ] 4 "},
        {2, 'm', 5, "2 3 [ 2 ] 4 "},
        {2, 'm', 1, ""}, // behind the card: the background and the capture alone
        {0, 'm', 7, "0 2 3 [ 0 2 ] 4 6 [ 0 2 4 ] "},
        {0, 'g', 3, "0 1 ( 0 ) 2 5 ( 0 2 4 ) "},
        {0, 'g', 6, "0 1 ( 0 ) 2 4 5 ( 0 2 4 ) "},
        {2, 'g', 1, "5 ( 2 4 ) "}, // behind the card: the blur boxes at the card layer or above
    };
    for (const Case &c : cases) {
        CanvasDocument doc = layeredDocument();
        doc.framing.cardLayerIndex = c.cardLayer;
        Recorder r(doc);
        if (c.kind == 'm')
            ASSERT_TRUE(r.below->mosaicBelowImage(c.upTo, QRectF(0, 0, 200, 150),
                                                  QRectF(0, 0, 50, 50), "", {}));
        else
            ASSERT_TRUE(r.below->magnifierSourceImage(c.upTo, QRectF(0, 0, 50, 50), 2));
        EXPECT_EQ(r.drawn, c.drawn) << c.kind << " " << c.upTo << " card " << c.cardLayer;
    }

    // The background is part of every picture when one is drawn.
    CanvasDocument doc = layeredDocument();
    doc.framing.bgKind = BGKind::solid;
    Recorder r(doc);
    r.below->mosaicBelowImage(1, QRectF(0, 0, 200, 150), QRectF(0, 0, 50, 50), "", {});
    EXPECT_EQ(r.drawn, "bg 0 ");
}

TEST(BelowImages, RedrawWithNothingChangedRendersNothingAgain) {
    CanvasDocument doc = photoDocument(200, 150);
    doc.setAnnotations(
        {solidRect({30, 30, 40, 40}, Color::rgba(1, 0, 0)), blurBox({20, 20, 80, 60}, 0, 12)});
    RenderCaches caches;
    const QImage first = drawDocument(doc, caches);
    EXPECT_EQ(caches.belowImages.renders(), 1);
    EXPECT_EQ(drawDocument(doc, caches), first);
    EXPECT_EQ(caches.belowImages.renders(), 1);

    // An edit renders it again, and the box shows the edit.
    doc.replaceAnnotation(0, solidRect({30, 30, 40, 40}, Color::rgba(0, 0, 1)));
    const QImage edited = drawDocument(doc, caches);
    EXPECT_EQ(caches.belowImages.renders(), 2);
    EXPECT_GT(qBlue(edited.pixel(50, 50)), 200);
    drawDocument(doc, caches);
    EXPECT_EQ(caches.belowImages.renders(), 2);

    // So do a framing change, which the document does not count, and an undo.
    doc.framing.bgKind = BGKind::solid;
    drawDocument(doc, caches);
    EXPECT_EQ(caches.belowImages.renders(), 3);
    doc.recordUndo();
    doc.replaceAnnotation(1, blurBox({20, 20, 80, 60}, 1, 12));
    drawDocument(doc, caches);
    EXPECT_EQ(caches.belowImages.renders(), 4);
    ASSERT_TRUE(doc.undo());
    drawDocument(doc, caches);
    EXPECT_EQ(caches.belowImages.renders(), 5);

    // A magnifier's source is kept the same way, with the blur boxes inside it.
    doc.setAnnotations({blurBox({20, 20, 60, 60}, 0, 12), lens({90, 40, 80, 80}, 0.5)});
    const auto before = caches.belowImages.renders();
    const QImage withLens = drawDocument(doc, caches);
    const auto made = caches.belowImages.renders() - before;
    EXPECT_EQ(made, 3); // the blur's picture, the lens source, the blur inside the source
    EXPECT_EQ(drawDocument(doc, caches), withLens);
    EXPECT_EQ(caches.belowImages.renders() - before, made);
}

// A lens's source is drawn at the lens's own scale, but the shadows in it are the ones the canvas
// pass built: a lens over shadowed shapes builds no shadow of its own. Shapes whose drawing
// cannot reach the lens's target stay out of the source.
TEST(BelowImages, ALensReusesTheShadowsTheCanvasBuilt) {
    CanvasDocument doc = photoDocument(1600, 1000);
    std::vector<Annotation> list;
    for (int i = 0; i < 12; ++i) {
        Annotation a = solidRect({20.0 + (i % 4) * 400, 20.0 + (i / 4) * 330, 60, 40},
                                 Color::rgba(0.9, 0.2, 0.1));
        a.shadowStrength = 0.5;
        list.push_back(a);
    }
    const std::size_t shapes = list.size();
    doc.setAnnotations(list);
    RenderCaches plain;
    drawDocument(doc, plain, 2);
    EXPECT_EQ(plain.objectShadows.renders(), std::int64_t(shapes));

    // The lens's target holds the first shape and its shadow, nothing else.
    list.push_back(lens({10, 10, 100, 90}, 2));
    doc.setAnnotations(list);
    RenderCaches caches;
    const QImage shown = drawDocument(doc, caches, 2);
    EXPECT_EQ(caches.objectShadows.renders(), std::int64_t(shapes));
    // The magnified shape is in the lens: its red fill at the lens's centre.
    const QRgb centre = shown.pixel(2 * 60, 2 * 55);
    EXPECT_GT(qRed(centre), 180);
    EXPECT_LT(qGreen(centre), 90);
}

TEST(BelowImageCache, KeepsWithinItsPixelBudget) {
    BelowImageCache cache;
    BelowImageCache::Stamp stamp;
    cache.validate(stamp);
    const auto key = [](int i) {
        BelowImageCache::Key k;
        k.region = QRectF(i, 0, 10, 10);
        return k;
    };
    QImage big(4000, 3001, QImage::Format_ARGB32_Premultiplied); // above a quarter of the budget
    big.fill(Qt::red);
    cache.insert(key(-1), big);
    EXPECT_FALSE(cache.find(key(-1)));
    QImage tile(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::blue);
    for (int i = 0; i < 14; ++i)
        cache.insert(key(i), tile);
    EXPECT_LE(cache.pixels(), BelowImageCache::pixelBudget);
    EXPECT_EQ(cache.count(), 12u);
    EXPECT_FALSE(cache.find(key(0))); // least recently used left first
    EXPECT_TRUE(cache.find(key(13)));
    stamp.revision = 1;
    cache.validate(stamp);
    EXPECT_EQ(cache.count(), 0u);
}

// Fills, strokes and rings of paint kind 3 show an image source, aspect-filled over their area.
TEST(ImagePaint, FillsWithTheCapture) {
    QImage halves(100, 80, QImage::Format_ARGB32_Premultiplied);
    halves.fill(QColor(230, 20, 20));
    {
        QPainter p(&halves);
        p.fillRect(50, 0, 50, 80, QColor(20, 20, 230));
    }
    CanvasDocument doc(CapturedImage{halves, QSizeF(100, 80), false});
    doc.framing = bareFraming();
    // The capture shown flipped under the fill, so the fill's own pixels tell.
    Annotation fill = solidRect({10, 10, 80, 60}, Color::rgba(0, 1, 0));
    fill.fillKind = 3;
    fill.fillImage = -1;
    fill.rotation = M_PI;
    doc.setAnnotations({fill});
    QImage got = drawDocument(doc);
    EXPECT_GT(qBlue(got.pixel(20, 40)), 200); // turned half a turn: blue on the left
    EXPECT_GT(qBlue(got.pixel(46, 40)), 200);
    EXPECT_GT(qRed(got.pixel(80, 40)), 200);
    EXPECT_GT(qRed(got.pixel(5, 40)), 200); // outside the fill: the capture
    fill.fillBlur = 8;
    doc.setAnnotations({fill});
    got = drawDocument(doc);
    EXPECT_GT(qBlue(got.pixel(20, 40)), 200);
    EXPECT_LT(qBlue(got.pixel(46, 40)), 200); // blurred towards the other half
    EXPECT_GT(qRed(got.pixel(46, 40)), 40);
    fill.fillImage = 7; // no such source: nothing painted
    doc.setAnnotations({fill});
    CanvasDocument bare(doc.image());
    bare.framing = bareFraming();
    EXPECT_EQ(drawDocument(doc), drawDocument(bare));
}

// A text painted with the capture follows the capture: the raster kept for a text must not
// show the picture the text was first drawn over once the capture is another.
TEST(ImagePaint, TextPaintedWithTheCaptureFollowsANewCapture) {
    const auto plain = [](QColor c) {
        QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(c);
        CanvasDocument doc(CapturedImage{image, QSizeF(200, 80), false});
        doc.framing = bareFraming();
        return doc;
    };
    Annotation text(Tool::text, {10, 10}, {10, 10}, Color::rgba(0, 0, 0));
    text.text = QStringLiteral("MMMM");
    text.fontSize = 48;
    text.strokeKind = 3;
    text.strokeImage = -1;
    text.outlineWidth = 0;
    text.hasTextShadow = false;
    RenderCaches caches;
    for (const QColor capture : {QColor(230, 20, 20), QColor(20, 20, 230), QColor(20, 200, 20)}) {
        CanvasDocument doc = plain(capture);
        doc.setAnnotations({text});
        // The glyphs are drawn from a capture of one colour, so they vanish into it; glyphs
        // kept from an earlier capture show in that capture's colour.
        const QImage got = drawDocument(doc, caches);
        int stale = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                stale += channelDistance(got.pixel(x, y), capture.rgb()) > 2;
        EXPECT_EQ(stale, 0) << capture.name().toStdString();
    }
    // The same words in a solid paint do show, where the glyphs above were looked for.
    text.strokeKind = 0;
    CanvasDocument solid = plain(QColor(230, 20, 20));
    solid.setAnnotations({text});
    EXPECT_NE(drawDocument(solid), drawDocument(plain(QColor(230, 20, 20))));
}
