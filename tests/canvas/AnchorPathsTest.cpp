/*
 * Checks how outlines become editable anchors and how those anchors are then changed. The first
 * tests feed path elements to AnchorPaths::anchorSubpaths() and compare the result with the
 * source, either by area after drawing it again or anchor by anchor. The later ones go through
 * AnchorCommands on a document, where a command acts on the selection or on selectedAnchor,
 * returns false when it refuses, and can be undone when it succeeds.
 */
#include "canvas/interaction/paths/AnchorPaths.h"

#include "GeosPeer.h"
#include "InteractionTestSupport.h"
#include "canvas/interaction/paths/AnchorCommands.h"
#include "document/shapes/ShapePaths.h"
#include "foundation/geometry/BoundingBox.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;
using Kind = AnchorPaths::PathElement::Kind;

namespace {

// Spans the anchors alone, so a curve that bulges past them reaches outside this box. Without any
// anchors the result is an empty rectangle.
QRectF anchorBox(const std::vector<VectorSubpath> &subpaths) {
    std::vector<QPointF> all;
    for (const VectorSubpath &s : subpaths)
        all.insert(all.end(), s.anchors.begin(), s.anchors.end());
    return BoundingBox::of(all).value_or(BoundingBox{}).rect();
}

// The subpaths drawn again the way the canvas draws a vector shape.
QPainterPath redrawn(const std::vector<VectorSubpath> &subpaths) {
    return ShapePaths::vectorSubpathsPath(subpaths, anchorBox(subpaths));
}

// The end point comes first and the control points follow, for a quadratic one and for a cubic two
// in drawing order.
AnchorPaths::PathElement move(QPointF p) {
    return {Kind::move, p, {}, {}};
}
AnchorPaths::PathElement line(QPointF p) {
    return {Kind::line, p, {}, {}};
}

} // namespace

// Outlines walked into anchors and drawn again cover the source's area (GEOS measures both).
TEST(AnchorPaths, WalkedOutlinesEncloseTheSourceArea) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(10, 20, 200, 120), 30, 30);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, 180, 100));
    QPainterPath eight;
    QFont font;
    font.setPixelSize(200);
    eight.addText(QPointF(0, 200), font, "8");
    for (const auto &[name, source] :
         {std::pair{"rounded rect", rounded}, std::pair{"ellipse", ellipse},
          std::pair{"glyph 8", eight}}) {
        SCOPED_TRACE(name);
        const auto subpaths = AnchorPaths::anchorSubpaths(AnchorPaths::elements(source));
        ASSERT_FALSE(subpaths.empty());
        for (const VectorSubpath &s : subpaths) {
            EXPECT_TRUE(s.closed);
            EXPECT_EQ(s.tangents.size(), s.anchors.size()) << "curves keep their tangents";
        }
        // Intersection over union falls both for area lost and for area added, so a redrawn
        // outline that is too large fails as well as one that is too small.
        EXPECT_GE(pictavo::test::intersectionOverUnion(source, redrawn(subpaths)), 0.995);
    }
    EXPECT_GE(AnchorPaths::anchorSubpaths(AnchorPaths::elements(eight)).size(), 3u)
        << "the 8's outline and its two holes";
}

// Qt keeps quadratics as cubics, so the quadratic branch is fed directly: its anchors drawn
// again are the quadratic itself.
TEST(AnchorPaths, QuadraticSegmentsBecomeTheirExactCubic) {
    const std::vector<AnchorPaths::PathElement> elements{
        move({0, 0}),
        {Kind::quad, {100, 0}, {50, -60}, {}},
        line({100, 100}),
        line({0, 100}),
        {Kind::close, {}, {}, {}},
    };
    const auto subpaths = AnchorPaths::anchorSubpaths(elements);
    ASSERT_EQ(subpaths.size(), 1u);
    const VectorSubpath &s = subpaths[0];
    ASSERT_EQ(s.anchors.size(), 4u);
    // A quadratic's control point C gives cubic handles two thirds of the way towards it. From (0,
    // 0) with C = (50, -60) the outgoing tangent is (33.3, -40). The incoming one at (100, 0) is
    // the end minus its handle, two thirds of (50, 60), so both tangents point along the direction
    // of travel.
    EXPECT_NEAR(s.tangents[0].x(), 50 * 2.0 / 3, 1e-12);
    EXPECT_NEAR(s.tangents[0].y(), -60 * 2.0 / 3, 1e-12);
    EXPECT_NEAR(s.tangentsIn[1].x(), 50 * 2.0 / 3, 1e-12);
    EXPECT_NEAR(s.tangentsIn[1].y(), 60 * 2.0 / 3, 1e-12);
    QPainterPath source;
    source.moveTo(0, 0);
    source.quadTo(50, -60, 100, 0);
    source.lineTo(100, 100);
    source.lineTo(0, 100);
    source.closeSubpath();
    EXPECT_GE(pictavo::test::intersectionOverUnion(source, redrawn(subpaths)), 0.9999);
}

TEST(AnchorPaths, WalkThresholds) {
    // The distances are taken per axis: (1.4, 1.4) is 1.98 from the start in a straight line, yet
    // it counts as within 1.5 and closes the contour. Likewise (100.6, 0.6) merges into (100, 0)
    // although it lies 0.85 away.
    struct Case {
        const char *name;
        std::vector<AnchorPaths::PathElement> elements;
        std::vector<QPointF> anchors; // of the single subpath; empty: no subpath
    } cases[] = {
        {"a line within 0.25 adds no anchor",
         {move({0, 0}), line({100, 0}), line({100.2, 0.2}), line({100, 100}), line({0, 100})},
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"a point within 0.75 of the last anchor adds none",
         {move({0, 0}), line({100, 0}), line({100.6, 0.6}), line({100, 100}), line({0, 100})},
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"an end within 1.5 of the start closes",
         {move({0, 0}), line({100, 0}), line({100, 100}), line({1.4, 1.4})},
         {{0, 0}, {100, 0}, {100, 100}}},
        {"an end 1.6 from the start stays an anchor",
         {move({0, 0}), line({100, 0}), line({100, 100}), line({1.6, 0})},
         {{0, 0}, {100, 0}, {100, 100}, {1.6, 0}}},
        {"fewer than three anchors make no contour", {move({0, 0}), line({100, 0})}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto subpaths = AnchorPaths::anchorSubpaths(c.elements);
        if (c.anchors.empty()) {
            EXPECT_TRUE(subpaths.empty());
            continue;
        }
        ASSERT_EQ(subpaths.size(), 1u);
        EXPECT_EQ(subpaths[0].anchors, c.anchors);
        EXPECT_TRUE(subpaths[0].tangents.empty()) << "straight contours carry no tangents";
        EXPECT_TRUE(subpaths[0].tangentsIn.empty());
    }
    // A curve ending within 0.75 of the last anchor lends it its incoming tangent.
    const auto merged =
        AnchorPaths::anchorSubpaths({move({0, 0}),
                                     line({100, 0}),
                                     {Kind::cubic, {100.5, 0.5}, {100, 0}, {90, 10}},
                                     line({100, 100}),
                                     line({0, 100})});
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_EQ(merged[0].anchors.size(), 4u);
    // The tangent is measured from the curve's own end, (100.5, 0.5) - (90, 10), and not from the
    // anchor that was kept, which would give (10, -10).
    EXPECT_EQ(merged[0].tangentsIn[1], QPointF(10.5, -9.5));
}

TEST(AnchorPaths, EditVerticesAndConvertToPath) {
    CanvasDocument doc = bareDocument();
    int redraws = 0;
    AnchorCommands commands(doc, [&] { ++redraws; });
    Annotation square = shape(Tool::rect, {10, 10}, {110, 110});
    square.cornerRadius = 0;
    Annotation rounded = shape(Tool::rect, {10, 10}, {110, 60});
    rounded.cornerRadius = 12;
    Annotation hi = shape(Tool::text, {40, 200}, {40, 200});
    hi.text = "Hi";
    hi.fontSize = 60;
    hi.color = Color::rgba(0.1, 0.5, 0.9);
    doc.setAnnotations({square, rounded, hi, shape(Tool::arrow, {0, 0}, {9, 9})});

    doc.setSelection({0});
    ASSERT_TRUE(commands.convertToAnchors());
    const Annotation &s = doc.annotations()[0];
    EXPECT_EQ(s.shapeAnchors, (std::vector<QPointF>{{10, 10}, {110, 10}, {110, 110}, {10, 110}}));
    // Converting a shape fills in a zero tangent for each corner, unlike the walked straight
    // contours above, whose tangent lists stay empty.
    EXPECT_EQ(s.shapeTangents, std::vector<QPointF>(4));
    // Already anchors: nothing, and no undo step beyond the first.
    EXPECT_FALSE(commands.convertToAnchors());
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations()[0], square);
    // Exactly one undo step exists, so the refused second conversion recorded nothing.
    EXPECT_FALSE(doc.undo());

    doc.setSelection({1});
    ASSERT_TRUE(commands.convertToAnchors());
    const Annotation &r = doc.annotations()[1];
    EXPECT_GT(r.shapeAnchors.size(), 4u) << "the rounded outline";
    const QPainterPath drawn =
        ShapePaths::shapeAnchorPath(r.shapeAnchors, r.shapeTangents, spanned(r.start, r.end));
    EXPECT_GE(pictavo::test::intersectionOverUnion(
                  drawn, ShapePaths::shapePath(rounded, spanned(rounded.start, rounded.end))),
              0.995);

    doc.setSelection({3});
    EXPECT_FALSE(commands.convertToAnchors()) << "an arrow is no closed shape";
    EXPECT_FALSE(commands.textToPath());

    doc.setSelection({2});
    ASSERT_TRUE(commands.textToPath());
    const Annotation &p = doc.annotations()[2];
    // The text's colour moves to the fill and the stroke goes off, so the polygon looks like the
    // glyphs did. The text itself is emptied because the outlines now carry the shape.
    EXPECT_EQ(p.tool, Tool::polygon);
    EXPECT_TRUE(p.filled);
    EXPECT_EQ(p.fillColor, hi.color);
    EXPECT_FALSE(p.strokeEnabled);
    EXPECT_TRUE(p.text.isEmpty());
    EXPECT_GE(p.vectorSubpaths.size(), 3u) << "H, the i's stem and its dot";
    const QRectF box = anchorBox(p.vectorSubpaths);
    // The text was placed with start and end at the same point, so its box has to be set anew from
    // the glyph anchors.
    EXPECT_EQ(spanned(p.start, p.end), box);
    Annotation empty = hi;
    empty.text.clear();
    EXPECT_FALSE(AnchorPaths::convertTextToVectorShape(empty));
}

TEST(AnchorPaths, AddToggleAndDeleteAnchors) {
    CanvasDocument doc = bareDocument();
    AnchorCommands commands(doc);
    Annotation square = shape(Tool::rect, {0, 0}, {120, 120});
    square.shapeAnchors = {{0, 0}, {120, 0}, {120, 120}, {0, 120}};
    doc.setAnnotations({square});
    doc.setSelection({0});
    EXPECT_EQ(AnchorPaths::nearestAnchorFlat(square, {118, 3}), 1u);
    EXPECT_EQ(AnchorPaths::nearestAnchorFlat(square, {60, 0}), 0u) << "the earlier wins a tie";
    // A shape without custom anchors has no nearest one, and the result is empty instead of index
    // 0.
    EXPECT_FALSE(AnchorPaths::nearestAnchorFlat(shape(Tool::rect, {0, 0}, {1, 1}), {0, 0}));

    // A corner anchor on a contour without tangents leaves the list empty.
    ASSERT_TRUE(commands.addAnchor({60, 130}, false));
    // The click at (60, 130) is projected onto the closest edge, which runs from anchor 2 at (120,
    // 120) to anchor 3 at (0, 120). The new anchor goes between them and takes index 3.
    EXPECT_EQ(doc.annotations()[0].shapeAnchors[3], QPointF(60, 120));
    EXPECT_TRUE(doc.annotations()[0].shapeTangents.empty());
    ASSERT_TRUE(doc.undo());

    // A curve anchor's tangent is one sixth of its neighbours' chord.
    ASSERT_TRUE(commands.addAnchor({60, -5}, true));
    const Annotation &c = doc.annotations()[0];
    ASSERT_EQ(c.shapeAnchors.size(), 5u);
    EXPECT_EQ(c.shapeAnchors[1], QPointF(60, 0));
    ASSERT_EQ(c.shapeTangents.size(), 5u);
    // The neighbours are (0, 0) and (120, 0), so the tangent is 120 / 6 = 20 along x.
    EXPECT_EQ(c.shapeTangents[1], QPointF(20, 0));

    // Toggling: the curve becomes a corner, then the automatic curve.
    doc.selectedAnchor = 1;
    ASSERT_TRUE(commands.toggleAnchorCurve());
    EXPECT_EQ(doc.annotations()[0].shapeTangents[1], QPointF());
    ASSERT_TRUE(commands.toggleAnchorCurve());
    // Toggling back does not restore the tangent of 20 that adding gave. It is computed afresh
    // from the distance to the neighbour, which is 60 on either side.
    EXPECT_EQ(doc.annotations()[0].shapeTangents[1], QPointF(18, 0)) << "0.3 x 60 along the chord";

    // Delete: fine with five, refused with three in all.
    doc.selectedAnchor = 1;
    ASSERT_TRUE(commands.deleteAnchor());
    EXPECT_FALSE(doc.selectedAnchor);
    EXPECT_EQ(doc.annotations()[0].shapeAnchors.size(), 4u);
    Annotation triangle = shape(Tool::triangle, {0, 0}, {10, 10});
    triangle.shapeAnchors = {{0, 10}, {5, 0}, {10, 10}};
    doc.setAnnotations({triangle});
    doc.selectedAnchor = 0;
    // With three anchors in all there is no contour left to fall back on, so the command refuses
    // and the shape stays unchanged.
    EXPECT_FALSE(commands.deleteAnchor());
    EXPECT_EQ(doc.annotations()[0], triangle);

    // Deleting from a 3-anchor subpath removes the subpath.
    Annotation two = shape(Tool::polygon, {0, 0}, {10, 10});
    two.vectorSubpaths = {VectorSubpath{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, {}, true},
                          VectorSubpath{{{20, 0}, {30, 0}, {25, 9}}, {}, {}, true}};
    doc.setAnnotations({two});
    // The index runs on across subpaths: the first holds 0 to 3, so 5 is the second anchor of the
    // triangle. Removing it would leave two points, too few for a contour, and the whole triangle
    // goes.
    doc.selectedAnchor = 5;
    ASSERT_TRUE(commands.deleteAnchor());
    ASSERT_EQ(doc.annotations()[0].vectorSubpaths.size(), 1u);
    EXPECT_EQ(doc.annotations()[0].end, QPointF(10, 10)) << "the box shrinks to the anchors";

    // Clearing returns the shape to its parameters within its box.
    ASSERT_TRUE(commands.clearAnchors());
    EXPECT_FALSE(AnchorPaths::hasCustomAnchors(doc.annotations()[0]));
}
