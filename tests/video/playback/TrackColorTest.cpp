// The colour settings of a video track: what neutral means, the direction of each setting on a
// grey frame, and the curve's cube kept until the curve changes.
#include "video/playback/TrackColor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pictavo;

namespace {

// Checks TrackColor by its effect on plain grey frames. A frame from grey goes through apply, and
// meanRgb reduces the result to three channel averages, so a test compares numbers rather than
// pixels. The tests cover the frame handed back unchanged, the direction in which a setting moves
// brightness or the red to blue balance, and the life of the curve's cube.
QImage grey(int level) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(level, level, level));
    return image;
}

// Mean red, green and blue of an image.
std::array<double, 3> meanRgb(const QImage &image) {
    std::array<double, 3> sum{};
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QRgb c = im.pixel(x, y);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
        }
    // An image without pixels would divide 0 by 0 here and give NaN averages.
    for (double &s : sum)
        s /= im.width() * im.height();
    return sum;
}

} // namespace

TEST(TrackColor, NeutralReturnsTheSameImage) {
    const QImage frame = grey(128);
    TrackColor neutral;
    EXPECT_TRUE(neutral.isNeutral());
    // Equal cache keys mean shared pixel data: a copy with the same pixels would fail.
    EXPECT_EQ(neutral.apply(frame).cacheKey(), frame.cacheKey());

    TrackColor nan;
    nan.brightness = std::numeric_limits<double>::quiet_NaN();
    // NaN is not reported as neutral, yet apply must leave the averages exactly as they were.
    EXPECT_FALSE(nan.isNeutral());
    EXPECT_EQ(meanRgb(nan.apply(frame)), meanRgb(frame)) << "no number counts as neutral";
}

TEST(TrackColor, EachSettingMovesAGreyFrameItsWay) {
    // rb: the change of mean red over mean blue; luma: of the mean of the three.
    enum Change { Down = -1, Same = 0, Up = 1 };
    const struct {
        double brightness, contrast, saturation, temperature;
        std::vector<std::vector<double>> curve;
        int level;
        Change luma, rb;
        const char *what;
    } cases[] = {
        {0, 1, 1, 1, {}, 160, Same, Down, "warmer: a 4000 K white carried to 6500 K"},
        {0, 1, 1, -1, {}, 160, Same, Up, "cooler"},
        {0.2, 1, 1, 0, {}, 100, Up, Same, "brighter"},
        {-0.2, 1, 1, 0, {}, 100, Down, Same, "darker"},
        {0, 1.5, 1, 0, {}, 64, Down, Same, "more contrast darkens a dark grey"},
        {0, 1.5, 1, 0, {}, 192, Up, Same, "and lightens a light one"},
        {0, 1, 0, 0, {}, 100, Same, Same, "no saturation leaves grey grey"},
        {0, 1, 1, 0, {{0, 1}, {1, 0}}, 64, Up, Same, "an inverting curve"},
    };
    for (const auto &c : cases) {
        TrackColor color;
        color.brightness = c.brightness;
        color.contrast = c.contrast;
        color.saturation = c.saturation;
        color.temperature = c.temperature;
        color.setCurvePoints(c.curve);
        const auto before = meanRgb(grey(c.level)), after = meanRgb(color.apply(grey(c.level)));
        // Changes under 1.5 count as Same, which leaves room for rounding to 8 bits.
        const auto change = [](double from, double to) {
            return std::abs(to - from) < 1.5 ? Same : to > from ? Up : Down;
        };
        // The weights add up to 1, so a grey of 100 has a luma of 100.
        const auto luma = [](const std::array<double, 3> &m) {
            return 0.2126 * m[0] + 0.7152 * m[1] + 0.0722 * m[2];
        };
        EXPECT_EQ(change(luma(before), luma(after)), c.luma) << c.what;
        // The ratio is scaled by 100 to suit the same threshold: grey starts at 100, and red 10 %
        // above blue gives 110, so Up.
        EXPECT_EQ(change(100 * before[0] / before[2], 100 * after[0] / after[2]), c.rb) << c.what;
    }
    TrackColor invert;
    invert.setCurvePoints({{0, 1}, {1, 0}});
    // 255 − 64 = 191, with one level allowed for rounding.
    EXPECT_NEAR(meanRgb(invert.apply(grey(64)))[1], 191, 1);
}

TEST(TrackColor, TheCurveCubeIsKeptUntilNewPointsAreSet) {
    TrackColor color;
    EXPECT_EQ(color.curveCube(), nullptr);
    color.setCurvePoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    const auto cube = color.curveCube();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(color.curveCube(), cube) << "made once";

    color.setCurvePoints({{0, 1}, {1, 0}});
    const auto inverted = color.curveCube();
    ASSERT_NE(inverted, nullptr);
    EXPECT_NE(inverted, cube);
    // On an inverting curve the first grid index holds 1 and the last, 63, holds 0.
    EXPECT_NEAR(inverted->entry(0, 0, 0)[0], 1, 1e-6);
    EXPECT_NEAR(inverted->entry(63, 0, 0)[0], 0, 1e-6);

    // An empty list takes the curve away, so the result is null again, as before the first points.
    color.setCurvePoints({});
    EXPECT_EQ(color.curveCube(), nullptr);
}
