#pragma once

#include "terminal/buffer/BufferLine.h"
#include "terminal/view/gpu/GpuCellRecords.h"

#include <QColor>
#include <optional>

namespace pictavo::term {

// A rectangle in drawable pixels (y upwards), minimum and maximum corners.
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelRect &) const = default;
};

// Normalised texture coordinates at the minimum and maximum corners of a quad.
struct TexRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool operator==(const TexRect &) const = default;
};

// How one row's quads are placed: double-width rows stretch about x = 0, double-height halves
// about the pivot (the row's top edge for the top half, its bottom edge for the bottom half) and
// are clipped to the row, so that each half shows its half of the doubled glyph.
struct RowQuadGeometry {
    using Mode = BufferLine::RenderLineMode;
    Mode mode = Mode::single;
    double pivotY = 0;
    std::optional<PixelRect> clip;

    PixelRect transform(double x0, double y0, double x1, double y1) const;
    // Nothing when clipped away (or empty while clipping); texture coordinates follow the cut.
    std::optional<std::pair<PixelRect, TexRect>> clipTextured(const PixelRect &rect,
                                                              const TexRect &tex) const;
    std::optional<PixelRect> clipped(const PixelRect &rect) const;
};

// Straight sRGB red, green, blue, alpha.
void storeColor(const QColor &color, float (&out)[4]);
TextCell textCell(const PixelRect &rect, const TexRect &tex, const QColor &color);
ColorCell colorCell(const PixelRect &rect, const QColor &color);

} // namespace pictavo::term
