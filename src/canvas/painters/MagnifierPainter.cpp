/*
 * Paints magnifiers as an enlarged picture clipped to a shape, with outline rings around it.
 * drawMagnifier() hands scopes to drawScope() and paints lenses itself; both ask the BelowSource
 * for a rendered region and fall back to the capture's own pixels when they get none. A rendered
 * region goes through extendedBeyondTheEdge() before drawSource() scales it into place. The clip,
 * the rings and the ends of a scope's connector all come from magnifierShape(), so they agree on
 * where the edge is. Rings come after the clip is restored, as they lie outside it.
 */
#include "canvas/painters/MagnifierPainter.h"

#include "canvas/layout/CardLayout.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/BelowSource.h"
#include "canvas/painters/LinePainter.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/shapes/CalloutGeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::MagnifierPainter {

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::max();

std::int64_t cornerStyle(const Annotation &a) {
    // The first corner's style serves for all four; a list of any other length falls back to style
    // 1.
    return a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
}

QRectF grown(const QRectF &r, double d) {
    return r.adjusted(-d, -d, d, d);
}

double minSide(const QRectF &r) {
    return std::min(r.width(), r.height());
}

// The source image over `rect` (already clipped): replacing what lies there when opaque.
void drawSource(QPainter &p, const QImage &image, const QRectF &rect, const QRectF &source,
                double alpha, bool copy) {
    // The hint, opacity and composition mode stay changed on the painter, so callers wrap this in
    // save and restore.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(p.opacity() * std::clamp(alpha, 0.0, 1.0));
    // Source mode writes the picture's alpha as well as its colour. At a lower opacity that would
    // thin out the canvas beneath, so the picture is then blended over it.
    p.setCompositionMode(copy && alpha >= 0.999 ? QPainter::CompositionMode_Source
                                                : QPainter::CompositionMode_SourceOver);
    // An empty source rectangle stands for the whole image.
    if (source.isEmpty())
        p.drawImage(rect, image);
    else
        p.drawImage(rect, image, source);
}

// The rendered source of `region` (document points) with what lies beyond the document's
// pixels filled in: beneath every pixel outside the capture and the canvas (where a card's
// background is drawn), the nearest pixel fully inside carries on outwards. Without it a lens
// looking past the edge would copy transparency into the export.
QImage extendedBeyondTheEdge(const QImage &source, const QRectF &region,
                             const CanvasDocument &doc) {
    const QRectF capture(QPointF(0, 0), doc.image().pointSize);
    // The canvas is brought into document points by dividing by the content scale, with 1 in place
    // of a scale that cannot divide. With an anchor of (40, 20), a scale of 2 and a canvas of 400
    // x 200, it starts at (-20, -10) and measures 200 x 100.
    const BGLayout L = doc.layout();
    const double k = L.contentScale > 0 ? L.contentScale : 1;
    const QRectF canvas(-L.documentAnchor(doc.effectiveContentRect()) / k, L.canvas / k);
    const QRectF filled = capture.united(canvas);
    const int w = source.width(), h = source.height();
    // The negated comparisons turn away NaN as well as zero and negative sizes, before the
    // divisions below.
    if (w <= 0 || h <= 0 || !(region.width() > 0) || !(region.height() > 0))
        return source;
    const double sx = w / region.width(), sy = h / region.height();
    // The first and last source pixels inside, one pixel in from an edge that falls within the
    // source: the pixels along the edge itself are partly covered.
    const auto first = [](double edge, int size) {
        return edge > 0 ? std::min(int(std::ceil(edge - 1e-6)) + 1, size) : 0;
    };
    // The mirror of the above: in 100 pixels an edge at 90 gives 90 - 2 = 88, skipping pixel 89.
    // An edge before the near side gives -1, again an empty range.
    const auto last = [](double edge, int size) {
        return edge < size ? std::max(int(std::floor(edge + 1e-6)) - 2, -1) : size - 1;
    };
    const int x0 = first((filled.left() - region.left()) * sx, w);
    const int x1 = last((filled.right() - region.left()) * sx, w);
    const int y0 = first((filled.top() - region.top()) * sy, h);
    const int y1 = last((filled.bottom() - region.top()) * sy, h);
    // With an empty range there is no inside pixel to carry outwards, and with a full one there is
    // nothing to fill.
    if (x0 > x1 || y0 > y1 || (x0 == 0 && y0 == 0 && x1 == w - 1 && y1 == h - 1))
        return source;
    // This format gives one QRgb per pixel, which the casts below rely on, and premultiplied
    // channels, which can be blended by plain addition.
    const QImage in = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        // Clamping picks the nearest inside row, and the same is done for columns below, so a
        // pixel off a corner takes the corner pixel of the inside range.
        const auto *edgeRow =
            reinterpret_cast<const QRgb *>(in.constScanLine(std::clamp(y, y0, y1)));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        const bool rowInside = y >= y0 && y <= y1;
        for (int x = 0; x < w; ++x) {
            const QRgb s = row[x];
            // Inside pixels keep their transparency, since it belongs to the document. Opaque
            // pixels outside, such as an annotation past the edge, would hide the filling anyway.
            if ((rowInside && x >= x0 && x <= x1) || qAlpha(s) == 255) {
                dst[x] = s;
                continue;
            }
            // The source over the extended edge, premultiplied.
            const QRgb u = edgeRow[std::clamp(x, x0, x1)];
            const int rest = 255 - qAlpha(s);
            // Adding 127 rounds the division to nearest. A source alpha of 55 leaves a rest of
            // 200, so over an opaque edge pixel it gives 55 + 200 = 255.
            const auto over = [&](int a, int b) { return a + (b * rest + 127) / 255; };
            dst[x] = qRgba(over(qRed(s), qRed(u)), over(qGreen(s), qGreen(u)),
                           over(qBlue(s), qBlue(u)), over(qAlpha(s), qAlpha(u)));
        }
    }
    return out;
}

void paintRing(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
               PaintSource paint, double width, double opacity, BelowSource *imageSources) {
    // Rings thinner than half a point are not drawn, nor is a width that is NaN.
    if (!(width >= 0.5))
        return;
    QPainterPath outer;
    // The outer radius grows with the ring so that the band stays even round the corners: radius 8
    // with a ring of 4 gives 12.
    if (a.isSquare)
        outer = ShapePainter::styledRoundedRect(grown(rect, width), width + a.cornerRadius,
                                                cornerStyle(a));
    else
        outer.addEllipse(grown(rect, width));
    // Under the odd-even rule the inner shape cuts a hole, leaving the band between the two
    // outlines.
    QPainterPath ring = outer;
    ring.addPath(magnifierShape(a, rect).toReversed());
    ring.setFillRule(Qt::OddEvenFill);
    const QRectF bounds = ring.boundingRect();
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return;
    paintStep(p, paint, ring, alpha * opacity, BrightnessAt::insidePaint, imageSources);
}

// The boundary of `shape` on the segment from `inside` to `outside`: 24 halvings keeping the
// last midpoint that lies inside.
QPointF boundary(const QPainterPath &shape, QPointF inside, QPointF outside) {
    // The in point moves solely to midpoints tested as inside, so the result is never beyond the
    // shape when the start lies in it. After 24 halvings a segment of 1000 points is narrowed to
    // less than 0.0001.
    QPointF in = inside, out = outside;
    for (int i = 0; i < 24; ++i) {
        const QPointF mid = (in + out) / 2;
        if (shape.contains(mid))
            in = mid;
        else
            out = mid;
    }
    return in;
}

void drawScopeConnector(QPainter &p, const Annotation &a, QPointF from, QPointF to, double alpha,
                        const CanvasDocument &doc, BelowSource *imageSources) {
    // The connector is a copy of the magnifier turned into a line, so it keeps the stroke paint
    // and dash style. Whatever belongs to the magnifier itself, such as outlines, shadows, heads
    // and rotation, must be cleared below or the line would be drawn with it too.
    Annotation line = a;
    line.tool = Tool::line;
    line.start = from;
    line.end = to;
    line.points.clear();
    const Color colour = a.fillColor       ? *a.fillColor
                         : a.outlineColor  ? *a.outlineColor
                         : a.outline2Color ? *a.outline2Color
                                           : AutoContrast::autoContrastColor(a.color);
    line.color = colour;
    // The cap is applied before the minimum, so a line width of 0 still gives a connector 0.5
    // wide.
    line.lineWidth = std::max(std::min(maxScopeConnectorWidth(a), a.lineWidth), 0.5);
    line.widthEnd = std::min(maxScopeConnectorWidthEnd(a), a.widthEnd);
    line.outlineWidth = line.outline2Width = 0;
    line.shadowStrength = 0;
    line.shadows.clear();
    line.lineJump = false;
    line.waveAmplitude = 0;
    line.headStart = line.headEnd = 0;
    line.strokeEnabled = true;
    line.flipH = line.flipV = false;
    line.rotation = line.yaw = line.pitch = 0;
    LinePainter::drawLineUnified(p, line, colour, alpha * a.strokeOpacity, std::nullopt, &doc,
                                 imageSources);
}

void drawScope(const PaintCall &c, std::int64_t index) {
    const Annotation &a = c.annotation;
    QPainter &p = c.painter;
    const QRectF T = QRectF(a.start, a.end).normalized();
    const QRectF M = CalloutGeometry::magnifierMonitorRect(a).normalized();
    // A target or monitor this small draws nothing at all, not even its rings or the connector.
    if (!(minSide(T) > 3) || !(minSide(M) > 10))
        return;
    const QPainterPath tShape = magnifierShape(a, T), mShape = magnifierShape(a, M);
    const QPointF Tc = T.center(), Mc = M.center();
    // The connector is left out when either centre lies in the other shape. This also gives
    // boundary() what it needs, a segment that starts inside the shape and ends outside it.
    if (!tShape.contains(Mc) && !mShape.contains(Tc)) {
        const double w0 = std::max(std::min(maxScopeConnectorWidth(a), a.lineWidth), 0.5);
        // Dash style 3 is the one with a separate end width; in the others both ends are equally
        // wide.
        const double w1 =
            a.dashStyle == 3 ? std::min(maxScopeConnectorWidthEnd(a), a.widthEnd) : w0;
        // Each end is moved from the shape's edge towards its centre, by more for a thicker ring
        // or connector, so that the line's end is tucked under the shape and not seen at the rim.
        const QPointF P0 = connectorBase(boundary(tShape, Tc, Mc), Tc, a.outlineWidth, w0);
        const QPointF P1 = connectorBase(boundary(mShape, Mc, Tc), Mc, a.outline2Width, w1);
        // Nothing of the connector shows inside either shape.
        QPainterPath outside;
        // The rectangle reaches 4000 points past the capture, so a connector running outside the
        // capture still falls within the clip.
        outside.addRect(grown(QRectF(QPointF(0, 0), c.document.image().pointSize), 4000));
        outside.addPath(tShape);
        outside.addPath(mShape);
        outside.setFillRule(Qt::OddEvenFill);
        p.save();
        p.setClipPath(outside, Qt::IntersectClip);
        drawScopeConnector(p, a, P0, P1, c.alpha, c.document, c.below);
        p.restore();
    }
    p.save();
    p.setClipPath(mShape, Qt::IntersectClip);
    // The larger of the two ratios decides, so the bitmap is fine enough in both directions: a 50
    // x 40 target on a 200 x 120 monitor gives max(4, 3) = 4.
    const double zoom =
        std::max(M.width() / std::max(T.width(), 1.0), M.height() / std::max(T.height(), 1.0));
    std::optional<QImage> image;
    if (c.below)
        image = c.below->magnifierSourceImage(index, T, magnifierPPP(zoom));
    if (image) {
        image = extendedBeyondTheEdge(*image, T, c.document);
        drawSource(p, *image, M, {}, c.alpha, true);
    } else {
        // The capture's own pixels of the target, without annotations.
        const QImage &shot = c.document.image().cgImage;
        const QSizeF P = c.document.image().pointSize;
        if (!shot.isNull() && P.width() > 0 && P.height() > 0) {
            // The target is in points and the bitmap in pixels: with 1600 pixels across 800
            // points, a target at x = 10 is read from pixel 20.
            const double sx = shot.width() / P.width(), sy = shot.height() / P.height();
            drawSource(p, shot, M, QRectF(T.x() * sx, T.y() * sy, T.width() * sx, T.height() * sy),
                       c.alpha, true);
        }
    }
    p.restore();
    paintMagnifierRing(p, a, T, c.alpha, c.below);
    paintMagnifierRing2(p, a, M, c.alpha, c.below);
}

} // namespace

double magnifierPPP(double zoom, double scale) {
    // A scale that is not finite counts as 2, and a zoom that is not finite as 1, so the result
    // stays finite. At scale 2 a zoom of 3 gives 6 pixels per point, while a zoom of 10 is held at
    // 12 to bound the bitmap's size.
    const double s = std::isfinite(scale) ? std::max(scale, 1.0) : 2.0;
    const double z = std::isfinite(zoom) ? std::max(zoom, 1.0) : 1.0;
    return std::min(6 * s, z * s);
}

double maxScopeConnectorWidth(const Annotation &a) {
    if (a.tool != Tool::magnifier || !a.magScope)
        return kUnbounded;
    const QRectF T = QRectF(a.start, a.end).normalized();
    const QRectF M = CalloutGeometry::magnifierMonitorRect(a).normalized();
    // With dash style 3 the end has its own bound, so the start need fit just the target.
    // Otherwise one width must fit both shapes: a 40 point target and a 30 point monitor allow 30.
    const double w = a.dashStyle == 3 ? minSide(T) : std::min(minSide(T), minSide(M));
    return std::max(w, 2.0);
}

double maxScopeConnectorWidthEnd(const Annotation &a) {
    if (a.tool != Tool::magnifier || !a.magScope)
        return kUnbounded;
    return std::max(minSide(CalloutGeometry::magnifierMonitorRect(a).normalized()), 2.0);
}

QPainterPath magnifierShape(const Annotation &a, const QRectF &rect) {
    if (a.isSquare)
        return ShapePainter::styledRoundedRect(rect, a.cornerRadius, cornerStyle(a));
    QPainterPath oval;
    oval.addEllipse(rect);
    return oval;
}

void paintMagnifierRing(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                        BelowSource *imageSources) {
    PaintSource paint = PaintSource::outline(a);
    paint.color = a.outlineColor ? *a.outlineColor : AutoContrast::autoContrastColor(a.color);
    paintRing(p, a, rect, alpha, paint, a.outlineWidth, a.outlineOpacity, imageSources);
}

void paintMagnifierRing2(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                         BelowSource *imageSources) {
    PaintSource paint = PaintSource::outline2(a);
    // The monitor's ring borrows the target ring's colour before falling back to a contrast
    // colour, so the two match unless it has its own.
    paint.color = a.outline2Color  ? *a.outline2Color
                  : a.outlineColor ? *a.outlineColor
                                   : AutoContrast::autoContrastColor(a.color);
    paintRing(p, a, rect, alpha, paint, a.outline2Width, a.outline2Opacity, imageSources);
}

QPointF connectorBase(QPointF p, QPointF c, double ring, double width) {
    const QPointF v = c - p;
    double d = std::hypot(v.x(), v.y());
    // A ring of 4 and a width of 6 ask for a step of 12. At a distance of 100 that is taken whole;
    // at 10 it is cut to 9, so the point never reaches the centre.
    double limit = 0.9 * d;
    if (d < 0.001) {
        d = 0.001;
        limit = 0.0009;
    }
    const double step = std::min(std::max(ring, 2.0) + std::max(width, 2.0) + 2, limit);
    return p + v / d * step;
}

void drawMagnifier(const PaintCall &c) {
    const Annotation &a = c.annotation;
    // Without an index the magnifier counts as coming after all the annotations, as if it were on
    // top.
    const std::int64_t index = c.index ? *c.index : std::int64_t(c.document.annotations().size());
    if (a.magScope) {
        drawScope(c, index);
        return;
    }
    const QRectF L = QRectF(a.start, a.end).normalized();
    if (!(minSide(L) > 10))
        return;
    // The lower bound keeps the division finite. At magnification 2 a lens of 200 x 100 shows the
    // 100 x 50 region around its own centre.
    const double m = std::max(a.magnification, 0.01);
    const QSizeF size(L.width() / m, L.height() / m);
    const QRectF region(L.center() - QPointF(size.width() / 2, size.height() / 2), size);
    std::optional<QImage> image;
    if (c.below)
        image = c.below->magnifierSourceImage(index, region, magnifierPPP(m));
    QPainter &p = c.painter;
    p.save();
    p.setClipPath(magnifierShape(a, L), Qt::IntersectClip);
    if (image) {
        image = extendedBeyondTheEdge(*image, region, c.document);
        drawSource(p, *image, L, {}, c.alpha, true);
    } else {
        // Too large to render: the capture alone, scaled about the lens centre.
        const QImage &shot = c.document.image().cgImage;
        const QSizeF P = c.document.image().pointSize;
        const QPointF k = L.center();
        // The whole capture is placed so that the point at the lens centre stays put: with the
        // centre at 100 and a magnification of 3 it starts at -200, and its point 100 lands on
        // -200 + 300 = 100.
        if (!shot.isNull())
            drawSource(p, shot,
                       QRectF(k.x() - k.x() * m, k.y() - k.y() * m, m * P.width(), m * P.height()),
                       {}, c.alpha, false);
    }
    p.restore();
    paintMagnifierRing(p, a, L, c.alpha, c.below);
}

} // namespace pictavo::MagnifierPainter
