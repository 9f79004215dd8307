#pragma once

#include <QImage>
#include <QRectF>
#include <functional>
#include <optional>

class QPainter;

namespace pictavo {

struct Annotation;

// Paints an annotation's body alone (no shadows, halftone or image outline) in document
// coordinates: the renderer's drawBody.
using BodyDrawer = std::function<void(QPainter &, const Annotation &)>;

// An offscreen alpha rendering of an annotation's body: shadows, image outlines and knockout
// are built from it.
struct Silhouette {
    QImage image; // ARGB32 premultiplied, image.size() = round(rect.size() × scale)
    QRectF rect;  // document coordinates
    double scale; // pixels per point
    // The pixels of `image` the body can have drawn into (the rest is clear); null when that is
    // not known (a turned body).
    QRect drawn;
};

namespace ObjectSilhouette {

// The length of the first column of the painter's transform: its pixels per point (1 without a
// painter).
double contextScale(const QPainter *p);
// The annotation with every opacity at 1 and no shadows or smart invert: what silhouettes draw.
Annotation neutralised(const Annotation &a);
// The area a silhouette with this pad covers: the bounds grown by the turn margin, the pad,
// half the line width and both outline widths.
QRectF area(const Annotation &a, double pad);
// The scale for `area` from the painter's scale, at least `minScale`, within `pxBudget` pixels.
double scaleFor(double contextScale, const QRectF &area, double minScale, double pxBudget);
// The document rectangle an upright body can put pixels into: its bounds grown for strokes,
// outlines, heads and warps, generously.
QRectF bodyReach(const Annotation &a);
// Where a silhouette lies and how many pixels it has, without drawing it: what a cache of
// things built from silhouettes looks up before it draws one.
struct Frame {
    QRectF rect;  // document coordinates
    double scale; // pixels per point
    QSize size;   // pixels
};
// The frame `render` draws for this annotation and pad (`a` as `neutralised` gives it), or
// nothing when the area is too small or too large.
std::optional<Frame> frame(const Annotation &a, double pad, double contextScale, double minScale,
                           double pxBudget);
// The silhouette, or nothing when the area is too small or no bitmap could be made.
std::optional<Silhouette> render(const Annotation &a, double pad, double contextScale,
                                 double minScale, double pxBudget, const BodyDrawer &drawBody);

} // namespace ObjectSilhouette
} // namespace pictavo
