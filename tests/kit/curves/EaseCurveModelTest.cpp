// The ease editor's rules in y-up view coordinates of a 232 × 232 view (plot 200 × 200 at 16).
#include "kit/curves/EaseCurveModel.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

struct EaseFixture {
    EaseCurveModel m;
    int begins = 0;
    std::vector<std::vector<double>> changes;
    EaseFixture() {
        m.setSize({232, 232});
        m.onBegin = [this] { ++begins; };
        m.onChange = [this](const std::vector<double> &c) { changes.push_back(c); };
    }
};

} // namespace

TEST(EaseCurveModel, Mapping) {
    EaseFixture f;
    EXPECT_EQ(f.m.pt(0, -0.5), QPointF(16, 16));
    EXPECT_EQ(f.m.pt(1, 1.5), QPointF(216, 216));
    EXPECT_EQ(f.m.pt(0.5, 0.5), QPointF(116, 116));
    EXPECT_EQ(f.m.norm(QPointF(116, 116)), QPointF(0.5, 0.5));
}

TEST(EaseCurveModel, PressPicksTheNearerPoint) {
    struct Case {
        const char *what;
        std::vector<double> points;
        QPointF offsetFromFirst; // the press, relative to the first control point
        std::optional<int> drag;
    };
    const Case cases[] = {
        {"on the first point", {0.25, 0.25, 0.75, 0.75}, {0, 0}, 0},
        {"18 away starts nothing", {0.25, 0.25, 0.75, 0.75}, {18, 0}, std::nullopt},
        {"17.9 away starts", {0.25, 0.25, 0.75, 0.75}, {0, -17.9}, 0},
        {"a tie goes to the first", {0.25, 0.5, 0.35, 0.5}, {10, 0}, 0},
        {"nearer the second", {0.25, 0.5, 0.3, 0.5}, {9, 0}, 1},
    };
    for (const Case &c : cases) {
        EaseFixture f;
        f.m.controlPoints = c.points;
        f.m.press(f.m.pt(c.points[0], c.points[1]) + c.offsetFromFirst);
        EXPECT_EQ(f.m.dragIndex(), c.drag) << c.what;
        EXPECT_EQ(f.begins, c.drag ? 1 : 0) << c.what;
    }
}

TEST(EaseCurveModel, MalformedArrayAndClampedDrag) {
    EaseFixture f;
    f.m.controlPoints = {0.1, 0.2, 0.3};
    f.m.press(f.m.pt(2.0 / 3, 2.0 / 3));
    ASSERT_EQ(f.m.dragIndex(), 1);
    EXPECT_EQ(f.m.controlPoints, (std::vector<double>{1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3}));
    f.m.drag({500, -500});
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_EQ(f.changes[0], (std::vector<double>{1.0 / 3, 1.0 / 3, 1, -0.5}));
    f.m.drag({-500, 500});
    EXPECT_EQ(f.changes[1], (std::vector<double>{1.0 / 3, 1.0 / 3, 0, 1.5}));
    f.m.release();
    f.m.drag({100, 100});
    EXPECT_EQ(f.changes.size(), 2u) << "no drag after the release";
    EXPECT_EQ(f.begins, 1);
}
