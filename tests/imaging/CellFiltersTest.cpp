// Pixellate, hexagonal pixellate and crystallise: every pixel belongs to one cell filled with
// the cell's mean colour.
#include "imaging/Crystallize.h"
#include "imaging/HexagonalPixellate.h"
#include "imaging/Pixellate.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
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

// The cell filters straight from their formulas, one pixel at a time: the cell of every pixel by
// direct search, then the rounded mean of each cell's premultiplied channels. The filters proper
// find cells run by run, prune the candidates and work in bands over threads; they must agree
// to the bit, in every working format and on images tall enough to be split into bands.
namespace {

using CellOf = std::function<long long(double fx, double fy)>; // pixel centre → any cell key

QImage referenceCells(const QImage &in, const CellOf &cellOf) {
    const int channels = in.format() == QImage::Format_Grayscale8 ? 1 : 4;
    std::map<long long, std::array<std::uint64_t, 5>> sums;
    std::vector<long long> key(std::size_t(in.width()) * std::size_t(in.height()));
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const long long c = cellOf(x + 0.5, y + 0.5);
            key[std::size_t(y) * std::size_t(in.width()) + std::size_t(x)] = c;
            auto &s = sums[c];
            for (int k = 0; k < channels; ++k)
                s[std::size_t(k)] += in.constScanLine(y)[x * channels + k];
            ++s[4];
        }
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const auto &s = sums[key[std::size_t(y) * std::size_t(in.width()) + std::size_t(x)]];
            for (int k = 0; k < channels; ++k)
                out.scanLine(y)[x * channels + k] = uchar((s[std::size_t(k)] + s[4] / 2) / s[4]);
        }
    return out;
}

CellOf squareCells(double s, QPointF c) {
    return [=](double fx, double fy) {
        const double ox = c.x() - s * std::floor(c.x() / s), oy = c.y() - s * std::floor(c.y() / s);
        return (long long)std::floor((fy - oy) / s) * 1000003 +
               (long long)std::floor((fx - ox) / s);
    };
}

CellOf hexagonCells(double s, QPointF c) {
    return [=](double fx0, double fy0) {
        const double h = s * std::sqrt(3.0) / 2.0;
        const double cx = c.x() - s * std::floor(c.x() / s);
        const double cy = c.y() - 2 * h * std::floor(c.y() / (2 * h));
        const double fx = fx0 - cx, fy = fy0 - cy;
        const long j0 = long(std::floor(fy / h));
        long bestI = 0, bestJ = 0;
        double best = std::numeric_limits<double>::infinity();
        for (long j = j0; j <= j0 + 1; ++j) {
            const double shift = (j & 1) ? 0.5 : 0.0;
            const long i = long(std::floor(fx / s - shift + 0.5));
            for (long ii = i - 1; ii <= i + 1; ++ii) {
                const double dx = fx - (ii + shift) * s, dy = fy - j * h;
                if (dx * dx + dy * dy < best - 1e-9) {
                    best = dx * dx + dy * dy;
                    bestI = ii;
                    bestJ = j;
                }
            }
        }
        return (long long)bestJ * 1000003 + bestI;
    };
}

// Crystallise's exact layout as the formula defines it: the unit, the centre and every seed in
// units of 2^-q pixel.
struct CrystalLayout {
    double r = 0;
    int q = 8;
    long long ox = 0, oy = 0;
};

CrystalLayout crystalLayout(double r, QPointF c, QSize size) {
    CrystalLayout l{r, 8, 0, 0};
    const double extent = std::max(size.width(), size.height()) + 3 * r + 2;
    while (l.q > 1 && extent * std::ldexp(1.0, l.q) >= 536870912.0)
        --l.q;
    l.ox = std::llround(c.x() * std::ldexp(1.0, l.q));
    l.oy = std::llround(c.y() * std::ldexp(1.0, l.q));
    return l;
}

std::pair<long long, long long> crystalSeed(const CrystalLayout &l, long long i, long long j) {
    std::uint64_t x = std::uint64_t(i) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(j);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    const double unit = std::ldexp(1.0, l.q);
    return {l.ox + std::llround((double(i) + double(x >> 32) / 4294967296.0) * l.r * unit),
            l.oy +
                std::llround((double(j) + double(x & 0xFFFFFFFFull) / 4294967296.0) * l.r * unit)};
}

// The exact squared distances from the centre of pixel (x, y) to the seeds of the 7 × 7 squares
// around its own (wider than any seed that can be nearest), in the formula's order: rows of
// squares, then columns; with the squares' indices.
struct CrystalDistance {
    __int128 d;
    long long i, j;
};

std::vector<CrystalDistance> crystalDistances(const CrystalLayout &l, QPointF c, int x, int y) {
    const long long si = (long long)std::floor((x + 0.5 - c.x()) / l.r);
    const long long sj = (long long)std::floor((y + 0.5 - c.y()) / l.r);
    const long long half = 1LL << (l.q - 1);
    const long long px = (2LL * x + 1) * half, py = (2LL * y + 1) * half;
    std::vector<CrystalDistance> d;
    for (long long j = sj - 3; j <= sj + 3; ++j)
        for (long long i = si - 3; i <= si + 3; ++i) {
            const auto [sx, sy] = crystalSeed(l, i, j);
            const __int128 dx = px - sx, dy = py - sy;
            d.push_back({dx * dx + dy * dy, i, j});
        }
    return d;
}

CellOf crystalCells(double r, QPointF c, QSize size) {
    const CrystalLayout l = crystalLayout(r, c, size);
    return [=](double fx, double fy) {
        const auto d = crystalDistances(l, c, int(fx), int(fy));
        const auto nearest = std::min_element(d.begin(), d.end(), [](const auto &a, const auto &b) {
            return a.d < b.d; // the first on a tie: the lower j, then the lower i
        });
        return nearest->j * 1000003 + nearest->i;
    };
}

} // namespace

TEST(CellFilters, AgreeWithTheFormulaPixelByPixel) {
    enum Shape { square, hexagon, crystal };
    struct Case {
        Shape shape;
        QSize size;
        double scale;
        QPointF centre;
        QImage::Format format;
    };
    const QImage::Format argb = QImage::Format_ARGB32_Premultiplied;
    const Case cases[] = {
        {square, {520, 300}, 16, {0, 0}, argb}, // several bands, cells cut by band edges
        // Runs that are just as long as what is left of the row: whole rows of 32 and 33.
        {square, {32, 20}, 40, {0, 0}, argb},
        {square, {33, 20}, 40, {0, 0}, QImage::Format_RGBA8888_Premultiplied},
        // Runs of 20 (passes of 24 pixels) with a cut one at either end of the row.
        {square, {131, 20}, 20, {7, 0}, argb},
        {square, {97, 61}, 7.3, {3.7, -11.2}, QImage::Format_RGBA8888_Premultiplied},
        {square, {300, 700}, 2, {0.5, 0.5}, QImage::Format_Grayscale8},
        {square, {40, 5000}, 1.5, {0, 0}, argb}, // tall and narrow: tiny cells in several bands
        {hexagon, {520, 300}, 16 * 0.85, {0, 0}, argb},
        {hexagon, {97, 61}, 7.3, {-1e5, 2e6}, QImage::Format_Grayscale8},
        {hexagon, {300, 700}, 1.2, {2.5, 0}, QImage::Format_RGBA8888_Premultiplied},
        {crystal, {520, 300}, 16 * 0.9, {0, 0}, argb},
        {crystal, {97, 61}, 35, {3.7, -11.2}, QImage::Format_RGBA8888_Premultiplied},
        {crystal, {300, 700}, 1.3, {-2e5, 7}, QImage::Format_Grayscale8},
        {crystal, {1, 40}, 4, {0, 0}, argb},
    };
    for (const Case &c : cases) {
        const QImage picture =
            testPicture(c.size.width(), c.size.height()).convertToFormat(c.format);
        QImage filtered, expected;
        switch (c.shape) {
        case square:
            filtered = Pixellate::apply(picture, c.scale, c.centre);
            expected = referenceCells(picture, squareCells(c.scale, c.centre));
            break;
        case hexagon:
            filtered = HexagonalPixellate::apply(picture, c.scale, c.centre);
            expected = referenceCells(picture, hexagonCells(c.scale, c.centre));
            break;
        case crystal:
            filtered = Crystallize::apply(picture, c.scale, c.centre);
            expected = referenceCells(picture, crystalCells(c.scale, c.centre, c.size));
            break;
        }
        EXPECT_EQ(filtered, expected) << "shape " << c.shape << " size " << c.size.width() << "×"
                                      << c.size.height() << " scale " << c.scale;
    }
}

// Crystallise finds each row's runs from the nearest seeds at a few pixels only, trusting a
// Voronoi cell to meet a row in one interval; it must still give every pixel the seed that the
// per-pixel formula gives, ties and rounding included. Random sizes, radii and centres (among
// them far-off centres, where coordinates are large and distances round coarsely), on noise, so
// that any pixel given to a wrong cell changes the picture.
TEST(Crystallize, AgreesWithTheFormulaOnRandomLayouts) {
    std::mt19937 random(2718);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    for (int round = 0; round < 120; ++round) {
        const int w = 1 + int(random() % 160), h = 1 + int(random() % 120);
        const double r = round % 4 == 0 ? uniform(1.01, 3) : uniform(3, 60);
        const double reach = round % 5 == 0 ? 1e9 : 500;
        const QPointF centre(uniform(-reach, reach), uniform(-reach, reach));
        const QImage picture = noise(w, h);
        EXPECT_EQ(Crystallize::apply(picture, r, centre),
                  referenceCells(picture, crystalCells(r, centre, picture.size())))
            << w << "×" << h << " radius " << r << " centre " << centre.x() << ", " << centre.y();
    }
}

namespace {

// Centres that put a pixel centre exactly on the bisector of its two nearest seeds, with the
// radius: the centre (a whole number of units) is chosen so that a pixel centre falls on the
// midpoint of two neighbouring seeds, and kept where no third seed is as near.
std::vector<std::pair<double, QPointF>> tiedLayouts() {
    std::vector<std::pair<double, QPointF>> layouts;
    std::mt19937 random(31);
    const double radii[] = {4, 8, 6.5, 13, 32};
    const int neighbours[][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    const QSize size(60, 40);
    for (int attempt = 0; attempt < 2000 && layouts.size() < 24; ++attempt) {
        const double r = radii[attempt % 5];
        const CrystalLayout origin = crystalLayout(r, {0, 0}, size);
        const long long i = random() % 20, j = random() % 20;
        const auto &n = neighbours[random() % 4];
        const auto [sx, sy] = crystalSeed(origin, i, j);
        const auto [tx, ty] = crystalSeed(origin, i + n[0], j + n[1]);
        if ((sx + tx) % 2 != 0 || (sy + ty) % 2 != 0)
            continue; // no pixel centre can sit exactly between them
        const int px = 10 + int(random() % 40), py = 10 + int(random() % 20);
        const long long half = 1LL << (origin.q - 1);
        const double unit = std::ldexp(1.0, origin.q);
        const QPointF centre(double((2 * px + 1) * half - (sx + tx) / 2) / unit,
                             double((2 * py + 1) * half - (sy + ty) / 2) / unit);
        const auto d = crystalDistances(crystalLayout(r, centre, size), centre, px, py);
        const auto best = std::min_element(d.begin(), d.end(), [](const auto &a, const auto &b) {
                              return a.d < b.d;
                          })->d;
        if (std::count_if(d.begin(), d.end(), [&](const auto &e) { return e.d == best; }) >= 2)
            layouts.push_back({r, centre});
    }
    return layouts;
}

} // namespace

// Pixels whose centres lie exactly on the bisector of their two nearest seeds go to the seed of
// the lower row of squares, then of the lower column. Images one pixel across or down, and radii
// wider than the image, take the same paths at their edges.
TEST(Crystallize, AgreesWithTheFormulaOnTiesAndDegenerateSizes) {
    struct Case {
        QSize size;
        double radius;
        QPointF centre;
    };
    std::vector<Case> cases = {
        {{1, 1}, 5, {0, 0}},          {{1, 1}, 1.5, {0.3, -7}},      {{1, 90}, 3.5, {0.7, 2}},
        {{90, 1}, 3.5, {-5, 0.2}},    {{40, 30}, 500, {0, 0}},       {{40, 30}, 90, {-13, 77}},
        {{2, 300}, 1e6, {3e8, -2e8}}, {{300, 2}, 1.01, {-1e9, 1e9}},
    };
    const auto ties = tiedLayouts();
    ASSERT_GE(ties.size(), 12u) << "too few exact ties were found to test them";
    for (const auto &[r, centre] : ties)
        cases.push_back({{60, 40}, r, centre});
    for (const Case &c : cases) {
        const QImage picture = noise(c.size.width(), c.size.height());
        EXPECT_EQ(Crystallize::apply(picture, c.radius, c.centre),
                  referenceCells(picture, crystalCells(c.radius, c.centre, c.size)))
            << c.size.width() << "×" << c.size.height() << " radius " << c.radius << " centre "
            << c.centre.x() << ", " << c.centre.y();
    }
}

// Near ties: the tied layouts with the centre moved by 1 to 64 units across, down or both, so
// that pixels on the bisector are nearer one seed by the least amount there is: where the filter
// estimates a boundary in floating point, these are the pixels its exact check must settle.
TEST(Crystallize, AgreesWithTheFormulaOnNearTies) {
    const auto ties = tiedLayouts();
    ASSERT_GE(ties.size(), 12u) << "too few exact ties were found to nudge them";
    auto nudged = [](double v, int steps) { return v + steps / 256.0; };
    const int steps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, -2}, {-4, 4}, {64, 0}, {0, -64}};
    const QImage picture = noise(60, 40);
    for (const auto &[r, tied] : ties)
        for (const auto &step : steps) {
            const QPointF centre(nudged(tied.x(), step[0]), nudged(tied.y(), step[1]));
            EXPECT_EQ(Crystallize::apply(picture, r, centre),
                      referenceCells(picture, crystalCells(r, centre, picture.size())))
                << "radius " << r << " centre " << centre.x() << ", " << centre.y();
        }
}
