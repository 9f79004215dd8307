#pragma once

#include "document/Tool.h"

#include <QSizeF>
#include <cstdint>

namespace pictavo {

class SelectionStyle;
struct Annotation;

// Geometry settings of particular kinds: corners, callout shape, counters, magnifiers, stars,
// polygons, arcs, triangles, pencil smoothing, icon strokes, the shape kind and the spotlight.
namespace ShapeSetters {

// The uniform radius of rect, highlight, counter, text, callout, spotlight and magnifier; on
// any annotation with four live corner radii, all four take it.
void setCornerRadius(SelectionStyle &s, double radius);
void setCalloutOval(SelectionStyle &s, bool oval);
// Moves the selected counters to group 0...2: they take the look of the group's first counter,
// or found the group with their own; the counters are numbered again.
void setCounterGroup(SelectionStyle &s, std::int64_t group);
// A counter's own size (at least 0.2); the rest of its group keeps theirs.
void setCounterScale(SelectionStyle &s, double scale);
void setCounterNumberStyle(SelectionStyle &s, std::int64_t style); // 0...3
// 0 round, 1 square, 2 balloon, 3 square balloon (clamped); spotlights and magnifiers are
// square for 1 only.
void setCounterShape(SelectionStyle &s, std::int64_t shape);
void setMagnifierMagnification(SelectionStyle &s, double magnification); // at least 1
// Turning a magnifier's monitor on places it beside the lens (or gives a monitor it had the
// lens's proportions) and makes its outline and connector visible.
void setMagnifierScope(SelectionStyle &s, bool on);
// The per-magnifier half of the scope switch; `documentSize` bounds a new monitor.
void applyMagnifierScope(Annotation &a, bool on, QSizeF documentSize);
void setIconStrokeWidth(SelectionStyle &s, double width);
void setSmoothing(SelectionStyle &s, double smoothing);
void setStarPoints(SelectionStyle &s, std::int64_t points);
void setStarInnerRatio(SelectionStyle &s, double ratio);
void setPolygonSides(SelectionStyle &s, std::int64_t sides);
void setPointRadius(SelectionStyle &s, double radius);
void setArcStart(SelectionStyle &s, double degrees);
void setArcEnd(SelectionStyle &s, double degrees);
void setTriangleDir(SelectionStyle &s, std::int64_t direction);
// Another shape kind for the selected shapes; no default.
void setSelectedShape(SelectionStyle &s, Tool shape);
// A spotlight's dimming; keyframes that do not animate the opacity follow. No default.
void setSpotlightOpacity(SelectionStyle &s, double opacity);

} // namespace ShapeSetters
} // namespace pictavo
