#pragma once

#include "foundation/geometry/Vec2.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pictavo {

// Union of closed polygons under the nonzero winding rule on a 1/256 grid: a snap-rounded
// arrangement of the input edges, each piece classified by the winding number on both of its
// sides, then traced into boundary contours. Outer contours come out counter-clockwise (positive
// signed area) and holes clockwise. Quadratic in the worst case; sized for the outline of one
// line annotation (tens to a few thousand edges).
struct PolyUnion {
    // Largest accepted |coordinate|: far beyond the points a document can hold (1e7) and what
    // stroke widths, caps and heads add around them, and small enough that grid points are
    // exact doubles whose rounding stays far below the union's tolerances. Input beyond it, or
    // not finite, makes the union answer the empty set.
    static constexpr double maxCoordinate = 1e9;

    // A vertex of the 1/256 grid: round(x * 256) and round(y * 256), halves away from zero.
    // Equal keys are the same vertex.
    struct Key {
        std::int64_t x = 0, y = 0;
        friend auto operator<=>(const Key &, const Key &) = default;
    };

    // The grid vertex nearest to p. Nothing for a point outside +-maxCoordinate or not finite.
    static std::optional<Key> key(Vec2 p);

    // The grid point nearest to v.
    static Vec2 snap(Vec2 v);

    // Boundary contours of the region the contours cover. Contours of fewer than three points
    // are ignored. When no two edges cross or touch, the input contours come back untouched.
    // An empty result means the union failed (or covered nothing); the caller then falls back
    // to painting its pieces unmerged. Each thread keeps the working memory of its calls for the
    // next, up to `keptWorkspaceBytes` (a larger call gives its memory back when it returns).
    static PolygonSet boundary(const PolygonSet &contours);

    // Enough for the ribbon pieces of a line of about 3,000 points. Releasing less made every
    // union of a 1,000-point ribbon fault its ~5 MB back in, several times the union's own work.
    static constexpr std::size_t keptWorkspaceBytes = std::size_t(16) << 20;

    // The working memory the calling thread holds for its next union.
    static std::size_t workspaceBytes();
};

} // namespace pictavo
