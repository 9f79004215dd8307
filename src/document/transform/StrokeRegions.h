#pragma once

#include <QPainterPath>
#include <optional>

namespace pictavo {

struct Annotation;
struct StrokePath;

// Dash patterns of pencils and shapes, and the filled regions their strokes cover (for hit
// testing and for painting strokes with gradients, meshes or images). Dash units: u =
// max(lineWidth, 1), gap G = max(dashGap, 0.1) x 2u; `dashStyle` 1 dashes, 2 round dots.
struct StrokeRegions {
    // Dots: on 0.01, off G with round caps; dashes: on 3u, off G; otherwise unchanged.
    static void applyDash(StrokePath &path, const Annotation &a);
    // The area the stroke covers, to be filled with the non-zero rule: width `widthOverride`
    // or lineWidth, dashed as above (caps by lineCapRound except for dots), round joins.
    // Nothing for a width of 0.01 or less, an empty path or an empty outline.
    static std::optional<QPainterPath> shapeStrokeRegion(const QPainterPath &path,
                                                         const Annotation &a,
                                                         std::optional<double> widthOverride = {});
    // The stroke widened by an outline of width W on both sides (width 2W + lineWidth). Dashes
    // grow by 2W with the gap shrunk to match while G - 2W >= 1.5, else the ring is undashed.
    static std::optional<QPainterPath> pencilOutlineOuterRegion(const Annotation &a,
                                                                const QPainterPath &base, double W);
};

} // namespace pictavo
