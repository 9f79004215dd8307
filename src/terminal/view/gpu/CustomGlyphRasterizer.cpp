/*
 * Renders one box-drawing or block-element character into a tightly packed bitmap the size of a
 * cell. Characters that neither renderer covers and unusable sizes give nothing; the rest are
 * painted into a temporary image whose rows are then copied out.
 */
#include "terminal/view/gpu/CustomGlyphRasterizer.h"

#include "terminal/view/draw/BlockElementMapping.h"
#include "terminal/view/draw/BoxDrawingRenderer.h"
#include "terminal/view/draw/RunDecorations.h"

#include <QImage>
#include <QPainter>
#include <cstring>

namespace pictavo::term {

std::optional<GlyphBitmap> CustomGlyphRasterizer::rasterize(char32_t codePoint, int cellWidthPx,
                                                            int cellHeightPx, double scale,
                                                            int baseThicknessPx, bool antiAlias) {
    const bool box = BoxDrawingRenderer::handles(codePoint);
    if (!box && !BlockElementMapping::find(codePoint))
        return std::nullopt;
    // Written as `!(scale > 0)` so that NaN is turned away too; the scale divides the cell size
    // below.
    if (cellWidthPx <= 0 || cellHeightPx <= 0 || !(scale > 0))
        return std::nullopt;

    QImage image(cellWidthPx, cellHeightPx, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    // With this ratio set the painter works in logical units, so the cell is given in them: 20
    // pixels at scale 2 are 10 units.
    image.setDevicePixelRatio(scale);
    const QSizeF cell(double(cellWidthPx) / scale, double(cellHeightPx) / scale);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        if (box) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            BoxDrawingRenderer::draw(codePoint, painter, QPointF(0, 0), cell, scale, Qt::white,
                                     baseThicknessPx);
        } else {
            const CustomGlyphItem item{0, 1, codePoint, QColor(Qt::white)};
            RunDecorations::drawBlockElements(painter, {item}, QPointF(0, 0), cell, scale,
                                              antiAlias);
        }
    }

    GlyphBitmap bitmap;
    bitmap.width = cellWidthPx;
    bitmap.height = cellHeightPx;
    // Widened before multiplying, so that the product is not computed in `int`.
    bitmap.pixels.resize(std::size_t(cellWidthPx) * std::size_t(cellHeightPx) * 4);
    for (int y = 0; y < cellHeightPx; ++y)
        std::memcpy(bitmap.pixels.data() + std::size_t(y) * std::size_t(cellWidthPx) * 4,
                    image.constScanLine(y), std::size_t(cellWidthPx) * 4);
    return bitmap;
}

} // namespace pictavo::term
