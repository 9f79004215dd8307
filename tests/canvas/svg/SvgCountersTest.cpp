/*
 * Checks the elements SvgEmitters::counterElements writes for counters, and how a faded counter
 * lands in a finished SVG. The first two tests build an annotation with counter() and read the
 * returned strings directly. The last one sends it through a CanvasDocument and svgText().
 */
#include "SvgTestSupport.h"

#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

Annotation counter(double scale, double outline, double outline2) {
    Annotation a(Tool::counter, {50, 50}, {50, 50}, Color::rgba(0.9, 0.1, 0.1));
    a.number = 3;
    a.counterScale = scale;
    a.outlineWidth = outline;
    a.outline2Width = outline2;
    return a;
}

// Empty when the element has no stroke width, which is how the ring test tells a filled body from
// a ring. The 14 skips the attribute name, the equals sign and the opening quote.
std::string widthOf(const std::string &e) {
    const std::size_t at = e.find("stroke-width=\"");
    return at == std::string::npos ? "" : e.substr(at + 14, e.find('"', at + 14) - at - 14);
}

} // namespace

TEST(SvgCounters, RingsBodyAndLabelInOrder) {
    struct Case {
        const char *name;
        double scale, outline, outline2;
        std::vector<std::string> strokes; // ring widths, outer first; then body and label
    };
    // A ring is a stroke of twice its reach: 2 x (2 + 3) = 10 outside and 2 x 2 = 4 inside. The
    // dropped 0.4 ring adds nothing to the second, hence 6. Scale counts too: 2 x 0.5 x 0.4 = 0.4
    // is left out, 2 x 0.5 x 0.5 = 0.50 is written.
    const Case cases[] = {
        {"both rings", 1, 2, 3, {"10", "4"}},
        {"thin first ring", 1, 0.4, 3, {"6"}},
        {"second ring too thin at small scale", 0.4, 0, 0.5, {}},
        {"second ring at a larger scale", 0.5, 0, 0.5, {"0.50"}},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        const auto e = SvgEmitters::counterElements(doc, counter(c.scale, c.outline, c.outline2));
        ASSERT_TRUE(e) << c.name;
        ASSERT_EQ(e->size(), c.strokes.size() + 2) << c.name;
        for (std::size_t i = 0; i < c.strokes.size(); ++i)
            EXPECT_EQ(widthOf((*e)[i]), c.strokes[i]) << c.name;
        EXPECT_EQ(widthOf((*e)[c.strokes.size()]), "") << "the body is a fill";
        EXPECT_NE((*e)[c.strokes.size()].find("fill=\"#e61a1a\""), std::string::npos);
    }
}

TEST(SvgCounters, SmallestScaleAndPaints) {
    SVGDoc doc;
    const auto tiny = SvgEmitters::counterElements(doc, counter(0, 0, 0));
    ASSERT_TRUE(tiny && tiny->size() >= 1u);
    // Radius 2.8 about (50, 50): the circle starts at its right edge.
    EXPECT_EQ((*tiny)[0].rfind("<path d=\"M52.80 50C", 0), 0u) << (*tiny)[0];
    Annotation mesh = counter(1, 2, 0);
    mesh.fillKind = 2;
    EXPECT_FALSE(SvgEmitters::counterElements(doc, mesh)) << "even with its ring built";
    // Without rings the body is element 0.
    Annotation gradient = counter(1, 0, 0);
    gradient.fillKind = 1;
    const auto g = SvgEmitters::counterElements(doc, gradient);
    ASSERT_TRUE(g);
    EXPECT_NE((*g)[0].find("fill=\"url(#g"), std::string::npos) << (*g)[0];
}

TEST(SvgCounters, TranslucentCountersFadeAsOneGroup) {
    CanvasDocument doc = svgDocument(200, 100);
    Annotation a = counter(1, 2, 0);
    // Ring and body overlap, so fading each alone would let one show through the other.
    a.opacity = 0.5;
    doc.setAnnotations({a});
    const std::string svg = svgText(doc);
    const std::size_t group = svg.find("<g opacity=\"0.500\">\n<path");
    ASSERT_NE(group, std::string::npos) << svg.substr(svg.find("<g transform"), 300);
    EXPECT_EQ(svg.find("stroke-opacity", group), std::string::npos) << "no opacity inside";
}
