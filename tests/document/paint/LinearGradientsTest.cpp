/*
 * Draws linear gradients into small images and probes single pixels, then checks the built-in
 * tables and the lookup by number. The drawing tests need no stored state. The lookup goes through
 * GradientStore, so its tests use a fixture that clears the store's keys first.
 */
#include "document/paint/LinearGradients.h"

#include "PaintTestSupport.h"
#include "document/paint/GradientSpecOps.h"
#include "document/paint/GradientStore.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

const GradientSpec redToBlue{{GradientStop{{1, 0, 0, 1}, 0}, GradientStop{{0, 0, 1, 1}, 1}}};

QImage drawn(const GradientSpec &spec, QSize size, double angle) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The rectangle covers the whole image, so the image borders are the edges where the ramp
    // starts and ends.
    LinearGradients::draw(p, spec, QRectF(QPointF(0, 0), QSizeF(size)), angle);
    return image;
}

// How red a pixel is along the red-to-blue ramp: 1 at the red end, 0 at the blue end.
double redness(const QImage &image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    // Needs some red or blue in the pixel, since black or transparent would divide zero by zero.
    // Halfway along the ramp both are about 0.5, giving 0.5 / 1.0 = 0.5.
    return c.redF() / (c.redF() + c.blueF());
}

} // namespace

TEST(LinearGradients, EndColoursLandOnTheEdgesTheAngleNames) {
    // Probes: (x, y) in a 100 × 60 rectangle (100 × 100 for the diagonals) and the expected
    // redness, within 0.03 (half a pixel of ramp plus Qt's colour table).
    struct Probe {
        int x, y;
        double redness;
    };
    // The angle runs clockwise on screen, as y grows downwards: 0 goes left to right, 90 top to
    // bottom, 45 from the top left corner to the bottom right. At angle 0 the centre of pixel 99
    // lies at 99.5 / 100, so its redness is about 0.005, well within the tolerance.
    struct Case {
        double angle;
        QSize size;
        std::vector<Probe> probes;
    } const cases[] = {
        {0, {100, 60}, {{0, 30, 1}, {99, 30, 0}, {50, 0, 0.5}, {50, 59, 0.5}}},
        {90, {100, 60}, {{50, 0, 1}, {50, 59, 0}, {0, 30, 0.5}, {99, 30, 0.5}}},
        {45, {100, 100}, {{0, 0, 1}, {99, 99, 0}, {99, 0, 0.5}, {0, 99, 0.5}, {50, 50, 0.5}}},
        {180, {100, 60}, {{0, 30, 0}, {99, 30, 1}}},
        {-90, {100, 60}, {{50, 0, 0}, {50, 59, 1}}},
        {450, {100, 60}, {{50, 0, 1}, {50, 59, 0}}}, // a full turn more than 90
    };
    for (const auto &c : cases) {
        const QImage image = drawn(redToBlue, c.size, c.angle);
        for (const auto &p : c.probes)
            EXPECT_NEAR(redness(image, p.x, p.y), p.redness, 0.03)
                << "angle " << c.angle << " at " << p.x << "," << p.y;
    }
}

TEST(LinearGradients, OddSpecsDrawClampedFlatOrFallback) {
    // Locations outside 0...1 draw clamped to the ends.
    const GradientSpec wide{{GradientStop{{1, 0, 0, 1}, -0.5}, GradientStop{{0, 0, 1, 1}, 1.5}}};
    // Without the clamp the left edge would already be a quarter of the way along, (0 + 0.5) / 2,
    // and show a redness of 0.75 instead of 1.
    EXPECT_EQ(drawn(wide, {80, 40}, 0), drawn(redToBlue, {80, 40}, 0));

    // One stop: flat.
    const QImage flat = drawn(GradientSpec{{GradientStop{{0, 0.5, 0, 1}, 0.3}}}, {40, 20}, 30);
    for (int x : {0, 20, 39})
        EXPECT_EQ(flat.pixelColor(x, 10), flat.pixelColor(0, 0));

    // No stops: gray at one end, dark gray at the other.
    const QImage fallback = drawn(GradientSpec{}, {100, 10}, 0);
    EXPECT_NEAR(fallback.pixelColor(0, 5).red(), 0x8E, 2);
    // 85 is a third of 255; the same gray is checked as 1/3 in the lookup test below.
    EXPECT_NEAR(fallback.pixelColor(99, 5).red(), 85, 2);
}

TEST(LinearGradients, BuiltInTablesHaveTheirShape) {
    const auto current = LinearGradients::builtins();
    ASSERT_EQ(current.size(), 20u);
    for (const auto &g : current)
        for (const auto &s : g.stops)
            EXPECT_EQ(s.rgba.size(), 4u);
    EXPECT_EQ(current[0].stops[1], (GradientStop{{0.60, 0.36, 0.96, 1}, 0.45}));
    EXPECT_EQ(current[17].stops.size(), 4u);
    EXPECT_EQ(current[17].stops[2], (GradientStop{{0.92, 0.36, 0.60, 1}, 0.75}));
    EXPECT_EQ(current[19].stops[2], (GradientStop{{0.38, 0.24, 0.60, 1}, 1}));

    const auto legacy = LinearGradients::legacyBuiltins();
    ASSERT_EQ(legacy.size(), 32u);
    EXPECT_EQ(legacy[1], (GradientSpec{{GradientStop{{0.99, 0.55, 0.30, 1}, 0},
                                        GradientStop{{0.97, 0.30, 0.52, 1}, 1}}}));
    EXPECT_EQ(legacy[17].stops[1], (GradientStop{{0.36, 0.30, 0.78, 1}, 1}));
    // Entry i names the current built-in that equals legacy[18 + i]: legacy[18] is current[0] and
    // legacy[21] is current[14]. The 14 entries reach the end of the 32.
    const int multiStop[] = {0, 3, 1, 14, 9, 10, 19, 18, 15, 5, 7, 13, 16, 17};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(legacy[18 + i], current[multiStop[i]]) << i;
}

class LinearGradientsNumber : public test::StoreKeysFixture {
protected:
    void SetUp() override {
        clearKeys({GradientStore::listKey, GradientStore::seedKey, GradientStore::legacyCustomKey},
                  GradientStore::backupKey);
    }
};

TEST_F(LinearGradientsNumber, NumbersClampIntoTheListAndAnEmptyListFallsBackToGray) {
    const auto builtins = LinearGradients::builtins();
    // The valid numbers are 0 to 19, so 25 becomes 19 and -4 becomes 0.
    EXPECT_EQ(LinearGradients::spec(25), builtins[19]);
    EXPECT_EQ(LinearGradients::spec(-4), builtins[0]);
    EXPECT_EQ(LinearGradients::spec(7), builtins[7]);

    // A saved empty list differs from a missing one, for which the built-ins would be offered.
    GradientStore::save({});
    EXPECT_TRUE(GradientStore::all().empty()); // an emptied list stays empty
    // With no last element to clamp to, any number has to give the gray pair, the same one a spec
    // without stops draws.
    const GradientSpec gray = LinearGradients::spec(3);
    ASSERT_EQ(gray.stops.size(), 2u);
    EXPECT_NEAR(gray.stops[0].rgba[0], 0x8E / 255.0, 1e-9);
    EXPECT_NEAR(gray.stops[1].rgba[0], 1 / 3.0, 1e-9);
    const QGradientStops stops = LinearGradients::nsGradient(3);
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops[0].second.red(), 0x8E);
}
