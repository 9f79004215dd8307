/*
 * Turns a closed shape's settings into paths, widths and dashes without painting anything. Callers
 * run outlines() first and hand its result, with the same annotation, to the functions for the
 * ring and the stroke. The choice that shapes them all is whether the stroke is centred on the
 * fill outline or runs outside it: the first kind gets its ring by widening a line, the second,
 * when filled, by taking the area between two grown outlines.
 */
#include "canvas/painters/ShapeGeometry.h"

#include "canvas/painters/PaintStep.h"
#include "document/Annotation.h"
#include "document/shapes/ShapePaths.h"
#include "document/transform/StrokeRegions.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ShapeGeometry {

namespace {

QRectF grown(const QRectF &r, double d) {
    return r.adjusted(-d, -d, d, d);
}

// The stroke overlap: an opaque, undashed stroke outside a filled rectangle or full ellipse
// reaches this far under the fill's edge, so no seam shows between them.
double strokeOverlap(const Annotation &a, bool strokeOnOutline) {
    const bool fullShape = a.tool == Tool::rect ||
                           (a.tool == Tool::ellipse && std::abs(a.arcEnd - a.arcStart) >= 359.5);
    const bool solidStroke = a.strokeKind < 1 || a.strokeKind > 3;
    const bool opaque = !solidStroke || a.color.alpha >= 0.999;
    // Through a translucent stroke or between dashes the strip under the edge would show. The
    // overlap is a quarter of the width up to half a point: a width of 1 gives 0.25, a width of 4
    // gives 0.5.
    if (a.filled && !strokeOnOutline && a.dashStyle == 0 && !a.dashed && a.strokeOpacity > 0.999 &&
        opaque && fullShape)
        return std::min(a.lineWidth * 0.25, 0.5);
    return 0;
}

} // namespace

Color fillColor(const Annotation &a) {
    if (a.fillColor)
        return *a.fillColor;
    Color c = a.color;
    c.alpha = 0.9;
    return c;
}

bool strokesOnOutline(const Annotation &a) {
    switch (a.tool) {
    case Tool::triangle:
    case Tool::star:
    case Tool::polygon:
    case Tool::heart:
        return true;
    case Tool::rect:
    case Tool::ellipse:
        if (a.shapeAnchors.size() > 2 || !a.vectorSubpaths.empty())
            return true;
        break;
    default:
        break;
    }
    return a.hasLiveCorners();
}

Outlines outlines(const Annotation &a) {
    Outlines o;
    o.box = QRectF(a.start, a.end).normalized();
    o.shapePath = ShapePaths::shapePath(a, o.box);
    o.strokePath = ShapePaths::shapeStrokePath(a, o.box, a.lineWidth);
    o.strokeOnOutline = strokesOnOutline(a);
    return o;
}

std::optional<StrokePath> outlineStroke(const Annotation &a, const Outlines &o) {
    const double width = a.lineWidth, outline = a.outlineWidth;
    StrokePath line;
    line.join = Qt::RoundJoin;
    if (a.filled && o.strokeOnOutline) {
        line.path = o.shapePath;
        // The line is centred on the outline, so the reach is doubled and the inner half is left
        // for outsideClip to hide. With an outline of 3 and a stroke of 4 the width is 10: it
        // reaches 5 outward, the stroke covers 2 of them and 3 stay visible.
        line.lineWidth = 2 * (outline + (a.strokeEnabled ? width / 2 : 0));
        line.cap = Qt::RoundCap;
        return line;
    }
    if (a.filled || !(a.strokeEnabled && width > minDrawnWidth))
        return std::nullopt;
    const double both = 2 * outline, unit = std::max(width, 1.0);
    line.path = o.strokeOnOutline ? o.shapePath : o.strokePath;
    line.lineWidth = width + both;
    line.cap = a.lineCapRound ? Qt::RoundCap : Qt::FlatCap;
    if (a.dashStyle == 2) {
        // A near-zero dash with round caps draws a dot as wide as the line. A dashGap of 1 at
        // width 4 leaves gaps of 8.
        line.dashes = {0.01, std::max(a.dashGap, 0.1) * (width > 1 ? 2 * width : 2)};
        line.cap = Qt::RoundCap;
    } else if (a.dashStyle == 1) {
        // Each dash of the ring encloses a dash of the stroke by the outline's width all round.
        const double gap = std::max(a.dashGap, 0.1) * (2 * unit) - both;
        // Width 4, outline 2 and dashGap 1 give a gap of 4 and a dash of 16. The phase of 2 makes
        // the first dash run from -2 to 14, around the 12 points from 0, and the period of 20 does
        // not depend on the outline. With an outline of 4 the gap would be 0, so the ring stays
        // solid.
        if (gap >= 1.5) {
            line.dashes = {both + 3 * unit, gap};
            line.dashPhase = outline;
            line.cap = Qt::FlatCap;
        }
    }
    return line;
}

std::optional<OutlineRing> outlineRing(const Annotation &a, const Outlines &o) {
    OutlineRing ring;
    if (a.filled && !o.strokeOnOutline) {
        const double stroke = a.strokeEnabled ? a.lineWidth : 0;
        // The path is grown by half the width passed in. An outline of 3 around a stroke of 4
        // gives an outer edge at 7 and an inner one at 3.25, and the odd-even rule fills only the
        // band between them.
        ring.area = ShapePaths::shapeStrokePath(a, o.box, 2 * (a.outlineWidth + stroke));
        // The ring starts 0.75 points inside the stroke's outer edge (at the outline itself
        // without a stroke), so no seam shows between them.
        ring.area.addPath(
            ShapePaths::shapeStrokePath(a, o.box, std::max(2 * stroke - 1.5, 0.0)).toReversed());
        ring.area.setFillRule(Qt::OddEvenFill);
        return ring;
    }
    const std::optional<StrokePath> line = outlineStroke(a, o);
    if (!line)
        return std::nullopt; // no ring without a stroke around an unfilled shape
    ring.area =
        strokedOutline(line->path, line->lineWidth, line->cap, line->dashes, line->dashPhase);
    // An unfilled shape's ring has no clip, so its area also runs beneath the stroke.
    if (a.filled)
        ring.clip = outsideClip(a, o);
    return ring;
}

QPainterPath outsideClip(const Annotation &a, const Outlines &o) {
    // The ring reaches outline plus half the stroke past the shape; the 8 spare points keep the
    // clip's outer border away from it.
    const double reach = a.outlineWidth + (a.strokeEnabled ? a.lineWidth / 2 : 0) + 8;
    QPainterPath outside;
    outside.addRect(grown(o.box, reach));
    outside.addPath(o.shapePath);
    outside.setFillRule(Qt::OddEvenFill);
    return outside;
}

StrokePath strokeLine(const Annotation &a, const Outlines &o, Seam seam) {
    const double width = a.lineWidth;
    const double under = seam == Seam::exact ? 0 : strokeOverlap(a, o.strokeOnOutline);
    StrokePath line;
    line.path =
        o.strokeOnOutline
            ? o.shapePath
            : (under > 0 ? ShapePaths::shapeStrokePath(a, o.box, width - under) : o.strokePath);
    // Bits 1, 2, 4 and 8 stand for top, right, bottom and left, so 5 draws top and bottom. All
    // four set keeps the closed path. At width 4 the centre line lies 2 outside the box and each
    // edge runs 2 further, so neighbouring edges fill their shared corner.
    if (a.tool == Tool::rect && (a.strokeEdges & 15) != 15) {
        // Only the chosen edges, each running half a width past the corners.
        const double half = width / 2;
        QPainterPath edges;
        const auto edge = [&](QPointF from, QPointF to) {
            edges.moveTo(from);
            edges.lineTo(to);
        };
        const QRectF r = grown(o.box, half); // the stroke's centre line
        if (a.strokeEdges & 1)
            edge({r.left() - half, r.top()}, {r.right() + half, r.top()});
        if (a.strokeEdges & 2)
            edge({r.right(), r.top() - half}, {r.right(), r.bottom() + half});
        if (a.strokeEdges & 4)
            edge({r.left() - half, r.bottom()}, {r.right() + half, r.bottom()});
        if (a.strokeEdges & 8)
            edge({r.left(), r.top() - half}, {r.left(), r.bottom() + half});
        line.path = edges;
    }
    // Taking the overlap off the path's growth and adding it to the width moves only the inner
    // edge. With width 4 and an overlap of 0.5, the centre line lies at 1.75 and half the width is
    // 2.25, so the stroke covers -0.5 to 4.
    line.lineWidth = o.strokeOnOutline ? width : width + under;
    line.join = Qt::RoundJoin;
    line.cap = a.lineCapRound ? Qt::RoundCap : Qt::FlatCap;
    StrokeRegions::applyDash(line, a);
    return line;
}

} // namespace pictavo::ShapeGeometry
