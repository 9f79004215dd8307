#include "imaging/ZeroedImage.h"

#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Whether every byte of every scan line (the padding up to the 32-bit boundary included) is 0.
bool allZero(const QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            if (row[x] != 0)
                return false;
    }
    return true;
}

} // namespace

// Small images come from the allocator, large ones from their own mapping; both must hold their
// last row whole, start every row on a 32-bit boundary and come clear. Sizes around the 4 MB
// switch and around whole 2 MB pages are where a length rounded the wrong way would cut the
// last rows short.
TEST(ZeroedImage, ComesClearAndHoldsEveryRowWholeOnBothSidesOfTheMappedSize) {
    struct Case {
        QSize size;
        QImage::Format format;
    };
    const Case cases[] = {
        {{1, 1}, QImage::Format_ARGB32_Premultiplied},
        {{3, 5}, QImage::Format_Grayscale8},
        {{1023, 1023}, QImage::Format_ARGB32_Premultiplied},   // just under 4 MB
        {{1024, 1024}, QImage::Format_ARGB32_Premultiplied},   // exactly 4 MB
        {{8195, 4097}, QImage::Format_Grayscale8},             // mapped, rows padded to 8196
        {{3001, 3003}, QImage::Format_ARGB32_Premultiplied},   // mapped, not whole 4 KB pages
        {{4096, 2560}, QImage::Format_ARGB32_Premultiplied},   // mapped, exactly 20 2 MB pages
        {{3500, 3500}, QImage::Format_RGB888},                 // mapped, 24-bit rows padded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " format "
                                        << int(c.format));
        QImage image = zeroedImage(c.size, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.bytesPerLine() % 4, 0);
        EXPECT_GE(image.bytesPerLine(), qsizetype(c.size.width()) * image.depth() / 8);
        EXPECT_TRUE(allZero(image));
        // Every byte is writable (a short mapping faults here) and keeps what was written.
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y), y % 251 + 1, std::size_t(image.bytesPerLine()));
        const int last = image.height() - 1;
        EXPECT_EQ(image.constScanLine(last)[image.bytesPerLine() - 1], uchar(last % 251 + 1));
        EXPECT_EQ(image.constScanLine(0)[0], uchar(1));
    }
}

// The memory lives as long as any copy of the image: a copy taken from a large image reads the
// same pixels after the original is gone, and painting on a shared copy leaves the other alone.
TEST(ZeroedImage, CopiesOutliveTheOriginalAndPaintingDetaches) {
    QImage copy;
    {
        QImage original = zeroedImage(QSize(3000, 3000));
        ASSERT_FALSE(original.isNull());
        QPainter(&original).fillRect(QRect(10, 20, 30, 40), Qt::red);
        copy = original;
        QImage other = original;
        QPainter(&other).fillRect(other.rect(), Qt::blue);
        EXPECT_EQ(original.pixel(0, 0), 0u);
        EXPECT_EQ(other.pixel(0, 0), QColor(Qt::blue).rgba());
    }
    EXPECT_EQ(copy.pixel(15, 25), QColor(Qt::red).rgba());
    EXPECT_EQ(copy.pixel(5, 5), 0u);
    EXPECT_EQ(copy.pixel(2999, 2999), 0u);
}

// Sizes no memory should be asked for, and formats whose rows are not whole bytes, give a null
// image rather than a wrong one.
TEST(ZeroedImage, RefusesEmptyHugeAndSubByteRequests) {
    EXPECT_TRUE(zeroedImage(QSize(0, 10)).isNull());
    EXPECT_TRUE(zeroedImage(QSize(-5, 10)).isNull());
    EXPECT_TRUE(zeroedImage(QSize(2'000'000'000, 2'000'000'000)).isNull());
    EXPECT_TRUE(zeroedImage(QSize(64, 64), QImage::Format_Mono).isNull());
}
