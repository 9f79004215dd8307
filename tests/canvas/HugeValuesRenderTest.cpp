#include "canvas/painters/PainterSet.h"
#include "canvas/painters/TextDecorations.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/ValueRanges.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include "CanvasTestSupport.h"

#include <chrono>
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

double hugeSecondsSince(std::chrono::steady_clock::time_point begun) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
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
// one and two pixels per point within a few seconds and without taking the memory of the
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
        for (double scale : {1.0, 2.0}) {
            const double peakBefore = hugePeakMegabytes();
            const auto begun = std::chrono::steady_clock::now();
            CanvasViewState view;
            const auto image = FlattenedRender::renderFlattenedImage(doc, view, painters, scale);
            EXPECT_TRUE(image) << c.name;
            // Runaway drawing takes minutes; a quiet machine draws each in well under a second,
            // a busy one sharing its processors with every other test in several.
            EXPECT_LT(hugeSecondsSince(begun), 30.0) << c.name << " at " << scale;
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
    for (double width : {5000.0, 1e6}) {
        const QRectF bb = glyphs.boundingRect();
        const QRectF B = bb.adjusted(-(width + 2), -(width + 2), width + 2, width + 2);
        const auto begun = std::chrono::steady_clock::now();
        const TextDecorations::RingMask ring = TextDecorations::ringMask(glyphs, width, 0, 0, B, 2);
        EXPECT_LT(hugeSecondsSince(begun), 5.0) << width;
        EXPECT_TRUE(ring.fallback.isEmpty()) << width;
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
            const auto begun = std::chrono::steady_clock::now();
            const auto ring = TextDecorations::ringMask(glyphs, width, 0, 0, B, density, band);
            EXPECT_LT(hugeSecondsSince(begun), 3.0);
            EXPECT_FALSE(ring.mask.isNull());
            EXPECT_TRUE(ring.fallback.isEmpty());
        }
    }
}
