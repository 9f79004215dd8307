#include "canvas/painters/MosaicPainter.h"
#include "canvas/painters/HalftoneStylize.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "imaging/Crystallize.h"
#include "imaging/GaussianBlur.h"
#include "imaging/HexagonalPixellate.h"
#include "imaging/Pixellate.h"
#include "platform/DebugLog.h"

#include "BelowTestSupport.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The document without its blur boxes, drawn at one pixel per point: what a blur box filters.
QImage unfiltered(const CanvasDocument &doc) {
    CanvasDocument plain(doc.image());
    plain.framing = doc.framing;
    std::vector<Annotation> kept;
    for (const Annotation &a : doc.annotations())
        if (a.tool != Tool::blur)
            kept.push_back(a);
    plain.setAnnotations(kept);
    return drawDocument(plain);
}

// The document's annotation `index` alone, through the renderer, over `target` (whose corner
// lies at `corner` in document points).
void drawOne(const CanvasDocument &doc, std::int64_t index, QImage &target, QPointF corner = {}) {
    RenderCaches caches;
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    CanvasRenderer renderer(doc, view, caches, painters);
    QPainter p(&target);
    p.translate(-corner);
    renderer.drawAnnotation(p, doc.annotations()[std::size_t(index)],
                            QRectF(QPointF(0, 0), doc.image().pointSize), index);
}

QRect interior(const QRectF &box, int inset = 2) {
    return box.toAlignedRect().adjusted(inset, inset, -inset, -inset);
}

} // namespace

TEST(MosaicPainter, StyleTableChoosesTheFilterAndItsStrength) {
    const QImage image = photo(120, 90);
    const QPointF centre(3, 5);
    struct Case {
        std::int64_t style;
        double scale;
        std::function<QImage()> expected;
    } cases[] = {
        {0, 10, [&] { return Pixellate::apply(image, 10, centre); }},
        {0, 0, [&] { return Pixellate::apply(image, 35, centre); }}, // 0 or less means 35
        {0, -3, [&] { return Pixellate::apply(image, 35, centre); }},
        {9, 12, [&] { return Pixellate::apply(image, 12, centre); }}, // unknown styles pixellate
        {1, 4, [&] { return GaussianBlur::apply(image, 4, EdgeMode::extend); }}, // not 2.6
        {1, 20, [&] { return GaussianBlur::apply(image, 13, EdgeMode::extend); }},
        {2, 10, [&] { return HexagonalPixellate::apply(image, 8.5, centre); }},
        {3, 10, [&] { return Crystallize::apply(image, 9, centre); }},
    };
    for (const Case &c : cases) {
        const QImage got = MosaicPainter::applyMosaicFilter(image, c.style, c.scale, centre);
        EXPECT_EQ(got, c.expected()) << "style " << c.style << " scale " << c.scale;
        EXPECT_NE(got, image) << "style " << c.style;
    }
    EXPECT_TRUE(MosaicPainter::applyMosaicFilter(QImage(), 1, 10).isNull());
}

// The box renders and filters only the part of the canvas around it; inside the box that must
// not show: every style, on both filter paths of the Gaussian blur, matches the filter of the
// whole picture below.
TEST(MosaicPainter, BoxShowsThePictureBelowFilteredAsAWhole) {
    struct Case {
        std::int64_t style;
        double scale;
    } cases[] = {{0, 10}, {0, 0}, {1, 4}, {1, 40}, {2, 12}, {3, 8}};
    const QRectF box(70.3, 50.6, 90.2, 60.5);
    for (const Case &c : cases) {
        CanvasDocument doc = photoDocument(240, 160);
        doc.setAnnotations({solidRect({40, 30, 80, 70}, Color::rgba(0.9, 0.1, 0.1)),
                            blurBox(box, c.style, c.scale)});
        const QImage expected =
            MosaicPainter::applyMosaicFilter(unfiltered(doc), c.style, c.scale, {0, 0});
        const QImage got = drawDocument(doc);
        EXPECT_LE(worstDistance(got, expected, interior(box)), 2)
            << "style " << c.style << " scale " << c.scale;
        EXPECT_GT(worstDistance(got, unfiltered(doc), interior(box)), 40) << "style " << c.style;
        // Outside the box nothing changes.
        EXPECT_EQ(got.pixel(20, 20), unfiltered(doc).pixel(20, 20));
    }
}

TEST(MosaicPainter, BlurBoxesNeverFilterEachOther) {
    CanvasDocument doc = photoDocument(240, 160);
    const QRectF a(20, 20, 120, 100), b(100, 60, 100, 80);
    doc.setAnnotations({blurBox(a, 1, 20), blurBox(b, 0, 5)});
    const QImage plain = unfiltered(doc);
    const QImage got = drawDocument(doc);
    const QImage blurred = MosaicPainter::applyMosaicFilter(plain, 1, 20, {0, 0});
    const QImage pixellated = MosaicPainter::applyMosaicFilter(plain, 0, 5, {0, 0});
    // The upper box pixellates the capture itself, not the lower box's blur.
    const QRect overlap = interior(a.intersected(b));
    EXPECT_LE(worstDistance(got, pixellated, overlap), 2);
    EXPECT_GT(
        worstDistance(pixellated, MosaicPainter::applyMosaicFilter(blurred, 0, 5, {0, 0}), overlap),
        20); // the probe tells the two apart
    EXPECT_LE(worstDistance(got, blurred, interior(QRectF(20, 20, 70, 30))), 2);
}

TEST(MosaicPainter, OpaqueBoxesReplaceWhatTheyCoverTransparencyIncluded) {
    // A transparent capture and no background: the picture below is clear.
    QImage clear(100, 80, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    CanvasDocument doc(CapturedImage{clear, QSizeF(100, 80), false});
    doc.framing = bareFraming();
    struct Case {
        double opacity;
        int alpha; // left of the green the target held
    } cases[] = {{1, 0}, {0.999, 0}, {0.998, 255}, {0.5, 255}};
    for (const Case &c : cases) {
        Annotation box = blurBox({20, 20, 60, 40}, 1, 6);
        box.opacity = c.opacity;
        doc.setAnnotations({box});
        QImage target(100, 80, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::green);
        drawOne(doc, 0, target);
        EXPECT_NEAR(qAlpha(target.pixel(50, 40)), c.alpha, 1) << c.opacity;
        EXPECT_EQ(target.pixel(10, 10), QColor(Qt::green).rgba());
    }

    // Below opacity 1 the filtered copy is laid over the unfiltered pixels.
    CanvasDocument photoDoc = photoDocument(160, 120);
    Annotation half = blurBox({20, 30, 100, 60}, 0, 20);
    half.opacity = 0.5;
    photoDoc.setAnnotations({half});
    const QImage plain = unfiltered(photoDoc);
    const QImage filtered = MosaicPainter::applyMosaicFilter(plain, 0, 20, {0, 0});
    const QImage got = drawDocument(photoDoc);
    for (const QPoint q : {QPoint(30, 45), QPoint(61, 52), QPoint(95, 70)}) {
        const QRgb u = plain.pixel(q), f = filtered.pixel(q);
        const QRgb mix =
            qRgb((qRed(u) + qRed(f)) / 2, (qGreen(u) + qGreen(f)) / 2, (qBlue(u) + qBlue(f)) / 2);
        EXPECT_LE(channelDistance(got.pixel(q), mix), 2) << q.x() << "," << q.y();
    }
}

TEST(MosaicPainter, BoxesUnderAPointAcrossDrawNothing) {
    CanvasDocument doc = photoDocument(120, 100);
    doc.setAnnotations({blurBox({20, 10, 0.5, 80}, 0, 8), blurBox({40, 10, 80, 0.9}, 1, 8)});
    EXPECT_EQ(drawDocument(doc), unfiltered(doc));
    doc.setAnnotations({blurBox({20, 10, 1, 80}, 0, 8)}); // one point wide draws
    EXPECT_NE(drawDocument(doc), unfiltered(doc));
}

// Style 4 screens the whole picture below (the screen is centred on it), then shows the box.
TEST(MosaicPainter, HalftoneStyleScreensThePictureBelowAsAWhole) {
    CanvasDocument doc = photoDocument(160, 120);
    const QRectF box(20, 20, 100, 80);
    Annotation halftone = blurBox(box, 4, 12);
    halftone.halftoneDotSize = 6;
    halftone.halftoneAngle = 30;
    doc.setAnnotations({solidRect({10, 40, 60, 20}, Color::rgba(0.1, 0.2, 0.9)), halftone});
    const QImage plain = unfiltered(doc);
    const QImage expected =
        *applyHalftoneFilter(plain, HalftoneStylize::settings(halftone), false, false);
    const QImage got = drawDocument(doc);
    EXPECT_LE(worstDistance(got, expected, interior(box)), 2);
    EXPECT_GT(worstDistance(got, plain, interior(box)), 40);
    EXPECT_EQ(got.pixel(5, 5), plain.pixel(5, 5));
}

// Beyond 80,000,000 pixels no picture below is made: the box filters the capture alone.
TEST(MosaicPainter, OversizedPictureBelowFallsBackToTheCapture) {
    struct Case {
        double height;
        bool annotationsShow;
    } cases[] = {{8000, true}, {8001, false}}; // 10,000 x 8,000 is exactly the limit
    for (const Case &c : cases) {
        QImage small(100, 80, QImage::Format_ARGB32_Premultiplied);
        small.fill(QColor(250, 250, 250));
        CanvasDocument doc(CapturedImage{small, QSizeF(10000, c.height), false});
        doc.framing = bareFraming();
        const Annotation red = solidRect({5000, 4000, 100, 100}, Color::rgba(1, 0, 0));
        const Annotation box = blurBox({4990, 3990, 120, 120}, 0, 4);
        doc.setAnnotations({red, box});
        QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        drawOne(doc, 1, target, {4950, 3950});
        const QColor probe = QColor::fromRgba(target.pixel(100, 100));
        if (c.annotationsShow)
            EXPECT_TRUE(probe.red() > 200 && probe.green() < 40) << c.height;
        else
            EXPECT_TRUE(probe.red() > 200 && probe.green() > 200) << c.height;
    }
}
