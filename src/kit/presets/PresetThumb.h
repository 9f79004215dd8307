#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

namespace pictavo {

struct FramingPreset;

// A schematic picture of a framing preset: its background, and on it a stylised screenshot
// card with the preset's margin, corners, shadow and window or device frame, filled with
// placeholder lines. It never shows a real capture, so every document gets the same picture.
namespace PresetThumb {

// The card's rectangle and corner radius in the image's y-up coordinates (origin bottom left).
struct CardGeometry {
    QRectF card;
    double radius = 0;
};
CardGeometry cardGeometry(const FramingPreset &preset, QSizeF size);

// The picture at `size` points (one pixel per point), clipped to a 9-point rounded rectangle.
// With `blank` only the background is drawn.
QImage render(const FramingPreset &preset, QSizeF size, bool blank);

} // namespace PresetThumb
} // namespace pictavo
