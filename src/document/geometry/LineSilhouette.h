#pragma once

#include "foundation/geometry/Vec2.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// How silhouettes are assembled. The environment switches are read once per process.
struct SilhouetteOptions {
    bool polyUnion = false;    // merge body and heads into one outline ("PICTAVO_LINES_POLYUNION")
    bool logFallbacks = false; // log union fallbacks ("PICTAVO_DEBUG_LINE_POINTS")

    static const SilhouetteOptions &fromEnvironment();
};

// The filled polygons the canvas paints, hit-tests, bounds and exports for one line annotation
// (arrow, line, leader, curve): the stroked body with taper, caps, dashes, wave and jumps, and
// the heads.
struct LineSilhouette {
    struct Head {
        PolygonSet polygons;
        bool isStart = false;
    };

    PolygonSet fill;         // everything painted in the stroke paint
    std::vector<Head> heads; // start head, then end head, when drawn
    bool nonZero = false;    // paint with the nonzero rule; true whenever something was built
    bool fellBack = false;   // the union mode fell back to unmerged pieces
};

// The silhouette of a line annotation. `annotations` and `index` (its position there) are
// needed only for jumps over earlier lines.
LineSilhouette
lineSilhouette(const Annotation &a, const std::vector<Annotation> *annotations = nullptr,
               std::optional<std::size_t> index = std::nullopt,
               const SilhouetteOptions &options = SilhouetteOptions::fromEnvironment());

// Cache key over every field the silhouette reads except `lineJump` (lines with jumps are not
// cached); seeded per process.
std::size_t silhouetteKey(const Annotation &a);

// Samples of the centre line near the heads that fall outside `fill`, after the first inside
// one: 0 when heads and body join without a gap.
int lineNeckGap(const Annotation &a, const PolygonSet &fill);

} // namespace pictavo
