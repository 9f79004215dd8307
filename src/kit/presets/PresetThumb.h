#pragma once

#include "document/GradientSpec.h"
#include "document/MeshSpec.h"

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

// What the preset's background number stands for in the user's gradient lists now. Reading the
// lists is main-thread work; a picture drawn with the answer may be drawn on any thread.
struct Backdrop {
    MeshSpec mesh;
    GradientSpec linear;
    bool operator==(const Backdrop &) const = default;
};
Backdrop backdrop(const FramingPreset &preset);

// The picture at `size` points (one pixel per point), clipped to a 9-point rounded rectangle.
// With `blank` only the background is drawn.
QImage render(const FramingPreset &preset, QSizeF size, bool blank);
// The same picture over a backdrop resolved before; safe on any thread.
QImage render(const FramingPreset &preset, const Backdrop &backdrop, QSizeF size, bool blank);

} // namespace PresetThumb
} // namespace pictavo
