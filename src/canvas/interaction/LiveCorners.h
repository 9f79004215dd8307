#pragma once

#include <QPointF>
#include <array>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

struct Annotation;

// The corner-radius knobs of a rect and of a text with a drawn box: one knob per corner on the
// corner's inward diagonal, as far in as the corner's radius (at least 16 screen points, at most
// half the shortest side). Corners are numbered clockwise from the top-left: 0 top-left,
// 1 top-right, 2 bottom-right, 3 bottom-left.
namespace LiveCorners {

// The unit vector from corner `c` (0...3) into the box along its diagonal.
QPointF inwardDiagonal(int c);

// Whether the annotation's kind carries knobs at all: a rect, or a text whose box is drawn.
bool takesKnobs(const Annotation &a);

// The four corners in the annotation's own frame (before rotation), or none when it has no usable
// live corners (another tool, a side of 2 or less, an empty text).
std::optional<std::array<QPointF, 4>> vertices(const Annotation &a);

struct Knob {
    int corner = 0;
    QPointF knob;   // on the canvas (after rotation and flips)
    QPointF vertex; // likewise
};
// The four knobs at view scale `scale` (magnification times content scale); empty without
// vertices.
std::vector<Knob> handleList(const Annotation &a, double scale);

// The annotation with the radius of the dragged corner set for the pointer at `point` (document
// points), on every corner of `corners` (the dragged one alone when empty). A square corner
// dragged past half a point becomes round; all four changed set the uniform radius too.
Annotation applyHandle(const Annotation &a, int corner, QPointF point,
                       const std::set<int> &corners);

// The radius the canvas shows while corner `c` is dragged.
double shownRadius(const Annotation &a, int c);

// The next corner style of corner `c`: square, round, scooped, bevelled, then square again. A
// corner that leaves square without a radius gets max(cornerRadius, 12).
Annotation cycleCornerStyle(const Annotation &a, int c);

} // namespace LiveCorners
} // namespace pictavo
