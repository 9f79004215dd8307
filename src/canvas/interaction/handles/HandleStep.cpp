/*
 * Computes what an annotation becomes when one of its handles is dragged to a point, without
 * modifying the annotation passed in. applyHandle turns the point into the annotation's local
 * frame, and dispatch picks a handler by handle number and tool. The handlers edit a copy, and
 * those that resize measure the starting box on the original. applyHandle returns the copy only if
 * its geometry is finite, otherwise the original. dragEditHandle runs the same step and multiplies
 * the resulting text sizes by the content scale. A handle number has meaning only together with
 * the tool: 4 is an edge of a box but the tail tip of a callout.
 */
#include "canvas/interaction/handles/HandleStep.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "canvas/painters/LineGeometry.h"
#include "canvas/painters/MagnifierPainter.h"
#include "canvas/painters/ShapePainter.h"
#include "document/geometry/LineCentre.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/transform/AnnotationTransform.h"
#include "document/transform/DragGeometry.h"
#include "document/transform/HandleGeometry.h"
#include "foundation/geometry/BoundingBox.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>

namespace pictavo::HandleStep {

namespace {

using AnnotationGeometry::localPoint;
using AnnotationGeometry::worldPoint;

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Maps p from one rectangle to the other by its offset from the top-left corner. With from at (0,
// 0), to at (10, 0) and factors 2 and 1, the point (50, 25) goes to (110, 25).
QPointF scaledFrom(QPointF p, const QRectF &from, const QRectF &to, double sx, double sy) {
    return to.topLeft() + QPointF((p.x() - from.left()) * sx, (p.y() - from.top()) * sy);
}

// N's width over R's, and its height over R's; 1 on a side of R that is 0.5 or less.
QPointF factors(const QRectF &r, const QRectF &n) {
    // The limit avoids dividing by a side of almost no length; points are then only shifted along
    // that axis.
    return {r.width() <= 0.5 ? 1.0 : n.width() / r.width(),
            r.height() <= 0.5 ? 1.0 : n.height() / r.height()};
}

// Where the rotation of `before` and of `after` put the local point `fixed` apart on screen:
// added to the new geometry, it keeps that point still while the pivot moves with the box.
QPointF turnCompensation(const Annotation &before, const Annotation &after, QPointF fixed) {
    // With no turn or mirroring, a moved pivot has no effect on screen and there is nothing to
    // make up for.
    if (before.rotation == 0 && !before.flipH && !before.flipV)
        return {};
    return worldPoint(fixed, before) - worldPoint(fixed, after);
}

// The fixed local point of a box drag: the opposite handle in R, R's centre for other indices.
QPointF fixedPoint(const QRectF &r, int handle) {
    if (handle < 0 || handle > 7)
        return r.center();
    return HandleGeometry::handles(r)[std::size_t(oppositeHandle(handle))];
}

// Tangent knob `handle` (even out, odd in) of point k at `at`, written into `tangents`, which
// is first replaced by `fallback` when it does not fit `count` points. False for k out of range.
bool setKnob(std::vector<QPointF> &tangents, std::size_t count, std::size_t k, QPointF at,
             int handle, QPointF pointer, const std::vector<QPointF> &fallback) {
    if (k >= count)
        return false;
    if (tangents.size() != count)
        tangents = fallback;
    // Both knobs write one vector in the outgoing direction. Dragging the incoming knob to 10 left
    // of the point stores (10, 0), the same as dragging the outgoing knob to 10 right of it.
    tangents[k] = handle % 2 == 0 ? pointer - at : at - pointer;
    return true;
}

void applyShapeKnob(Annotation &a, int handle, QPointF l) {
    const auto map = ShapePainter::customAnchorMap(a);
    // Each anchor has two knobs: 800 and 801 belong to the first anchor, 804 and 805 to the third.
    // The map turns this flat number into a subpath and a point within it; a negative subpath
    // stands for the annotation's own shapeAnchors.
    const std::size_t flat = std::size_t((handle - 800) / 2);
    if (flat >= map.size())
        return;
    const auto [sp, k] = map[flat];
    const std::size_t ki = std::size_t(k);
    if (sp < 0) {
        const std::size_t n = a.shapeAnchors.size();
        setKnob(a.shapeTangents, n, ki, a.shapeAnchors[ki], handle, l,
                std::vector<QPointF>(n, QPointF()));
        return;
    }
    VectorSubpath &s = a.vectorSubpaths[std::size_t(sp)];
    const std::size_t n = s.anchors.size();
    // Where the subpath also has a full list of incoming tangents, the point gets the same vector
    // there, so dragging either knob sets both sides of the anchor.
    if (setKnob(s.tangents, n, ki, s.anchors[ki], handle, l, std::vector<QPointF>(n, QPointF())) &&
        s.tangentsIn.size() == n)
        s.tangentsIn[ki] = s.tangents[ki];
}

void applyShapeAnchor(Annotation &a, int handle, QPointF l) {
    const auto map = ShapePainter::customAnchorMap(a);
    // An anchor has a single handle, so 700 + n is simply anchor n in the flat order.
    const std::size_t flat = std::size_t(handle - 700);
    if (flat >= map.size())
        return;
    const auto [sp, k] = map[flat];
    if (sp < 0)
        a.shapeAnchors[std::size_t(k)] = l;
    else
        a.vectorSubpaths[std::size_t(sp)].anchors[std::size_t(k)] = l;
    AnnotationTransform::resyncShapeBBox(a);
}

void applyCustomShapeBox(Annotation &a, const Annotation &original, int handle, QPointF l) {
    if (handle < 0 || handle > 7)
        return;
    const QRectF r = spanned(original.start, original.end);
    const QRectF n = HandleGeometry::resizedRect(r, handle, l, 6);
    // The factors come from the box at the press, while the copy still holds the anchors as they
    // were then, so each anchor is scaled exactly once.
    const QPointF f = factors(r, n);
    const auto scaleAll = [&](std::vector<QPointF> &anchors, std::vector<QPointF> &tangents) {
        for (QPointF &p : anchors)
            p = scaledFrom(p, r, n, f.x(), f.y());
        // Tangents are offsets from their anchor, so they take the factors but not the shift
        // between the rectangles.
        for (QPointF &t : tangents)
            t = QPointF(t.x() * f.x(), t.y() * f.y());
    };
    scaleAll(a.shapeAnchors, a.shapeTangents);
    for (VectorSubpath &s : a.vectorSubpaths) {
        scaleAll(s.anchors, s.tangents);
        for (QPointF &t : s.tangentsIn)
            t = QPointF(t.x() * f.x(), t.y() * f.y());
    }
    // Has to come before turnCompensation, which compares the old box's pivot with the new one.
    AnnotationTransform::resyncShapeBBox(a);
    const QPointF d = turnCompensation(original, a, fixedPoint(r, handle));
    if (d.isNull())
        return;
    // Anchors and box move by the same amount to stay in step; tangents are relative and need no
    // shift.
    for (QPointF &p : a.shapeAnchors)
        p += d;
    for (VectorSubpath &s : a.vectorSubpaths)
        for (QPointF &p : s.anchors)
            p += d;
    a.start += d;
    a.end += d;
}

void applyBox(Annotation &a, const Annotation &original, int handle, QPointF l) {
    const QRectF r = spanned(original.start, original.end);
    const QRectF n = handle >= 0 && handle <= 7 ? HandleGeometry::resizedRect(r, handle, l, 0) : r;
    // The new box is stored first because turnCompensation reads the pivot from it; only then can
    // the correction be added.
    a.start = n.topLeft();
    a.end = n.bottomRight();
    const QPointF d = turnCompensation(original, a, fixedPoint(r, handle));
    a.start += d;
    a.end += d;
}

void applyPointsBox(Annotation &a, const Annotation &original, int handle, QPointF l) {
    // A counter's handle 8 is its tail. It is tested before the range check below, which would
    // drop it.
    if (a.tool == Tool::counter && handle == 8) {
        a.calloutTail = l;
        return;
    }
    if (handle < 0 || handle > 7)
        return;
    const QRectF r = AnnotationGeometry::annotationBounds(original);
    const QRectF n = HandleGeometry::resizedRect(r, handle, l, 6);
    const QPointF f = factors(r, n);
    for (QPointF &p : a.points)
        p = scaledFrom(p, r, n, f.x(), f.y());
    if (a.tool == Tool::counter) {
        a.start = n.center();
        // A counter has one scale for both axes, so it takes the mean of the two factors: 2 and 1
        // turn a scale of 1 into 1.5. The floor of 0.2 keeps it from vanishing or turning
        // negative.
        a.counterScale = std::max((f.x() + f.y()) / 2 * original.counterScale, 0.2);
    } else {
        a.start = scaledFrom(a.start, r, n, f.x(), f.y());
        a.end = scaledFrom(a.end, r, n, f.x(), f.y());
    }
}

void applyCallout(Annotation &a, const Annotation &original, int handle, QPointF l) {
    // Here 4 is the tail tip and 5 and 6 are the tail's bases. They must be caught before the box
    // code, where the same numbers mean edges.
    if (handle == 4) {
        a.calloutTail = l;
        return;
    }
    const QRectF plate = CalloutGeometry::calloutPlate(original);
    if (handle == 5 || handle == 6) {
        // An unset base follows the other one around the plate; pinning both keeps the base the
        // user is not dragging where it was shown.
        const auto [b1, b2] = CalloutGeometry::calloutTailBases(original, plate);
        // The point (0, 0) is the mark of an unset base. Bases that are already set are not
        // overwritten by the computed ones.
        if (a.calloutTailBase1.isNull())
            a.calloutTailBase1 = b1;
        if (a.calloutTailBase2.isNull())
            a.calloutTailBase2 = b2;
        (handle == 5 ? a.calloutTailBase1 : a.calloutTailBase2) = l;
        return;
    }
    const QRectF n = handle >= 0 && handle <= 7 ? HandleGeometry::resizedRect(plate, handle, l, 0)
                                                : plate.normalized();
    a.start = n.topLeft();
    a.end = n.bottomRight();
}

// The uniform text scale for handle h dragged to l about the opposite handle of r.
double textScale(const QRectF &r, int handle, QPointF l) {
    // The handle must be 0 to 7, which applyText checks beforehand. The result can be zero or
    // negative once the pointer passes the opposite handle; the caller limits it.
    const auto hs = HandleGeometry::handles(r);
    const QPointF h = hs[std::size_t(handle)];
    const QPointF o = hs[std::size_t(oppositeHandle(handle))];
    // These two edges measure height only: with the opposite edge 40 away at the press, a pointer
    // 60 away from it gives 1.5.
    if (handle == 4 || handle == 5) {
        const double span = h.y() - o.y();
        return std::abs(span) <= 0.5 ? 1 : (l.y() - o.y()) / span;
    }
    const QPointF d = h - o;
    const double len2 = QPointF::dotProduct(d, d);
    // Projecting onto the line between the two handles gives one factor however far the pointer
    // strays sideways from that line.
    return len2 <= 0.5 ? 1 : QPointF::dotProduct(l - o, d) / len2;
}

void applyText(Annotation &a, const Annotation &original, int handle, QPointF l,
               double contentScale) {
    if (handle < 0 || handle > 7)
        return;
    const QRectF r = AnnotationGeometry::annotationBounds(original);
    const double f = original.fontSize;
    // On plain horizontal text the side handles change only the wrap width. Vertical text and text
    // on a path go on to the uniform scaling below.
    if ((handle == 6 || handle == 7) && original.textPathMode == 0 && !original.vertical) {
        if (handle == 7) {
            a.textWrapWidth = std::max(l.x() - r.left(), 1.2 * f);
        } else {
            const double w = std::max(r.right() - l.x(), 1.2 * f);
            a.textWrapWidth = w;
            // Moving start by the change of the left edge keeps the right edge still. In a box
            // from 100 to 300, dragging the left handle to 150 gives a width of 150 and moves
            // start by 50.
            a.start.rx() += (r.right() - w) - r.left();
        }
        return;
    }
    double s = std::max(textScale(r, handle, l), 0.1);
    // The cap is in document units: at content scale 2 the font stops at 500, which is 1000 in the
    // view. 20000 is 1000 / 0.05, so the cap stops growing as the scale nears zero.
    const double cap = contentScale <= 0.05 ? 20000 : 1000 / contentScale;
    if (s * f > cap)
        s = cap / std::max(f, 0.01);
    const QPointF o = HandleGeometry::handles(r)[std::size_t(oppositeHandle(handle))];
    const auto about = [&](QPointF p) { return o + (p - o) * s; };
    a.fontSize = std::max(s * f, 6.0);
    // A width of 0 or less counts as unset and is stored as 0 instead of being scaled.
    a.textWrapWidth = original.textWrapWidth > 0 ? s * original.textWrapWidth : 0;
    a.start = about(a.start);
    a.end = about(a.end);
    for (QPointF &p : a.points)
        p = about(p);
    for (QPointF &t : a.curveTangents)
        t *= s;
}

// Only ever lowers the two widths. Their limits are computed from the annotation passed in, so
// this must run after its new target and monitor rectangles are stored.
void capConnector(Annotation &a) {
    a.lineWidth = std::min(MagnifierPainter::maxScopeConnectorWidth(a), a.lineWidth);
    a.widthEnd = std::min(MagnifierPainter::maxScopeConnectorWidthEnd(a), a.widthEnd);
}

void applyScopedMagnifier(Annotation &a, const Annotation &original, int handle, QPointF l) {
    const QRectF target = spanned(original.start, original.end);
    const QRectF monitor = CalloutGeometry::magnifierMonitorRect(original);
    // Handles 0 to 7 resize the target and reshape the monitor to match; 8 to 11 drag a corner of
    // the monitor and leave the target alone.
    if (handle >= 0 && handle <= 7) {
        const QRectF t = HandleGeometry::resizedRect(target, handle, l, 6);
        a.start = t.topLeft();
        a.end = t.bottomRight();
        const double aspect = t.height() <= 0.5 ? 1 : t.width() / t.height();
        const double area = std::max(monitor.width() * monitor.height(), 1.0);
        // The monitor keeps its centre and area while taking the target's proportions. A 200 by
        // 200 monitor whose target becomes four times as wide as high turns into 400 by 100.
        const double h = std::sqrt(area / std::max(aspect, 0.01));
        const QRectF m(monitor.center() - QPointF(aspect * h, h) / 2, QSizeF(aspect * h, h));
        a.magMonitorStart = m.topLeft();
        a.magMonitorEnd = m.bottomRight();
        capConnector(a);
        return;
    }
    if (handle < 8 || handle > 11)
        return;
    const double aspect = target.height() <= 0.5 ? 1 : target.width() / target.height();
    const int corner = handle - 8;
    // The corner is numbered from 0 again here, so the ordinary pairing of opposite handles
    // applies to the monitor too.
    const QPointF fixed = HandleGeometry::handles(monitor)[std::size_t(oppositeHandle(corner))];
    const QPointF d = l - fixed;
    // The signs keep the side of the fixed corner on which the pointer lies, as the reach below is
    // built from absolute values.
    const double sx = d.x() < 0 ? -1 : 1, sy = d.y() < 0 ? -1 : 1;
    // The axis with the greater reach decides, and the other follows from the aspect, so the
    // rectangle extends at least as far as the pointer. With aspect 2 and an offset of (100, 30),
    // 60 <= 100 gives a reach of 100 by 50.
    const QPointF reach = std::abs(d.y()) * aspect <= std::abs(d.x())
                              ? QPointF(std::abs(d.x()), std::abs(d.x()) / aspect)
                              : QPointF(std::abs(d.y()) * aspect, std::abs(d.y()));
    const QRectF m = HandleGeometry::resizedRect(
        monitor, corner, fixed + QPointF(sx * reach.x(), sy * reach.y()), 12);
    a.magMonitorStart = m.topLeft();
    a.magMonitorEnd = m.bottomRight();
    capConnector(a);
}

void applyLinePoints(Annotation &a, int handle, QPointF l) {
    switch (a.tool) {
    case Tool::arrow:
    case Tool::line:
        (handle == 0 ? a.start : a.end) = l;
        return;
    case Tool::leader:
        if (handle >= 0 && std::size_t(handle) < a.points.size())
            a.points[std::size_t(handle)] = l;
        return;
    case Tool::curve: {
        if (handle == 0) {
            a.start = l;
        } else if (handle == 1) {
            a.end = l;
        } else if (handle >= 2) {
            // The controls are computed before the points are cleared, and all of them are then
            // stored, so the ones not being dragged stay where they were. Handle 2 is the first
            // control; a number past the last one changes nothing.
            const Polygon controls = LineCentre::curveControls(a);
            if (std::size_t(handle - 2) < controls.size()) {
                a.points.clear();
                for (const Vec2 &c : controls)
                    a.points.emplace_back(c.x, c.y);
                a.points[std::size_t(handle - 2)] = l;
            }
        }
        return;
    }
    default:
        return;
    }
}

// A single infinite or NaN value here makes applyHandle give up the whole step. A position, size
// or point list that a new handler starts to write needs a test here as well.
bool finiteGeometry(const Annotation &a) {
    const auto allFinite = [](const std::vector<QPointF> &ps) {
        return std::all_of(ps.begin(), ps.end(), finite);
    };
    if (!finite(a.start) || !finite(a.end) || !finite(a.calloutTail) ||
        !finite(a.calloutTailBase1) || !finite(a.calloutTailBase2) || !finite(a.magMonitorStart) ||
        !finite(a.magMonitorEnd) || !std::isfinite(a.fontSize) || !std::isfinite(a.textWrapWidth) ||
        !std::isfinite(a.counterScale) || !allFinite(a.points) || !allFinite(a.curveTangents) ||
        !allFinite(a.shapeAnchors) || !allFinite(a.shapeTangents))
        return false;
    return std::all_of(
        a.vectorSubpaths.begin(), a.vectorSubpaths.end(), [&](const VectorSubpath &s) {
            return allFinite(s.anchors) && allFinite(s.tangents) && allFinite(s.tangentsIn);
        });
}

Annotation dispatch(const Annotation &original, int handle, QPointF l, double contentScale) {
    Annotation a = original;
    const bool custom = AnchorPaths::hasCustomAnchors(original);
    // The ranges are tested from the highest down because each test is only a lower bound: 801
    // would also pass the test for 700.
    if (handle >= 800 && custom) {
        applyShapeKnob(a, handle, l);
    } else if (handle >= 700 && custom) {
        applyShapeAnchor(a, handle, l);
    } else if (handle >= 600 && a.tool == Tool::text) {
        // Path points of a text are 400 + n, and their knobs come in pairs from 600, so 602 and
        // 603 belong to the second point.
        const std::size_t k = std::size_t((handle - 600) / 2);
        if (k < a.points.size())
            setKnob(a.curveTangents, a.points.size(), k, a.points[k], handle, l,
                    TextGlyphOutlines::autoCurveTangents(a.points));
    } else if (handle >= 400 && a.tool == Tool::text) {
        if (std::size_t(handle - 400) < a.points.size())
            a.points[std::size_t(handle - 400)] = l;
    } else if (handle >= 300 && a.tool == Tool::curve) {
        // A curve's knobs count over the points returned by curveThroughPoints, not over its
        // stored points, and the tangent list must have that same length. If it does not,
        // automatic tangents fill it first, so setting one knob leaves no other point without a
        // tangent.
        const std::vector<QPointF> through = LineGeometry::curveThroughPoints(a);
        const std::size_t k = std::size_t((handle - 300) / 2);
        if (k < through.size())
            setKnob(a.curveTangents, through.size(), k, through[k], handle, l,
                    TextGlyphOutlines::autoCurveTangents(through));
    } else if (custom) {
        // Comes before the tests by tool, so that a shape with its own anchors has those scaled
        // and not merely its start and end.
        applyCustomShapeBox(a, original, handle, l);
    } else if (a.tool == Tool::magnifier && a.magScope) {
        applyScopedMagnifier(a, original, handle, l);
    } else if (DragGeometry::boxShaped(a.tool)) {
        applyBox(a, original, handle, l);
    } else if (a.tool == Tool::pencil || a.tool == Tool::counter) {
        applyPointsBox(a, original, handle, l);
    } else if (a.tool == Tool::callout) {
        applyCallout(a, original, handle, l);
    } else if (a.tool == Tool::text) {
        applyText(a, original, handle, l, contentScale);
    } else {
        applyLinePoints(a, handle, l);
    }
    return a;
}

} // namespace

int oppositeHandle(int handle) {
    // Corners pair diagonally, 0 with 3 and 1 with 2; edges pair across the box, 4 with 5 and 6
    // with 7. Applying it twice gives the first handle back.
    static constexpr std::array<int, 8> opposite{3, 2, 1, 0, 5, 4, 7, 6};
    return handle >= 0 && handle <= 7 ? opposite[std::size_t(handle)] : handle;
}

QPointF handleAnchor(const Annotation &a, int handle) {
    const auto fromList = [&](int at, std::size_t needed) -> std::optional<QPointF> {
        const std::vector<QPointF> list = HitTester::handles(a);
        // A list shorter than the layout expected for this tool yields no point, and the result
        // falls back to start.
        if (list.size() < needed || at < 0 || std::size_t(at) >= list.size())
            return std::nullopt;
        return list[std::size_t(at)];
    };
    std::optional<QPointF> found;
    // Monitor corners pair the same way with an offset of 8: 8 with 11 and 9 with 10.
    if (a.tool == Tool::magnifier && a.magScope && handle >= 8 && handle <= 11)
        found = fromList(8 + (3 - (handle - 8)), 12);
    else if (DragGeometry::boxShaped(a.tool) && handle >= 0 && handle <= 7)
        found = fromList(oppositeHandle(handle), 8);
    else if (a.tool == Tool::leader && handle >= 0 && std::size_t(handle) < a.points.size())
        found = a.points[std::size_t(handle)];
    else if (a.tool == Tool::arrow || a.tool == Tool::line)
        found = handle == 0 ? a.end : a.start;
    return found.value_or(a.start);
}

std::optional<double> imageAspect(const Annotation &a) {
    if (a.tool != Tool::object || !a.imagePNG)
        return std::nullopt;
    // Only the header is read: the size is all the aspect needs.
    QByteArray bytes = *a.imagePNG;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    if (a.imageBalanceCrop && a.imageBalanceCrop->size() == 4 && (*a.imageBalanceCrop)[3] > 0) {
        const auto &c = *a.imageBalanceCrop;
        // Entries 2 and 3 multiply the picture's width and height. On a 400 by 200 picture, 0.5
        // and 1 give 200 / 200 = 1. If the ratio is not finite and positive, the aspect of the
        // whole picture is used.
        const double r = (c[2] * size.width()) / (c[3] * size.height());
        if (std::isfinite(r) && r > 0)
            return r;
    }
    return double(size.width()) / size.height();
}

Annotation applyHandle(const Annotation &original, int handle, QPointF point, double contentScale) {
    if (!finite(point) || !std::isfinite(contentScale))
        return original;
    // Converted with the pivot of the original, not of the resized copy; turnCompensation later
    // makes up for the pivot's move.
    const QPointF l = localPoint(point, original);
    // A finite pointer can still overflow in the conversion, so the local point is tested again.
    if (!finite(l))
        return original;
    Annotation a = dispatch(original, handle, l, contentScale);
    return finiteGeometry(a) ? a : original;
}

std::optional<EditorResize> dragEditHandle(const Annotation &original, int handle, QPointF point,
                                           double contentScale) {
    if (!finite(point) || handle < 0 || handle > 7)
        return std::nullopt;
    const Annotation r = applyHandle(original, handle, point, contentScale);
    // The scale has the same lower bound of 0.05 as the font cap in applyText, so a font at that
    // cap comes out as 1000 here.
    const double k = std::max(std::isfinite(contentScale) ? contentScale : 1.0, 0.05);
    EditorResize out;
    out.wrapOnly = handle == 6 || handle == 7;
    out.wrapWidth = k * r.textWrapWidth;
    out.fontSize = std::min(k * r.fontSize, 1000.0);
    // Unlike the two sizes, the anchor is not multiplied by the scale and stays in document units.
    out.anchor = r.start;
    return out;
}

} // namespace pictavo::HandleStep
