// A row's background fills joined where they abut in one colour cover exactly the device pixels
// the separate fills covered: checked pixel for pixel over fractional cell widths, scales and
// offsets, the ones whose edges land on pixel middles among them.
#include "terminal/view/draw/RowBackgroundFills.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

struct Piece {
    int start, end; // columns
    QColor color;
};

// The pieces drawn one fill each (`joined` false) or through the row's fills.
QImage drawRow(const std::vector<Piece> &pieces, double cellWidth, double scale, double offset,
               bool replace, bool joined) {
    QImage image(420, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(9, 9, 9, 255));
    QPainter p(&image);
    p.translate(offset, 0);
    p.scale(scale, scale);
    const double top = 1.25, height = 7.5;
    if (joined) {
        RowBackgroundFills fills(p, top, height, replace);
        for (const Piece &piece : pieces)
            fills.add(cellWidth * piece.start, cellWidth * (piece.end - piece.start), piece.color);
    } else {
        for (const Piece &piece : pieces)
            RowBackgroundFills::fillRect(
                p,
                QRectF(cellWidth * piece.start, top, cellWidth * (piece.end - piece.start), height),
                piece.color, replace);
    }
    return image;
}

TEST(RowBackgroundFills, JoinedFillsCoverThePixelsTheSeparateOnesDid) {
    const QColor grey(30, 30, 30), red(200, 10, 10), glass(40, 120, 200, 100);
    // Runs of one colour, a colour change, a gap, and a translucent run (blended twice where
    // separate fills overlapped would show).
    const std::vector<Piece> pieces = {{0, 3, grey},    {3, 4, grey},   {4, 9, grey},
                                       {9, 10, red},    {10, 12, red},  {12, 13, grey},
                                       {15, 17, grey},  {17, 18, grey}, {18, 20, glass},
                                       {20, 23, glass}, {23, 24, grey}};
    int compared = 0;
    for (const double cellWidth : {7.0, 7.25, 7.5, 8.3, 8.83203125, 9.6, 8.25, 6.6})
        for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0})
            for (const double offset : {0.0, 0.5, 3.0})
                for (const bool replace : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << cellWidth << " at " << scale << " +"
                                                      << offset << (replace ? " replace" : ""));
                    ASSERT_EQ(drawRow(pieces, cellWidth, scale, offset, replace, true),
                              drawRow(pieces, cellWidth, scale, offset, replace, false));
                    ++compared;
                }
    EXPECT_EQ(compared, 8 * 5 * 3 * 2);
}

TEST(RowBackgroundFills, AbuttingFillsOfOneColourBecomeOne) {
    QImage image(200, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.scale(1.5, 1.5);
    {
        RowBackgroundFills fills(p, 0, 4, false);
        for (int c = 0; c < 10; ++c)
            fills.add(8.3 * c, 8.3, QColor(30, 30, 30));
        // Held back until the row ends or the colour changes.
        EXPECT_EQ(image.pixelColor(5, 2), QColor(Qt::black));
        fills.add(83, 8.3, QColor(200, 0, 0));
        EXPECT_EQ(image.pixelColor(5, 2), QColor(30, 30, 30));
        EXPECT_EQ(image.pixelColor(120, 2), QColor(30, 30, 30));
        EXPECT_EQ(image.pixelColor(126, 2), QColor(Qt::black)) << "the red is still held back";
    }
    EXPECT_EQ(image.pixelColor(126, 2), QColor(200, 0, 0));
}

} // namespace
