/*
 * Checks which SVG elements shapes and highlights turn into. Most tests alter a shape(), hand it
 * to SvgEmitters with an SVGDoc that gathers the shared definitions, and read the returned list by
 * index, since its order is the paint order. A result without a value means the style has no
 * vector form. Tests of filters, transforms, patches and clipped outlines export a whole
 * CanvasDocument instead and search or parse the text. Ids such as g1 and f1 are numbered by use,
 * so a test that names one needs a fresh document.
 */
#include "SvgTestSupport.h"

#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "document/Annotation.h"

#include <QPainterPath>
#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A red 100 by 60 box with square corners. The coordinates expected below, such as 8.50, are
// worked out from this position and stroke width, so changing either breaks them.
Annotation shape(Tool tool = Tool::rect) {
    Annotation a(tool, {10, 10}, {110, 70}, Color::rgba(1, 0, 0));
    a.lineWidth = 3;
    a.cornerRadius = 0;
    return a;
}

} // namespace

// Half of the stroke width 3 is 1.5, so the left edge moves from 10 to 8.50 and the square corner
// becomes an arc from (8.50, 10) to (10, 8.50).
TEST(SvgShapes, PlainStrokeRunsOutsideTheBoxUnlessItFollowsTheOutline) {
    SVGDoc doc;
    const auto rect = SvgEmitters::shapeElements(doc, shape());
    ASSERT_TRUE(rect);
    ASSERT_EQ(rect->size(), 1u);
    // The outline grown by half the width (its corners rounded by that half).
    EXPECT_EQ((*rect)[0].rfind("<path d=\"M8.50 10C8.50 9.17 9.17 8.50 10 8.50L110 8.50C", 0), 0u)
        << (*rect)[0];
    EXPECT_TRUE(has((*rect)[0], "Z\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"3\" "
                                "stroke-linecap=\"butt\" stroke-linejoin=\"round\"/>"))
        << (*rect)[0];
    // Filled, the raster painter slips its stroke a little under the fill against a seam; the
    // file keeps the stroke the user set: the same centre line and width as without the fill.
    Annotation filled = shape();
    filled.filled = true;
    for (const double width : {1.0, 3.0, 12.0}) {
        Annotation plain = shape();
        // Both shapes take the same width, so the stroke elements can be compared as whole
        // strings: index 1 behind the fill, index 0 on the open shape.
        plain.lineWidth = filled.lineWidth = width;
        const auto withFill = SvgEmitters::shapeElements(doc, filled);
        const auto without = SvgEmitters::shapeElements(doc, plain);
        ASSERT_TRUE(withFill && withFill->size() == 2u && without && without->size() == 1u);
        EXPECT_EQ((*withFill)[1], (*without)[0]) << "width " << width;
    }
    const auto tri = SvgEmitters::shapeElements(doc, shape(Tool::triangle));
    ASSERT_TRUE(tri && tri->size() == 1u);
    EXPECT_FALSE(has((*tri)[0], "8.50")) << "a triangle strokes its own outline: " << (*tri)[0];
}

// Qt paths fill even-odd unless told otherwise, and the canvas fills them so: the rule is written
// where it matters (rings, several contours), and left out of a single convex outline, which fills
// the same under both rules.
TEST(SvgShapes, LayersComeOutlineFillStroke) {
    SVGDoc doc;
    Annotation a = shape();
    a.filled = true;
    // The fill comes first and the stroke covers its edge; an outline, once set, goes in front of
    // both in the list and so lies undermost.
    const auto filled = SvgEmitters::shapeElements(doc, a);
    ASSERT_TRUE(filled && filled->size() == 2u);
    EXPECT_TRUE(has((*filled)[0], "fill=\"#ff0000\" fill-opacity=\"0.900\"/>")) << (*filled)[0];
    EXPECT_TRUE(has((*filled)[1], "fill=\"none\" stroke=\"#ff0000\"")) << (*filled)[1];
    a.outlineWidth = 2;
    a.outlineColor = Color::rgba(0, 0, 1);
    const auto ringed = SvgEmitters::shapeElements(doc, a);
    ASSERT_TRUE(ringed && ringed->size() == 3u);
    EXPECT_TRUE(has((*ringed)[0], "fill=\"#0000ff\" fill-rule=\"evenodd\"")) << (*ringed)[0];
    Annotation t = shape(Tool::triangle);
    t.filled = true;
    t.outlineWidth = 2;
    // The triangle's ring sits in a clipped group rather than being an area of its own, and its
    // clip is the last definition the call adds.
    const auto clippedRing = SvgEmitters::shapeElements(doc, t);
    ASSERT_TRUE(clippedRing && clippedRing->size() == 3u);
    EXPECT_EQ((*clippedRing)[0].rfind("<g clip-path=\"url(#c", 0), 0u) << (*clippedRing)[0];
    EXPECT_TRUE(has(doc.defs().back(), "clip-rule=\"evenodd\"")) << "only the outside shows";
}

TEST(SvgShapes, DashesAndDots) {
    struct Case {
        std::int64_t dashStyle;
        double width, gap;
        const char *dashes, *cap;
    };
    // The numbers fit a dash of 3 widths and a gap of 2 widths times dashGap: width 4 with gap 0.5
    // gives 12 and 4. Dots are dashes of 0.01 that the round cap swells to the full line width.
    const Case cases[] = {
        {1, 1, 1, "stroke-dasharray=\"3 2\"", "butt"},
        {2, 1, 1, "stroke-dasharray=\"0.01 2\"", "round"},
        {1, 4, 0.5, "stroke-dasharray=\"12 4\"", "butt"},
        {0, 1, 1, "", "butt"},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        Annotation a = shape();
        a.dashStyle = c.dashStyle;
        a.lineWidth = c.width;
        a.dashGap = c.gap;
        const auto e = SvgEmitters::shapeElements(doc, a);
        ASSERT_TRUE(e && e->size() == 1u);
        EXPECT_EQ(has((*e)[0], "stroke-dasharray"), *c.dashes != 0) << (*e)[0];
        EXPECT_TRUE(has((*e)[0], c.dashes)) << (*e)[0];
        EXPECT_FALSE(has((*e)[0], "dashoffset")) << "the main stroke has no phase";
        EXPECT_TRUE(has((*e)[0], std::string("stroke-linecap=\"") + c.cap)) << (*e)[0];
    }
}

TEST(SvgShapes, StylesWithoutAVectorFormGoToPatches) {
    struct Case {
        const char *name;
        void (*change)(Annotation &);
        bool vector;
    };
    // The pairs mark the borders: a second outline of 0.01 still counts as none while 0.02 needs a
    // patch, and a brightness of 0.002 is already too much. A mesh or image paint matters only if
    // it is drawn, so an unfilled shape or a disabled stroke stays vector.
    const Case cases[] = {
        {"second outline", [](Annotation &a) { a.outline2Width = 0.02; }, false},
        {"hairline second outline", [](Annotation &a) { a.outline2Width = 0.01; }, true},
        {"fill pattern", [](Annotation &a) { a.fillPattern = 1; }, false},
        {"mesh fill",
         [](Annotation &a) {
             a.filled = true;
             a.fillKind = 2;
         },
         false},
        {"image stroke", [](Annotation &a) { a.strokeKind = 3; }, false},
        {"fill brightness",
         [](Annotation &a) {
             a.filled = true;
             a.fillBrightness = 0.002;
         },
         false},
        {"mesh kind on an unfilled shape", [](Annotation &a) { a.fillKind = 2; }, true},
        {"image stroke switched off",
         [](Annotation &a) {
             a.strokeKind = 3;
             a.strokeEnabled = false;
         },
         true},
        {"mesh outline",
         [](Annotation &a) {
             a.outlineWidth = 2;
             a.outlineKind = 2;
         },
         false},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        Annotation a = shape();
        c.change(a);
        EXPECT_EQ(SvgEmitters::shapeElements(doc, a).has_value(), c.vector) << c.name;
    }
}

TEST(SvgShapes, GradientPaintsAndHighlights) {
    SVGDoc doc;
    Annotation a = shape();
    a.filled = true;
    a.fillKind = 1;
    // The gradient fill carries exactly this opacity, without the 0.900 that the plain fill shows
    // in LayersComeOutlineFillStroke.
    a.opacity = 0.5;
    const auto e = SvgEmitters::shapeElements(doc, a);
    ASSERT_TRUE(e && e->size() == 2u);
    EXPECT_TRUE(has((*e)[0], "fill=\"url(#g1)\" fill-opacity=\"0.500\"")) << (*e)[0];
    EXPECT_TRUE(has((*e)[1], "stroke-opacity=\"0.500\"")) << "opacity sits on each element";

    // Colour alpha times opacity would be 0.8 * 0.5 = 0.400; the expected 0.140 shows that a
    // highlight is thinned further.
    Annotation h(Tool::highlight, {0, 0}, {50, 20}, Color::rgba(1, 1, 0, 0.8));
    h.opacity = 0.5;
    const auto hl = SvgEmitters::highlightElements(doc, h);
    ASSERT_TRUE(hl && hl->size() == 1u);
    EXPECT_TRUE(has((*hl)[0], "fill=\"#ffff00\" fill-opacity=\"0.140\"/>")) << (*hl)[0];
    h.strokeKind = 2;
    EXPECT_FALSE(SvgEmitters::highlightElements(doc, h));
}

TEST(SvgShapes, ShadowsTurnsAndFlipsWrapTheElements) {
    CanvasDocument doc = svgDocument(300, 200);
    Annotation a = shape();
    a.shadowsOn = true;
    ShadowSpec drop;
    a.shadows = {drop};
    Annotation turned = shape();
    // The box runs from (100, 100) to (140, 120), so its centre is (120, 110). Turn and flip both
    // move that centre to the origin, act there and move it back; the angle goes from radians to
    // degrees.
    turned.start = {100, 100};
    turned.end = {140, 120};
    turned.rotation = M_PI / 2;
    Annotation flipped = turned;
    flipped.rotation = 0;
    flipped.flipH = true;
    doc.setAnnotations({a, turned, flipped});
    const std::string svg = svgText(doc);
    EXPECT_NE(svg.find("<g filter=\"url(#f1)\">\n<path"), std::string::npos);
    EXPECT_NE(svg.find("<g transform=\"translate(120 110) rotate(90) translate(-120 -110)\">"),
              std::string::npos);
    EXPECT_NE(svg.find("<g transform=\"translate(120 110) scale(-1 1) translate(-120 -110)\">"),
              std::string::npos);
    EXPECT_EQ(countOf(svg, "<image"), 1) << "only the backdrop";

    // Only the kind of shadow changes, so the second image can come from nothing else: the first
    // one is the backdrop.
    a.shadows[0].type = ShadowSpec::Kind::inner;
    doc.setAnnotations({a});
    EXPECT_EQ(countOf(svgText(doc), "<image"), 2) << "an inner shadow makes a patch";
}

TEST(SvgShapes, SolidOutlinesAreStrokesInTheFile) {
    // The outline's stroke is the shape's width plus the outline on both sides: 3 + 2 * 2 = 7 for
    // the filled triangle. Clipping leaves 3.5 outside the shape, of which the main stroke covers
    // 1.5, so 2 remain visible.
    struct Case {
        const char *name;
        Tool tool;
        bool filled;
        double width, outline;
        std::int64_t dashStyle, outlineKind;
        double gap;
        // The outline element: fill, stroke, stroke-width, dashes, offset and cap; whether it is
        // clipped to the outside and which element's line it follows ("fill" or "stroke").
        const char *fill, *stroke, *strokeWidth, *dashes, *offset, *cap;
        bool clipped;
        const char *sameLineAs;
    };
    const std::string none = "(none)";
    // In the dashed case the main line has dashes of 12 and gaps of 8. An outline of 2 lengthens
    // each dash at both ends to 16, shrinks the gap to 4 and shifts the pattern by 2 to stay
    // centred. With gap 0.1 and width 1 the gap is only 0.2, less than the 2 the outline needs, so
    // the outline runs through. Dots keep their gap, as round caps grow with the width.
    const Case cases[] = {
        {"filled triangle: a stroke along the shape, its outer half shown", Tool::triangle, true, 3,
         2, 0, 0, 1, "none", "#0000ff", "7", "(none)", "(none)", "round", true, "fill"},
        {"filled rectangle: the ring between two outlines", Tool::rect, true, 3, 2, 0, 0, 1,
         "#0000ff", "(none)", "(none)", "(none)", "(none)", "(none)", false, ""},
        {"open rectangle, dashed with room for the outline's gaps", Tool::rect, false, 4, 2, 1, 0,
         1, "none", "#0000ff", "8", "16 4", "2", "butt", false, "stroke"},
        {"open rectangle, gaps too small: a continuous outline", Tool::rect, false, 1, 1, 1, 0, 0.1,
         "none", "#0000ff", "3", "(none)", "(none)", "butt", false, "stroke"},
        {"open triangle, dotted", Tool::triangle, false, 2, 1, 2, 0, 1, "none", "#0000ff", "4",
         "0.01 4", "(none)", "round", false, "stroke"},
        {"gradient outline: the ring's area filled", Tool::triangle, true, 3, 2, 0, 1, 1, "url(#",
         "(none)", "(none)", "(none)", "(none)", "(none)", true, ""},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = svgDocument(200, 120);
        Annotation a(c.tool, {20, 20}, {140, 90}, Color::rgba(1, 0, 0));
        a.filled = c.filled;
        a.lineWidth = c.width;
        a.outlineWidth = c.outline;
        a.outlineColor = Color::rgba(0, 0, 1);
        a.outlineKind = c.outlineKind;
        a.dashStyle = c.dashStyle;
        a.dashGap = c.gap;
        doc.setAnnotations({a});
        const std::optional<SvgNode> root = parseSvg(svgText(doc));
        ASSERT_TRUE(root) << c.name;
        const std::vector<DrawnElement> paths = drawnElements(*root, "path");
        // Outline, fill and stroke, or outline and stroke on an open shape. drawnElements skips
        // the definitions, so the path inside a clip is not counted.
        ASSERT_EQ(paths.size(), c.filled ? 3u : 2u) << c.name;
        const SvgNode &outline = *paths.front().node;
        const SvgNode &stroke = *paths.back().node;
        EXPECT_EQ(outline["fill"].rfind(c.fill, 0), 0u) << c.name << ": " << outline["fill"];
        EXPECT_EQ(outline["stroke"], c.stroke) << c.name;
        EXPECT_EQ(outline["stroke-width"], c.strokeWidth) << c.name;
        EXPECT_EQ(outline["stroke-dasharray"], c.dashes) << c.name;
        EXPECT_EQ(outline["stroke-dashoffset"], c.offset) << c.name;
        EXPECT_EQ(outline["stroke-linecap"], c.cap) << c.name;
        // An outline that is a filled area has no stroke attributes at all, so a missing cap goes
        // with a missing join.
        EXPECT_EQ(outline["stroke-linejoin"], *c.cap == '(' ? none : "round") << c.name;
        EXPECT_EQ(paths.front().clipPath != none, c.clipped) << c.name;
        // Sharing the exact path data keeps the outline centred on the line it surrounds; index 1
        // is the fill, since these cases are filled.
        if (std::string(c.sameLineAs) == "fill") {
            EXPECT_EQ(outline["d"], (*paths[1].node)["d"]) << c.name;
        } else if (std::string(c.sameLineAs) == "stroke") {
            EXPECT_EQ(outline["d"], stroke["d"]) << c.name;
        }
        EXPECT_EQ(stroke["fill"], "none") << c.name;
        EXPECT_EQ(stroke["stroke-dashoffset"], none) << c.name;
    }
}

// The even-odd rule is written exactly where leaving it out could change the fill.
TEST(SvgShapes, FillRuleOnlyWhereItChangesTheFill) {
    const auto path = [](const std::vector<QPointF> &points) {
        QPainterPath p;
        p.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
        p.closeSubpath();
        return p;
    };
    QPainterPath rect;
    rect.addRect(0, 0, 40, 20);
    QPainterPath ellipse;
    ellipse.addEllipse(0, 0, 40, 20);
    // Both ellipses run the same way round, so under the nonzero rule, which SVG assumes when none
    // is written, the hole would fill.
    QPainterPath ring = ellipse;
    ring.addEllipse(10, 5, 20, 10);
    QPainterPath windingRect = rect;
    // Nonzero winding is already the SVG default, so this path needs no attribute.
    windingRect.setFillRule(Qt::WindingFill);
    // The middle of the star is wound twice: empty under even-odd, filled under nonzero.
    const QPainterPath pentagram =
        path({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}); // one line crossing itself
    // This outline never crosses itself and fills alike under both rules, yet the rule is
    // expected: being concave is enough to have it written.
    const QPainterPath lShape = path({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    const struct {
        const char *name;
        QPainterPath path;
        bool ruleWritten;
    } cases[] = {
        {"rectangle", rect, false},           {"ellipse", ellipse, false},
        {"ring of two contours", ring, true}, {"winding path", windingRect, false},
        {"pentagram", pentagram, true},       {"concave outline", lShape, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(has(SvgPaints::fill(c.path, "#000", 1), "fill-rule=\"evenodd\""), c.ruleWritten)
            << c.name;
}
