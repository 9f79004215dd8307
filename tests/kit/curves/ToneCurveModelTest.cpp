// The tone-curve editing rules in y-up view coordinates of a 216 × 216 view (plot 200 × 200 at 8).
#include "kit/curves/ToneCurveModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pictavo;

namespace {

struct ToneFixture {
    ToneCurveModel m;
    std::vector<std::string> events;
    ToneFixture() {
        m.setSize({216, 216});
        m.onBegin = [this] { events.push_back("begin"); };
        m.onChanged = [this](const ToneCurveModel::Points &p) {
            events.push_back("changed" + std::to_string(p.size()));
        };
        m.onCommit = [this] { events.push_back("commit"); };
    }
    // View point of model (x, y).
    QPointF at(double x, double y) const { return m.toView(x, y); }
};

using ToneEvents = std::vector<std::string>;

} // namespace

TEST(ToneCurveModel, NewPointsAreClampedAndOrdered) {
    struct Case {
        const char *what;
        QPointF press;
        std::vector<double> added;
        int index;
    };
    const Case cases[] = {
        {"left of the plot clamps to 0.001", {-20, 100}, {0.001, 0.46}, 1},
        {"right of the plot clamps to 0.999", {240, 300}, {0.999, 1}, 1},
        {"inside, in x order", {58, 208}, {0.25, 1}, 1},
    };
    for (const Case &c : cases) {
        ToneFixture f;
        f.m.points = {{0, 0}, {0.5, 0.2}, {1, 1}};
        if (c.press.x() > 200)
            f.m.points = {{0, 0}, {1, 1}};
        f.m.press(c.press);
        ASSERT_EQ(f.m.selectedIndex(), c.index) << c.what;
        const auto &p = f.m.points[std::size_t(c.index)];
        EXPECT_NEAR(p[0], c.added[0], 1e-9) << c.what;
        EXPECT_NEAR(p[1], c.added[1], 1e-9) << c.what;
        EXPECT_EQ(f.events, (ToneEvents{"begin", "changed" + std::to_string(f.m.points.size())}))
            << c.what;
    }
}

TEST(ToneCurveModel, PressNearAPointSelectsIt) {
    ToneFixture f;
    f.m.points = {{0, 0}, {0.5, 0.5}, {1, 1}};
    f.m.press(f.at(0.5, 0.5) + QPointF(6, 8)); // 10 away
    EXPECT_EQ(f.m.selectedIndex(), 1);
    EXPECT_EQ(f.m.dragIndex(), 1);
    EXPECT_EQ(f.m.points.size(), 3u) << "nothing added";
    f.m.release();
    EXPECT_EQ(f.events, (ToneEvents{"begin", "commit"}));
    EXPECT_EQ(f.m.selectedIndex(), 1) << "the selection survives the release";
    EXPECT_FALSE(f.m.dragIndex());
}

TEST(ToneCurveModel, DraggingKeepsOrderAndEnds) {
    ToneFixture f;
    f.m.points = {{0, 0}, {0.4, 0.4}, {0.6, 0.6}, {1, 1}};
    f.m.press(f.at(0.4, 0.4));
    f.m.drag(f.at(0.9, 1.1)); // above the plot, inside the 36-point margin
    EXPECT_NEAR(f.m.points[1][0], 0.59, 1e-9) << "stops 0.01 short of the next point";
    EXPECT_EQ(f.m.points[1][1], 1);
    f.m.drag(f.at(-0.1, -0.1));
    EXPECT_NEAR(f.m.points[1][0], 0.01, 1e-9);
    EXPECT_EQ(f.m.points[1][1], 0);
    f.m.release();
    // An end point keeps its x and cannot be pulled out.
    f.m.press(f.at(1, 1));
    f.m.drag({500, 100});
    EXPECT_EQ(f.m.points.size(), 4u);
    EXPECT_EQ(f.m.points[3][0], 1);
    EXPECT_NEAR(f.m.points[3][1], (100 - 8) / 200.0, 1e-9);
}

TEST(ToneCurveModel, PullingOutDeletesOnce) {
    ToneFixture f;
    f.m.points = {{0, 0}, {0.5, 0.5}, {1, 1}};
    f.m.press(f.at(0.5, 0.5));
    f.m.drag({216 + 36, 100}); // 36 outside: kept
    EXPECT_EQ(f.m.points.size(), 3u);
    f.m.drag({216 + 37, 100});
    EXPECT_EQ(f.m.points.size(), 2u);
    EXPECT_FALSE(f.m.selectedIndex());
    f.m.drag({100, 100}); // the rest of the gesture does nothing
    f.m.drag({300, 100});
    f.m.release();
    EXPECT_EQ(f.events, (ToneEvents{"begin", "changed3", "changed2", "commit"}));
}

TEST(ToneCurveModel, DeleteKeyAndEscape) {
    ToneFixture f;
    f.m.points = {{0, 0}, {0.5, 0.5}, {1, 1}};
    f.m.press(f.at(0, 0));
    f.m.release();
    f.events.clear();
    EXPECT_FALSE(f.m.deleteSelected()) << "the first point cannot be deleted";
    f.m.press(f.at(1, 1));
    f.m.release();
    EXPECT_FALSE(f.m.deleteSelected()) << "nor the last";
    f.m.press(f.at(0.5, 0.5));
    f.m.release();
    f.events.clear();
    EXPECT_TRUE(f.m.deleteSelected());
    EXPECT_EQ(f.events, (ToneEvents{"begin", "changed2", "commit"}));
    EXPECT_FALSE(f.m.deleteSelected()) << "the selection went with the point";
    f.m.press(f.at(1, 1));
    f.m.escape();
    EXPECT_FALSE(f.m.selectedIndex());
}
