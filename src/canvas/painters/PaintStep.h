#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MeshSpec.h"

#include <Qt>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;
class QPainterPath;

namespace pictavo {

struct Annotation;
class BelowSource;
class FillRasterCache;

// A stroke, outline ring or second ring this wide (points) or narrower is not drawn, on the
// canvas or in an SVG file.
inline constexpr double minDrawnWidth = 0.01;

// One of an annotation's paints (fill, stroke, outline ring 1 or 2): a solid colour, a linear
// gradient, a mesh gradient or an image. The lists point into the annotation, which must
// outlive the paint.
struct PaintSource {
    enum Kind : std::int64_t { solid = 0, linear = 1, mesh = 2, image = 3 };

    std::int64_t kind = solid; // any value outside 1...3 paints as solid
    Color color;
    const std::vector<GradientStop> *stops = nullptr; // used with two stops or more
    std::int64_t gradient = 0;                        // preset number otherwise
    double angle = 0;
    const std::optional<MeshSpec> *meshSpec = nullptr; // used when set
    std::int64_t meshPreset = 0;                       // preset number otherwise
    std::int64_t imageSource = 0;
    double blur = 0;
    double brightness = 0;

    Kind effectiveKind() const;

    // The shape fill with its colour `fillColor`; the stroke paint (also lines, pencils and the
    // highlight); outline ring 1 and ring 2 with their resolved colours.
    static PaintSource fill(const Annotation &a, const Color &fillColor);
    static PaintSource stroke(const Annotation &a);
    static PaintSource outline(const Annotation &a);
    static PaintSource outline2(const Annotation &a);
};

// Where a paint's brightness overlay goes: after the paint at full strength (shape fills,
// strokes, ring 1), or inside it so that the paint's opacity scales it too (highlights, text
// boxes, pencils, line bodies).
enum class BrightnessAt { afterPaint, insidePaint };

// Fills `area` with the paint at `opacity` (times the painter's own), then the brightness
// overlay over the area's bounds, clipped to the area. Nothing for an area with empty bounds,
// and nothing for an image paint when `imageSources` is none (a swatch,
// a probe) or has no such source. A solid colour comes from `fills` when given: only where the
// painter's clip is made of whole pixels.
void paintStep(QPainter &p, const PaintSource &paint, const QPainterPath &area, double opacity,
               BrightnessAt brightnessAt, BelowSource *imageSources,
               FillRasterCache *fills = nullptr);

// The area `path` covers when stroked at `width` with `cap`, round joins, miter limit 10 and
// the dash lengths (absolute points, empty: solid) from `phase`; to be filled non-zero. Empty
// for a width that is not positive and finite.
QPainterPath strokedOutline(const QPainterPath &path, double width, Qt::PenCapStyle cap,
                            const std::vector<double> &dashes = {}, double phase = 0);

} // namespace pictavo
