#include "terminal/view/draw/BoxDrawingRenderer.h"
#include "terminal/view/draw/BlockElementMapping.h"
#include "terminal/view/draw/BoxLineArms.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// One or more cells drawn side by side in white on transparent, at the given device-pixel size.
QImage drawCells(const std::vector<char32_t> &codePoints, int widthPx, int heightPx,
                 double scale = 1, int baseThickness = 1) {
    QImage image(widthPx * int(codePoints.size()), heightPx, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    for (std::size_t i = 0; i < codePoints.size(); ++i)
        BoxDrawingRenderer::draw(codePoints[i], p, QPointF(i * widthPx / scale, 0),
                                 QSizeF(widthPx / scale, heightPx / scale), scale, Qt::white,
                                 baseThickness);
    return image;
}

int alphaAt(const QImage &image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// The rows (or columns) of a line through the image that are painted.
std::vector<int> paintedRowsAt(const QImage &image, int x) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (alphaAt(image, x, y) > 0)
            rows.push_back(y);
    return rows;
}
std::vector<int> paintedColumnsAt(const QImage &image, int y) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (alphaAt(image, x, y) > 0)
            columns.push_back(x);
    return columns;
}

// Runs of consecutive painted pixels along a row: (start, length).
std::vector<std::pair<int, int>> runsAlongRow(const QImage &image, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (alphaAt(image, x, y) == 0)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

TEST(BoxLineArms, WeightsComeFromTheCharacterNames) {
    using A = ArmWeight;
    struct Case {
        char32_t codePoint;
        BoxLineArms arms; // up, right, down, left
    };
    const Case cases[] = {
        {0x2500, {A::none, A::light, A::none, A::light}},
        {0x2503, {A::heavy, A::none, A::heavy, A::none}},
        {0x250F, {A::none, A::heavy, A::heavy, A::none}},   // HEAVY DOWN AND RIGHT
        {0x251E, {A::heavy, A::light, A::light, A::none}},  // UP HEAVY AND RIGHT DOWN LIGHT
        {0x2541, {A::light, A::light, A::heavy, A::light}}, // DOWN HEAVY AND UP HORIZONTAL LIGHT
        {0x2552, {A::none, A::double_, A::light, A::none}},
        {0x256C, {A::double_, A::double_, A::double_, A::double_}},
        {0x2574, {A::none, A::none, A::none, A::light}},
        {0x257D, {A::light, A::none, A::heavy, A::none}},
    };
    for (const auto &c : cases) {
        const auto arms = BoxLineArms::of(c.codePoint);
        ASSERT_TRUE(arms) << std::hex << unsigned(c.codePoint);
        EXPECT_EQ(arms->packed(), c.arms.packed()) << std::hex << unsigned(c.codePoint);
    }
    // Dashes, arcs and characters outside the range have no arms.
    EXPECT_FALSE(BoxLineArms::of(0x2504));
    EXPECT_FALSE(BoxLineArms::of(0x256D));
    EXPECT_FALSE(BoxLineArms::of(U'A'));
    EXPECT_FALSE(BoxLineArms::fromName("LIGHT ARC DOWN AND RIGHT"));
}

TEST(BoxLineArms, EveryLineCharacterHasArms) {
    int count = 0;
    for (char32_t c = 0x2500; c <= 0x257F; ++c)
        if (BoxLineArms::of(c))
            ++count;
    // 4 + 64 + 29 + 12 line characters.
    EXPECT_EQ(count, 109);
}

TEST(BoxDrawingRenderer, HorizontalAndVerticalLinesJoinAcrossCellEdges) {
    const QImage row = drawCells({0x2500, 0x2500, 0x253C}, 9, 18);
    // One unbroken horizontal stroke across all three cells at the same rows.
    const int y = paintedRowsAt(row, 0).front();
    EXPECT_EQ(paintedColumnsAt(row, y).size(), std::size_t(27));
    EXPECT_EQ(paintedRowsAt(row, 8), paintedRowsAt(row, 9));

    const QImage column = drawCells({0x2502}, 9, 18);
    EXPECT_EQ(paintedRowsAt(column, 4).size(), std::size_t(18));
    EXPECT_EQ(paintedColumnsAt(column, 0), paintedColumnsAt(column, 17));
}

TEST(BoxDrawingRenderer, TeeRightArmStartsAtTheVerticalStrokesRightEdge) {
    const QImage image = drawCells({0x251C}, 10, 20, 1, 2);
    const auto vertical = paintedColumnsAt(image, 0); // the top row holds only the vertical stroke
    ASSERT_EQ(vertical.size(), std::size_t(2));
    const int strokeRow = paintedRowsAt(image, 9).front();
    const auto armRows = paintedRowsAt(image, 9);
    ASSERT_EQ(armRows.size(), std::size_t(2));
    // Along the arm's rows: the vertical stroke, then the arm from its right edge to the cell's.
    EXPECT_EQ(runsAlongRow(image, strokeRow),
              (std::vector<std::pair<int, int>>{{vertical.front(), 10 - vertical.front()}}));
    EXPECT_EQ(vertical.back() + 1, 6);
}

TEST(BoxDrawingRenderer, DoubleLineIsTwoStrokesOneThicknessApart) {
    for (int thickness : {1, 2, 3}) {
        const QImage image = drawCells({0x2550}, 12, 24, 1, thickness);
        const auto rows = paintedRowsAt(image, 6);
        ASSERT_EQ(rows.size(), std::size_t(2 * thickness)) << thickness;
        // Outer stroke ends where the light stroke would start; the gap is one thickness.
        const int lightTop = (24 - thickness) / 2;
        EXPECT_EQ(rows.front(), lightTop - thickness);
        EXPECT_EQ(rows[thickness - 1], lightTop - 1);
        EXPECT_EQ(rows[thickness], lightTop + thickness);
    }
}

TEST(BoxDrawingRenderer, DashesFallBackToASolidLineInNarrowCells) {
    struct Case {
        char32_t codePoint;
        int width;
        std::size_t dashes;
    };
    const Case cases[] = {
        {0x254C, 4, 2}, {0x254C, 8, 2}, {0x254C, 3, 1}, {0x2504, 6, 3},
        {0x2504, 5, 1}, {0x2508, 8, 4}, {0x2508, 7, 1},
    };
    for (const auto &c : cases) {
        const QImage image = drawCells({c.codePoint}, c.width, 16);
        const int y = (16 - 1) / 2;
        const auto runs = runsAlongRow(image, y);
        EXPECT_EQ(runs.size(), c.dashes)
            << std::hex << unsigned(c.codePoint) << " width " << std::dec << c.width;
        if (c.dashes == 1) { // the fallback spans the whole cell
            EXPECT_EQ(runs.front(), (std::pair<int, int>{0, c.width}));
        }
    }
}

TEST(BoxDrawingRenderer, DashRemainderLengthensTheFirstDashes) {
    // 3 dashes in 20 pixels: gap min(20/6, 4) = 3, 11 pixels left = 3 + 3 + 3 and 2 over.
    const QImage image = drawCells({0x2504}, 20, 16);
    EXPECT_EQ(runsAlongRow(image, 7), (std::vector<std::pair<int, int>>{{1, 4}, {8, 4}, {15, 3}}));
}

TEST(BoxDrawingRenderer, ArcRadiusIsThreeTenthsOfTheSide) {
    // U+256D in a 20-pixel square cell: the light strokes are centred at 9.5, so the ring of
    // radius 0.3 × 20 = 6 is centred at (15.5, 15.5), joined to stubs that reach the bottom and
    // right edges.
    const QImage image = drawCells({0x256D}, 20, 20);
    const int stroke = 9;
    EXPECT_EQ(paintedRowsAt(image, stroke).back(), 19);
    EXPECT_EQ(paintedColumnsAt(image, stroke).back(), 19);
    // The ring's middle lies r/√2 from its centre, towards the top left: (11.3, 11.3). A larger
    // radius (the half cell) would put it at (8.8, 8.8).
    EXPECT_GT(alphaAt(image, 11, 11), 128);
    EXPECT_EQ(alphaAt(image, 8, 8), 0);
    // Nothing above the arc on the vertical stroke nor left of it on the horizontal one.
    EXPECT_LT(paintedRowsAt(image, stroke).front(), 16);
    EXPECT_GE(paintedRowsAt(image, stroke).front(), 12);
    EXPECT_EQ(alphaAt(image, 2, 2), 0);
}

TEST(BoxDrawingRenderer, DiagonalsAndPowerline) {
    const QImage cross = drawCells({0x2573}, 16, 16);
    EXPECT_GT(alphaAt(cross, 1, 1), 0);  // upper left to lower right
    EXPECT_GT(alphaAt(cross, 14, 1), 0); // upper right to lower left
    EXPECT_GT(alphaAt(cross, 8, 8), 0);
    EXPECT_EQ(alphaAt(cross, 8, 1), 0);

    // U+E0B4 bulges from the left edge to the right edge at mid-height.
    const QImage half = drawCells({0xE0B4}, 10, 20);
    EXPECT_GT(alphaAt(half, 9, 10), 200);
    EXPECT_EQ(alphaAt(half, 0, 10), 255);
    EXPECT_EQ(alphaAt(half, 9, 0), 0);
    const QImage triangle = drawCells({0xE0B0}, 10, 20);
    EXPECT_EQ(alphaAt(triangle, 1, 10), 255);
    EXPECT_EQ(alphaAt(triangle, 9, 2), 0);
    EXPECT_EQ(alphaAt(drawCells({U'A'}, 10, 20), 5, 10), 0);
}

TEST(BoxDrawingRenderer, TwoColumnItemAtScaleTwo) {
    // Cell width 7.3 points, two columns: round(2 × 14.6) = 29 device pixels of line.
    QImage image(40, 34, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    BoxDrawingRenderer::draw(0x2500, p, QPointF(0, 0), QSizeF(29 / 2.0, 17), 2, Qt::white, 2);
    p.end();
    const int y = paintedRowsAt(image, 0).front();
    EXPECT_EQ(paintedColumnsAt(image, y).size(), std::size_t(29));
}

TEST(BlockElementMapping, TableAndAlphas) {
    EXPECT_EQ(BlockElementMapping::mapping().size(), std::size_t(32));
    const auto *checker = BlockElementMapping::find(0x259A);
    ASSERT_TRUE(checker);
    EXPECT_EQ(*checker, (std::vector<BlockElementRect>{{0, 4, 0, 4}, {4, 8, 4, 8}}));
    EXPECT_EQ(*BlockElementMapping::find(0x2583), (std::vector<BlockElementRect>{{0, 8, 5, 8}}));
    EXPECT_EQ(*BlockElementMapping::find(0x258D), (std::vector<BlockElementRect>{{0, 3, 0, 8}}));
    EXPECT_EQ(BlockElementMapping::find(0x2591)->front().alpha, BlockAlpha::light);
    EXPECT_FALSE(BlockElementMapping::find(0x25A0));
    EXPECT_EQ(blockAlphaFromRaw(0.75), BlockAlpha::dark);
    EXPECT_FALSE(blockAlphaFromRaw(0.6));
}

} // namespace
