#include "document/shapes/PathHelpers.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

// The signed area is that of the polygon through the on-curve points of every subpath in turn:
// the control points of curves and the return of a closed subpath to its start add nothing.
TEST(PathHelpers, SignedAreaOfTheOnCurvePolygon) {
    struct Case {
        const char *name;
        std::function<void(QPainterPath &)> build;
        double area;
    } cases[] = {
        {"triangle, counter-clockwise with y up",
         [](QPainterPath &p) {
             p.moveTo(0, 0);
             p.lineTo(10, 0);
             p.lineTo(0, 10);
         },
         50},
        {"the same triangle traversed the other way",
         [](QPainterPath &p) {
             p.moveTo(0, 0);
             p.lineTo(0, 10);
             p.lineTo(10, 0);
         },
         -50},
        {"a cubic and a quadratic: their control points do not count",
         [](QPainterPath &p) {
             p.moveTo(0, 0);
             p.cubicTo(3, -40, 7, -40, 10, 0);
             p.quadTo(30, 30, 0, 10);
             p.closeSubpath();
         },
         50},
        {"one curve has two on-curve points",
         [](QPainterPath &p) {
             p.moveTo(0, 0);
             p.cubicTo(50, 0, 50, 50, 0, 50);
         },
         0},
        {"two closed subpaths make one polygon",
         [](QPainterPath &p) {
             p.moveTo(0, 0);
             p.lineTo(10, 0);
             p.lineTo(10, 10);
             p.lineTo(0, 10);
             p.closeSubpath();
             p.moveTo(20, 20);
             p.lineTo(30, 20);
             p.lineTo(30, 30);
             p.closeSubpath();
         },
         50},
    };
    for (const Case &c : cases) {
        QPainterPath path;
        c.build(path);
        EXPECT_DOUBLE_EQ(PathHelpers::pathSignedArea(path), c.area) << c.name;
    }
}
