#include "canvas/painters/GlyphRingField.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/TextDecorations.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/ValueRanges.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include "CanvasTestSupport.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace pictavo;

namespace {

// The process's peak resident memory so far, in megabytes.
double hugePeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The ring work a call does on this thread: pixels drawn for rings (fields' glyph coverage,
// stroked ring pictures) and ring mask pixels cut from a field.
struct RingWork {
    std::uint64_t drawn = 0, cut = 0;
};

RingWork ringWorkOf(const std::function<void()> &call) {
    const std::uint64_t drawn = GlyphRingField::picturePixelsOnThisThread();
    const std::uint64_t cut = GlyphRingField::maskPixelsCutOnThisThread();
    call();
    return {GlyphRingField::picturePixelsOnThisThread() - drawn,
            GlyphRingField::maskPixelsCutOnThisThread() - cut};
}

CapturedImage hugeCapture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return {image, QSizeF(w, h), false};
}

Annotation hugeText(const QString &words) {
    Annotation a(Tool::text, {40, 60}, {240, 120}, Color::rgba(0.1, 0.1, 0.8));
    a.text = words;
    a.fontSize = 36;
    a.outlineColor = Color::rgba(1, 0.8, 0);
    return a;
}

} // namespace

// Sizes as large as the ranges let through, from a request or a file: each annotation draws at
// one and two pixels per point promptly and without taking the memory of the
// machine (the drawing keeps to its pixel budget: a ring too wide for its mask at the canvas's
// density is cut at a lower one).
TEST(HugeValues, AnnotationsAtTheirLargestSizesDrawPromptlyWithinMemory) {
    namespace R = ValueRanges;
    struct Case {
        const char *name;
        std::function<Annotation()> make;
    } cases[] = {
        {"text outline",
         [] {
             Annotation a = hugeText("Outline");
             a.outlineWidth = 1e9; // held to its range when written
             return a;
         }},
        {"long text, both outlines",
         [] {
             Annotation a = hugeText(QString("A much longer line of words ").repeated(8));
             a.outlineWidth = R::outline.ceiling();
             a.outline2Width = R::outline.ceiling();
             a.outline2Color = Color::rgba(0, 0, 0);
             return a;
         }},
        {"font size",
         [] {
             Annotation a = hugeText("Big");
             a.fontSize = 1e9;
             a.outlineWidth = 40;
             return a;
         }},
        {"shape stroke and outlines",
         [] {
             Annotation a(Tool::rect, {50, 50}, {250, 200}, Color::rgba(1, 0, 0));
             a.lineWidth = 1e9;
             a.outlineWidth = 1e9;
             a.outline2Width = 1e9;
             a.outlineColor = Color::rgba(0, 1, 0);
             a.cornerRadius = 1e9;
             return a;
         }},
        {"line",
         [] {
             Annotation a(Tool::arrow, {20, 20}, {300, 200}, Color::rgba(0, 0, 1));
             a.lineWidth = 1e9;
             a.outlineWidth = 1e9;
             a.outlineColor = Color::rgba(1, 1, 0);
             a.headStartSize = a.headEndSize = 1e9;
             return a;
         }},
        {"counter",
         [] {
             Annotation a(Tool::counter, {100, 100}, {100, 100}, Color::rgba(1, 0, 0));
             a.counterScale = 1e9;
             a.outlineWidth = 1e9;
             return a;
         }},
    };
    const PainterSet painters = PainterSet::builtIn();
    for (const Case &c : cases) {
        CanvasDocument doc(hugeCapture(320, 240));
        doc.framing = test::bareFraming();
        doc.setAnnotations({c.make()});
        ASSERT_EQ(doc.annotations().size(), 1u) << c.name;
        // Held to the ranges when written: the sizes the drawing's work follows (drawn at a
        // billion points, the annotation would take minutes).
        const Annotation &held = doc.annotations().front();
        ASSERT_LE(held.lineWidth, R::stroke.ceiling()) << c.name;
        ASSERT_LE(held.outlineWidth, R::outline.ceiling()) << c.name;
        ASSERT_LE(held.outline2Width, R::outline.ceiling()) << c.name;
        ASSERT_LE(held.fontSize, R::fontSize.ceiling()) << c.name;
        ASSERT_LE(held.counterScale, R::counterSize.ceiling()) << c.name;
        ASSERT_LE(held.headStartSize, R::headSize.ceiling()) << c.name;
        ASSERT_LE(held.headEndSize, R::headSize.ceiling()) << c.name;
        ASSERT_LE(held.cornerRadius, R::objectCorner.ceiling()) << c.name;
        for (double scale : {1.0, 2.0}) {
            const double peakBefore = hugePeakMegabytes();
            CanvasViewState view;
            std::optional<QImage> image;
            const RingWork work = ringWorkOf(
                [&] { image = FlattenedRender::renderFlattenedImage(doc, view, painters, scale); });
            ASSERT_TRUE(image) << c.name;
            // Each of a text's two rings within a field's budget, cut only where the picture
            // is: a ring drawn at its width, or cut whole, takes minutes.
            EXPECT_LE(work.drawn, 2 * GlyphRingField::maxPixels) << c.name << " at " << scale;
            EXPECT_LE(work.cut, 2 * std::uint64_t(image->width()) * std::uint64_t(image->height()))
                << c.name << " at " << scale;
            EXPECT_LT(hugePeakMegabytes() - peakBefore, 500.0) << c.name << " at " << scale;
        }
    }
}

// The ring of an outline too wide for a mask at the drawing's density is cut at a lower one:
// never the vector union of so wide a stroke with the glyphs (minutes of work), and never a mask
// past its side limit.
TEST(HugeValues, TextRingWiderThanItsMaskIsCutAtALowerDensity) {
    Annotation a = hugeText("Ring");
    const TextMetrics metrics = TextLayout::computeTextMetrics(a);
    const QPainterPath glyphs = TextGlyphOutlines::textGlyphPath(a, a.start, metrics);
    ASSERT_FALSE(glyphs.isEmpty());
    // 5000 pt is cut at a lower density; a million is past the lowest one and not drawn.
    for (const auto &[width, drawn] : {std::pair{5000.0, true}, std::pair{1e6, false}}) {
        const QRectF bb = glyphs.boundingRect();
        const QRectF B = bb.adjusted(-(width + 2), -(width + 2), width + 2, width + 2);
        TextDecorations::RingMask ring;
        const RingWork work =
            ringWorkOf([&] { ring = TextDecorations::ringMask(glyphs, width, 0, 0, B, 2); });
        // Within a field's budget however wide: a mask at the asked density would be
        // billions of pixels.
        EXPECT_LE(work.drawn, GlyphRingField::maxPixels) << width;
        EXPECT_LE(work.cut, GlyphRingField::maxPixels) << width;
        EXPECT_TRUE(ring.fallback.isEmpty()) << width;
        EXPECT_EQ(!ring.mask.isNull(), drawn) << width;
        EXPECT_LE(ring.mask.width(), 8192) << width;
        EXPECT_LE(ring.mask.height(), 8192) << width;
    }
}

// A ring as wide as the outline's range allows, around a long text, at the densities of the
// canvas and of an export: cut from the glyphs' field in a time that follows the glyphs, not the
// width (stroked, every row of the picture crossed the stroke of every glyph edge, minutes for an
// export drawn in bands). Each width gives a mask, never the vector fallback.
TEST(HugeValues, WideTextRingsCostWhatTheirGlyphsCost) {
    Annotation a = hugeText(QString("A much longer line of words ").repeated(3));
    const TextMetrics metrics = TextLayout::computeTextMetrics(a);
    const QPainterPath glyphs = TextGlyphOutlines::textGlyphPath(a, a.start, metrics);
    ASSERT_FALSE(glyphs.isEmpty());
    const QRectF bb = glyphs.boundingRect();
    for (double width : {100.0, 800.0, ValueRanges::outline.ceiling()}) {
        for (double density : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(width) + " pt at " + std::to_string(density));
            const QRectF B = bb.adjusted(-(width + 2), -(width + 2), width + 2, width + 2);
            // A band of an export: only a part of the ring is drawn.
            const QRectF band(B.left(), B.center().y(), B.width(), 256 / density);
            TextDecorations::RingMask ring;
            const RingWork work = ringWorkOf(
                [&] { ring = TextDecorations::ringMask(glyphs, width, 0, 0, B, density, band); });
            ASSERT_FALSE(ring.mask.isNull());
            EXPECT_TRUE(ring.fallback.isEmpty());
            // Never a picture of the ring stroked at its width (its pixels grow with the width
            // squared): at most the glyphs' field.
            EXPECT_LE(work.drawn, GlyphRingField::maxPixels);
            // Only the band's pixels are cut, at the mask's density, with a pixel beside each
            // of its edges.
            const double perPoint = ring.mask.width() / ring.rect.width();
            EXPECT_LE(double(work.cut), (std::ceil(band.width() * perPoint) + 2) *
                                            (std::ceil(band.height() * perPoint) + 2));
        }
    }
}
