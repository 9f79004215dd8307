/*
 * Compares single pixels of generated gradients with values worked out from the gradient formula,
 * then tries the sizes and end points that have no ordinary answer.
 */
#include "imaging/GradientImage.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

TEST(GradientImage, EndColoursAndShapes) {
    // The end points sit on the centres of the first and last pixels, so pixel x has t = x / 100:
    // pixel 25 is a quarter of the way, 0.25 × 255 ≈ 64.
    const QImage linear =
        GradientImage::linear({101, 3}, QPointF(0.5, 0), QPointF(100.5, 0), Qt::black, Qt::white);
    EXPECT_EQ(pixel(linear, 0, 1), QColor(Qt::black));
    EXPECT_EQ(pixel(linear, 100, 1), QColor(Qt::white));
    EXPECT_NEAR(pixel(linear, 25, 1).red(), 64, 1);
    const QImage smooth = GradientImage::smoothLinear({101, 3}, QPointF(0.5, 0), QPointF(100.5, 0),
                                                      Qt::black, Qt::white);
    EXPECT_NEAR(pixel(smooth, 25, 1).red(), int(255 * 0.15625 + 0.5), 1); // t²(3 − 2t) at ¼
    EXPECT_NEAR(pixel(smooth, 50, 1).red(), 128, 1);

    const QImage radial = GradientImage::radial({81, 81}, QPointF(40.5, 40.5), 0, 40,
                                                QColor(255, 0, 0, 255), QColor(255, 0, 0, 0));
    EXPECT_EQ(pixel(radial, 40, 40), QColor(255, 0, 0));
    EXPECT_EQ(pixel(radial, 0, 40).alpha(), 0);
    EXPECT_NEAR(pixel(radial, 60, 40).alpha(), 128, 2);
    EXPECT_EQ(pixel(radial, 60, 40).red(), 255); // straight colour kept while alpha falls

    EXPECT_TRUE(GradientImage::linear({0, 10}, {}, {}, Qt::black, Qt::white).isNull());
    EXPECT_TRUE(GradientImage::linear({100000, 100000}, {}, {1, 1}, Qt::black, Qt::white).isNull());
    // Equal end points leave no length to divide by; the end colour is expected.
    EXPECT_EQ(
        pixel(GradientImage::linear({4, 4}, QPointF(1, 1), QPointF(1, 1), Qt::black, Qt::white), 0,
              0),
        QColor(Qt::white));
}
