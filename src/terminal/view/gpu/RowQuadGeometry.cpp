/*
 * Turns a row's rectangles into the records the quads are drawn from. Coordinates are first
 * stretched by `transform` for the line mode, then cut to the row by `clipped` or `clipTextured`,
 * and what is left is packed by `textCell` or `colorCell`. Both packers share one template, so
 * corner, extent and colour are laid out alike.
 */
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <algorithm>

namespace pictavo::term {

PixelRect RowQuadGeometry::transform(double x0, double y0, double x1, double y1) const {
    if (mode != Mode::single) {
        x0 *= 2;
        x1 *= 2;
    }
    // A point keeps twice its distance from the pivot: with the pivot at 100, y from 110 to 120
    // becomes 120 to 140.
    if (mode == Mode::doubledTop || mode == Mode::doubledDown) {
        y0 = pivotY + (y0 - pivotY) * 2;
        y1 = pivotY + (y1 - pivotY) * 2;
    }
    return {float(std::min(x0, x1)), float(std::min(y0, y1)), float(std::max(x0, x1)),
            float(std::max(y0, y1))};
}

std::optional<PixelRect> RowQuadGeometry::clipped(const PixelRect &rect) const {
    if (!clip)
        return rect;
    // Empty input is refused only when there is a clip; this also keeps the divisions in
    // `clipTextured` from meeting a zero extent.
    if (rect.x1 - rect.x0 <= 0 || rect.y1 - rect.y0 <= 0)
        return std::nullopt;
    const PixelRect out{
        std::clamp(rect.x0, clip->x0, clip->x1), std::clamp(rect.y0, clip->y0, clip->y1),
        std::clamp(rect.x1, clip->x0, clip->x1), std::clamp(rect.y1, clip->y0, clip->y1)};
    if (out.x1 - out.x0 <= 0 || out.y1 - out.y0 <= 0)
        return std::nullopt;
    return out;
}

std::optional<std::pair<PixelRect, TexRect>>
RowQuadGeometry::clipTextured(const PixelRect &rect, const TexRect &tex) const {
    const auto cut = clipped(rect);
    if (!cut)
        return std::nullopt;
    if (!clip)
        return std::pair{rect, tex};
    // Linear from edge to edge: a rect from x 0 to 20 with u 0.2 to 0.6, cut at x 10, ends at u
    // 0.4.
    const auto u = [&](float x) {
        return tex.u0 + (tex.u1 - tex.u0) * (x - rect.x0) / (rect.x1 - rect.x0);
    };
    const auto v = [&](float y) {
        return tex.v0 + (tex.v1 - tex.v0) * (y - rect.y0) / (rect.y1 - rect.y0);
    };
    return std::pair{*cut, TexRect{u(cut->x0), v(cut->y0), u(cut->x1), v(cut->y1)}};
}

// An invalid colour becomes transparent black, and other colour models are converted to RGB before
// the channels are read.
void storeColor(const QColor &color, float (&out)[4]) {
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(0, 0, 0, 0);
    out[0] = rgb.redF();
    out[1] = rgb.greenF();
    out[2] = rgb.blueF();
    out[3] = rgb.alphaF();
}

namespace {

// Both cell records start with the minimum corner and the extent.
template <typename Cell> Cell placed(const PixelRect &rect, const QColor &color) {
    Cell cell{};
    cell.position[0] = rect.x0;
    cell.position[1] = rect.y0;
    cell.size[0] = rect.x1 - rect.x0;
    cell.size[1] = rect.y1 - rect.y0;
    storeColor(color, cell.color);
    return cell;
}

} // namespace

TextCell textCell(const PixelRect &rect, const TexRect &tex, const QColor &color) {
    TextCell cell = placed<TextCell>(rect, color);
    cell.texOrigin[0] = tex.u0;
    cell.texOrigin[1] = tex.v0;
    cell.texSize[0] = tex.u1 - tex.u0;
    cell.texSize[1] = tex.v1 - tex.v0;
    return cell;
}

ColorCell colorCell(const PixelRect &rect, const QColor &color) {
    return placed<ColorCell>(rect, color);
}

} // namespace pictavo::term
