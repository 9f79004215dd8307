/*
 * Feeds small hand-made polygons to StandRaster::rasterize and reads single pixels back at canvas
 * points, to pin its depth rule, its edge rule and the bounds it refuses. Scale 2 is used
 * throughout, so a canvas point spans two pixels each way. A refused drawing comes back as an
 * empty result, which is why the tests assert the result before reading pixels from it.
 */
#include "canvas/card/StandRaster.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using RasterPolygon = StandRaster::Polygon;

RasterPolygon square(QRectF r, double key, Color c = Color::rgba(1, 0, 0)) {
    return {{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, {key, key, key, key}, c};
}

// The point is measured from the raster's own corner, then scaled: if the target began at (10,
// 10), point (12, 12) at ratio 2 would be pixel (4, 4).
QRgb at(const StandRaster::Raster &r, QPointF canvasPoint) {
    const QPointF px = (canvasPoint - r.target.topLeft()) * r.image.devicePixelRatio();
    return r.image.pixel(px.toPoint());
}

TEST(StandRaster, NearerKeysWinAndEqualKeysKeepTheFirst) {
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1),
                green = Color::rgba(0, 1, 0);
    struct Case {
        const char *name;
        double firstKey, secondKey;
        QRgb expected;
    };
    const Case cases[] = {
        {"second nearer", 1, 2, qRgba(0, 0, 255, 255)},
        {"second farther", 2, 1, qRgba(255, 0, 0, 255)},
        {"equal keys: only a strictly larger key replaces", 1.5, 1.5, qRgba(255, 0, 0, 255)},
    };
    for (const Case &c : cases) {
        // The squares cover 10 to 30 and 15 to 35, so (20, 20) lies in both and (12, 12) in the
        // first alone.
        const auto r = StandRaster::rasterize({square({10, 10, 20, 20}, c.firstKey, red),
                                               square({15, 15, 20, 20}, c.secondKey, blue)},
                                              {}, QSizeF(100, 100), 2);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(at(*r, {20, 20}), c.expected) << c.name;
        EXPECT_EQ(at(*r, {12, 12}), qRgba(255, 0, 0, 255)) << c.name;
    }
    // The seed is never painted, yet hides what lies behind it.
    const auto seeded = StandRaster::rasterize({square({10, 10, 20, 20}, 1, green)},
                                               {square({10, 10, 10, 20}, 5)}, QSizeF(100, 100), 2);
    ASSERT_TRUE(seeded);
    // The seed spans x from 10 to 20 with key 5, which beats the face's key 1 at x = 14 but does
    // not reach x = 25.
    EXPECT_EQ(qAlpha(at(*seeded, {14, 20})), 0);
    EXPECT_EQ(at(*seeded, {25, 20}), qRgba(0, 255, 0, 255));
}

TEST(StandRaster, EdgesAreInclusiveSoSharedEdgesLeaveNoGap) {
    // Two triangles splitting a square along a diagonal through pixel centres: with inclusive
    // edges every pixel of the square is painted by one of them.
    const QPointF a(0.25, 0.25), b(10.25, 0.25), c(10.25, 10.25), d(0.25, 10.25);
    const RasterPolygon lower{{a, b, c}, {1, 1, 1}, Color::rgba(1, 0, 0)};
    const RasterPolygon upper{{a, c, d}, {1, 1, 1}, Color::rgba(0, 0, 1)};
    const auto r = StandRaster::rasterize({lower, upper}, {}, QSizeF(50, 50), 2);
    ASSERT_TRUE(r);
    int holes = 0, redOnDiagonal = 0;
    for (int j = 1; j < 20; ++j)
        for (int i = 1; i < 20; ++i) {
            const QRgb px =
                at(*r, QPointF(0.25 + (i + 0.5) / 2.0 - 0.25, 0.25 + (j + 0.5) / 2.0 - 0.25));
            holes += qAlpha(px) == 0;
            if (i == j && px == qRgba(255, 0, 0, 255))
                ++redOnDiagonal;
        }
    EXPECT_EQ(holes, 0);
    // Pixel centres on the shared diagonal went to the first triangle (equal keys).
    EXPECT_GT(redOnDiagonal, 0);
}

TEST(StandRaster, FarOutsideOrNotFiniteBoundsPaintNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The right edge falls at -4.5 and is refused, while -3 on the next line is accepted: bounds
    // may lie slightly off the canvas.
    EXPECT_FALSE(StandRaster::rasterize({square({-30, 10, 25.5, 20}, 1)}, {}, QSizeF(100, 100), 2));
    EXPECT_TRUE(StandRaster::rasterize({square({-30, 10, 27, 20}, 1)}, {}, QSizeF(100, 100), 2));
    EXPECT_FALSE(StandRaster::rasterize({square({110, 10, 20, 20}, 1)}, {}, QSizeF(100, 100), 2));
    EXPECT_FALSE(StandRaster::rasterize({square({nan, 10, 20, 20}, 1)}, {}, QSizeF(100, 100), 2));
    // Even cut down to the canvas this would be 2e7 x 2e7 pixels.
    EXPECT_FALSE(
        StandRaster::rasterize({square({10, 10, 1e12, 1e12}, 1)}, {}, QSizeF(1e7, 1e7), 2));
}

} // namespace
} // namespace pictavo
