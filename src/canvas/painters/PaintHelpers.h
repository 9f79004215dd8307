#pragma once

#include <array>

class QImage;
class QPainter;
class QRectF;

namespace pictavo {

// Small drawing steps that the painters, the card and the renderer share.
namespace PaintHelpers {

// The raster image `p` draws into; none for any other device.
QImage *rasterDevice(QPainter &p);

// `image` scaled to cover `rect` with its aspect kept, centred, clipped to `rect`.
void drawAspectFill(QPainter &p, const QImage &image, const QRectF &rect);

// Brightens (amount > 0) or darkens (< 0) what lies under `rect` by |amount|. Darkening
// changes the pixels of a raster device directly (Qt has no plus-darker mode); on any other
// device it draws nothing.
void applyBrightnessOverlay(QPainter &p, double amount, const QRectF &rect);

// Squares of `unit` points aligned to device pixels, from a tile made once per size.
void drawDeviceAlignedChecker(QPainter &p, const QRectF &rect, double unit, double light,
                              double dark);

// Linear light of each 8-bit sRGB code.
const std::array<float, 256> &srgbToLinearLUT();

} // namespace PaintHelpers
} // namespace pictavo
