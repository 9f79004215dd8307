#pragma once

class QImage;
class QPainter;
class QRectF;

namespace pictavo {

// Film grain: one shared noise tile, the same in every render and export of every run.
class Grain {
public:
    static constexpr int tileSize = 128;

    // The 128 × 128 tile, RGBA8888 premultiplied (512 bytes per row), made on first use and kept
    // for the life of the process; a null image when it could not be made. Generator: a 64-bit
    // state z starts at 0x9E3779B97F4A7C15; per pixel in row order, z1 = z·M + C, z2 = z1·M + C
    // (M = 0x5851F42D4C957F2D, C = 0x14057B7EF767814F, modulo 2^64), z = z2; alpha A = bits
    // 33...38 of z1; the pixel is premultiplied white (R = G = B = (255·A·16449) >> 22) when bit
    // 33 of z2 is set, else black, so a sparse speckle at alpha at most 63.
    static const QImage &grainTile();

    // Tiles the grain over the painter's visible clip at opacity `intensity` (clamped to
    // 0...1; nothing at or below 0.001), one tile covering (rect.x, rect.y, 128, 128) in the
    // painter's coordinates. Nothing when the painter is not active or the tile is missing.
    static void drawGrain(QPainter &painter, double intensity, const QRectF &rect);
};

} // namespace pictavo
