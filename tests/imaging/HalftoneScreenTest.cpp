/*
 * Measures halftone screens as ink: how much of the paper is covered for a given darkness, how the
 * pattern repeats and turns, and which inks a colour calls for. The measurements use flat inputs,
 * so that variation in the output comes from the screen itself. The single-ink screens run through
 * one table and share the same checks, while the CMYK screen, which takes further arguments, is
 * called by itself.
 */
#include "imaging/HalftoneScreen.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace pictavo;
using namespace pictavo::test;

namespace {

using Screen = std::function<QImage(const QImage &, const HalftoneScreen::Params &)>;

struct NamedScreen {
    const char *name;
    Screen screen;
};

const NamedScreen monoScreens[] = {
    {"dot", HalftoneScreen::dot},
    {"line", HalftoneScreen::line},
    {"circular", HalftoneScreen::circular},
    {"hatched", HalftoneScreen::hatched},
};

// Mean ink (1 − grey) over the image.
double inkFraction(const QImage &image) {
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 1.0 - qRed(image.pixel(x, y)) / 255.0;
    return ink / (image.width() * image.height());
}

QImage greyLevel(double darkness) {
    const int v = int(std::lround((1.0 - darkness) * 255));
    return solid({120, 120}, QColor(v, v, v));
}

} // namespace

TEST(HalftoneScreen, InkAreaGrowsWithDarkness) {
    HalftoneScreen::Params params;
    params.width = 12;
    params.angle = 0.3;
    params.sharpness = 0.9;
    for (const NamedScreen &s : monoScreens) {
        double previous = -1;
        for (double d : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
            const double ink = inkFraction(s.screen(greyLevel(d), params));
            EXPECT_NEAR(ink, d, 0.06) << s.name << " darkness " << d;
            EXPECT_GT(ink, previous) << s.name << " darkness " << d;
            previous = ink + (d == 0.0 ? 1e-9 : 0.0);
        }
        // Only the ends are exact: white must stay free of stray dots, and black must close
        // completely, corners between dots included.
        EXPECT_EQ(inkFraction(s.screen(greyLevel(0), params)), 0.0) << s.name;
        EXPECT_EQ(inkFraction(s.screen(greyLevel(1), params)), 1.0) << s.name;
        // A clear image is paper white.
        EXPECT_EQ(inkFraction(s.screen(solid({20, 20}, Qt::transparent), params)), 0.0) << s.name;
    }
}

TEST(HalftoneScreen, CellSizeIsTheWidth) {
    HalftoneScreen::Params params;
    params.width = 10;
    const QImage dots = HalftoneScreen::dot(greyLevel(0.4), params);
    const QImage lines = HalftoneScreen::line(greyLevel(0.4), params);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(dots.pixel(x, y), dots.pixel(x + 10, y)) << x << "," << y;
            ASSERT_EQ(dots.pixel(x, y), dots.pixel(x, y + 10)) << x << "," << y;
            // Level lines do not vary along x, so the sideways shift of 7 must make no difference
            // while the shift of 10 down is one period.
            ASSERT_EQ(lines.pixel(x, y), lines.pixel(x + 7, y + 10)) << x << "," << y;
        }
    // A dot at darkness 0.4 is not periodic at a smaller step.
    EXPECT_NE(dots.copy(0, 0, 100, 100), dots.copy(5, 0, 100, 100));
    // In a cell of side 1 the dot's area equals the darkness: πr² = π / 16 gives r = 0.25. At
    // darkness 1 the circle has to reach the cell corners, √0.5 from the centre.
    EXPECT_NEAR(HalftoneScreen::dotRadius(std::numbers::pi / 16), 0.25, 1e-3);
    EXPECT_NEAR(HalftoneScreen::dotRadius(1.0), std::sqrt(0.5), 1e-6);
}

TEST(HalftoneScreen, AngleRotatesTheLattice) {
    // Lines at angle θ run along (cos θ, −sin θ): constant along that direction, varying across.
    // Directions with whole-pixel steps keep the samples exactly on pixel centres.
    struct Direction {
        int dx, dy; // one step along the lines, in pixels (y down)
    };
    for (const Direction dir : {Direction{1, 0}, Direction{2, -1}, Direction{1, -1},
                                Direction{0, -1}, Direction{-1, -1}, Direction{-3, 1}}) {
        HalftoneScreen::Params params;
        params.width = 9;
        // y grows downwards in pixels, so dy is negated: (2, −1) goes up and to the right and
        // gives atan2(1, 2) ≈ 26.6°.
        params.angle = std::atan2(-dir.dy, dir.dx);
        params.centre = QPointF(60, 60);
        const QImage lines = HalftoneScreen::line(greyLevel(0.5), params);
        double along = 0, across = 0;
        for (int t = -12; t <= 12; ++t)
            for (int k = 0; k < 9; ++k) {
                const int x0 = 55 + k, y0 = 60;
                const int v0 = qRed(lines.pixel(x0, y0));
                along += std::abs(qRed(lines.pixel(x0 + dir.dx * t, y0 + dir.dy * t)) - v0);
                // (−dy, dx) is the same step turned by a right angle, so both sums cover equal
                // distances. The longest reach is 3 × 12 = 36 pixels, which stays inside the 120
                // pixel image from each start.
                across += std::abs(qRed(lines.pixel(x0 - dir.dy * t, y0 + dir.dx * t)) - v0);
            }
        EXPECT_LE(along, 0.01 * across) << dir.dx << "," << dir.dy;
        // Without this a blank image would pass, since both sums would be 0.
        EXPECT_GT(across, 0.0) << dir.dx << "," << dir.dy;
    }
    // Dots at 30° repeat every width along the turned axis, and not at half of it.
    HalftoneScreen::Params dots;
    dots.width = 16;
    dots.angle = std::numbers::pi / 6;
    dots.sharpness = 0.3;
    const QImage screen = HalftoneScreen::dot(solid({160, 160}, QColor(100, 100, 100)), dots);
    const double ux = std::cos(dots.angle), uy = -std::sin(dots.angle);
    // Sums the change in grey when the screen is moved by step along the turned axis. The target
    // is rounded to whole pixels, a step of 16 being (13.9, −8) and read at (14, −8), so a true
    // period leaves a small remainder and is judged against the half-period shift.
    auto difference = [&](double step) {
        double sum = 0;
        for (int y = 40; y < 100; ++y)
            for (int x = 40; x < 100; ++x)
                sum += std::abs(qRed(screen.pixel(x, y)) -
                                qRed(screen.pixel(int(std::lround(x + ux * step)),
                                                  int(std::lround(y + uy * step)))));
        return sum;
    };
    EXPECT_LT(difference(16), 0.3 * difference(8));
    EXPECT_LT(difference(32), 0.3 * difference(8));
}

TEST(HalftoneScreen, CmykInksFollowTheColour) {
    HalftoneScreen::Params params;
    params.width = 8;
    const QImage cyan = HalftoneScreen::cmyk(solid({64, 64}, QColor(0, 255, 255)), params);
    double red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor c = pixel(cyan, x, y);
            // Full green and blue in every pixel mean that no magenta, yellow or black ink was
            // laid anywhere.
            ASSERT_EQ(c.green(), 255);
            ASSERT_EQ(c.blue(), 255);
            red += c.red();
        }
    EXPECT_LT(red / (64 * 64), 10); // cyan ink nearly everywhere
    EXPECT_EQ(inkFraction(HalftoneScreen::cmyk(solid({32, 32}, Qt::white), params)), 0.0);
    EXPECT_EQ(inkFraction(HalftoneScreen::cmyk(solid({32, 32}, Qt::black), params)), 1.0);
    // Grey: the black screen (at 45°) carries it, the three colour inks lie under it equally.
    const QImage grey = HalftoneScreen::cmyk(solid({64, 64}, QColor(128, 128, 128)), params);
    EXPECT_NEAR(inkFraction(grey), 0.5, 0.2);
}

TEST(HalftoneScreen, DeterministicAndBoundedForAnyNumbers) {
    const QImage picture = testPicture(64, 48);
    HalftoneScreen::Params params;
    EXPECT_EQ(HalftoneScreen::dot(picture, params), HalftoneScreen::dot(picture, params));
    for (double v : {std::nan(""), 1e300, -1e300, 0.0}) {
        // One odd value goes into centre, width, angle and sharpness together. Only the size of
        // the result is checked, so the pattern drawn for such numbers is left open.
        HalftoneScreen::Params odd{QPointF(v, 1e17), v, v, v};
        for (const NamedScreen &s : monoScreens)
            EXPECT_EQ(s.screen(picture, odd).size(), picture.size()) << s.name << v;
        EXPECT_EQ(HalftoneScreen::cmyk(picture, odd, v, v).size(), picture.size()) << v;
    }
}
