#pragma once

#include "document/Color.h"
#include "document/transform/StrokePath.h"

#include <QPainterPath>
#include <QRectF>
#include <optional>

namespace pictavo {

struct Annotation;

// The geometry of the closed shapes (rect, ellipse, triangle, star, polygon, heart) that the
// shape painter and the SVG writer share, so that the canvas and an exported file draw the same
// lines: where the stroke runs, the outline ring around it, and which layers are drawn at all.
namespace ShapeGeometry {

// The fill colour: the shape's own, else its stroke colour at alpha 0.9.
Color fillColor(const Annotation &a);

// Whether the stroke is centred on the fill outline (vector shapes, triangles, stars,
// polygons, hearts, rectangles with live corners) rather than running outside it.
bool strokesOnOutline(const Annotation &a);

// The paths one paint of a shape works from, each built once.
struct Outlines {
    QRectF box;              // the normalised rectangle of start and end
    QPainterPath shapePath;  // the fill outline
    QPainterPath strokePath; // the fill outline grown by half the line width
    bool strokeOnOutline = false;
};
Outlines outlines(const Annotation &a);

// Outline ring 1: the area its paint fills and the clip that keeps it outside the shape.
// Nothing for an unfilled shape without a stroke.
struct OutlineRing {
    QPainterPath area;
    std::optional<QPainterPath> clip;
};
std::optional<OutlineRing> outlineRing(const Annotation &a, const Outlines &o);

// Outline ring 1 as a stroke, where it is one: around a filled shape whose stroke follows its
// outline (the ring's half outside the shape shows, see outsideClip), and around the stroke of
// an unfilled shape (dashed along with it where the gaps leave room). Its centre line, width,
// caps, round joins and dashes from their phase; nothing for the ring around a filled shape's
// outer stroke, which is a ring between two outlines.
std::optional<StrokePath> outlineStroke(const Annotation &a, const Outlines &o);

// The clip that keeps a filled shape's outline ring outside the shape: the box grown past the
// ring with the fill outline cut out (even-odd).
QPainterPath outsideClip(const Annotation &a, const Outlines &o);

// The stroke as it is drawn: its centre line (the fill outline, the stroke path outside it, or
// the chosen rectangle edges), width, caps, round joins and dashes. An opaque, undashed stroke
// outside a filled rectangle or full ellipse reaches a little under the fill's edge, so that no
// seam of background pixels shows between them. That overlap only hides an anti-aliasing seam of
// the raster painter: a vector file asks for `Seam::exact`, a stroke of the annotation's own width
// on its own centre line, which is what a vector editor shows and edits.
enum class Seam { overlapFill, exact };
StrokePath strokeLine(const Annotation &a, const Outlines &o, Seam seam = Seam::overlapFill);

} // namespace ShapeGeometry
} // namespace pictavo
