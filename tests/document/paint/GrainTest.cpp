#include "document/paint/Grain.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(Grain, TileBytesAreFixedByTheGenerator) {
    const QImage &tile = Grain::grainTile();
    ASSERT_FALSE(tile.isNull());
    ASSERT_EQ(tile.size(), QSize(128, 128));
    ASSERT_EQ(tile.bytesPerLine(), 512);
    ASSERT_EQ(tile.format(), QImage::Format_RGBA8888_Premultiplied);
    // The digest comes from an independent script of the same recurrence, not from this code.
    const QByteArray bytes(reinterpret_cast<const char *>(tile.constBits()), 128 * 512);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
              "38732801a03ee7ef038a0981efc2fdc219557d4980c5287e09cced54a564a546");
    // The first pixels from the seed by hand: black at alpha 16, then premultiplied white.
    const uchar *p = tile.constBits();
    EXPECT_EQ(std::vector<int>(p, p + 12),
              (std::vector<int>{0, 0, 0, 16, 37, 37, 37, 37, 42, 42, 42, 42}));
    int maxAlpha = 0;
    for (int i = 0; i < 128 * 128; ++i)
        maxAlpha = std::max<int>(maxAlpha, p[4 * i + 3]);
    EXPECT_EQ(maxAlpha, 63);
    EXPECT_EQ(&Grain::grainTile(), &tile); // made once
}

TEST(Grain, TilesFromTheRectangleOriginAtTheIntensity) {
    QImage target(300, 200, QImage::Format_RGBA8888_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        Grain::drawGrain(p, 1.0, QRectF(5, 7, 10, 10));
    }
    const QImage &tile = Grain::grainTile();
    // Drawn over the whole visible area, one tile starting at (5, 7), repeating every 128.
    for (auto [x, y] : {std::pair{0, 0}, {3, 2}, {127, 127}, {60, 90}})
        for (auto [ox, oy] : {std::pair{5, 7}, {5 + 128, 7}, {5 + 128, 7 + 128}}) {
            const int tx = x + ox, ty = y + oy;
            if (tx < 300 && ty < 200) {
                EXPECT_EQ(target.pixel(tx, ty), tile.pixel(x, y)) << tx << "," << ty;
            }
        }
    EXPECT_EQ(target.pixel(4, 6), tile.pixel(127, 127)); // the tile before wraps in

    // Half intensity: alpha halves (to within rounding); 0.001 and below draw nothing.
    QImage half(128, 128, QImage::Format_RGBA8888_Premultiplied);
    half.fill(Qt::transparent);
    QImage none(128, 128, QImage::Format_RGBA8888_Premultiplied);
    none.fill(Qt::transparent);
    {
        QPainter p(&half);
        Grain::drawGrain(p, 0.5, QRectF(0, 0, 1, 1));
        QPainter q(&none);
        Grain::drawGrain(q, 0.001, QRectF(0, 0, 1, 1));
    }
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {50, 50}})
        EXPECT_NEAR(qAlpha(half.pixel(x, y)), qAlpha(tile.pixel(x, y)) / 2.0, 1.0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(qAlpha(none.pixel(x, y)), 0);
}
