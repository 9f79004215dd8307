// What a partial repaint relies on: an annotation never puts a pixel beyond its paint reach, in
// whatever style it is drawn; and the reach of a shared entry is worked out once.
#include "canvas/render/PaintReach.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/render/PaintReachCache.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The annotation's pixels (alpha above 0) outside its reach, drawn at `scale` pixels per point.
int pixelsBeyondReach(const Annotation &a, double scale) {
    const QSizeF page(600, 400);
    // The document is static, so one empty capture with a 600 x 400 point page serves all calls.
    // The view, caches and renderer are built anew for each call, so nothing cached for one sample
    // can affect the next.
    static const CanvasDocument document(CapturedImage{QImage(), page, true});
    const CanvasViewState view;
    RenderCaches caches;
    const PainterSet painters = PainterSet::builtIn();
    CanvasRenderer renderer(document, view, caches, painters);
    QImage image((page * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised memory. Without this fill, leftover alpha would be counted as
    // painted pixels.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the scan lines are read, so all drawing has
        // reached the image by then.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);
        renderer.drawAnnotation(p, a, QRectF(QPointF(0, 0), page), 0);
    }
    // The reach is in page points and the image in device pixels, so it is scaled before the
    // comparison. An annotation without a reach gives -1, which can't be mistaken for the expected
    // count of 0.
    const std::optional<QRectF> reach = PaintReach::of(a);
    if (!reach)
        return -1;
    // Whole pixels the reach touches; antialiasing never reaches further.
    const QRect inside = QRectF(reach->topLeft() * scale, reach->size() * scale).toAlignedRect();
    int beyond = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The image format stores 32 bits per pixel, which makes the cast to QRgb valid. Alpha
        // reads the same whether or not the colours are premultiplied.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            beyond += qAlpha(line[x]) > 0 && !inside.contains(x, y);
    }
    return beyond;
}

// Builds a 120 x 80 point annotation centred on the page, with 240 points free at the left and
// right and 160 above and below for effects to spread into. Tools that need content of their own
// get it here, before the style is applied.
Annotation reachSample(Tool tool, const std::function<void(Annotation &)> &style) {
    Annotation a(tool, {240, 160}, {360, 240}, Color::rgba(0.9, 0.2, 0.2));
    a.lineWidth = 4;
    // The third point, at y 150, lies above the box that starts at y 160. A reach taken from start
    // and end alone would therefore miss part of the stroke.
    if (tool == Tool::pencil || tool == Tool::highlight)
        a.points = {{240, 160}, {300, 240}, {310, 150}, {360, 230}};
    if (tool == Tool::text)
        a.text = QStringLiteral("Reach\nof a text gÿ");
    if (tool == Tool::counter)
        a.number = 12;
    if (tool == Tool::object) {
        QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // The temporary painter is destroyed at the end of this statement, so the picture is
        // complete when it is encoded below. A transparent margin of 5 pixels stays around the
        // green area.
        QPainter(&picture).fillRect(5, 5, 50, 30, Qt::darkGreen);
        a.imagePNG = test::pngBytes(picture);
    }
    // The style runs last so that it can override the defaults above. "thick stroke", for
    // instance, turns the line width of 4 into 24.
    style(a);
    return a;
}

} // namespace

// Draws the full product of 10 tools, 11 styles and 2 scales, 220 renderings in all. Styles are
// not matched to tools: a rectangle also gets the counter scale and an arrow the text box style. A
// failed expectation does not stop the loops, and its message names the tool, style and scale.
TEST(PaintReach, HoldsEveryPixelTheBodyAndItsEffectsDraw) {
    struct Style {
        const char *name;
        std::function<void(Annotation &)> apply;
    };
    const Style styles[] = {
        {"plain", [](Annotation &) {}},
        {"thick stroke", [](Annotation &a) { a.lineWidth = 24; }},
        {"a stroke wider than the box", [](Annotation &a) { a.lineWidth = 90; }},
        {"a wide stroke and an outline",
         [](Annotation &a) {
             a.lineWidth = 64;
             a.outlineWidth = 5;
             a.outlineColor = Color::rgba(1, 1, 1);
         }},
        {"two outlines",
         [](Annotation &a) {
             a.outlineWidth = 8;
             a.outline2Width = 6;
             a.outlineColor = Color::rgba(0, 0, 1);
             a.outline2Color = Color::rgba(0, 1, 0);
         }},
        {"blurred fill and stroke",
         [](Annotation &a) {
             a.filled = true;
             a.fillBlur = 12;
             a.strokeBlur = 8;
         }},
        {"dashed and translucent",
         [](Annotation &a) {
             a.dashStyle = 2;
             a.opacity = 0.5;
         }},
        {"legacy drop shadow", [](Annotation &a) { a.shadowStrength = 1; }},
        {"long blurred shadow",
         [](Annotation &a) {
             // Offset, blur and spread are set together, so the reach has to account for all three
             // at once, towards the lower right in particular.
             ShadowSpec s;
             s.blur = 20;
             s.offsetX = 25;
             s.offsetY = 30;
             s.spread = 4;
             a.shadows = {s};
         }},
        {"heads and a bigger counter",
         [](Annotation &a) {
             a.headStart = 2;
             a.headEnd = 1;
             a.counterScale = 2.5;
             a.counterShape = 2;
         }},
        {"text box, shadow, italic",
         [](Annotation &a) {
             a.filled = true;
             a.hasTextShadow = true;
             a.isItalic = true;
             a.fontSize = 40;
             a.textBoxStyle = 3;
         }},
    };
    const Tool tools[] = {Tool::rect,   Tool::ellipse,   Tool::star,    Tool::arrow, Tool::line,
                          Tool::pencil, Tool::highlight, Tool::counter, Tool::text,  Tool::object};
    for (const Tool tool : tools)
        for (const Style &style : styles)
            for (const double scale : {1.0, 2.0})
                EXPECT_EQ(pixelsBeyondReach(reachSample(tool, style.apply), scale), 0)
                    << ToolInfo::caseName(tool) << ", " << style.name << ", at " << scale << "x";
}

// Entries are told apart by identity, not by content. The counter of computed reaches shows when
// the cache really worked and when it only looked an entry up.
TEST(PaintReach, CacheWorksAReachOutOncePerEntryAndForgetsOldOnes) {
    CanvasDocument doc(CapturedImage{QImage(), QSizeF(600, 400), true});
    std::vector<Annotation> list;
    for (int i = 0; i < 40; ++i)
        list.push_back(reachSample(i % 2 ? Tool::rect : Tool::arrow, [](Annotation &) {}));
    doc.setAnnotations(list);
    PaintReachCache cache;
    // Holding this list keeps its entries alive, so the second pass below asks about the very same
    // entries as the first.
    const SharedAnnotations first = doc.sharedAnnotations();
    for (const auto &e : first.entries())
        EXPECT_EQ(cache.of(e), PaintReach::of(*e));
    EXPECT_EQ(cache.computed(), 40);
    for (const auto &e : first.entries())
        cache.of(e);
    EXPECT_EQ(cache.computed(), 40); // unchanged entries are answered from the cache

    // A written annotation is a new entry with a reach of its own.
    SharedAnnotations shown = first;
    // Plays a drag of 60 steps on the rectangle at index 3. In step 0 the width is 4, the same as
    // before, yet the written annotation still counts as a new entry.
    for (int step = 0; step < 60; ++step) {
        Annotation wider = doc.annotations()[3];
        wider.lineWidth = 4 + step;
        doc.replaceAnnotation(3, wider);
        const SharedAnnotations now = doc.sharedAnnotations();
        // The assertion guards the dereference on the next line. The two lookups of one step add a
        // single computation between them.
        ASSERT_TRUE(cache.of(now.entries()[3]));
        EXPECT_EQ(*cache.of(now.entries()[3]), *PaintReach::of(wider));
        // The cache is given the list shown before and the one shown now, and then the new list
        // becomes the old one for the next step.
        cache.keepOnly(shown, now);
        shown = now;
    }
    // 40 first computations plus one for each of the 60 replaced entries make 100.
    EXPECT_EQ(cache.computed(), 100);
    // A long drag does not pile up the entries of every step.
    EXPECT_LE(cache.size(), 2 * 2 * 40 + 64);
}
