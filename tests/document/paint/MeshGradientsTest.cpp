/*
 * Checks the mesh renderer: the signature that identifies a look, the bitmap sizes, the blended
 * pixels, the cache and the drawing. Expected pixels come from hand-picked positions or from
 * directBlend(), a plain version of the formula that shares no code with the renderer. Rendered
 * bitmaps stay in a cache shared by the whole process, so the fixture empties it before each of
 * its tests. Tests that check a repeated render empty it again in between, or they would compare
 * an image with itself.
 */
#include "document/paint/MeshGradients.h"

#include "document/paint/MeshSpecOps.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

MeshSpec twoPoints() {
    MeshSpec m;
    // A point is x, y, then red, green, blue. The positions differ in x and y, so swapped axes
    // would show up.
    m.points = {MeshPoint{0.2, 0.3, 1, 0, 0}, MeshPoint{0.8, 0.7, 0, 0, 1}};
    return m;
}

// The blend as written, pixel by pixel (no swirl): the renderer factors it per row and column.
QColor directBlend(const MeshSpec &m, int px, int i, int j) {
    // The angle is negated because it is the sampling position that turns, not the points.
    const double theta = m.angle * (-M_PI) / 180, c = std::cos(theta), s = std::sin(theta);
    // The floor of 0.05 keeps the divisions below finite for a scale of 0.
    const double k = std::max(m.scale, 0.05);
    // Dividing by px - 1 puts the first pixel at 0 and the last at 1, so px has to be at least 2.
    const double u = i / double(px - 1), v = j / double(px - 1);
    // Rotation and scale act about the centre, hence 0.5 is taken off first and added back last.
    const double sx = (c * (u - 0.5) - s * (v - 0.5)) / k + 0.5;
    const double sy = (s * (u - 0.5) + c * (v - 0.5)) / k + 0.5;
    double sw = 0, rgb[3] = {0, 0, 0};
    for (const auto &p : m.points) {
        // The added 0.0001 keeps the weight sum above zero where every exponential vanishes; there
        // all weights are equal and the result is the plain average.
        const double w =
            std::exp(-m.sharpness * ((sx - p.x) * (sx - p.x) + (sy - p.y) * (sy - p.y))) + 0.0001;
        sw += w;
        rgb[0] += w * p.r, rgb[1] += w * p.g, rgb[2] += w * p.b;
    }
    // Reads sw by reference, so it may be called only once the loop has summed all weights. It
    // clamps before the cast and truncates, so 254.97 gives 254.
    auto byte = [&](double x) { return int(std::clamp(x / sw * 255, 0.0, 255.0)); };
    return QColor(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]));
}

class MeshGradientsTest : public ::testing::Test {
protected:
    void SetUp() override { MeshGradients::clearCache(); }
};

} // namespace

TEST(MeshSignature, IdentifiesTheRenderedLook) {
    MeshSpec one;
    one.points = {MeshPoint{0.5, 0.25, 1, 0.5, 0}};
    // Sharpness, scale and swirl are in hundredths, positions in thousandths and colours in
    // 255ths: 5.5 gives s550, a scale of 1 gives c100, y 0.25 gives 250. A colour of 0.5 is 127.5
    // and is cut to 127.
    EXPECT_EQ(signature(one), "s550g0a0c100w0x500y500|500,250:255,127,0");

    // The pairs lie on either side of a step. Sharpness is cut, so 5.501 and 5.509 are both 550
    // while 5.511 is 551; the angle is rounded, so 29.6 and 30.4 are both 30 while 30.5 is 31.
    struct Case {
        const char *what;
        void (*change)(MeshSpec &);
        void (*other)(MeshSpec &);
        bool same;
    } const cases[] = {
        {"sharpness 5.501 / 5.509", [](MeshSpec &m) { m.sharpness = 5.501; },
         [](MeshSpec &m) { m.sharpness = 5.509; }, true},
        {"sharpness 5.509 / 5.511", [](MeshSpec &m) { m.sharpness = 5.509; },
         [](MeshSpec &m) { m.sharpness = 5.511; }, false},
        {"angle 29.6 / 30.4", [](MeshSpec &m) { m.angle = 29.6; },
         [](MeshSpec &m) { m.angle = 30.4; }, true},
        {"angle 30.4 / 30.5", [](MeshSpec &m) { m.angle = 30.4; },
         [](MeshSpec &m) { m.angle = 30.5; }, false},
        {"angle -0.4 / 0", [](MeshSpec &m) { m.angle = -0.4; }, [](MeshSpec &) {}, true},
        {"point colour 0.5 / 0.501", [](MeshSpec &m) { m.points[0].g = 0.501; }, [](MeshSpec &) {},
         true},
        {"swirl centre", [](MeshSpec &m) { m.swirlX = 0.25; }, [](MeshSpec &) {}, false},
    };
    for (const auto &c : cases) {
        MeshSpec a = one, b = one;
        c.change(a);
        c.other(b);
        EXPECT_EQ(signature(a) == signature(b), c.same) << c.what;
    }

    // Halves round away from zero, negatives keep their sign, huge values saturate.
    MeshSpec odd = one;
    odd.angle = -30.5;
    // The swirl is cut towards zero, not rounded: -25.7 becomes -25.
    odd.swirl = -0.257;
    odd.sharpness = 1e300;
    // The sign survives saturation: this ends at the smallest 64-bit integer, the sharpness at the
    // largest.
    odd.scale = -1e300;
    EXPECT_EQ(signature(odd), "s9223372036854775807g0a-31c-9223372036854775808w-25x500y500"
                              "|500,250:255,127,0");
}

TEST(MeshGradientsTables, BuiltInsAndDrawSizes) {
    const auto builtins = MeshGradients::builtins();
    ASSERT_EQ(builtins.size(), 20u);
    for (const auto &m : builtins) {
        ASSERT_EQ(m.points.size(), 5u);
        EXPECT_EQ(m.sharpness, 5.5);
        EXPECT_EQ(m.points[4].x, 0.52);
        EXPECT_EQ(m.points[4].y, 0.48);
    }
    EXPECT_EQ(builtins[9].angle, 30);
    EXPECT_EQ(builtins[4].swirl, -0.5);
    EXPECT_EQ(builtins[19].scale, 1.4);
    EXPECT_EQ(builtins[1].points[1], (MeshPoint{0.84, 0.14, 0.85, 0.80, 0.95}));

    // A swirl or a positive grain asks for 560, otherwise a changed angle or scale for 320, and a
    // plain blend gets 240. A negative grain gives 320, and a swirl wins over an angle and a
    // scale, as the last row shows.
    struct Case {
        double grain, angle, scale, swirl;
        int px;
    } const sizes[] = {
        {0, 0, 1, 0, 240},   {0, 0, 1, 0.2, 560},  {0.1, 0, 1, 0, 560}, {0, 30, 1, 0, 320},
        {0, 0, 1.2, 0, 320}, {-0.5, 0, 1, 0, 320}, {0, 30, 2, -1, 560},
    };
    for (const auto &c : sizes) {
        MeshSpec m;
        m.grain = c.grain, m.angle = c.angle, m.scale = c.scale, m.swirl = c.swirl;
        EXPECT_EQ(MeshGradients::bitmapSize(m), c.px)
            << c.grain << " " << c.angle << " " << c.scale << " " << c.swirl;
    }
    EXPECT_EQ(MeshGradients::bitmapSize(builtins[7]), 240);
    EXPECT_EQ(MeshGradients::bitmapSize(builtins[0]), 560);

    // Read from JSON with only "points": the defaults.
    const MeshSpec read = MeshSpec::fromJson(nlohmann::json::parse(R"({"points":[]})"));
    EXPECT_EQ(read, MeshSpec{});
}

TEST_F(MeshGradientsTest, BlendsTowardsEachPointAndTheAverageFarAway) {
    MeshSpec m = twoPoints();
    m.sharpness = 400;
    // With 101 pixels the step is exactly 0.01, so the points at (0.2, 0.3) and (0.8, 0.7) fall on
    // pixels (20, 30) and (80, 70).
    const QImage image = MeshGradients::render(m, 101);
    ASSERT_EQ(image.size(), QSize(101, 101));
    // At a point, its own colour; far from both, the plain average.
    EXPECT_EQ(image.pixelColor(20, 30), QColor(254, 0, 0)); // truncation of 0.99999·255
    EXPECT_EQ(image.pixelColor(80, 70), QColor(0, 0, 254));
    // This corner is (1, 0), at squared distances 0.73 and 0.53 from the points. With a sharpness
    // of 400 both exponentials vanish and the two weights are 0.0001 each.
    const QColor far = image.pixelColor(100, 0);
    EXPECT_NEAR(far.red(), 127, 1);
    EXPECT_NEAR(far.blue(), 127, 1);
    EXPECT_EQ(far.alpha(), 255);

    // The angle turns the sampling frame: 180° puts the red point's colour at the mirrored place.
    m.angle = 180;
    const QImage turned = MeshGradients::render(m, 101);
    // Pixel (80, 70) is (0.3, 0.2) from the centre; half a turn makes that (-0.3, -0.2), which
    // samples (0.2, 0.3), the red point.
    EXPECT_EQ(turned.pixelColor(80, 70), QColor(254, 0, 0));
}

TEST_F(MeshGradientsTest, FactoredRenderMatchesTheDirectBlend) {
    struct Case {
        double angle, scale, sharpness;
    } const cases[] = {{0, 1, 5.5}, {30, 1, 5.5}, {-117, 0.4, 9}, {200, 1.8, 1.5}, {45, 0.05, 14}};
    for (const auto &c : cases) {
        // directBlend() knows neither swirl nor grain, so the built-in used here has to be one
        // without them.
        MeshSpec m = MeshGradients::builtins()[10];
        m.angle = c.angle, m.scale = c.scale, m.sharpness = c.sharpness;
        const QImage image = MeshGradients::render(m, 57);
        int worst = 0;
        // Steps of 4 from 0 reach 56, so the outermost rows and columns are compared too.
        for (int j = 0; j < 57; j += 4)
            for (int i = 0; i < 57; i += 4) {
                const QColor want = directBlend(m, 57, i, j), got = image.pixelColor(i, j);
                worst = std::max({worst, std::abs(want.red() - got.red()),
                                  std::abs(want.green() - got.green()),
                                  std::abs(want.blue() - got.blue())});
            }
        // The two ways of computing may land on either side of a whole number, and truncation then
        // makes them differ by one.
        EXPECT_LE(worst, 1) << "angle " << c.angle << " scale " << c.scale; // truncation only
    }
}

TEST_F(MeshGradientsTest, ParametersAreUsedWithinTheirRanges) {
    // Each call starts from a fresh twoPoints(), so two renders differ only by what their change
    // functions set.
    auto render = [](void (*change)(MeshSpec &)) {
        MeshSpec m = twoPoints();
        change(m);
        return MeshGradients::render(m, 64);
    };
    EXPECT_EQ(render([](MeshSpec &m) { m.scale = 0; }),
              render([](MeshSpec &m) { m.scale = 0.05; }));
    EXPECT_EQ(render([](MeshSpec &m) { m.grain = 3; }), render([](MeshSpec &m) { m.grain = 1; }));
    EXPECT_EQ(render([](MeshSpec &m) { m.grain = -1; }), render([](MeshSpec &) {}));
    EXPECT_NE(render([](MeshSpec &m) { m.grain = 1; }), render([](MeshSpec &) {}));
    // Grain is a fixed pattern of the position: the same after the cache is emptied.
    const QImage grained = render([](MeshSpec &m) { m.grain = 0.7; });
    // Without this the second render could come from the cache and would match whatever the grain
    // did.
    MeshGradients::clearCache();
    EXPECT_EQ(render([](MeshSpec &m) { m.grain = 0.7; }), grained);
    // So is a swirled render, whose rows are computed in bands on several threads.
    const QImage twisted = render([](MeshSpec &m) { m.grain = 0.7, m.swirl = 0.6; });
    MeshGradients::clearCache();
    EXPECT_EQ(render([](MeshSpec &m) { m.grain = 0.7, m.swirl = 0.6; }), twisted);

    // A swirl about the top-left corner turns only pixels nearer than 0.72 to it.
    const QImage straight = render([](MeshSpec &) {});
    // Pixel (63, 63) is (1, 1), 1.41 from the corner; pixel (16, 16) is about 0.36 away and so
    // lies inside the swirl.
    const QImage swirled = render([](MeshSpec &m) { m.swirl = 0.8, m.swirlX = 0, m.swirlY = 0; });
    EXPECT_EQ(swirled.pixel(63, 63), straight.pixel(63, 63));
    EXPECT_EQ(swirled.pixel(63, 40), straight.pixel(63, 40)); // 1.18 away
    EXPECT_NE(swirled.pixel(16, 16), straight.pixel(16, 16));
}

TEST_F(MeshGradientsTest, CacheKeepsEightyBitmapsOldestFirst) {
    const MeshSpec m = twoPoints();
    const QImage first = MeshGradients::render(m, 24);
    // Equal cache keys mean that both images share the same pixel data, so this was a lookup and
    // not a second render.
    EXPECT_EQ(MeshGradients::render(m, 24).cacheKey(), first.cacheKey());
    EXPECT_NE(MeshGradients::render(m, 25).cacheKey(), first.cacheKey()); // size is in the key

    MeshSpec sameLook = m;
    // 550.49 is cut to 550, the same signature as the default 5.5.
    sameLook.sharpness = 5.5049;
    EXPECT_EQ(MeshGradients::render(sameLook, 24).cacheKey(), first.cacheKey());

    for (int i = 0; i < 80; ++i) {
        MeshSpec other = m;
        // The red point moves by a thousandth each time, the step that the signature records for
        // positions. With the two bitmaps above this goes past the limit of 80, and the first one
        // has to leave.
        other.points[0].x = 0.001 * (i + 1);
        MeshGradients::render(other, 24);
    }
    EXPECT_EQ(MeshGradients::cacheCount(), 80u);
    const QImage again = MeshGradients::render(m, 24);
    EXPECT_NE(again.cacheKey(), first.cacheKey()); // rendered anew
    // Image equality compares pixels, unlike the cache key above.
    EXPECT_EQ(again, first);
}

TEST_F(MeshGradientsTest, NoPointsRendersEmptyAndDrawsNothing) {
    const QImage empty = MeshGradients::render(MeshSpec{}, 240);
    ASSERT_EQ(empty.size(), QSize(240, 240));
    EXPECT_EQ(empty.pixel(120, 120), 0u);
    // The empty image is returned without taking a place in the cache.
    EXPECT_EQ(MeshGradients::cacheCount(), 0u);

    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(0, 255, 0));
    {
        QPainter p(&target);
        MeshGradients::draw(p, MeshSpec{}, QRectF(0, 0, 40, 40));
    }
    EXPECT_EQ(target.pixelColor(20, 20), QColor(0, 255, 0));

    // A size below 1 or above maxPixels gives a null image instead of an allocation.
    EXPECT_TRUE(MeshGradients::render(twoPoints(), 0).isNull());
    EXPECT_TRUE(MeshGradients::render(twoPoints(), MeshGradients::maxPixels + 1).isNull());
    // At one pixel px - 1 is zero, so the position cannot come from a plain division; the pixel
    // still has to be opaque.
    EXPECT_EQ(MeshGradients::render(twoPoints(), 1).pixelColor(0, 0).alpha(), 255);
}

TEST_F(MeshGradientsTest, DrawCopiesOpaqueTopRowAtTheTop) {
    MeshSpec m;
    m.points = {MeshPoint{0.5, 0, 1, 0, 0}, MeshPoint{0.5, 1, 0, 0, 1}};
    m.sharpness = 14;
    QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A half-transparent target tells a copy from a blend: blending at opacity 0.3 would leave the
    // alpha below 255.
    target.fill(QColor(0, 255, 0, 100));
    {
        QPainter p(&target);
        p.setOpacity(0.3); // the copy is at full opacity all the same
        MeshGradients::draw(p, m, QRectF(10, 10, 80, 80));
    }
    // The rectangle spans 10 to 90, so rows 11 and 88 lie just inside its top and bottom;
    // exchanged colours would mean a flipped image.
    const QColor top = target.pixelColor(50, 11), bottom = target.pixelColor(50, 88);
    EXPECT_EQ(top.alpha(), 255);
    EXPECT_GT(top.red(), 200);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_EQ(target.pixelColor(5, 5), QColor(0, 255, 0, 100)); // outside the rectangle
}

TEST_F(MeshGradientsTest, HostileNumbersRenderOpaqueAndFinish) {
    // Each case pushes one parameter to where a product overflows, an exponential vanishes or
    // explodes, or a conversion to an integer leaves its range.
    struct Case {
        const char *what;
        void (*change)(MeshSpec &);
    } const cases[] = {
        {"sharpness 1e300", [](MeshSpec &m) { m.sharpness = 1e300; }},
        {"sharpness -1e300", [](MeshSpec &m) { m.sharpness = -1e300; }},
        {"sharpness -50 at a small scale", [](MeshSpec &m) { m.sharpness = -50, m.scale = 0.05; }},
        {"sharpness 0, far point", [](MeshSpec &m) { m.sharpness = 0, m.points[0].x = 1e300; }},
        {"swirl 1e300", [](MeshSpec &m) { m.swirl = 1e300; }},
        {"swirl centre 1e300", [](MeshSpec &m) { m.swirl = 1, m.swirlX = 1e300; }},
        {"scale 1e300", [](MeshSpec &m) { m.scale = 1e300; }},
        {"angle 1e300", [](MeshSpec &m) { m.angle = 1e300; }},
        {"colours ±1e300", [](MeshSpec &m) { m.points[0].r = 1e300, m.points[1].r = -1e300; }},
        {"grain 1e300", [](MeshSpec &m) { m.grain = 1e300; }},
    };
    for (const auto &c : cases) {
        MeshSpec m = twoPoints();
        c.change(m);
        EXPECT_FALSE(signature(m).empty()) << c.what;
        MeshGradients::clearCache(); // worked out, not looked up
        // The count runs on from earlier renders, so the difference is taken: 48 · 48 · 2 = 4608
        // for the two points. A cached image would add nothing, hence the clearing just before.
        const std::uint64_t blendedBefore = MeshGradients::weightsBlendedOnThisThread();
        const QImage image = MeshGradients::render(m, 48);
        // One weight per point per pixel, whatever the numbers: nothing in the render grows
        // with a sharpness, a swirl or a scale.
        EXPECT_EQ(MeshGradients::weightsBlendedOnThisThread() - blendedBefore,
                  48u * 48u * m.points.size())
            << c.what;
        ASSERT_EQ(image.size(), QSize(48, 48)) << c.what;
        for (int y = 0; y < 48; y += 7)
            for (int x = 0; x < 48; x += 7)
                ASSERT_EQ(image.pixelColor(x, y).alpha(), 255) << c.what;
    }

    // A negative sharpness renders as sharpness 0: the plain average everywhere.
    MeshSpec negative = twoPoints();
    negative.sharpness = -3;
    // At sharpness 0 each exponential is 1 whatever the distance, so opposite corners get the same
    // colour.
    const QImage flat = MeshGradients::render(negative, 16);
    EXPECT_EQ(flat.pixel(0, 0), flat.pixel(15, 15));
}
