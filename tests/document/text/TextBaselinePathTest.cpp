#include "document/text/TextBaselinePath.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(TextBaselinePath, FramesAlongAPolyline) {
    const TextBaselinePath path({{0, 0}, {10, 0}, {10, 20}});
    EXPECT_EQ(path.cumulative, (std::vector<double>{0, 10, 30}));
    EXPECT_EQ(path.total, 30);
    struct Case {
        double d;
        QPointF p, t;
    } cases[] = {{-5, {0, 0}, {1, 0}},
                 {5, {5, 0}, {1, 0}},
                 {10, {10, 0}, {0, 1}},
                 {20, {10, 10}, {0, 1}},
                 {99, {10, 20}, {0, 1}}};
    for (const Case &c : cases) {
        const auto f = path.frame(c.d);
        EXPECT_EQ(f.p, c.p) << c.d;
        EXPECT_EQ(f.t, c.t) << c.d;
    }
}

TEST(TextBaselinePath, DegenerateLines) {
    EXPECT_EQ(TextBaselinePath(std::vector<QPointF>{}).frame(3).p, QPointF(0, 0));
    const TextBaselinePath one({{4, 5}});
    EXPECT_EQ(one.total, 0);
    EXPECT_EQ(one.frame(3).p, QPointF(4, 5));
    EXPECT_EQ(one.frame(3).t, QPointF(1, 0));
    const TextBaselinePath stuck({{4, 5}, {4, 5}});
    EXPECT_EQ(stuck.frame(1).t, QPointF(1, 0));
}
