/*
 * Paints closed shapes, highlights and box fills, and supplies the colour and corner helpers they
 * use. A shape's geometry is built once and then painted from the bottom up: second ring, first
 * ring, fill with its pattern, stroke. Fill and stroke may be replaced by an inverted rendering of
 * what lies below; otherwise a layer is painted through paintStep or, for a plain solid ring or
 * stroke, directly. Opacities multiply along the way, and clips sit inside save and restore pairs
 * so that one layer's clip does not cut the next.
 */
#include "canvas/painters/ShapePainter.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/FillRasterCache.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShapeGeometry.h"
#include "canvas/painters/SmartInvert.h"
#include "document/Annotation.h"
#include "document/paint/FillPatterns.h"
#include "document/paint/GradientSpecOps.h"
#include "document/shapes/ShapePaths.h"
#include "document/text/CornerPath.h"
#include "document/transform/StrokePath.h"
#include "document/transform/StrokeRegions.h"
#include "imaging/OffscreenLayer.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::ShapePainter {

namespace {

using ShapeGeometry::Outlines;

// Longest side of the second ring's mask in pixels. At one byte per pixel the largest mask takes
// about 64 MiB; a ring that needs more is clipped by a path instead.
constexpr double kMaxMaskSide = 8191;

bool isSolidKind(std::int64_t kind) {
    return kind < 1 || kind > 3;
}

Color withAlpha(Color c, double alpha) {
    c.alpha = alpha;
    return c;
}

QRectF grown(const QRectF &r, double d) {
    return r.adjusted(-d, -d, d, d);
}

// The second ring's clip: a grey mask of the ring around the edge it hugs at the device's
// resolution, so the ring meets the shape without a gap and stays sharp when zoomed.
void drawOutline2(QPainter &p, const Annotation &a, const Outlines &o, double alpha,
                  BelowSource *imageSources) {
    const double width = a.lineWidth, outline = a.outlineWidth, outline2 = a.outline2Width;
    // The edge the ring hugs, and how far ring 1 (and the stroke) reach past it.
    QPainterPath edge = o.shapePath;
    // Distance from the edge to where this ring starts. With a stroke of 4 and an outline of 3, a
    // filled shape keeps its own outline as the edge and gets 5. An unfilled one takes the stroked
    // band as its edge, which already holds the stroke's half width, so the distance stays 3.
    double inner = outline;
    if (a.strokeEnabled && !a.filled)
        edge = strokedOutline(o.shapePath, std::max(width, 0.5), Qt::RoundCap);
    else if (a.strokeEnabled)
        inner = width / 2 + outline;
    edge.setFillRule(Qt::WindingFill);
    const QRectF reach = grown(o.box, outline2 + inner + 8);
    if (!(reach.width() > 0.5 && reach.height() > 0.5))
        return;
    const QTransform t = p.transform();
    // The root of the determinant is the transform's mean scale, which a rotation leaves alone: a
    // zoom of 2 has determinant 4 and gives 2 mask pixels per point. The upper bound limits the
    // mask's size at high zoom.
    const double density = std::clamp(std::sqrt(std::abs(t.determinant())), 1.0, 8.0);
    const double maskW = std::max(std::ceil(reach.width() * density), 1.0);
    const double maskH = std::max(std::ceil(reach.height() * density), 1.0);
    // Doubled because half of a stroke lies outside its edge. A second ring of 2 beyond an inner
    // distance of 5 gives 14, which reaches 7 outward.
    const double outerWidth = 2 * (outline2 + inner);
    p.save();
    p.setOpacity(p.opacity() * std::clamp(alpha, 0.0, 1.0));
    // The ring stays 8 points inside `reach`: painting a point short of its edge keeps the
    // partly covered pixels at the layer's rounded-out border clear.
    const QPainterPath area = [&] {
        QPainterPath r;
        r.addRect(reach.adjusted(1, 1, -1, -1));
        return r;
    }();
    QImage mask;
    if (maskW <= kMaxMaskSide && maskH <= kMaxMaskSide) {
        QImage grey(int(maskW), int(maskH), QImage::Format_Grayscale8);
        if (!grey.isNull()) {
            grey.fill(0);
            QPainter mp(&grey);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(density, density);
            mp.translate(-reach.topLeft());
            // The order makes the ring: white covers the shape and the whole band, then black
            // takes back the shape and the inner part. With the distances 5 and 7, only the band
            // between them stays white.
            mp.fillPath(edge, Qt::white);
            mp.fillPath(strokedOutline(edge, outerWidth, Qt::RoundCap), Qt::white);
            mp.fillPath(edge, Qt::black);
            if (inner > 0.5) {
                mp.fillPath(strokedOutline(edge, 2 * inner, Qt::RoundCap), Qt::black);
            } else if (inner < 0.5) {
                // A 0.75-point band inside the edge: the ring meets the shape without a seam.
                mp.setClipPath(edge);
                mp.fillPath(strokedOutline(edge, 1.5, Qt::RoundCap), Qt::white);
            }
            mp.end();
            // The grey levels become the coverage of the clip.
            mask = QImage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                          QImage::Format_Alpha8)
                       .copy();
        }
    }
    if (!mask.isNull()) {
        OffscreenLayer layer(p, reach);
        layer.clipToMask(mask, reach);
        paintStep(layer.painter(), PaintSource::outline2(a), area, a.outline2Opacity,
                  BrightnessAt::insidePaint, imageSources);
    } else {
        // The mask was too large or could not be allocated, so the band clips as a path.
        p.setClipPath(strokedOutline(edge, outerWidth, Qt::RoundCap), Qt::IntersectClip);
        paintStep(p, PaintSource::outline2(a), area, a.outline2Opacity, BrightnessAt::insidePaint,
                  imageSources);
    }
    p.restore();
}

void drawOutline1(QPainter &p, const Annotation &a, const Outlines &o, double alpha,
                  BelowSource *imageSources) {
    const auto ring = ShapeGeometry::outlineRing(a, o);
    if (!ring || !ShapePaths::safeBounds(ring->area))
        return;
    const bool painted = !isSolidKind(a.outlineKind) || std::abs(a.outlineBrightness) > 0.001;
    p.save();
    if (ring->clip)
        p.setClipPath(*ring->clip, Qt::IntersectClip);
    if (painted) {
        paintStep(p, PaintSource::outline(a), ring->area, alpha * a.outlineOpacity,
                  BrightnessAt::afterPaint, imageSources);
    } else {
        const Color c = outlineColorResolved(a);
        // withAlpha replaces the colour's alpha instead of scaling it, so the old value has to be
        // part of the product: 0.5 for the call, 0.8 for the colour and 0.5 for the ring give 0.2.
        p.fillPath(ring->area, toQColor(withAlpha(c, alpha * c.alpha * a.outlineOpacity)));
    }
    p.restore();
}

void drawStroke(QPainter &p, const Annotation &a, const Outlines &o, const PaintCall &c) {
    const double alpha = c.alpha;
    const StrokePath line = ShapeGeometry::strokeLine(a, o);
    // The index is dereferenced below, so smartInvertActive may be true only for a call that has
    // one. If no region comes back, the stroke falls through to the ordinary paints.
    if (SmartInvertPainter::smartInvertActive(a, SmartInvertPainter::Role::stroke, c.index,
                                              c.document)) {
        // At the stroke's full width, overlap included: the inverted stroke meets the inverted
        // fill without a seam.
        if (const auto region = StrokeRegions::shapeStrokeRegion(line.path, a, line.lineWidth)) {
            p.save();
            p.setClipPath(*region, Qt::IntersectClip);
            SmartInvertPainter::drawSmartInvertArea(p, a, *region, a.color, alpha * a.strokeOpacity,
                                                    std::max(2 * a.lineWidth, 2.0), *c.index,
                                                    c.document, c.below);
            p.restore();
            return;
        }
    }
    if (isSolidKind(a.strokeKind) && std::abs(a.strokeBrightness) < 0.001) {
        QPen pen = line.pen(toQColor(withAlpha(a.color, alpha * a.color.alpha * a.strokeOpacity)));
        pen.setMiterLimit(10);
        strokePathKept(p, line.path, pen, c.fills);
        return;
    }
    if (const auto region = StrokeRegions::shapeStrokeRegion(line.path, a))
        paintStep(p, PaintSource::stroke(a), *region, alpha * a.strokeOpacity,
                  BrightnessAt::afterPaint, c.below);
}

} // namespace

void drawShape(const PaintCall &c) {
    const Annotation &a = c.annotation;
    QPainter &p = c.painter;
    const double alpha = c.alpha;
    const Outlines o = ShapeGeometry::outlines(a);
    const QPainterPath &shape = o.shapePath;
    const auto bounds = ShapePaths::safeBounds(shape);
    if (!bounds)
        return;
    const Color fill = ShapeGeometry::fillColor(a);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The second ring goes down first, so the layers after it cover the seam along its inner edge.
    if (ToolInfo::isShape(a.tool) && a.outline2Width > minDrawnWidth)
        drawOutline2(p, a, o, alpha, c.below);
    if (a.outlineWidth > minDrawnWidth)
        drawOutline1(p, a, o, alpha, c.below);
    if (a.filled && !shape.isEmpty() && !bounds->isEmpty()) {
        // Keeps the clip of the inverted fill or the pattern from reaching the stroke, part or all
        // of which lies outside the shape.
        p.save();
        if (SmartInvertPainter::smartInvertActive(a, SmartInvertPainter::Role::fill, c.index,
                                                  c.document)) {
            p.setClipPath(shape, Qt::IntersectClip);
            // Twelve percent of the shorter side, but at least 4: a 100 by 50 shape gets 6, a 20
            // by 20 one gets 4 rather than 2.4.
            const double feather =
                std::max(std::min(bounds->width(), bounds->height()) * 0.12, 4.0);
            SmartInvertPainter::drawSmartInvertArea(p, a, shape, fill, alpha * a.fillOpacity,
                                                    feather, *c.index, c.document, c.below);
        } else {
            paintStep(p, PaintSource::fill(a, fill), shape, alpha * a.fillOpacity,
                      BrightnessAt::afterPaint, c.below, c.fills);
            if (a.fillPattern > 0) {
                // Set only after the fill, because the kept pixels in c.fills may be used only
                // under a clip of whole pixels, which a shape's outline need not be.
                p.setClipPath(shape, Qt::IntersectClip);
                FillPatterns::drawFillPattern(p, a, *bounds, alpha * a.fillOpacity);
            }
        }
        p.restore();
    }
    if (a.strokeEnabled && a.lineWidth > minDrawnWidth)
        drawStroke(p, a, o, c);
    p.restore();
}

void drawHighlight(const PaintCall &c) {
    const Annotation &a = c.annotation;
    const QRectF B = QRectF(a.start, a.end).normalized();
    if (!(B.width() > 0 && B.height() > 0))
        return;
    // The first corner's style serves all four corners; without a full set of four it is 1, the
    // plain rounded corner.
    const std::int64_t style = a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
    c.painter.save();
    c.painter.setRenderHint(QPainter::Antialiasing);
    // Even at full alpha an opaque colour covers only 35 percent, so what is highlighted stays
    // readable.
    paintStep(c.painter, PaintSource::stroke(a), styledRoundedRect(B, a.cornerRadius, style),
              c.alpha * 0.35, BrightnessAt::insidePaint, c.below, c.fills);
    c.painter.restore();
}

void paintBoxFill(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                  BelowSource *imageSources) {
    // True for negative sizes as well, so a rectangle that is not normalised draws nothing.
    if (rect.isEmpty())
        return;
    // Without a fill colour of its own the box contrasts with the annotation's main colour,
    // whereas drawShape falls back to that colour itself.
    const Color fill = a.fillColor ? *a.fillColor : AutoContrast::autoContrastColor(a.color);
    QPainterPath area;
    area.addRect(rect);
    paintStep(p, PaintSource::fill(a, fill), area, alpha * a.fillOpacity, BrightnessAt::insidePaint,
              imageSources);
}

Color outlineColorResolved(const Annotation &a) {
    if (a.outlineColor)
        return *a.outlineColor;
    // The ring contrasts with what it surrounds: the fill of a filled shape that has its own fill
    // colour, otherwise the main colour, from which a missing fill colour is derived too.
    const bool fromFill = ToolInfo::isShape(a.tool) && a.filled && a.fillColor;
    return AutoContrast::autoContrastColor(fromFill ? *a.fillColor : a.color);
}

QPainterPath styledRoundedRect(const QRectF &rect, double radius, std::int64_t style) {
    // Held to half the shorter side so that opposite corners cannot overlap, and to zero from
    // below: a radius of 30 on a 100 by 40 rectangle becomes 20.
    const double r = std::max(std::min(radius, std::min(rect.width(), rect.height()) / 2), 0.0);
    // With almost no radius the style makes no visible difference, so the plain path serves every
    // style.
    if (style == 1 || r < 0.01) {
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        return path;
    }
    return CornerPath::cornerPath(rect, {style, style, style, style}, {r, r, r, r}, 0);
}

// Gives each anchor's place in one running order as a pair of subpath and anchor index. With
// subpaths of 3 and 2 anchors, position 3 is (1, 0). Subpaths take precedence over the single
// anchor list, whose entries carry -1 as their subpath; with neither present the result is empty.
std::vector<std::pair<std::int64_t, std::int64_t>> customAnchorMap(const Annotation &a) {
    std::vector<std::pair<std::int64_t, std::int64_t>> map;
    if (!a.vectorSubpaths.empty()) {
        for (std::size_t sp = 0; sp < a.vectorSubpaths.size(); ++sp)
            for (std::size_t k = 0; k < a.vectorSubpaths[sp].anchors.size(); ++k)
                map.emplace_back(std::int64_t(sp), std::int64_t(k));
        return map;
    }
    for (std::size_t k = 0; k < a.shapeAnchors.size(); ++k)
        map.emplace_back(-1, std::int64_t(k));
    return map;
}

} // namespace pictavo::ShapePainter
