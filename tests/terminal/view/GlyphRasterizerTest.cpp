/*
 * Rasterises single glyphs and checks the bitmaps against what QPainter draws for the same font
 * and glyph index. Text is first turned into a glyph index, then the index goes to the rasteriser,
 * whose result is empty when there is nothing to draw. Outline glyphs are compared pixel by pixel
 * on a canvas, the emoji by its colour flag and premultiplied channels.
 */
#include "terminal/view/gpu/GlyphRasterizer.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

QRawFont rasterRawFont(const char *family, double pixelSize) {
    QFont font(family);
    font.setPixelSize(int(pixelSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font);
}

// Falls back to index 0 when the font returns no glyphs for the text.
quint32 rasterGlyphOf(const QRawFont &font, const QString &text) {
    const auto glyphs = font.glyphIndexesForString(text);
    return glyphs.isEmpty() ? 0 : glyphs.front();
}

// The same glyph drawn at a whole-pixel pen on a large canvas: the bitmap must hold all of its
// ink (nothing clipped) at the place its bearing says.
TEST(GlyphRasterizer, BitmapHoldsAllTheInkAtItsBearing) {
    const QRawFont font = rasterRawFont("DejaVu Sans Mono", 17);
    ASSERT_TRUE(font.isValid());
    for (const QString &text : QStringList{"g", "W", "@", "j", "_", QString(QChar(0x2588))}) {
        const quint32 glyph = rasterGlyphOf(font, text);
        const auto bitmap = GlyphRasterizer::rasterize(font, glyph);
        ASSERT_TRUE(bitmap) << text.toStdString();
        EXPECT_FALSE(bitmap->isColor) << text.toStdString();
        ASSERT_EQ(bitmap->pixels.size(), std::size_t(bitmap->width * bitmap->height * 4));

        QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        const QPoint pen(30, 50);
        {
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes({glyph});
            run.setPositions({QPointF(0, 0)});
            QPainter painter(&canvas);
            painter.setPen(Qt::white);
            painter.drawGlyphRun(pen, run);
        }
        const int left = pen.x() + int(bitmap->bearing.x());
        // The bearing's y points up from the baseline to the bitmap's bottom edge, while canvas
        // rows count down. With a bearing of -4 and a height of 14, the top is 50 + 4 - 14 = 40
        // and the last row is 53, below the baseline at 50.
        const int top = pen.y() - int(bitmap->bearing.y()) - int(bitmap->height);
        int mismatches = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const int bx = x - left;
                const int by = y - top;
                const bool inside = bx >= 0 && by >= 0 && bx < bitmap->width && by < bitmap->height;
                const int expected =
                    inside ? bitmap->pixels[std::size_t((by * bitmap->width + bx) * 4 + 3)] : 0;
                // Pixels outside the bitmap are expected to be 0, so ink that the bitmap cut off
                // counts as a mismatch too.
                mismatches += qAlpha(canvas.pixel(x, y)) != expected;
            }
        EXPECT_EQ(mismatches, 0) << text.toStdString();
    }
}

TEST(GlyphRasterizer, BlankGlyphsHaveNoBitmapAndEmojiAreColour) {
    const QRawFont mono = rasterRawFont("DejaVu Sans Mono", 17);
    EXPECT_FALSE(GlyphRasterizer::rasterize(mono, rasterGlyphOf(mono, " ")));
    EXPECT_FALSE(GlyphRasterizer::rasterize(QRawFont(), 1));

    const QRawFont emoji = rasterRawFont("Noto Color Emoji", 32);
    ASSERT_TRUE(emoji.isValid());
    const quint32 grin = rasterGlyphOf(emoji, QString::fromUcs4(U"\U0001F600"));
    // Index 0 is the missing-glyph box, which would not test a colour glyph.
    ASSERT_NE(grin, 0u);
    const auto bitmap = GlyphRasterizer::rasterize(emoji, grin);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(bitmap->isColor);
    // Premultiplied: no channel exceeds its pixel's alpha.
    for (std::size_t i = 0; i < bitmap->pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(bitmap->pixels[i + std::size_t(c)], bitmap->pixels[i + 3]);
}

} // namespace
