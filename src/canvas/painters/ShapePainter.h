#pragma once

#include "document/Color.h"
#include "document/Tool.h"

#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
struct PaintCall;

// The closed shapes (rect, ellipse, triangle, star, polygon, heart) in four optional layers:
// second outline ring, first outline ring, fill, stroke. Their lines come from ShapeGeometry
// (shared with the SVG writer); this painter picks what is filled, stroked or clipped, in which
// order and with which paint.
namespace ShapePainter {

// The body painter of the shapes family (alpha: the annotation's opacity).
void drawShape(const PaintCall &call);

// The highlighter box: the stroke paint at 35 % of the opacity inside its rounded box.
void drawHighlight(const PaintCall &call);

// A text box background: the fill paint, or the auto-contrast companion of the text colour
// when no fill colour is set, at alpha x fillOpacity.
void paintBoxFill(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                  BelowSource *imageSources = nullptr);

// The colour of outline ring 1: outlineColor, else the auto-contrast companion of the filled
// shape's fill colour or of the stroke colour.
Color outlineColorResolved(const Annotation &a);

// A rectangle whose four corners take one corner style; the radius is clamped to half the
// shorter side. Style 1 (or a radius under 0.01) is the standard rounded rectangle.
QPainterPath styledRoundedRect(const QRectF &rect, double radius, std::int64_t style);

// The editable anchors of a vector shape as (subpath, k) pairs: per subpath in order, or
// (-1, k) over shapeAnchors when there are no subpaths.
std::vector<std::pair<std::int64_t, std::int64_t>> customAnchorMap(const Annotation &a);

} // namespace ShapePainter
} // namespace pictavo
