#pragma once

#include "document/Color.h"
#include "document/Tool.h"
#include "document/transform/StrokePath.h"

#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class CanvasDocument;
struct PaintCall;

// The closed shapes (rect, ellipse, triangle, star, polygon, heart) in four optional layers:
// second outline ring, first outline ring, fill, stroke. The outlines themselves come from the
// geometry kernel; this painter picks what is filled, stroked or clipped, in which order and
// with which paint.
namespace ShapePainter {

// The body painter of the shapes family (alpha: the annotation's opacity).
void drawShape(const PaintCall &call);

// The highlighter box: the stroke paint at 35 % of the opacity inside its rounded box.
void drawHighlight(const PaintCall &call);

// A text box background: the fill paint, or the auto-contrast companion of the text colour
// when no fill colour is set, at alpha x fillOpacity.
void paintBoxFill(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                  const CanvasDocument *document = nullptr);

// Whether the stroke is centred on the fill outline (vector shapes, triangles, stars,
// polygons, hearts, rectangles with live corners) rather than running outside it.
bool strokesOnOutline(const Annotation &a);

// Outline ring 1 of the shape with box B, fill outline P and stroke placement F: the area its
// paint fills and the clip that keeps it outside the shape. Nothing for an unfilled shape
// without a stroke. Shared with the vector export, so both draw the same ring.
struct OutlineRing {
    QPainterPath area;
    std::optional<QPainterPath> clip;
};
std::optional<OutlineRing> outlineRing(const Annotation &a, const QRectF &B, const QPainterPath &P,
                                       bool F);

// The stroke as it is drawn: its centre line (the fill outline P, or the stroke outline S
// outside it, or the chosen rectangle edges), width, caps, round joins and dashes.
StrokePath strokeLine(const Annotation &a, const QRectF &B, const QPainterPath &P,
                      const QPainterPath &S, bool F);

// The colour of outline ring 1: outlineColor, else the auto-contrast companion of the filled
// shape's fill colour or of the stroke colour.
Color outlineColorResolved(const Annotation &a);

// A rectangle whose four corners take one corner style; the radius is clamped to half the
// shorter side. Style 1 (or a radius under 0.01) is the standard rounded rectangle.
QPainterPath styledRoundedRect(const QRectF &rect, double radius, std::int64_t style);

// Tools whose colour changes go to the stroke colour.
bool usesStrokePaint(Tool tool);

// The editable anchors of a vector shape as (subpath, k) pairs: per subpath in order, or
// (-1, k) over shapeAnchors when there are no subpaths.
std::vector<std::pair<std::int64_t, std::int64_t>> customAnchorMap(const Annotation &a);

} // namespace ShapePainter
} // namespace pictavo
