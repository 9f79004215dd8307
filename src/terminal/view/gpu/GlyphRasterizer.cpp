/*
 * Draws one glyph into a temporary image just large enough for its scaled bounds, then copies the
 * pixels into a tightly packed bitmap. The bounds are widened to whole device pixels first, and
 * that same rounded corner sets both the pen position in the image and the bearing, so the two
 * must change together.
 */
#include "terminal/view/gpu/GlyphRasterizer.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QtGlobal>
#include <cmath>
#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "premultiplied ARGB32 is read as B, G, R, A bytes");

namespace pictavo::term {

std::optional<GlyphBitmap> GlyphRasterizer::rasterize(const QRawFont &font, quint32 glyph,
                                                      double scale, double stretchX) {
    // Written as negated comparisons so that NaN is refused too.
    if (!font.isValid() || !(scale > 0) || !(stretchX > 0))
        return std::nullopt;
    // y down, relative to the pen on the baseline, in device pixels
    const QRectF points = font.boundingRect(glyph);
    const QRectF box(points.left() * scale * stretchX, points.top() * scale,
                     points.width() * scale * stretchX, points.height() * scale);
    if (!(box.width() > 0) || !(box.height() > 0))
        return std::nullopt;
    // Rounding outwards keeps partly covered edge pixels. A box from -9.5 to 0.25 vertically gives
    // top -10 and height 11, and so a bearing of -1: the bitmap reaches one pixel below the
    // baseline.
    const double left = std::floor(box.left());
    const double top = std::floor(box.top());
    const auto width = static_cast<std::int64_t>(std::ceil(box.right()) - left);
    const auto height = static_cast<std::int64_t>(std::ceil(box.bottom()) - top);
    if (width <= 0 || height <= 0)
        return std::nullopt;

    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    {
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({glyph});
        // The painter multiplies by stretch and scale again: left -3 with both at 2 gives 0.75
        // here and pixel 3 in the image.
        run.setPositions({QPointF(-left / (scale * stretchX), -top / scale)});
        // The enclosing scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        if (stretchX != 1)
            painter.scale(stretchX, 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // White makes B, G and R equal in ordinary glyphs, which the colour test below relies on.
        painter.setPen(Qt::white);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }

    GlyphBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bearing = QPointF(left, -(top + double(height)));
    bitmap.pixels.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < image.height(); ++y) {
        // Premultiplied ARGB32 is B, G, R, A in memory on little-endian machines.
        const uchar *row = image.constScanLine(y);
        std::uint8_t *target = bitmap.pixels.data() + std::size_t(y) * std::size_t(width) * 4;
        std::memcpy(target, row, std::size_t(width) * 4);
        for (std::int64_t x = 0; x < width && !bitmap.isColor; ++x) {
            const uchar *p = row + x * 4;
            bitmap.isColor = p[0] != p[1] || p[1] != p[2];
        }
    }
    return bitmap;
}

} // namespace pictavo::term
