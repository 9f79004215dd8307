// A thread's scratch pixels: lent again once the image made over them is gone, never to two
// images at once, and not for images past what it keeps.
#include "imaging/ScratchPixels.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(ScratchPixels, LendsTheSamePixelsOnceTheImageIsGone) {
    ScratchPixels scratch(1 << 20);
    const uchar *first = nullptr;
    {
        QImage a = scratch.image(QSize(60, 40));
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.size(), QSize(60, 40));
        EXPECT_EQ(a.format(), QImage::Format_ARGB32_Premultiplied);
        a.fill(Qt::red);
        first = a.constBits();
        EXPECT_TRUE(scratch.lent());
        const QImage copy = a; // a copy holds the pixels too
        a = QImage();
        EXPECT_TRUE(scratch.lent());
    }
    EXPECT_FALSE(scratch.lent());
    // A smaller image, and then a larger one, of the same pixels while they suffice.
    QImage b = scratch.image(QSize(30, 30), QImage::Format_ARGB32);
    EXPECT_EQ(b.constBits(), first);
    EXPECT_EQ(b.format(), QImage::Format_ARGB32);
    b = QImage();
    QImage c = scratch.image(QSize(100, 100));
    ASSERT_FALSE(c.isNull());
    c.fill(Qt::blue); // the grown pixels are all writable
    EXPECT_EQ(c.pixel(99, 99), QColor(Qt::blue).rgba());
}

TEST(ScratchPixels, MakesImagesOfTheirOwnWhenItCannotLend) {
    ScratchPixels scratch(40'000); // 10,000 pixels
    QImage lent = scratch.image(QSize(50, 50));
    struct Case {
        const char *name;
        QSize size;
        QImage::Format format;
        bool null;
    };
    const Case cases[] = {
        {"asked while lent out", QSize(50, 50), QImage::Format_ARGB32_Premultiplied, false},
        {"past what it keeps", QSize(200, 60), QImage::Format_ARGB32_Premultiplied, false},
        {"an empty size", QSize(0, 10), QImage::Format_ARGB32_Premultiplied, true},
        {"not a 32-bit format", QSize(10, 10), QImage::Format_Alpha8, true},
    };
    for (const Case &c : cases) {
        QImage other = scratch.image(c.size, c.format);
        EXPECT_EQ(other.isNull(), c.null) << c.name;
        if (c.null)
            continue;
        EXPECT_EQ(other.size(), c.size) << c.name;
        EXPECT_NE(other.constBits(), lent.constBits()) << c.name;
        other.fill(Qt::green); // its own pixels: the lent image keeps its own
    }
    lent.fill(Qt::black);
    EXPECT_EQ(lent.pixel(0, 0), QColor(Qt::black).rgba());
    lent = QImage();
    // Past what it keeps, even when free.
    const QImage big = scratch.image(QSize(200, 60));
    EXPECT_FALSE(scratch.lent());
    EXPECT_FALSE(big.isNull());
}
