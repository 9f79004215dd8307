/*
 * Checks the small preview picture drawn for a framing preset, first as numbers and then as
 * pixels. cardGeometry gives the card's rectangle and corner radius with y pointing up, and render
 * paints the same layout into an image with y pointing down. The window bar test therefore flips
 * the rectangle before it picks pixels to sample.
 */
#include "kit/presets/PresetThumb.h"

#include "document/presets/FramingPreset.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {
// Sets just the fields these tests vary; the others keep FramingPreset's defaults. Of the frame
// values used below, 1 draws the Mac bar and 2 the Windows bar.
FramingPreset preset(std::int64_t bgKind, double padding, std::int64_t frame = 0) {
    FramingPreset p;
    p.bgKind = bgKind;
    p.padding = padding;
    p.frame = frame;
    return p;
}
} // namespace

// The inset is a share of the height, with 4 more points at the left and right. Padding 600 gives
// 34 %: 172 × 0.34 = 58.48 vertically and 62.48 horizontally, leaving 135.04 × 55.04. In a 30 × 20
// tile the same rule would leave 8.4 × 6.4, and the larger 18 × 10 card is expected instead. The
// radius does not go below 2, as the zero corner and the tiny tile show.
TEST(PresetThumbTest, CardGeometry) {
    struct Case {
        const char *name;
        double padding, corner;
        QSizeF size;
        QRectF card;
        double radius;
    } cases[] = {
        {"padding 600",
         600,
         12,
         {260, 172},
         {62.48, 58.48, 135.04, 55.04},
         172 / 113.0 * 12 * 0.42},
        {"padding 0 fills", 0, 12, {260, 172}, {0, 0, 260, 172}, 172 / 113.0 * 12 * 0.42},
        {"padding 1 is 4 %", 1, 0, {260, 172}, {10.88, 6.88, 238.24, 158.24}, 2},
        {"too small falls back", 600, 12, {30, 20}, {6, 5, 18, 10}, 2},
    };
    for (const Case &c : cases) {
        FramingPreset p = preset(0, c.padding);
        p.corner = c.corner;
        const auto g = PresetThumb::cardGeometry(p, c.size);
        EXPECT_NEAR(g.card.x(), c.card.x(), 1e-9) << c.name;
        EXPECT_NEAR(g.card.y(), c.card.y(), 1e-9) << c.name;
        EXPECT_NEAR(g.card.width(), c.card.width(), 1e-9) << c.name;
        EXPECT_NEAR(g.card.height(), c.card.height(), 1e-9) << c.name;
        EXPECT_NEAR(g.radius, c.radius, 1e-9) << c.name;
    }
}

TEST(PresetThumbTest, Backgrounds) {
    struct Case {
        const char *name;
        FramingPreset preset;
        QColor expected;
    } cases[] = {
        {"unknown kind draws the dark default", preset(99, 600), QColor(38, 38, 45)},
        {"three components paint red",
         [] {
             // The components given are green, so a red result can only come from the fallback for
             // a list of the wrong length.
             FramingPreset p = preset(2, 600);
             p.bgColor = {0, 1, 0};
             return p;
         }(),
         QColor(0xFF, 0x3B, 0x30)},
        {"four components paint that colour",
         [] {
             FramingPreset p = preset(2, 600);
             p.bgColor = {0, 1, 0, 1};
             return p;
         }(),
         QColor(0, 255, 0)},
        {"checker starts dark-light at the bottom left", preset(5, 600), QColor(58, 58, 66)},
    };
    for (const Case &c : cases) {
        const QImage img = PresetThumb::render(c.preset, {260, 172}, false);
        // A background pixel left of the card, near the bottom edge (y-down row 170 is in the
        // bottom-left checker square, which is a light one).
        const QColor got = img.pixelColor(3, 168);
        EXPECT_NEAR(got.red(), c.expected.red(), 2) << c.name;
        EXPECT_NEAR(got.green(), c.expected.green(), 2) << c.name;
        EXPECT_NEAR(got.blue(), c.expected.blue(), 2) << c.name;
    }
}

TEST(PresetThumbTest, WindowBarIsAtTheTopAndBlankHasNoCard) {
    const FramingPreset mac = preset(0, 600, 1);
    const QImage img = PresetThumb::render(mac, {260, 172}, false);
    const auto g = PresetThumb::cardGeometry(mac, {260, 172});
    // y-up card → y-down rows: the card's top edge is at 172 − maxY.
    const int cardTop = int(172 - g.card.bottom());
    const int cx = int(g.card.center().x());
    // rgb() yields an opaque value, so this also requires the bar to be fully opaque.
    EXPECT_EQ(img.pixel(cx, cardTop + 3), QColor::fromRgbF(0.94f, 0.94f, 0.95f).rgb());
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "rounded corner clip";

    // The same point now shows the background, which proves that the bar and the card are both
    // left out.
    const QImage blank = PresetThumb::render(mac, {260, 172}, true);
    EXPECT_EQ(blank.pixelColor(cx, cardTop + 3), QColor(38, 38, 45));

    // A Windows bar keeps its dots at the right: green 6 points in from the card's edge.
    const QImage win = PresetThumb::render(preset(0, 600, 2), {260, 172}, false);
    // The bar is a fifth of the card's height but at least 7: here 55.04 × 0.2 = 11.008. The
    // sampled pixel is then x = int(197.52 − 6) = 191, y = int(58 + 5.504) = 63.
    const double b = std::max(g.card.height() * 0.2, 7.0);
    const QColor green = win.pixelColor(int(g.card.right() - 6), int(cardTop + b / 2));
    EXPECT_GT(green.green(), 150);
    EXPECT_LT(green.red(), 100);
}
