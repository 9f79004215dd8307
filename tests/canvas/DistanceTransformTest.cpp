/*
 * Checks the squared distance from each pixel to the nearest inside pixel against two independent
 * references: an exhaustive search on small masks and OpenCV on a large one. Masks come from
 * generators with fixed seeds, so a failure can be repeated. A hand-worked row pins down the alpha
 * threshold and the result for an empty mask.
 */
#include "imaging/DistanceTransform.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <random>
#include <vector>

using namespace pictavo;

namespace {

// Compares each pixel with each inside pixel, so the work grows with the square of the area and
// suits small masks only. It treats any non-zero value as inside, which agrees with the threshold
// of 128 because its masks hold just 0 and 255.
std::vector<float> bruteForce(const std::vector<std::uint8_t> &inside, int w, int h) {
    std::vector<float> out(std::size_t(w) * h, DistanceTransform::far);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                    if (inside[std::size_t(v) * w + u]) {
                        // Computed in integers and converted at the end, so the value is exact.
                        const float d = float((x - u) * (x - u) + (y - v) * (y - v));
                        out[std::size_t(y) * w + x] = std::min(out[std::size_t(y) * w + x], d);
                    }
    return out;
}

} // namespace

TEST(DistanceTransform, EqualsBruteForceOnSmallMasks) {
    struct Case {
        const char *name;
        int w, h;
        double density; // share of inside pixels (random layout)
    } cases[] = {
        {"single row", 17, 1, 0.2}, {"single column", 1, 13, 0.2}, {"sparse", 23, 19, 0.02},
        {"dense", 16, 16, 0.6},     {"one pixel", 1, 1, 1.0},      {"wide", 40, 7, 0.05},
    };
    std::mt19937 rng(7);
    for (const Case &c : cases) {
        std::bernoulli_distribution pick(c.density);
        std::vector<std::uint8_t> inside(std::size_t(c.w) * c.h);
        for (auto &v : inside)
            v = pick(rng) ? 255 : 0;
        inside[std::size_t(c.h / 2) * c.w + c.w / 2] = 255; // never empty
        const auto expect = bruteForce(inside, c.w, c.h);
        const auto got = DistanceTransform::squaredFromAlpha(inside.data(), c.w, c.h);
        ASSERT_EQ(got.size(), expect.size()) << c.name;
        // Exact equality is justified for floats here: squared distances are whole numbers, at
        // most 39 * 39 + 6 * 6 = 1557 in the wide case.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expect[i]) << c.name << " at " << i;
    }
}

TEST(DistanceTransform, ThresholdAndEmptyMask) {
    // Alpha 127 is outside, 128 inside; a mask with nothing inside stays far everywhere.
    const std::uint8_t alpha[5] = {0, 127, 128, 0, 0};
    const auto d = DistanceTransform::squaredFromAlpha(alpha, 5, 1);
    // Only index 2 is inside, so index 0 is two steps away and gets 2 * 2 = 4. Had 127 counted as
    // inside, index 1 would be 0 and index 0 would be 1.
    const std::vector<float> expect{4, 1, 0, 1, 4};
    EXPECT_EQ(d, expect);
    const std::uint8_t none[6] = {};
    for (float v : DistanceTransform::squaredFromAlpha(none, 3, 2))
        EXPECT_GE(v, DistanceTransform::far);
}

TEST(DistanceTransform, MatchesOpenCvPreciseOnSixMegapixels) {
    // The largest possible square, 2999² + 1999² = 12,990,002, is below 2^24, so even here a
    // 32-bit float holds it exactly.
    const int w = 3000, h = 2000;
    cv::Mat src(h, w, CV_8U, cv::Scalar(1)); // OpenCV measures to the nearest zero pixel
    std::vector<std::uint8_t> alpha(std::size_t(w) * h, 0);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> px(0, w - 1), py(0, h - 1);
    for (int i = 0; i < 400; ++i) { // scattered seeds plus a few solid blocks
        const int x = px(rng), y = py(rng);
        // The two masks have opposite meanings and must be written together: 0 marks a seed for
        // OpenCV, 255 marks it for our transform. A seed drawn twice does no harm.
        src.at<std::uint8_t>(y, x) = 0;
        alpha[std::size_t(y) * w + x] = 255;
    }
    for (int y = 900; y < 1100; ++y)
        for (int x = 1400; x < 1700; ++x) {
            src.at<std::uint8_t>(y, x) = 0;
            alpha[std::size_t(y) * w + x] = 255;
        }
    cv::Mat dist;
    cv::distanceTransform(src, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    const auto got = DistanceTransform::squaredFromAlpha(alpha.data(), w, h);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double ref = double(dist.at<float>(y, x));
            // The error is taken relative to our square, with a divisor of at least 1 so that seed
            // pixels, whose distance is 0, do not divide by zero.
            const double mine = got[std::size_t(y) * w + x];
            // OpenCV returns the root in 32-bit floats: compare the squares with its rounding.
            worst = std::max(worst, std::abs(ref * ref - mine) / std::max(1.0, mine));
            // Our squares are whole numbers, as exact squared distances must be.
            ASSERT_EQ(mine, std::round(mine)) << x << "," << y;
        }
    EXPECT_LT(worst, 1e-4);
}
