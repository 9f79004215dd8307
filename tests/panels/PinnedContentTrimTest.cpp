#include "panels/PinnedContentTrim.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A 40 x 30 picture, transparent but for a box of `alpha` at (5, 4)-(24, 19) inclusive.
QImage trimSample(int alpha, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(5, 4, 20, 16), QColor(200, 40, 40, alpha));
    p.end();
    return image.convertToFormat(format);
}

TEST(PinnedContentTrim, MarginsBelowAlphaEightAreCut) {
    struct Case {
        int alpha;
        QSize trimmed;
    };
    const Case cases[] = {{255, {20, 16}}, {8, {20, 16}}, {7, {40, 30}}, {0, {40, 30}}};
    for (const Case &c : cases) {
        const PinnedContentTrim::Trimmed t =
            PinnedContentTrim::trimTransparentMargins(trimSample(c.alpha), QSizeF(20, 15));
        EXPECT_EQ(t.image.size(), c.trimmed) << "alpha " << c.alpha;
    }
}

TEST(PinnedContentTrim, ThePointSizeShrinksWithThePixels) {
    const PinnedContentTrim::Trimmed t =
        PinnedContentTrim::trimTransparentMargins(trimSample(255), QSizeF(20, 15));
    EXPECT_DOUBLE_EQ(t.pointSize.width(), 10);
    EXPECT_DOUBLE_EQ(t.pointSize.height(), 8);
    // The crop holds exactly the visible box.
    EXPECT_EQ(t.image.pixelColor(0, 0).alpha(), 255);
    EXPECT_EQ(t.image.pixelColor(19, 15).alpha(), 255);
}

TEST(PinnedContentTrim, AlphaSevenOnTheBorderCountsAsTransparent) {
    QImage image = trimSample(255);
    // A faint row along the top and a faint dot at the bottom-right corner.
    for (int x = 0; x < 40; ++x)
        image.setPixelColor(x, 0, QColor(0, 0, 0, 7));
    image.setPixelColor(39, 29, QColor(0, 0, 0, 8));
    const std::optional<QRect> box = PinnedContentTrim::visibleBox(image);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, QRect(QPoint(5, 4), QPoint(39, 29)));
}

TEST(PinnedContentTrim, PicturesThatCannotBeTrimmedComeBackWhole) {
    QImage full(16, 12, QImage::Format_ARGB32_Premultiplied);
    full.fill(QColor(10, 20, 30, 128)); // visible up to every border
    QImage opaqueRgb(16, 12, QImage::Format_RGB32);
    opaqueRgb.fill(Qt::black); // no alpha at all, even though black
    QImage clear(16, 12, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (const QImage &image : {full, opaqueRgb, clear}) {
        const PinnedContentTrim::Trimmed t =
            PinnedContentTrim::trimTransparentMargins(image, QSizeF(8, 6));
        EXPECT_EQ(t.image.size(), image.size());
        EXPECT_EQ(t.pointSize, QSizeF(8, 6));
    }
    EXPECT_FALSE(PinnedContentTrim::visibleBox(clear));
    // A point height of zero is left alone.
    EXPECT_EQ(
        PinnedContentTrim::trimTransparentMargins(trimSample(255), QSizeF(20, 0)).image.size(),
        QSize(40, 30));
}

TEST(PinnedContentTrim, OtherPixelFormatsAreReadByTheirAlpha) {
    for (QImage::Format f :
         {QImage::Format_RGBA8888, QImage::Format_ARGB32, QImage::Format_RGBA64_Premultiplied}) {
        EXPECT_EQ(PinnedContentTrim::trimTransparentMargins(trimSample(255, f), QSizeF(40, 30))
                      .image.size(),
                  QSize(20, 16))
            << f;
    }
}

} // namespace
