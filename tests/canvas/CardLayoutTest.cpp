/*
 * Pins the geometry that bgLayout derives from a framing and a content rectangle, with expected
 * numbers worked out by hand. A test takes the bare framing, changes the fields it is about, lays
 * the content out and compares the canvas, the card, the image, the turned card's bounding box bb,
 * the screen clip, the radii and the scale. Cropping and balancing come before that step:
 * effectiveContentRect yields the rectangle that bgLayout then takes. effectiveCardAlign runs the
 * other way and reads an alignment back from a finished layout.
 */
#include "CanvasTestSupport.h"

#include "canvas/layout/CardLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace pictavo;
using test::bareFraming;

namespace {

const QRectF content400x300(0, 0, 400, 300);

// The tolerance is absolute because scaling and centring leave rounding residue. A mismatch is
// reported at these lines and not at the caller's, so a loop over cases needs a SCOPED_TRACE to
// name the row.
void expectRect(const QRectF &actual, const QRectF &expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

bool finite(const QRectF &r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// One NaN or infinity in the canvas, the four rectangles, the radii or the scale is enough to
// fail. A field added to BGLayout has to be added here to be covered by the sweep over unusable
// numbers.
bool finite(const BGLayout &L) {
    return std::isfinite(L.canvas.width()) && std::isfinite(L.canvas.height()) && finite(L.card) &&
           finite(L.image) && finite(L.bb) && finite(L.screenClip) && std::isfinite(L.corner) &&
           std::isfinite(L.imageCorner) && std::isfinite(L.contentScale);
}

} // namespace

TEST(CardLayout, PlainDocumentIsOneToOneWhateverTheScale) {
    CanvasFraming f = bareFraming();
    // No other field counts as framing here, so the scale must have no effect.
    f.bgScale = 2;
    const QRectF content(10, 20, 400, 300); // a cropped or balanced content rectangle
    const BGLayout L = bgLayout(f, content);
    EXPECT_EQ(L.canvas, QSizeF(400, 300));
    for (const QRectF &r : {L.card, L.image, L.bb, L.screenClip})
        expectRect(r, {0, 0, 400, 300});
    EXPECT_EQ(L.corner, 0);
    EXPECT_EQ(L.imageCorner, 0);
    // (15 - 10, 25 - 20) = (5, 5); content starting at (0, 0) would hide a forgotten origin.
    EXPECT_EQ(L.contentScale, 1);
    // A document point lands at image origin + (p - content origin).
    EXPECT_EQ(L.toCanvas(QPointF(15, 25), content), QPointF(5, 5));
}

// The numeric rows go just past a threshold: 0.6 against 0.5 for lengths and offsets, 2e-4 against
// 1e-4 for angles. The negative yaw and vertical offset show that the magnitude counts, not the
// sign.
TEST(CardLayout, AnyFramingSwitchesToTheScaledCard) {
    // At scale 2 a framed 400 x 300 content gives an 800 x 600 card: the plain case would not.
    const std::pair<const char *, std::function<void(CanvasFraming &)>> triggers[] = {
        {"padding", [](CanvasFraming &f) { f.bgPadding = 0.6; }},
        {"inset", [](CanvasFraming &f) { f.bgInset = 0.6; }},
        {"second inset", [](CanvasFraming &f) { f.bgInset2 = 0.6; }},
        {"corner", [](CanvasFraming &f) { f.bgCorner = 0.6; }},
        {"visible shadow",
         [](CanvasFraming &f) { f.bgShadowSpecs = {CanvasFraming::initialShadow()}; }},
        {"roll", [](CanvasFraming &f) { f.bgRotation = 2e-4; }},
        {"yaw", [](CanvasFraming &f) { f.bgYaw = -2e-4; }},
        {"pitch", [](CanvasFraming &f) { f.bgPitch = 2e-4; }},
        {"offset x", [](CanvasFraming &f) { f.bgOffsetX = 0.6; }},
        {"offset y", [](CanvasFraming &f) { f.bgOffsetY = -0.6; }},
        {"background", [](CanvasFraming &f) { f.bgKind = BGKind::solid; }},
        {"frame", [](CanvasFraming &f) { f.bgFrame = FrameStyle::macWindow; }},
        {"fixed size", [](CanvasFraming &f) { f.bgCanvasSize = QSizeF(1000, 1000); }},
    };
    for (const auto &[name, apply] : triggers) {
        SCOPED_TRACE(name);
        CanvasFraming f = bareFraming();
        // Has to differ from 1, or the plain and the scaled result would be the same and the row
        // would prove nothing.
        f.bgScale = 2;
        apply(f);
        const BGLayout L = bgLayout(f, content400x300);
        EXPECT_EQ(L.contentScale, 2);
        // The image keeps its full 400 x 2 even with an inset or a fixed canvas: rings are added
        // around it, and the 1000-wide canvas does not change its size.
        EXPECT_NEAR(L.image.width(), 800, 1e-9);
    }
    // Below the thresholds nothing counts as framing.
    CanvasFraming f = bareFraming();
    f.bgScale = 2;
    // These sit exactly on the thresholds, so the comparisons have to be strict.
    f.bgPadding = f.bgInset = f.bgInset2 = f.bgCorner = 0.5;
    f.bgRotation = f.bgYaw = f.bgPitch = 1e-4;
    f.bgOffsetX = f.bgOffsetY = 0.5;
    ShadowSpec faint = CanvasFraming::initialShadow();
    faint.opacity = 0.001;
    f.bgShadowSpecs = {faint, CanvasFraming::initialShadow()};
    // With shadows switched off, even the second shadow, visible enough to count in the rows
    // above, leaves the document plain.
    f.bgShadowsOn = false;
    EXPECT_FALSE(hasFraming(f));
    EXPECT_EQ(bgLayout(f, content400x300).contentScale, 1);
}

// Without a frame the card is the image grown by both insets on every side, and the canvas is the
// larger of image plus padding and card plus shadow margin. Padding 40 with inset 10 gives 400 +
// 80 = 480 for the canvas and puts the card at 40 - 10 = 30. With padding 0 and insets 6 + 4 the
// card's 420 wins.
TEST(CardLayout, InsetCardPaddingAndCorners) {
    struct Case {
        const char *name;
        double padding, inset, inset2, corner;
        QSizeF content;
        QSizeF canvas;
        QRectF card;
        double cardCorner, imageCorner;
    } cases[] = {
        // Padding 40 with an inset of 10: the inset lies inside the padding.
        {"padding 40 inset 10", 40, 10, 0, 0, {400, 300}, {480, 380}, {30, 30, 420, 320}, 0, 0},
        // No padding: the canvas is exactly the card (twice the zero shadow margin + the card).
        {"padding 0 inset 10", 0, 6, 4, 0, {400, 300}, {420, 320}, {0, 0, 420, 320}, 0, 0},
        {"corner limited to half the shorter side",
         0,
         10,
         0,
         500,
         {280, 180},
         {300, 200},
         {0, 0, 300, 200},
         100,
         90},
        {"image corner never negative",
         0,
         10,
         0,
         5,
         {280, 180},
         {300, 200},
         {0, 0, 300, 200},
         5,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFraming f = bareFraming();
        f.bgPadding = c.padding;
        f.bgInset = c.inset;
        f.bgInset2 = c.inset2;
        f.bgCorner = c.corner;
        const BGLayout L = bgLayout(f, QRectF(QPointF(0, 0), c.content));
        EXPECT_EQ(L.canvas, c.canvas);
        expectRect(L.card, c.card);
        expectRect(L.bb, c.card);
        expectRect(L.image, c.card.adjusted(c.inset + c.inset2, c.inset + c.inset2,
                                            -c.inset - c.inset2, -c.inset - c.inset2));
        // A corner of 500 on a 300 x 200 card is cut to 200 / 2 = 100, and the image takes 100 -
        // 10 = 90. A corner of 5 with an inset of 10 would give -5, so the image corner stops at
        // 0.
        EXPECT_EQ(L.corner, c.cardCorner);
        EXPECT_EQ(L.imageCorner, c.imageCorner);
        // Without a device screen the clip is the whole canvas, not the card.
        expectRect(L.screenClip, QRectF(QPointF(0, 0), c.canvas));
    }
}

TEST(CardLayout, CanvasSizeFromShadowRatioAndFixedSize) {
    struct Case {
        const char *name;
        std::function<void(CanvasFraming &)> setup;
        QSizeF canvas;
        QPointF bbOrigin;
    } cases[] = {
        // A 65-point shadow margin on each side beats a 20-point padding.
        {"shadow margin",
         [](CanvasFraming &f) {
             // The shadow margin replaces the padding instead of adding to it: 400 + 2 x 65 = 530,
             // where the sum would give 570. It is the same on both axes although the offsets
             // differ.
             f.bgPadding = 20;
             ShadowSpec s;
             s.opacity = 0.5;
             s.offsetX = 30;
             s.offsetY = 40;
             s.blur = 10;
             f.bgShadowSpecs = {s};
         },
         {530, 430},
         {65, 65}},
        {"ratio 1 heightens",
         [](CanvasFraming &f) {
             // The unpadded box is 400 x 300, so ratio 1 adds 100 of height instead of trimming
             // the width, and the box sits at (400 - 300) / 2 = 50. The offset of 1 counts as
             // framing and moves the box without enlarging the canvas.
             f.bgRatio = 1;
             f.bgOffsetX = 1;
         },
         {400, 400},
         {1, 50}},
        {"ratio 2 widens",
         [](CanvasFraming &f) {
             // The ratio is width over height: 300 x 2 = 600, and the box starts at (600 - 400) /
             // 2 + 1 = 101.
             f.bgRatio = 2;
             f.bgOffsetX = 1;
         },
         {600, 300},
         {101, 0}},
        // A fixed size smaller than the card is kept; centred, the box starts off the canvas.
        {"fixed size",
         [](CanvasFraming &f) {
             // Overrides both the padding and the ratio set after it, and the card is not scaled
             // down to fit: (300 - 400) / 2 = -50 across and (200 - 300) / 2 = -50 down.
             f.bgCanvasSize = QSizeF(300, 200);
             f.bgPadding = 100;
             f.bgRatio = 3;
         },
         {300, 200},
         {-50, -50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFraming f = bareFraming();
        c.setup(f);
        const BGLayout L = bgLayout(f, content400x300);
        EXPECT_EQ(L.canvas, c.canvas);
        EXPECT_NEAR(L.bb.x(), c.bbOrigin.x(), 1e-9);
        EXPECT_NEAR(L.bb.y(), c.bbOrigin.y(), 1e-9);
    }
}

// The free room times the alignment places the box, the margin pushes it inwards, and the offset
// is added last: x = (1000 - 400) * align + (1 - 2 * align) * margin + offset. Alignment 1 with
// margin 20 gives 600 - 20 = 580; at 0.5 the margin cancels out.
TEST(CardLayout, AlignmentEdgeMarginAndOffset) {
    struct Case {
        double align, margin, offset;
        double x; // bb.x on a 1000-wide canvas for a 400-wide card
    } cases[] = {
        {0, 20, 0, 20}, {1, 20, 0, 580}, {0.5, 20, 0, 300}, {0.5, 20, 7, 307}, {1, 0, -5, 595},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        CanvasFraming f = bareFraming();
        f.bgCanvasSize = QSizeF(1000, 800);
        f.bgAlignX = c.align;
        f.bgAlignY = c.align;
        f.bgEdgeMargin = c.margin;
        f.bgOffsetX = c.offset;
        const BGLayout L = bgLayout(f, content400x300);
        EXPECT_NEAR(L.bb.x(), c.x, 1e-9);
        EXPECT_NEAR(L.card.x(), c.x, 1e-9);
        // No vertical offset is set, so nothing follows the margin term; alignment 1 with margin
        // 20 gives 500 - 20 = 480.
        EXPECT_NEAR(L.bb.y(), (800 - 300) * c.align + (1 - 2 * c.align) * c.margin, 1e-9);
    }
}

TEST(CardLayout, RotationTurnsTheBoundingBoxAndThePaddedExtent) {
    CanvasFraming f = bareFraming();
    f.bgPadding = 10;
    f.bgInset = 5;
    f.bgRotation = std::numbers::pi / 2;
    const BGLayout L = bgLayout(f, content400x300);
    // The card is 410 x 310; turned a quarter its box is 310 x 410.
    EXPECT_NEAR(L.bb.width(), 310, 1e-9);
    EXPECT_NEAR(L.bb.height(), 410, 1e-9);
    // The padding is measured from the turned image and not from the card, whose box would give 2
    // x 10 + 310 = 330.
    EXPECT_NEAR(L.canvas.width(), 320, 1e-9); // 2 x 10 + the turned 300
    EXPECT_NEAR(L.canvas.height(), 420, 1e-9);
    // The card turns about the box's centre.
    EXPECT_NEAR(L.card.center().x(), L.bb.center().x(), 1e-9);
    EXPECT_NEAR(L.card.center().y(), L.bb.center().y(), 1e-9);
    // The card stays the unturned rectangle; bb is what describes the space it takes once turned.
    EXPECT_NEAR(L.card.width(), 410, 1e-9);

    f.bgRotation = std::numbers::pi / 4;
    const BGLayout T = bgLayout(f, content400x300);
    // A turned box is w |cos| + h |sin| wide, here 720 x 0.7071, about 509.1.
    EXPECT_NEAR(T.bb.width(), (410 + 310) * std::sqrt(0.5), 1e-9);
}

TEST(CardLayout, FramesPlaceTheImage) {
    CanvasFraming f = bareFraming();
    f.bgFrame = FrameStyle::macWindow;
    f.bgInset = 30; // no part in a framed card
    f.bgCorner = 200;
    f.bgPadding = 50;
    BGLayout L = bgLayout(f, content400x300);
    // The window's chrome lies inside the padding around the screenshot.
    EXPECT_EQ(L.canvas, QSizeF(500, 400));
    // The window adds 26 points above the image: 300 + 26 = 326. The card is centred in the
    // 400-high canvas at (400 - 326) / 2 = 37, so the image starts at 37 + 26 = 63.
    expectRect(L.card, {50, 37, 400, 326});
    expectRect(L.image, {50, 63, 400, 300});
    // The window brings its own radius, so the bgCorner of 200 has no effect.
    EXPECT_EQ(L.corner, 11);
    EXPECT_EQ(L.imageCorner, 0);

    // A device is padded around its body, and the screenshot fills its screen: a wide one
    // spills past the screen's sides, centred, and the screen clips it.
    f.bgFrame = FrameStyle::iphone;
    f.bgPadding = 0;
    L = bgLayout(f, content400x300);
    expectRect(L.card, {0, 0, 428, 895}); // screen 400 x 867, bezel 14
    expectRect(L.screenClip, {14, 14, 400, 867});
    // The image has to cover the screen, so the larger of 400 / 400 and 867 / 300 = 2.89 wins. The
    // width becomes 1156, and 378 points spill over on either side.
    const double k = 867.0 / 300;
    EXPECT_DOUBLE_EQ(L.contentScale, k);
    EXPECT_NEAR(L.image.height(), 867, 1e-9);
    EXPECT_NEAR(L.image.width(), 400 * k, 1e-9);
    EXPECT_NEAR(L.image.center().x(), L.screenClip.center().x(), 1e-9);
    EXPECT_NEAR(L.image.center().y(), L.screenClip.center().y(), 1e-9);
    // The body's radius is the screen's 64 plus the bezel's 14.
    EXPECT_EQ(L.corner, 78);
    EXPECT_EQ(L.imageCorner, 64);

    // The card scale applies before the frame.
    f.bgScale = 0.5;
    L = bgLayout(f, content400x300);
    EXPECT_NEAR(L.screenClip.width(), 200, 1e-9);
    // contentScale holds both the card scale and the fill: 300 x 0.5 = 150 is the image height
    // before it is enlarged to cover the screen.
    EXPECT_NEAR(L.contentScale, 0.5 * L.image.height() / 150, 1e-12);
}

TEST(CardLayout, EffectiveCardAlign) {
    CanvasFraming f = bareFraming();
    // Vertically the card and both margins fill the canvas exactly: no room to align in.
    f.bgCanvasSize = QSizeF(1000, 400);
    f.bgEdgeMargin = 50;
    // Alignment 0 puts the box at the margin, 50, and the offset moves it to 300, so the position
    // reads back as 0.5 and not as the stored 0.
    f.bgAlignX = 0;
    f.bgOffsetX = 250;
    f.bgAlignY = 0.25;
    BGLayout L = bgLayout(f, content400x300);
    CardAlign a = effectiveCardAlign(f, L);
    ASSERT_TRUE(a.x);
    EXPECT_NEAR(*a.x, 0.5, 1e-12); // (300 - 50) / (1000 - 400 - 100)
    ASSERT_TRUE(a.y);
    EXPECT_EQ(*a.y, 0.25); // the stored alignment
    // With no free room there is nothing to divide by, so an offset cannot be turned into a
    // fraction and y comes back empty.
    f.bgOffsetY = 0.5;
    EXPECT_FALSE(effectiveCardAlign(f, bgLayout(f, content400x300)).y);

    // Pushed past the right edge the fraction leaves 0...1.
    f.bgOffsetX = 800;
    // (850 - 50) / 500 = 1.6: the result is not clamped, so a caller has to expect values outside
    // the range.
    EXPECT_GT(*effectiveCardAlign(f, bgLayout(f, content400x300)).x, 1);
}

TEST(CardLayout, DeviceFrameColorFollowsTheFrame) {
    CanvasFraming f = bareFraming();
    f.bgFrame = FrameStyle::android;
    f.bgFrameColor = 1;
    EXPECT_FALSE(deviceFrameColor(f));
    f.bgFrame = FrameStyle::iphone;
    // An index outside the list goes to the nearer end, -3 to the first entry and 1000 to the
    // last.
    f.bgFrameColor = -3;
    EXPECT_EQ(deviceFrameColor(f), DeviceFrameColors::iphone().front());
    f.bgFrameColor = 1000;
    EXPECT_EQ(deviceFrameColor(f), DeviceFrameColors::iphone().back());
    const DeviceFrameColor custom{"custom", Color::rgba(0.5, 0.2, 0.1), std::nullopt};
    // The override wins over the index, which is still 1000 here.
    f.frameColorOverride = custom;
    f.bgFrame = FrameStyle::ipad;
    EXPECT_EQ(deviceFrameColor(f), custom);
}

// Crops are fractions of the rectangle they act on, the balanced one when balancing is on: left
// 0.5 of {0, 20, 600, 400} starts at 300 and leaves 300. Opposite sides are judged in pairs: 0.5 +
// 0.47 drops the vertical pair, while 0.5 + 0.46 beside it stays and leaves 40 of 1000. One side
// has to exceed 0.001 to start cropping, but then the small ones apply as well: 1000 - 2 - 1 =
// 997.
TEST(CardLayout, EffectiveContentRectCropsAndBalance) {
    struct Case {
        const char *name;
        double top, bottom, left, right;
        bool autoBalance;
        QRectF expected;
    } cases[] = {
        {"whole", 0, 0, 0, 0, false, {0, 0, 1000, 500}},
        {"left and top", 0.1, 0, 0.25, 0, false, {250, 50, 750, 450}},
        {"crops clamp to 0.95", 2, -1, 0, 0, false, {0, 475, 1000, 25}},
        {"a pair adding to 0.97 is ignored", 0.5, 0.47, 0.5, 0.46, false, {500, 0, 40, 500}},
        {"balance first, then the crop", 0, 0, 0.5, 0, true, {300, 20, 300, 400}},
        {"balance only when on", 0, 0, 0, 0, false, {0, 0, 1000, 500}},
        {"0.001 on every side is no crop", 0.001, 0.001, 0.001, 0.001, false, {0, 0, 1000, 500}},
        {"below 0.001 keeps the balanced rect", 0.0005, 0.001, 0, 0.0002, true, {0, 20, 600, 400}},
        {"one side past 0.001 crops every side",
         0.001,
         0.001,
         0.002,
         0.001,
         false,
         {2, 0.5, 997, 499}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFraming f = bareFraming();
        f.bgCropTop = c.top;
        f.bgCropBottom = c.bottom;
        f.bgCropLeft = c.left;
        f.bgCropRight = c.right;
        f.bgAutoBalance = c.autoBalance;
        // The balanced rectangle is passed for every row, so the rows with balancing off also show
        // that it is ignored.
        expectRect(effectiveContentRect(f, {1000, 500}, QRectF(0, 20, 600, 400)), c.expected);
    }
    // Without a balanced rectangle auto balance shows the whole screenshot.
    CanvasFraming f = bareFraming();
    f.bgAutoBalance = true;
    expectRect(effectiveContentRect(f, {1000, 500}), {0, 0, 1000, 500});
}

TEST(CardLayout, UnusableNumbersNeverReachTheGeometry) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    using Set = std::function<void(CanvasFraming &, double)>;
    const std::pair<const char *, Set> fields[] = {
        {"scale", [](CanvasFraming &f, double v) { f.bgScale = v; }},
        {"inset", [](CanvasFraming &f, double v) { f.bgInset = v; }},
        {"second inset", [](CanvasFraming &f, double v) { f.bgInset2 = v; }},
        {"corner", [](CanvasFraming &f, double v) { f.bgCorner = v; }},
        {"padding", [](CanvasFraming &f, double v) { f.bgPadding = v; }},
        {"roll", [](CanvasFraming &f, double v) { f.bgRotation = v; }},
        {"ratio", [](CanvasFraming &f, double v) { f.bgRatio = v; }},
        {"align", [](CanvasFraming &f, double v) { f.bgAlignX = f.bgAlignY = v; }},
        {"edge margin", [](CanvasFraming &f, double v) { f.bgEdgeMargin = v; }},
        {"offset", [](CanvasFraming &f, double v) { f.bgOffsetX = f.bgOffsetY = v; }},
        {"fixed size", [](CanvasFraming &f, double v) { f.bgCanvasSize = QSizeF(v, v); }},
        {"crop", [](CanvasFraming &f, double v) { f.bgCropLeft = f.bgCropTop = v; }},
        {"shadow",
         [](CanvasFraming &f, double v) {
             ShadowSpec s;
             s.blur = v;
             s.offsetX = v;
             f.bgShadowSpecs = {s};
         }},
    };
    // Ordered comparisons with NaN are false, so it can slip past a plain range check. The 1e300
    // values are finite but overflow once multiplied together, and 1e-300 is almost zero as a
    // divisor.
    const double values[] = {nan, inf, -inf, 1e300, -1e300, 1e-300};
    const FrameStyle frames[] = {FrameStyle::none, FrameStyle::winWindow, FrameStyle::macbook,
                                 FrameStyle::iphone};
    for (const auto &[name, set] : fields)
        for (const double v : values)
            for (const FrameStyle frame : frames) {
                SCOPED_TRACE(testing::Message() << name << " = " << v << ", frame " << int(frame));
                CanvasFraming f = bareFraming();
                // Set before the row's own change, so that the frameless style takes the framed
                // path too; a bare framing would ignore the scale, for one. The row may overwrite
                // the padding.
                f.bgPadding = 10;
                f.bgFrame = frame;
                set(f, v);
                // The crop fields act in this step, so the layout has to be fed from its result
                // and not from a fixed rectangle.
                const QRectF content = effectiveContentRect(f, {400, 300});
                EXPECT_TRUE(finite(bgLayout(f, content)));
            }
    // Empty and absurd content sizes too.
    for (const FrameStyle frame : frames)
        for (const QSizeF size : {QSizeF(0, 0), QSizeF(0, 300), QSizeF(400, 0),
                                  QSizeF(1e300, 1e300), QSizeF(nan, inf)}) {
            // The roll below makes even the frameless style count as framed, so an empty size
            // meets the ratio and rotation steps and not the plain one-to-one case.
            CanvasFraming f = bareFraming();
            f.bgFrame = frame;
            f.bgRatio = 1.5;
            f.bgRotation = 0.3;
            EXPECT_TRUE(finite(bgLayout(f, effectiveContentRect(f, size))));
        }
}
