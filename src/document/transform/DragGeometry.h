#pragma once

#include "document/Tool.h"

#include <QPointF>
#include <optional>
#include <vector>

namespace pictavo {

// Pointer geometry of dragging and hit testing: snapping to guides, the Shift constraint,
// polygon containment and distance to a segment.
struct DragGeometry {
    struct Snap {
        double delta = 0; // guide minus candidate
        double line = 0;  // the guide snapped to
        friend bool operator==(const Snap &, const Snap &) = default;
    };

    // The candidate/guide pair at the smallest distance within `tol`; on equal distances the
    // earlier pair (candidate order, then guide order).
    static std::optional<Snap> bestSnap(const std::vector<double> &candidates,
                                        const std::vector<double> &guides, double tol);
    // The tools drawn as a box: the shapes, the area tools, the magnifier, crop and object.
    static bool boxShaped(Tool t);
    // With Shift: boxes become squares (side = the larger drag component), lines turn to the
    // nearest multiple of 45 degrees keeping their length; other tools and no Shift: `point`.
    static QPointF constrained(QPointF point, QPointF from, bool shift, Tool tool);
    // Even-odd rule; fewer than three vertices contain nothing.
    static bool pointInPolygon(QPointF point, const std::vector<QPointF> &polygon);
    // Distance from `point` to the segment a-b.
    static double distance(QPointF point, QPointF a, QPointF b);
};

} // namespace pictavo
