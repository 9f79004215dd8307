/*
 * Checks the geometry and colours of text decorations: underlines, strikethrough, block elements
 * and box drawings. The stroke and fill tests look at returned values without painting, while the
 * box-drawing tests paint into a QImage and examine its pixels. The last test uses the
 * cell-by-cell renderer as the reference for the call that draws a whole row, and demands
 * identical images.
 */
#include "terminal/view/draw/RunDecorations.h"

#include "terminal/view/draw/BoxDrawingRenderer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

const DecorationFont thinFont{2, 1, 6}; // underline 2 below the baseline, 1 thick, x-height 6

TextRunStyle underlined(int style, int mask) {
    TextRunStyle s;
    s.underlineStyle = style;
    s.underlineMask = mask;
    return s;
}

// A style number that is known wins over the mask: 3 gives curly although mask 1 alone means
// single. With style 0, or an unknown one such as 9, the mask decides.
TEST(RunDecorations, UnderlineStyleComesFromTheOwnStyleBeforeTheEncoding) {
    struct Case {
        int style;
        int mask;
        UnderlineStyle expected;
    };
    // Each mask that yields a line has its lowest bit set, and the further bits pick the pattern:
    // 1 alone is single, 9 double, 0x101 dotted and 0x201 dashed.
    const Case cases[] = {
        {3, 1, UnderlineStyle::curly},      {0, 9, UnderlineStyle::double_},
        {0, 0x201, UnderlineStyle::dashed}, {0, 0x101, UnderlineStyle::dotted},
        {0, 1, UnderlineStyle::single},     {0, 0, UnderlineStyle::none},
        {9, 1, UnderlineStyle::single}, // not a style: the encoding decides
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunDecorations::resolveUnderlineStyle(underlined(c.style, c.mask)), c.expected)
            << c.style << " " << c.mask;
}

// One cell 8 wide holds two full waves of 4 points each, sampled once per point with both ends
// included, which makes 9 points.
TEST(RunDecorations, CurlyUnderlineHasPeriodFourAndAmplitudeOne) {
    const auto strokes = RunDecorations::strokes(underlined(3, 1), {QPointF(10, 20)}, 8, thinFont,
                                                 thinFont, Qt::white, 1);
    ASSERT_EQ(strokes.size(), std::size_t(1));
    const QPolygonF &path = strokes[0].path;
    ASSERT_EQ(path.size(), 9); // x = 10 … 18 in steps of 1
    // The baseline at 20 plus the font's underline offset of 2; the wave swings one point to
    // either side of this line.
    const double y = 22;
    const double expected[] = {0, 1, 0, -1, 0, 1, 0, -1, 0};
    for (int i = 0; i < path.size(); ++i) {
        EXPECT_DOUBLE_EQ(path[i].x(), 10 + i);
        EXPECT_NEAR(path[i].y(), y + expected[i], 1e-9) << i;
    }
}

TEST(RunDecorations, PatternsAndDoubleLines) {
    const QPointF at(0, 20);
    // Strokes for a single cell 8 wide with its baseline at 20, so that the cases below differ
    // only in style and mask.
    auto one = [&](int style, int mask) {
        return RunDecorations::strokes(underlined(style, mask), {at}, 8, thinFont, thinFont,
                                       Qt::white, 1);
    };
    const auto dotted = one(4, 0x101);
    ASSERT_EQ(dotted.size(), std::size_t(1));
    EXPECT_EQ(dotted[0].dashes, (std::vector<double>{1, 2}));
    EXPECT_TRUE(dotted[0].roundCaps);
    EXPECT_EQ(one(5, 0x201)[0].dashes, (std::vector<double>{2, 2}));

    // Double: the second line one thickness and one point below the first.
    const auto twice = one(2, 9);
    ASSERT_EQ(twice.size(), std::size_t(2));
    EXPECT_DOUBLE_EQ(twice[0].path[0].y(), 22);
    EXPECT_DOUBLE_EQ(twice[1].path[0].y(), 24);
    // One cell wide whatever the slot; the colour is the own underline colour, else the
    // native foreground.
    EXPECT_DOUBLE_EQ(twice[0].path[1].x(), 8);
    EXPECT_EQ(twice[0].color, QColor(Qt::white));
    // An underline colour set on the run takes precedence over the white that is passed in as the
    // native foreground.
    TextRunStyle red = underlined(1, 1);
    red.underlineColor = QColor(Qt::red);
    EXPECT_EQ(RunDecorations::strokes(red, {at}, 7.4, thinFont, thinFont, Qt::white, 1)[0].color,
              QColor(Qt::red));
}

TEST(RunDecorations, StrikethroughLiesHalfXHeightPlusThicknessAboveTheBaseline) {
    TextRunStyle struck;
    struck.strikethroughStyle = 1;
    // Differs from thinFont so that the result shows which font is used: the second one gives 20 -
    // 4.5 = 15.5, whereas thinFont would give 20 - 3.5 = 16.5.
    const DecorationFont bold{2, 2, 7};
    const auto strokes =
        RunDecorations::strokes(struck, {QPointF(0, 20)}, 8, thinFont, bold, Qt::white, 1);
    ASSERT_EQ(strokes.size(), std::size_t(1));
    EXPECT_DOUBLE_EQ(strokes[0].path[0].y(), 20 - (7 + 2) / 2.0);
    EXPECT_DOUBLE_EQ(strokes[0].width, 2);
    // A default style has neither underline nor strikethrough and must yield no strokes at all.
    EXPECT_TRUE(
        RunDecorations::strokes(TextRunStyle{}, {QPointF(0, 20)}, 8, thinFont, bold, Qt::white, 1)
            .empty());
}

TEST(RunDecorations, BlockElementsSnapOutwardsAndScaleTheirAlpha) {
    // Shade characters multiply the alpha they are given: 0x2592 halves it, 0.5 to 0.25, and
    // 0x2591 takes a quarter of the opaque white, also 0.25.
    const QColor halfWhite = QColor::fromRgbF(1, 1, 1, 0.5);
    // A 15-point cell at scale 1: the halves meet at 7.5.
    const std::vector<CustomGlyphItem> items{{0, 1, 0x2584, Qt::white},
                                             {1, 1, 0x2580, Qt::white},
                                             {2, 1, 0x2592, halfWhite},
                                             {3, 1, 0x2591, Qt::white}};
    // The row spans y 30 to 45. Rounding outwards lets the two halves overlap between 37 and 38
    // instead of leaving a seam where they meet.
    const auto fills = RunDecorations::blockFills(items, QPointF(0, 30), QSizeF(8, 15), 1, false);
    ASSERT_EQ(fills.size(), std::size_t(4));
    EXPECT_EQ(fills[0].rect, QRectF(0, 37, 8, 8)); // lower half: top 37.5 moved up to 37
    EXPECT_EQ(fills[1].rect, QRectF(8, 30, 8, 8)); // upper half: bottom 37.5 moved down to 38
    EXPECT_NEAR(fills[2].color.alphaF(), 0.25, 1e-3);
    EXPECT_NEAR(fills[3].color.alphaF(), 0.25, 1e-3);
    // Antialiased, nothing is snapped.
    EXPECT_EQ(RunDecorations::blockFills(items, QPointF(0, 30), QSizeF(8, 15), 1, true)[0].rect,
              QRectF(0, 37.5, 8, 7.5));
}

// An item spanning two columns is rounded once over its full width. Rounding a single cell first
// would give 15 device pixels, and 30 for two, instead of 29.
TEST(RunDecorations, BoxItemOfTwoColumnsAtScaleTwo) {
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    RunDecorations::drawBoxDrawings(p, {{0, 2, 0x2500, Qt::white}}, QPointF(0, 0), QSizeF(7.3, 17),
                                    2, thinFont);
    p.end();
    // The longest count of painted pixels in any image row is the length of the horizontal line in
    // device pixels, wherever the line lies vertically.
    int widest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
        widest = std::max(widest, n);
    }
    EXPECT_EQ(widest, 29); // round(2 × 7.3 × 2) = round(29.2)
    EXPECT_EQ(RunDecorations::boxBaseThickness(2, thinFont), 3); // round(2 × 1 × 1.35)
}

TEST(RunDecorations, BoxDrawingsFilledInDevicePixelsEqualTheCellByCellDrawing) {
    // Every box-drawing and powerline code point in a row, in colours opaque and translucent,
    // drawn by the row call (lines and dashes straight into device pixels) and cell by cell
    // through the renderer, as the row was drawn before: the same pixels at each scale, cell
    // width, row offset and device offset.
    std::vector<CustomGlyphItem> items;
    std::int64_t column = 0;
    // These are 128 code points, one per column. Every third has a translucent colour, which shows
    // up double painting: a pixel blended twice differs from one blended once, while an opaque
    // colour would hide it.
    for (char32_t cp = 0x2500; cp <= 0x257F; ++cp)
        items.push_back(
            {column++, 1, cp, cp % 3 ? QColor(230, 230, 230) : QColor(90, 200, 40, 140)});
    for (char32_t cp = 0xE0B0; cp <= 0xE0B7; ++cp)
        items.push_back({column++, 1, cp, QColor(240, 120, 0)});
    // Starts in column 136, after the 128 box drawings and 8 powerline symbols, and ends before
    // column 138, so it fits in the 140 columns the image allows for.
    items.push_back({column, 2, 0x2550, QColor(Qt::white)}); // two columns wide
    int compared = 0;
    for (const double scale : {1.0, 1.25, 2.0, 3.0})
        for (const double cellWidth : {7.0, 7.3, 8.83203125})
            for (const QPointF origin : {QPointF(0, 0), QPointF(0, 17.5), QPointF(3.25, 34)})
                for (const int deviceOffset : {0, 5}) {
                    SCOPED_TRACE(::testing::Message() << scale << " " << cellWidth << " "
                                                      << origin.y() << " +" << deviceOffset);
                    const QSizeF cell(cellWidth, 17);
                    auto draw = [&](bool row) {
                        QImage image(int(std::ceil(cellWidth * 140 * scale)) + 20,
                                     int(std::ceil(60 * scale)) + 10,
                                     QImage::Format_ARGB32_Premultiplied);
                        image.fill(QColor(20, 20, 60));
                        image.setDevicePixelRatio(scale);
                        QPainter p(&image);
                        // Dividing by the scale makes the offset the same whole number of device
                        // pixels at each scale; at 1.25, 5 pixels are 4 points. The row call must
                        // honour this translation even though it fills device pixels directly.
                        p.translate(deviceOffset / scale, deviceOffset / scale);
                        if (row) {
                            RunDecorations::drawBoxDrawings(p, items, origin, cell, scale,
                                                            thinFont);
                            return image;
                        }
                        p.setRenderHint(QPainter::Antialiasing, false);
                        const int base = RunDecorations::boxBaseThickness(scale, thinFont);
                        const long heightPx = std::max(std::lround(scale * cell.height()), 1L);
                        const double top = double(std::lround(scale * origin.y())) / scale;
                        for (const CustomGlyphItem &item : items) {
                            // Both edges are rounded from the grid instead of rounding the width,
                            // so neighbouring cells share an edge. With 7.3-point cells at scale 1
                            // and origin 0, column 0 covers 0 to 7 and column 1 covers 7 to 15,
                            // widths of 7 and 8.
                            const long left =
                                std::lround(scale * (origin.x() + cellWidth * double(item.column)));
                            const long right = std::lround(
                                scale *
                                (origin.x() + cellWidth * double(item.column + item.columnWidth)));
                            // The rounded pixel edges go back to points, since the painter scales
                            // by the image's device pixel ratio; a width or height that rounds to
                            // zero is kept at one pixel.
                            BoxDrawingRenderer::draw(
                                item.codePoint, p, QPointF(double(left) / scale, top),
                                QSizeF(double(std::max(right - left, 1L)) / scale,
                                       double(heightPx) / scale),
                                scale, item.foreground, base);
                        }
                        return image;
                    };
                    // QImage equality is exact, with no tolerance, so a single pixel off by one
                    // step fails the combination named in the trace.
                    ASSERT_EQ(draw(true), draw(false));
                    ++compared;
                }
    // Shows that all 72 combinations were really drawn and compared.
    EXPECT_EQ(compared, 4 * 3 * 3 * 2);
}

} // namespace
