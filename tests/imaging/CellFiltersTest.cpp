// Pixellate, hexagonal pixellate and crystallise: every pixel belongs to one cell filled with
// the cell's mean colour.
#include "imaging/Crystallize.h"
#include "imaging/HexagonalPixellate.h"
#include "imaging/Pixellate.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Fine random noise: every cell's mean is then (almost surely) a colour of its own, so cells can
// be told apart by colour.
QImage noise(int w, int h) {
    std::mt19937 random(99);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
    return image;
}

struct CellStats {
    int cells = 0;        // distinct colours
    double meanWidth = 0; // mean horizontal extent of a cell (pixels)
    double meanHeight = 0;
};

// Cells wholly inside the image (not touching its border).
CellStats innerCells(const QImage &image) {
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    std::map<QRgb, Box> boxes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Box &b = boxes[image.pixel(x, y)];
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    CellStats s;
    for (const auto &[colour, b] : boxes) {
        if (b.x0 == 0 || b.y0 == 0 || b.x1 == image.width() - 1 || b.y1 == image.height() - 1)
            continue;
        ++s.cells;
        s.meanWidth += b.x1 - b.x0 + 1;
        s.meanHeight += b.y1 - b.y0 + 1;
    }
    if (s.cells > 0) {
        s.meanWidth /= s.cells;
        s.meanHeight /= s.cells;
    }
    return s;
}

} // namespace

TEST(Pixellate, MatchesImageMagickScale) {
    const QImage picture = testPicture(96, 64);
    const auto reference = imageMagick(picture, {"-scale", "12.5%", "-scale", "800%"});
    if (!reference)
        GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_LE(rmse(Pixellate::apply(picture, 8), *reference), 0.5);
}

TEST(Pixellate, CellsFollowScaleAndCentre) {
    const QImage image = noise(60, 40);
    const QImage cells = Pixellate::apply(image, 10, QPointF(3, 5));
    // Cell corners at x = 3 + 10i, y = 5 + 10j: (3, 5) … (12, 14) is one cell.
    const QRgb c = cells.pixel(3, 5);
    for (int y = 5; y < 15; ++y)
        for (int x = 3; x < 13; ++x)
            ASSERT_EQ(cells.pixel(x, y), c);
    EXPECT_NE(cells.pixel(2, 5), c);
    EXPECT_NE(cells.pixel(3, 4), c);
    EXPECT_NE(cells.pixel(13, 5), c);
    // The mean of the cell's own pixels.
    long long red = 0;
    for (int y = 5; y < 15; ++y)
        for (int x = 3; x < 13; ++x)
            red += qRed(image.pixel(x, y));
    EXPECT_EQ(qRed(c), int((red + 50) / 100));
    // A far-away centre is the same lattice as its remainder.
    EXPECT_EQ(Pixellate::apply(image, 10, QPointF(3 + 1e12, 5 - 1e12)), cells);
    EXPECT_EQ(Pixellate::apply(image, 0.7), image);
}

TEST(HexagonalPixellate, CellsAreHexagonsOfTheScale) {
    const double s = 12;
    const QImage cells = HexagonalPixellate::apply(noise(240, 240), s);
    const CellStats st = innerCells(cells);
    // Area per cell s²√3/2: about 240² / 124.7 ≈ 462 cells in all, fewer wholly inside.
    const double expectedInner = (240 - 2 * s) * (240 - 2 * s) / (s * s * std::sqrt(3) / 2);
    EXPECT_NEAR(st.cells, expectedInner, 0.12 * expectedInner);
    // Pixel bounding boxes: at least the continuous extent, at most one pixel more.
    EXPECT_NEAR(st.meanWidth, s + 0.5, 1.0);                     // flat sides s apart
    EXPECT_NEAR(st.meanHeight, 2 * s / std::sqrt(3) + 0.5, 1.0); // corner to corner
}

TEST(Crystallize, CellsHaveTheRadiusAndAreDeterministic) {
    const double r = 16;
    const QImage image = noise(256, 256);
    const QImage cells = Crystallize::apply(image, r);
    EXPECT_EQ(Crystallize::apply(image, r), cells);
    const CellStats st = innerCells(cells);
    const double expectedInner = (256 - 2 * r) * (256 - 2 * r) / (r * r);
    EXPECT_NEAR(st.cells, expectedInner, 0.25 * expectedInner);
    EXPECT_NEAR(std::sqrt(st.meanWidth * st.meanHeight), r, 0.35 * r);
    // Every cell is one connected patch of one colour: no colour appears in two patches.
    // (Checked through convexity's weaker cousin: a row of one cell has no gaps.)
    for (int y = 0; y < 256; y += 17) {
        std::set<QRgb> ended;
        QRgb previous = cells.pixel(0, y);
        for (int x = 1; x < 256; ++x) {
            const QRgb c = cells.pixel(x, y);
            if (c != previous) {
                ended.insert(previous);
                ASSERT_EQ(ended.count(c), 0u) << "cell split at " << x << "," << y;
                previous = c;
            }
        }
    }
    EXPECT_NE(Crystallize::apply(image, r, QPointF(5, 3)), cells);
    EXPECT_EQ(Crystallize::apply(image, std::nan("")), image);
}
