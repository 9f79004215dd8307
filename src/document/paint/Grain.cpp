/*
 * Lays a repeating noise tile over whatever the painter can currently see. The tile is computed
 * once from a fixed seed and then shared by every draw, so the speckle does not change between
 * calls. A draw takes only the phase of the pattern from its rectangle; the filled area comes from
 * the painter's clip.
 */
#include "document/paint/Grain.h"

#include "document/paint/PaintArea.h"
#include "platform/DebugLog.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictavo {

namespace {

QImage makeTile() {
    QImage tile(Grain::tileSize, Grain::tileSize, QImage::Format_RGBA8888_Premultiplied);
    // The pixel loop writes four bytes per pixel, so a null image or an unexpected row length
    // stops here.
    if (tile.isNull() || tile.bytesPerLine() != Grain::tileSize * 4) {
        DebugLog::log("Grain: the noise tile could not be made; grain draws nothing");
        return {};
    }
    constexpr std::uint64_t M = 0x5851F42D4C957F2DULL, C = 0x14057B7EF767814FULL;
    std::uint64_t z = 0x9E3779B97F4A7C15ULL;
    for (int y = 0; y < Grain::tileSize; ++y) {
        uchar *row = tile.scanLine(y);
        for (int x = 0; x < Grain::tileSize; ++x) {
            const std::uint64_t z1 = z * M + C;
            const std::uint64_t z2 = z1 * M + C;
            z = z2;
            // The low bits of such a generator repeat with short periods, so the values are taken
            // from bit 33 upwards. The mask keeps alpha within 0...63.
            const std::uint32_t a = std::uint32_t((z1 >> 33) & 63u);
            const bool white = ((z2 >> 33) & 1u) != 0;
            // Integer form of 255·a/255: a = 63 gives 264253185 >> 22 = 63. Premultiplied channels
            // must not exceed alpha, and the product still fits 32 bits.
            const uchar v = white ? uchar((255u * a * 16449u) >> 22) : 0;
            uchar *px = row + 4 * x;
            px[0] = px[1] = px[2] = v;
            px[3] = uchar(a);
        }
    }
    return tile;
}

} // namespace

const QImage &Grain::grainTile() {
    // A null tile is kept too, so a failed attempt is not repeated.
    static const QImage tile = makeTile();
    return tile;
}

void Grain::drawGrain(QPainter &painter, double intensity, const QRectF &rect) {
    const double a = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
    if (a <= 0.001 || !painter.isActive())
        return;
    const QImage &tile = grainTile();
    if (tile.isNull())
        return;
    const QRectF area = paintArea::visible(painter);
    if (area.isEmpty())
        return;
    painter.save();
    painter.setOpacity(a);
    QBrush brush(tile);
    // The phase: one tile starts at the rectangle's origin (a non-finite origin keeps 0).
    const double ox = std::isfinite(rect.x()) ? rect.x() : 0.0;
    const double oy = std::isfinite(rect.y()) ? rect.y() : 0.0;
    // The pattern repeats every 128, so the remainder gives the same phase with a small offset: an
    // origin at x = 300 shifts by 44, and tiles start at 44, 172 and 300.
    brush.setTransform(QTransform::fromTranslate(std::fmod(ox, tileSize), std::fmod(oy, tileSize)));
    painter.fillRect(area, brush);
    painter.restore();
}

} // namespace pictavo
