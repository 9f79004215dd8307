#include "terminal/view/gpu/RowDecorationCells.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

struct Span {
    float x0, x1, y0, y1;
};

std::vector<Span> spans(const std::vector<ColorCell> &cells) {
    std::vector<Span> out;
    for (const ColorCell &c : cells)
        out.push_back(
            {c.position[0], c.position[0] + c.size[0], c.position[1], c.position[1] + c.size[1]});
    return out;
}

// Thickness 1 px and pattern scale 2 over 0…20 px: dots, dashes and the curly steps, each cut
// at the span's end.
TEST(RowDecorationCells, PatternsAreCutIntoQuadsEndingAtTheSpanEnd) {
    struct Case {
        UnderlineStyle style;
        std::vector<std::pair<float, float>> xs;
    };
    const Case cases[] = {
        {UnderlineStyle::single, {{0, 20}}},
        {UnderlineStyle::dotted, {{0, 2}, {6, 8}, {12, 14}, {18, 20}}},
        {UnderlineStyle::dashed, {{0, 4}, {8, 12}, {16, 20}}},
        {UnderlineStyle::curly,
         {{0, 2},
          {2, 4},
          {4, 6},
          {6, 8},
          {8, 10},
          {10, 12},
          {12, 14},
          {14, 16},
          {16, 18},
          {18, 20}}},
        {UnderlineStyle::none, {}},
    };
    for (const Case &c : cases) {
        std::vector<ColorCell> out;
        RowDecorationCells::appendSegments(0, 19.5, 10, 1, Qt::red, c.style, 2, RowQuadGeometry{},
                                           out);
        const auto got = spans(out);
        ASSERT_EQ(got.size(), c.xs.size()) << int(c.style);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x0, c.xs[i].first) << int(c.style) << " #" << i;
            EXPECT_FLOAT_EQ(got[i].x1, std::min(c.xs[i].second, 19.5f)) << int(c.style);
            EXPECT_FLOAT_EQ(got[i].y1 - got[i].y0, 1);
            if (c.style != UnderlineStyle::curly) {
                EXPECT_FLOAT_EQ(got[i].y0, 9.5f);
            }
        }
        if (c.style == UnderlineStyle::curly) {
            // A sine of wavelength 8 and amplitude 2, sampled at each step's left edge.
            const float centres[] = {10, 12, 10, 8, 10, 12, 10, 8, 10, 12};
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i].y0 + 0.5f, centres[i], 1e-4) << i;
        }
    }
}

// A run's underline covers one rounded-up cell per glyph; a double underline puts its second
// line the thickness plus one point lower; a double strikethrough likewise; all in the run's or
// else the view's colours.
TEST(RowDecorationCells, RunSpansFollowGlyphSlotsAndColours) {
    RowDecorationPlacement placement;
    placement.scale = 2;
    placement.cellWidth = 7.5;
    placement.baseline = 30; // points from the top
    placement.viewHeightPx = 100;
    placement.nativeForeground = QColor(200, 200, 200);
    placement.normalFont = {2, 1, 6}; // underline 2 pt below, 1 pt thick, x-height 6
    TextRunStyle style;
    style.underlineStyle = int(UnderlineStyle::double_);
    style.underlineColor = QColor(255, 0, 0);
    style.strikethroughStyle = 9; // double
    std::vector<ColorCell> out;
    // Two glyphs of a wide segment: slots at columns 3 and 5.
    RowDecorationCells::appendRun(style, 3, 2, 2, {2, 1, 6}, placement, RowQuadGeometry{}, out);
    ASSERT_EQ(out.size(), 8u);
    const auto got = spans(out);
    // Underlines first: glyph 1 (two lines), glyph 2 (two lines).
    EXPECT_FLOAT_EQ(got[0].x0, 2 * 7.5f * 3);
    EXPECT_FLOAT_EQ(got[0].x1, 2 * (7.5f * 3 + 8)); // one cell, rounded up
    EXPECT_FLOAT_EQ(got[2].x0, 2 * 7.5f * 5);
    const float under = 100 - 2 * 32; // centre of the first line, y up
    EXPECT_FLOAT_EQ(got[0].y0, under - 1);
    EXPECT_FLOAT_EQ(got[1].y0, under - 2 * 2 - 1); // 1 pt thickness + 1 pt lower
    EXPECT_FLOAT_EQ(out[0].color[0], 1.0f);
    EXPECT_FLOAT_EQ(out[0].color[1], 0.0f);
    // Strikethroughs: (x-height + t) / 2 = 3.5 pt above the baseline, the second 2 pt lower.
    const float strike = 100 - 2 * (30 - 3.5f);
    EXPECT_FLOAT_EQ(got[4].y0, strike - 1);
    EXPECT_FLOAT_EQ(got[5].y0, strike - 4 - 1);
    EXPECT_NEAR(out[4].color[0], 200 / 255.0f, 1e-6);
}

// Double-width rows double every x; double-height halves double y about the pivot and keep only
// what falls inside the row.
TEST(RowDecorationCells, DoubledRowsStretchAndClip) {
    RowQuadGeometry wide;
    wide.mode = BufferLine::RenderLineMode::doubleWidth;
    std::vector<ColorCell> out;
    RowDecorationCells::appendSegments(4, 10, 20, 2, Qt::white, UnderlineStyle::single, 1, wide,
                                       out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].position[0], 8);
    EXPECT_FLOAT_EQ(out[0].size[0], 12);
    EXPECT_FLOAT_EQ(out[0].position[1], 19);

    RowQuadGeometry top; // the upper half of a row from y 0 to 40, doubled about its top edge
    top.mode = BufferLine::RenderLineMode::doubledTop;
    top.pivotY = 40;
    top.clip = PixelRect{0, 0, 200, 40};
    out.clear();
    RowDecorationCells::appendSegments(0, 10, 30, 2, Qt::white, UnderlineStyle::single, 1, top,
                                       out); // 29…31 → 18…22
    RowDecorationCells::appendSegments(0, 10, 10, 2, Qt::white, UnderlineStyle::single, 1, top,
                                       out); // 9…11 → −22…−18: outside the row
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].position[1], 18);
    EXPECT_FLOAT_EQ(out[0].size[1], 4);
    EXPECT_FLOAT_EQ(out[0].size[0], 20);
}

// The link highlight arrives as a dashed own style over a single encoded one: drawn dashed.
TEST(RowDecorationCells, OwnUnderlineStyleWinsOverTheEncodedOne) {
    RowDecorationPlacement placement;
    placement.cellWidth = 40;
    placement.baseline = 10;
    placement.viewHeightPx = 20;
    placement.normalFont = {2, 1, 5};
    TextRunStyle style;
    style.underlineStyle = int(UnderlineStyle::dashed);
    style.underlineMask = 1;
    std::vector<ColorCell> out;
    RowDecorationCells::appendRun(style, 0, 1, 1, placement.normalFont, placement,
                                  RowQuadGeometry{}, out);
    EXPECT_EQ(out.size(), 10u); // 2 px dashes every 4 px over 40 px
}

} // namespace
