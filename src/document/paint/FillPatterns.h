#pragma once

#include "document/Color.h"

#include <cstdint>
#include <optional>

class QPainter;
class QRectF;

namespace pictavo {

struct Annotation;

// The pattern a filled shape can carry over its fill: stripes, a dot screen, a checker, a grid,
// or film grain, drawn into the shape's clipped area.
class FillPatterns {
public:
    enum class Kind : std::int64_t {
        none = 0,
        stripes = 1,
        dots = 2,
        checker = 3,
        grid = 4,
        grain = 5
    };

    // The annotation fields the pattern reads.
    struct Style {
        std::int64_t fillPattern = 0;       // Kind; other values draw nothing
        double patternScale = 24;           // period in points; below 3 counts as 3
        double patternAngle = 0;            // degrees about the area's centre
        std::optional<Color> patternColor2; // unset: black at alpha 0.85
        double grain = 0;                   // 0 or less: 0.5

        static Style of(const Annotation &annotation);
    };

    // Most shapes one pattern draws; a pattern that would need more in the visible area (a tiny
    // period under a large zoom-out) draws nothing and logs it.
    static constexpr long long maxShapes = 4'000'000;
    // How many shapes the patterns have drawn on this thread so far: checks that a draw's work
    // follows what is seen, apart from how busy the machine is, read it before and after.
    static std::uint64_t shapesDrawnOnThisThread();

    // Draws the pattern over `rect` (the fill area's bounds), inside whatever clip the caller
    // set, at the fill's opacity `alpha` (clamped to 0...1). Nothing unless the rectangle is
    // wider and taller than 1. Only the rows and columns that reach the painter's visible area
    // are drawn, each placed by its index from the pattern's origin, so far-away coordinates and
    // huge rectangles cost no more than what is seen.
    static void drawFillPattern(QPainter &painter, const Style &style, const QRectF &rect,
                                double alpha);
    static void drawFillPattern(QPainter &painter, const Annotation &annotation, const QRectF &rect,
                                double alpha);
};

} // namespace pictavo
