/*
 * Checks the SVG elements written for lines and pencil strokes: outline ring, body, dots and
 * hairlines. Most tests call SvgEmitters directly, where a result without a value means the paint
 * has no vector form and an empty list means there is nothing to draw. The last test exports a
 * whole document and reads the attributes back from the parsed SVG.
 */
#include "SvgTestSupport.h"

#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The alphas are chosen to be told apart: 0.8 for the stroke, and 0.5 with an outline opacity of
// 0.8 for the ring.
Annotation line() {
    Annotation a(Tool::line, {10, 10}, {120, 60}, Color::rgba(1, 0, 0, 0.8));
    a.lineWidth = 6;
    a.outlineColor = Color::rgba(0, 0, 1, 0.5);
    a.outlineOpacity = 0.8;
    return a;
}

// Needs at least one point, since the first and last become start and end. They are read before
// the vector is moved away.
Annotation pencil(std::vector<QPointF> points) {
    Annotation a(Tool::pencil, points.front(), points.back(), Color::rgba(0, 0.5, 0));
    a.points = std::move(points);
    a.lineWidth = 4;
    return a;
}

// The annotation is not in the document's list, so -1 is passed in place of an index.
SvgElements lines(const Annotation &a, SVGDoc &doc) {
    const CanvasDocument document = svgDocument(200, 100);
    return SvgEmitters::lineElements(doc, a, -1, document);
}

} // namespace

TEST(SvgLines, OutlineRingAndBody) {
    struct Case {
        const char *name;
        double outlineWidth;
        bool strokeEnabled;
        std::vector<const char *> starts; // each element's start, in order
    };
    // The ring is masked only when a body is drawn with it. With neither, the result is still a
    // value, an empty list.
    const Case cases[] = {
        {"hairline outline: body only", 0.01, true, {"<path"}},
        {"outline and body", 3, true, {"<g mask=\"url(#m", "<path"}},
        {"ring alone, unmasked", 3, false, {"<path"}},
        {"nothing", 0, false, {}},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        Annotation a = line();
        a.outlineWidth = c.outlineWidth;
        a.strokeEnabled = c.strokeEnabled;
        a.opacity = 0.5;
        const auto e = lines(a, doc);
        ASSERT_TRUE(e) << c.name;
        ASSERT_EQ(e->size(), c.starts.size()) << c.name;
        for (std::size_t i = 0; i < e->size(); ++i)
            EXPECT_EQ((*e)[i].rfind(c.starts[i], 0), 0u) << c.name << ": " << (*e)[i];
        // The stroke's alpha 0.8 times the annotation's opacity 0.5 gives 0.400.
        if (c.strokeEnabled) {
            // The body carries the annotation's opacity, without a fill rule (non-zero).
            EXPECT_TRUE(has(e->back(), "fill=\"#ff0000\" fill-opacity=\"0.400\"/>")) << e->back();
        }
        // 0.5 x 0.8 = 0.400; with the annotation's opacity as well it would be 0.200.
        if (c.outlineWidth > 1) {
            // The ring keeps its own colour's alpha times outlineOpacity only.
            EXPECT_TRUE(has(e->front(), "fill=\"#0000ff\" fill-opacity=\"0.400\"")) << e->front();
        }
    }
}

TEST(SvgLines, PaintsWithoutAVectorForm) {
    SVGDoc doc;
    Annotation a = line();
    a.outlineWidth = 2;
    a.strokeKind = 2;
    EXPECT_FALSE(lines(a, doc)) << "mesh body, even with the ring built";
    a.strokeKind = 1;
    const auto gradient = lines(a, doc);
    ASSERT_TRUE(gradient);
    EXPECT_TRUE(has(gradient->back(), "fill=\"url(#g")) << gradient->back();
    // The gradient stroke has just been written as a vector, so the brightness change alone takes
    // the vector form away.
    a.outlineBrightness = 0.01;
    EXPECT_FALSE(lines(a, doc));
}

TEST(SvgLines, PencilDotsRegionsAndHairlines) {
    SVGDoc doc;
    Annotation dot = pencil({{20, 20}});
    dot.lineWidth = 0.01;
    const auto d = SvgEmitters::pencilElements(doc, dot);
    ASSERT_TRUE(d && d->size() == 1u);
    EXPECT_TRUE(has((*d)[0], "fill=\"#008000\"")) << "a filled dot even without a region";

    Annotation stroke = pencil({{0, 0}, {30, 20}, {60, 0}});
    const auto s = SvgEmitters::pencilElements(doc, stroke);
    ASSERT_TRUE(s && s->size() == 1u);
    // A normal stroke is written as the filled outline of its region, not as a stroked path.
    EXPECT_TRUE(has((*s)[0], "fill=\"#008000\"/>")) << (*s)[0];

    stroke.lineWidth = 0.01;
    stroke.dashStyle = 1;
    // The written gap is twice the set one, but at least 0.20: 2 x 0.05 = 0.1 is raised to 0.20,
    // while 2 x 2 = 4 stays.
    stroke.dashGap = 0.05;
    const auto h = SvgEmitters::pencilElements(doc, stroke);
    ASSERT_TRUE(h && h->size() == 1u);
    EXPECT_TRUE(has((*h)[0], "fill=\"none\" stroke=\"#008000\"")) << (*h)[0];
    EXPECT_TRUE(has((*h)[0], "stroke-dasharray=\"3 0.20\"")) << (*h)[0];
    stroke.dashGap = 2;
    EXPECT_TRUE(has(SvgEmitters::pencilElements(doc, stroke)->front(), "stroke-dasharray=\"3 4\""));
}

TEST(SvgLines, PencilOutlineAndGradientBody) {
    SVGDoc doc;
    Annotation a = pencil({{0, 0}, {30, 20}, {60, 0}});
    a.outlineWidth = 3;
    a.strokeKind = 1;
    const auto e = SvgEmitters::pencilElements(doc, a);
    ASSERT_TRUE(e && e->size() == 2u);
    EXPECT_EQ((*e)[0].rfind("<g mask=\"url(#m", 0), 0u) << (*e)[0];
    EXPECT_TRUE(has((*e)[1], "fill=\"url(#g")) << (*e)[1];
    // A solid hairline falls back to a stroked centre line, but with a gradient nothing is
    // written: the list is empty yet present. An image paint (kind 3) gives no value at all,
    // whatever the width.
    a.lineWidth = 0.01; // no stroke region: the ring needs one too
    const auto thin = SvgEmitters::pencilElements(doc, a);
    ASSERT_TRUE(thin);
    EXPECT_TRUE(thin->empty());
    a.strokeKind = 3;
    EXPECT_FALSE(SvgEmitters::pencilElements(doc, a));
    EXPECT_TRUE(SvgEmitters::pencilElements(doc, pencil({{0, 0}}))->size() == 1u);
}

TEST(SvgLines, PencilTooThinForARegionIsACentreLineOfWidthOne) {
    struct Case {
        std::int64_t dashStyle;
        double gap;
        bool roundCaps;
        const char *dashes, *cap;
    };
    // Dash style 2 makes dots: a dash of 0.01 shows only through its round caps, so the cap is
    // round even when round caps are off. Its gap is 2 x 0.1 = 0.20.
    const Case cases[] = {
        {0, 1, false, "(none)", "butt"},       {0, 1, true, "(none)", "round"},
        {1, 0.05, false, "3 0.20", "butt"},    {1, 2, true, "3 4", "round"},
        {2, 0.1, false, "0.01 0.20", "round"},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = svgDocument(200, 100);
        Annotation a = pencil({{10, 10}, {60, 40}, {110, 10}});
        a.lineWidth = 0.01;
        a.dashStyle = c.dashStyle;
        a.dashGap = c.gap;
        a.lineCapRound = c.roundCaps;
        doc.setAnnotations({a});
        const std::optional<SvgNode> root = parseSvg(svgText(doc));
        ASSERT_TRUE(root);
        const std::vector<DrawnElement> paths = drawnElements(*root, "path");
        ASSERT_EQ(paths.size(), 1u) << c.dashes;
        // The node is reached through a pointer, so the parsed tree and the list of paths must
        // outlive this reference.
        const SvgNode &line = *paths.front().node;
        EXPECT_EQ(line["fill"], "none") << c.dashes;
        EXPECT_EQ(line["stroke"], "#008000") << c.dashes;
        EXPECT_EQ(line["stroke-width"], "1") << c.dashes;
        EXPECT_EQ(line["stroke-dasharray"], c.dashes);
        EXPECT_EQ(line["stroke-linecap"], c.cap) << c.dashes;
        EXPECT_EQ(line["stroke-linejoin"], "round") << c.dashes;
    }
}
