/*
 * Checks that giving an object a mask shape replaces parameters too small for that shape, and that
 * unsuitable selections are refused. Both tests select by annotation index, call setMaskShape,
 * then read the annotations and the undo stack back from the document.
 */
#include "canvas/interaction/ObjectMaskShape.h"

#include "InteractionTestSupport.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::bareDocument;
using test::shape;

TEST(ObjectMaskShape, DegenerateShapeParametersAreFilledIn) {
    Annotation object = shape(Tool::object, {0, 0}, {200, 100});
    object.cornerRadius = 3;
    object.starPoints = 2;
    object.starInnerRatio = 0.1;
    object.polygonSides = 1;
    struct Case {
        std::int64_t shape;
        double corner, inner;
        std::int64_t points, sides;
    };
    // Only parameters the chosen shape uses may change: shape 4 raises 2 points to 5 and ratio 0.1
    // to 0.35, yet leaves radius 3 and 1 side alone.
    const Case cases[] = {
        {1, 12, 0.1, 2, 1}, // 0.12 x the shorter side 100
        {4, 3, 0.35, 5, 1},
        {5, 3, 0.1, 2, 6},
        {2, 3, 0.1, 2, 1},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = bareDocument();
        doc.setAnnotations({object});
        doc.setSelection({0});
        ASSERT_TRUE(ObjectMaskShape::setMaskShape(doc, c.shape));
        const Annotation &a = doc.annotations()[0];
        EXPECT_EQ(a.maskShape, c.shape);
        EXPECT_DOUBLE_EQ(a.cornerRadius, c.corner) << c.shape;
        EXPECT_DOUBLE_EQ(a.starInnerRatio, c.inner) << c.shape;
        EXPECT_EQ(a.starPoints, c.points) << c.shape;
        EXPECT_EQ(a.polygonSides, c.sides) << c.shape;
        // The new shape and the filled-in values together make one undo step.
        EXPECT_EQ(doc.undoStack.size(), 1u);
    }
    // Parameters that already make a shape are kept.
    CanvasDocument doc = bareDocument();
    // Both values differ from the fill-ins 5 and 0.35, so an unwanted reset would show.
    object.starPoints = 7;
    object.starInnerRatio = 0.6;
    doc.setAnnotations({object});
    doc.setSelection({0});
    ASSERT_TRUE(ObjectMaskShape::setMaskShape(doc, 4));
    EXPECT_EQ(doc.annotations()[0].starPoints, 7);
    EXPECT_DOUBLE_EQ(doc.annotations()[0].starInnerRatio, 0.6);
}

TEST(ObjectMaskShape, OnlyASingleSelectedObjectTakesAMask) {
    CanvasDocument doc = bareDocument();
    doc.setAnnotations({shape(Tool::object, {0, 0}, {50, 50}), shape(Tool::rect, {0, 0}, {9, 9}),
                        shape(Tool::object, {60, 0}, {90, 50})});
    // In turn: nothing selected, a rect, two objects at once, and an index past the three
    // annotations.
    for (const std::set<std::int64_t> &selection : {std::set<std::int64_t>{}, {1}, {0, 2}, {7}}) {
        doc.setSelection(selection);
        EXPECT_FALSE(ObjectMaskShape::setMaskShape(doc, 2));
    }
    EXPECT_TRUE(doc.undoStack.empty());
    for (const Annotation &a : doc.annotations())
        EXPECT_EQ(a.maskShape, 0);
}

} // namespace
} // namespace pictavo
