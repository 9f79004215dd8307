#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
struct PaintCall;

// Magnifiers: an enlarged copy of the canvas under them (the base picture, the annotations in
// front of the card and below the magnifier, and every blur box above it, so a magnifier never
// shows another magnifier nor reveals what a blur hides). A lens shows its own centre enlarged
// inside an oval or rounded square; a scope enlarges its target into a monitor rectangle and
// joins the two with a connector line.
namespace MagnifierPainter {

// Without a window to ask, sources are rendered as for a 2x screen.
inline constexpr double backingScale = 2;

// The body painter of the magnifier family (alpha: the annotation's opacity).
void drawMagnifier(const PaintCall &call);

// Pixels per point of the source bitmap for a zoom: min(6 s, max(zoom, 1) x s), s the backing
// scale (at least 1).
double magnifierPPP(double zoom, double scale = backingScale);

// Upper bounds of a scope's connector widths (start and end); the greatest finite value for
// anything but a scope magnifier. The inspector's sliders and the handle drags clamp to them.
double maxScopeConnectorWidth(const Annotation &a);
double maxScopeConnectorWidthEnd(const Annotation &a);

// The lens, target or monitor shape over `rect`: a rounded square of cornerRadius in the
// magnifier's corner style when isSquare, else an oval.
QPainterPath magnifierShape(const Annotation &a, const QRectF &rect);

// The outline rings: ring 1 around the lens or scope target, ring 2 around the scope monitor,
// each wholly outside the shape, at alpha x the ring's opacity; an image paint takes its picture
// from `imageSources`.
void paintMagnifierRing(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                        BelowSource *imageSources);
void paintMagnifierRing2(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                         BelowSource *imageSources);

// Where a scope's connector ends: `p` moved towards `c` by max(ring, 2) + max(width, 2) + 2,
// at most 0.9 of the way.
QPointF connectorBase(QPointF p, QPointF c, double ring, double width);

} // namespace MagnifierPainter
} // namespace pictavo
