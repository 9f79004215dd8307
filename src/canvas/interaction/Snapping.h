#pragma once

#include <QRectF>
#include <cstdint>
#include <set>
#include <vector>

namespace pictavo {

class CanvasDocument;

// Snapping of dragged edges and corners to the document's centre lines and edges and to the
// edges and centres of the other annotations, within 6 screen pixels at any zoom.
namespace Snapping {

struct Candidates {
    std::vector<double> xs, ys; // document centre, edges, then each annotation's min, mid, max
};

struct MoveSnap {
    double dx = 0, dy = 0;
    std::vector<double> snapV, snapH; // the guide shown on each axis, at most one
};

// The snapping distance in document points for a view at `magnification` (floored at 0.05) and
// a layout of `contentScale` canvas points per document point.
double tolerance(double magnification, double contentScale);
Candidates candidates(const CanvasDocument &document, const std::set<std::int64_t> &excluding);
// The correction that snaps a moved box's edges or centre, per axis, and the guides to show.
MoveSnap snapMove(const QRectF &rect, const Candidates &c, double tolerance);

} // namespace Snapping
} // namespace pictavo
