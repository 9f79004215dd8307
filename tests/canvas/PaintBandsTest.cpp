// How a repaint's region is cut into bands of rows for the threads that draw it.
#include "canvas/render/PaintBands.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

std::int64_t areaWithin(const QRegion &region, const QRect &band) {
    std::int64_t n = 0;
    for (const QRect &r : region & band)
        n += std::int64_t(r.width()) * r.height();
    return n;
}

} // namespace

TEST(PaintBands, ConsecutiveFullWidthBandsOfAboutEqualArea) {
    struct Case {
        const char *name;
        QRegion region;
        int count, minRows;
        int bands;
    };
    QRegion apart(QRect(10, 0, 100, 40));
    apart += QRect(300, 500, 50, 80); // the same area, far below
    QRegion wedge;
    for (int k = 0; k < 20; ++k)
        wedge += QRect(0, k * 10, 10 + k * 20, 10); // wider row by row
    const Case cases[] = {
        {"one rect, two threads", QRegion(0, 0, 200, 100), 2, 24, 2},
        {"one rect, four threads", QRegion(5, 7, 300, 400), 4, 24, 4},
        {"too short for a second band", QRegion(0, 0, 300, 47), 2, 24, 1},
        {"short: as many bands as fit", QRegion(0, 0, 300, 75), 4, 24, 3},
        {"one thread", QRegion(0, 0, 300, 400), 1, 24, 1},
        {"two areas far apart", apart, 2, 24, 2},
        {"a wedge", wedge, 3, 10, 3},
    };
    for (const Case &c : cases) {
        const std::vector<QRect> bands = paintBands(c.region, c.count, c.minRows);
        ASSERT_EQ(int(bands.size()), c.bands) << c.name;
        const QRect bounds = c.region.boundingRect();
        EXPECT_EQ(bands.front().top(), bounds.top()) << c.name;
        EXPECT_EQ(bands.back().bottom(), bounds.bottom()) << c.name;
        std::int64_t total = 0;
        for (const QRect &r : c.region)
            total += std::int64_t(r.width()) * r.height();
        for (std::size_t k = 0; k < bands.size(); ++k) {
            EXPECT_EQ(bands[k].left(), bounds.left()) << c.name << " " << k;
            EXPECT_EQ(bands[k].width(), bounds.width()) << c.name << " " << k;
            EXPECT_GE(bands[k].height(), c.minRows) << c.name << " " << k;
            if (k > 0) {
                EXPECT_EQ(bands[k].top(), bands[k - 1].bottom() + 1) << c.name << " " << k;
            }
            // Within a row of the region of the equal share.
            const std::int64_t share = total / std::int64_t(bands.size());
            EXPECT_NEAR(double(areaWithin(c.region, bands[k])), double(share),
                        double(bounds.width()) * 1.01 + 1)
                << c.name << " " << k;
        }
    }
}

// Where the annotations drawn over the region lie, a band holds fewer rows: the bands share
// the region's area and the drawn areas within it, not the area alone.
TEST(PaintBands, BandsShareTheDrawnAreasAsWell) {
    const QRegion region(0, 0, 100, 400);
    struct Case {
        const char *name;
        std::vector<QRect> drawn;
        int firstBandRows; // of two
    };
    const Case cases[] = {
        {"nothing drawn: halves", {}, 200},
        // 100 x 100 drawn three times over the top quarter: rows 0-99 weigh 400 each, the
        // rest 100; half of the 70,000 is passed at row 88.
        {"three drawings over the top quarter",
         {QRect(0, 0, 100, 100), QRect(0, 0, 100, 100), QRect(0, 0, 100, 100)}, 88},
        // Drawn at the bottom and beside the region: only the part within it counts.
        {"a drawing at the bottom, half of it outside",
         {QRect(0, 300, 100, 200), QRect(200, 0, 50, 400)}, 250},
    };
    for (const Case &c : cases) {
        const std::vector<QRect> bands = paintBands(region, 2, 24, c.drawn);
        ASSERT_EQ(bands.size(), 2u) << c.name;
        EXPECT_EQ(bands[0].height(), c.firstBandRows) << c.name;
        EXPECT_EQ(bands[0].top(), 0) << c.name;
        EXPECT_EQ(bands[1].bottom(), 399) << c.name;
    }
}

TEST(PaintBands, NothingToCutNoBand) {
    EXPECT_TRUE(paintBands(QRegion(), 4, 24).empty());
}
