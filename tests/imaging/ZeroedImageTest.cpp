#include "imaging/ZeroedImage.h"

#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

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
        {{1023, 1023}, QImage::Format_ARGB32_Premultiplied}, // just under 4 MB
        {{1024, 1024}, QImage::Format_ARGB32_Premultiplied}, // exactly 4 MB
        {{8195, 4097}, QImage::Format_Grayscale8},           // mapped, rows padded to 8196
        {{3001, 3003}, QImage::Format_ARGB32_Premultiplied}, // mapped, not whole 4 KB pages
        {{4096, 2560}, QImage::Format_ARGB32_Premultiplied}, // mapped, exactly 20 2 MB pages
        {{3500, 3500}, QImage::Format_RGB888},               // mapped, 24-bit rows padded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << " format " << int(c.format));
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

namespace {

// Page faults this process took so far.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void writeEveryByte(QImage &image, uchar value) {
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y), value, std::size_t(image.bytesPerLine()));
}

} // namespace

// A filter applied again to a 4K picture makes a result of the same size each time: the memory
// of the one let go is written again, with no page of it faulted in afresh (a fresh mapping
// takes a fault and the kernel's clearing for every page, which made a 5 ms median take 20 ms).
// A clear image is never served from that memory, and what is kept stays within its limit.
TEST(ZeroedImage, WrittenImagesReuseTheMemoryOfOnesLetGoAndClearOnesNever) {
    const QSize k4(3840, 2160);
    const uchar *firstBits = nullptr;
    {
        QImage first = writtenImage(k4);
        ASSERT_FALSE(first.isNull());
        writeEveryByte(first, 0xAB);
        firstBits = first.constBits();
    }
    QImage again = writtenImage(k4);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.constBits(), firstBits);
    const long before = minorFaults();
    writeEveryByte(again, 0xCD);
    EXPECT_LT(minorFaults() - before, 8);

    // Another size a quarter larger or more is not served from a smaller mapping, nor a much
    // smaller one from a large mapping.
    again = QImage();
    EXPECT_NE(writtenImage(QSize(3840, 2880)).constBits(), firstBits);
    EXPECT_NE(writtenImage(QSize(1600, 1000)).constBits(), firstBits);

    // A dirty mapping let go is never handed out as a clear image.
    EXPECT_TRUE(allZero(zeroedImage(k4)));

    // Letting go of many large images keeps no more than the limit.
    std::vector<QImage> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(writtenImage(QSize(4096, 2048 + 64 * i)));
    many.clear();
    EXPECT_LE(zeroed_image_detail::KeptMappings::shared().bytes(),
              zeroed_image_detail::KeptMappings::keptAtMost);
    EXPECT_GT(zeroed_image_detail::KeptMappings::shared().bytes(), 0u);
}
