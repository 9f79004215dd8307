#include "editor/video/PendingPNG.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

QImage picture() {
    QImage image(96, 54, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff306090);
    for (int x = 0; x < 96; ++x)
        image.setPixel(x, x % 54, 0xffffffff);
    return image;
}

// The bytes come for the picture the encode started from, and only for it: the same pixels in
// another image (a copy) or no picture get none, and a second take gets none.
TEST(PendingPNG, TheBytesComeForThePictureTheEncodeStartedFrom) {
    const QImage p = picture();
    PendingPNG encode = PendingPNG::start(p);
    EXPECT_TRUE(encode.pending());
    const std::optional<QByteArray> bytes = encode.take(p);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QImage::fromData(*bytes).convertToFormat(p.format()), p);
    EXPECT_FALSE(encode.pending());
    EXPECT_FALSE(encode.take(p)) << "taken already";

    const struct {
        const char *name;
        QImage asked;
    } others[] = {{"a copy", p.copy()}, {"no picture", QImage()}};
    for (const auto &c : others) {
        PendingPNG other = PendingPNG::start(p);
        EXPECT_FALSE(other.take(c.asked)) << c.name;
        EXPECT_FALSE(other.pending()) << c.name;
    }
    EXPECT_FALSE(PendingPNG().take(p)) << "nothing started";
    EXPECT_FALSE(PendingPNG::start(QImage()).pending()) << "nothing to encode";
}

} // namespace
} // namespace pictavo
