/*
 * Converts a run's underline and strikethrough into flat rectangles, slot by slot. `appendRun`
 * measures in points downwards from the view's top, then scales and flips to upward pixels before
 * handing each span to `appendSegments`, which cuts it into the pattern. Each slot is a span of
 * its own, so dots, dashes and waves start afresh at its left edge.
 */
#include "terminal/view/gpu/RowDecorationCells.h"

#include "terminal/view/draw/RunDecorations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::term {

namespace {

void segment(double x0, double x1, double y0, double y1, const QColor &color,
             const RowQuadGeometry &geometry, std::vector<ColorCell> &out) {
    if (const auto rect = geometry.clipped(geometry.transform(x0, y0, x1, y1)))
        out.push_back(colorCell(*rect, color));
}

} // namespace

void RowDecorationCells::appendSegments(double x0, double x1, double yCenter, double thickness,
                                        const QColor &color, UnderlineStyle style,
                                        double patternScale, const RowQuadGeometry &geometry,
                                        std::vector<ColorCell> &out) {
    const double half = thickness * 0.5;
    const auto flat = [&](double a, double b, double centre) {
        segment(a, b, centre - half, centre + half, color, geometry, out);
    };
    switch (style) {
    case UnderlineStyle::none:
        return;
    case UnderlineStyle::single:
    // Draws one line even for the double style; `appendRun` places the second line itself with
    // another call.
    case UnderlineStyle::double_:
        flat(x0, x1, yCenter);
        return;
    case UnderlineStyle::dotted:
    case UnderlineStyle::dashed: {
        // For thickness 2 and scale 2, dots are 2 px with 4 px gaps, and dashes are 4 px with 4 px
        // gaps. Thickness or `patternScale` must be positive, or `x` would not advance and the
        // loop would not end.
        const double step = std::max(thickness, patternScale);
        const bool dotted = style == UnderlineStyle::dotted;
        const double dash = dotted ? step : std::max(2 * thickness, 2 * patternScale);
        const double gap = dotted ? 2 * step : dash;
        for (double x = x0; x < x1; x += dash + gap)
            flat(x, std::min(x1, x + dash), yCenter);
        return;
    }
    case UnderlineStyle::curly: {
        // The wavelength comes to four amplitudes, so the steps sample the sine at quarter turns:
        // with an amplitude of 2, the rectangles sit at 0, +2, 0 and -2 around the centre, then
        // repeat. The last step is cut at `x1`.
        const double amplitude = std::max(thickness, patternScale);
        const double wavelength = std::max(4 * thickness, 4 * patternScale);
        for (double x = x0; x < x1;) {
            const double next = std::min(x1, x + amplitude);
            flat(x, next,
                 yCenter + amplitude * std::sin((x - x0) / wavelength * 2 * std::numbers::pi));
            x = next;
        }
        return;
    }
    }
}

void RowDecorationCells::appendRun(const TextRunStyle &style, std::int64_t startColumn,
                                   std::int64_t columnWidth, std::size_t slotCount,
                                   const DecorationFont &runFont,
                                   const RowDecorationPlacement &placement,
                                   const RowQuadGeometry &geometry, std::vector<ColorCell> &out) {
    const double scale = placement.scale > 0 ? placement.scale : 1;
    // Rounding up makes neighbouring spans overlap rather than leave a gap: 8.4 point cells get
    // spans of 9 points.
    const double cw = placement.cellWidth, span = std::ceil(cw);
    // y upwards in pixels from a y in points from the view's top.
    const auto up = [&](double y) { return placement.viewHeightPx - scale * y; };
    const auto eachGlyph = [&](auto &&draw) {
        for (std::size_t l = 0; l < slotCount; ++l) {
            const double column = double(startColumn + std::int64_t(l) * columnWidth);
            draw(scale * cw * column, scale * (cw * column + span));
        }
    };
    const UnderlineStyle underline = RunDecorations::resolveUnderlineStyle(style);
    if (underline != UnderlineStyle::none) {
        const QColor color = style.underlineColor.value_or(placement.nativeForeground);
        // Underlines use the normal font's metrics, not the run's, so the line keeps its height
        // and thickness where the face changes within a row.
        const double t = decorationThickness(scale, placement.normalFont.underlineThickness);
        const double centre = placement.baseline + placement.normalFont.underlinePosition;
        eachGlyph([&](double x0, double x1) {
            if (underline == UnderlineStyle::double_) {
                appendSegments(x0, x1, up(centre), scale * t, color, UnderlineStyle::single, scale,
                               geometry, out);
                // Adding to the centre moves down, since `up` flips the axis. With `t` 1 at scale
                // 2, the second line is centred 4 px below the first, which leaves 2 px clear
                // between them.
                appendSegments(x0, x1, up(centre + t + 1), scale * t, color, UnderlineStyle::single,
                               scale, geometry, out);
                return;
            }
            appendSegments(x0, x1, up(centre), scale * t, color, underline, scale, geometry, out);
        });
    }
    if (const int v = style.strikethroughStyle; v != 0) {
        const QColor color = style.strikethroughColor.value_or(placement.nativeForeground);
        // 0x100 is tested first, so it wins over the dash bits. The second line further down needs
        // both bits of 9: 0x109 gives two dotted lines, 0x101 just one.
        const UnderlineStyle kind = (v & 0x100)   ? UnderlineStyle::dotted
                                    : (v & 0x600) ? UnderlineStyle::dashed
                                                  : UnderlineStyle::single;
        const double t = decorationThickness(scale, runFont.underlineThickness);
        // Puts the stroke's lower edge at half the run font's x-height. With baseline 20, x-height
        // 7 and `t` 1, the centre is 16 and the stroke covers 15.5 to 16.5.
        const double mid = placement.baseline - (runFont.xHeight + t) * 0.5;
        eachGlyph([&](double x0, double x1) {
            appendSegments(x0, x1, up(mid), scale * t, color, kind, scale, geometry, out);
            if ((v & 9) == 9)
                appendSegments(x0, x1, up(mid + t + 1), scale * t, color, kind, scale, geometry,
                               out);
        });
    }
}

} // namespace pictavo::term
