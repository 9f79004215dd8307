#include "canvas/painters/ShapePainter.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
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

constexpr double kMinWidth = 0.01;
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

// Everything outside `shape` near it: a rectangle around `box` with the shape cut out.
QPainterPath outsideOf(const QRectF &box, double reach, const QPainterPath &shape) {
    QPainterPath x;
    x.addRect(grown(box, reach));
    x.addPath(shape);
    x.setFillRule(Qt::OddEvenFill);
    return x;
}

// The second ring's clip: a grey mask of the ring around E at the device's resolution, so the
// ring meets the shape without a gap and stays sharp when zoomed.
void drawOutline2(QPainter &p, const Annotation &a, const QRectF &B, const QPainterPath &P,
                  double alpha, const CanvasDocument *doc) {
    const double w = a.lineWidth, K = a.outlineWidth, K2 = a.outline2Width;
    QPainterPath E = P;
    double L = K;
    if (a.strokeEnabled && !a.filled)
        E = strokedOutline(P, std::max(w, 0.5), Qt::RoundCap);
    else if (a.strokeEnabled)
        L = w / 2 + K;
    E.setFillRule(Qt::WindingFill);
    const QRectF M = grown(B, K2 + L + 8);
    if (!(M.width() > 0.5 && M.height() > 0.5))
        return;
    const QTransform t = p.transform();
    const double N = std::clamp(std::sqrt(std::abs(t.determinant())), 1.0, 8.0);
    const double mw = std::max(std::ceil(M.width() * N), 1.0);
    const double mh = std::max(std::ceil(M.height() * N), 1.0);
    const double H = 2 * (K2 + L);
    p.save();
    p.setOpacity(p.opacity() * std::clamp(alpha, 0.0, 1.0));
    // The ring stays 8 points inside M: painting a point short of M's edge keeps the partly
    // covered pixels at the layer's rounded-out border clear.
    const QPainterPath area = [&] {
        QPainterPath r;
        r.addRect(M.adjusted(1, 1, -1, -1));
        return r;
    }();
    QImage mask;
    if (mw <= kMaxMaskSide && mh <= kMaxMaskSide) {
        QImage grey(int(mw), int(mh), QImage::Format_Grayscale8);
        if (!grey.isNull()) {
            grey.fill(0);
            QPainter mp(&grey);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(N, N);
            mp.translate(-M.topLeft());
            mp.fillPath(E, Qt::white);
            mp.fillPath(strokedOutline(E, H, Qt::RoundCap), Qt::white);
            mp.fillPath(E, Qt::black);
            if (L > 0.5) {
                mp.fillPath(strokedOutline(E, 2 * L, Qt::RoundCap), Qt::black);
            } else if (L < 0.5) {
                // A 0.75-point band inside the edge: the ring meets the shape without a seam.
                mp.setClipPath(E);
                mp.fillPath(strokedOutline(E, 1.5, Qt::RoundCap), Qt::white);
            }
            mp.end();
            // The grey levels become the coverage of the clip.
            mask = QImage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                          QImage::Format_Alpha8)
                       .copy();
        }
    }
    if (!mask.isNull()) {
        OffscreenLayer layer(p, M);
        layer.clipToMask(mask, M);
        paintStep(layer.painter(), PaintSource::outline2(a), area, a.outline2Opacity,
                  BrightnessAt::insidePaint, doc);
    } else {
        p.setClipPath(strokedOutline(E, H, Qt::RoundCap), Qt::IntersectClip);
        paintStep(p, PaintSource::outline2(a), area, a.outline2Opacity, BrightnessAt::insidePaint,
                  doc);
    }
    p.restore();
}

void drawOutline1(QPainter &p, const Annotation &a, const QRectF &B, const QPainterPath &P, bool F,
                  double alpha, const CanvasDocument *doc) {
    const auto ring = outlineRing(a, B, P, F);
    if (!ring || !ShapePaths::safeBounds(ring->area))
        return;
    const bool painted = !isSolidKind(a.outlineKind) || std::abs(a.outlineBrightness) > 0.001;
    p.save();
    if (ring->clip)
        p.setClipPath(*ring->clip, Qt::IntersectClip);
    if (painted) {
        paintStep(p, PaintSource::outline(a), ring->area, alpha * a.outlineOpacity,
                  BrightnessAt::afterPaint, doc);
    } else {
        const Color c = outlineColorResolved(a);
        p.fillPath(ring->area, toQColor(withAlpha(c, alpha * c.alpha * a.outlineOpacity)));
    }
    p.restore();
}

// The stroke overlap: an opaque, undashed stroke outside a filled rectangle or full ellipse
// reaches this far under the fill's edge, so no seam shows between them.
double strokeOverlap(const Annotation &a, bool F) {
    const bool fullShape = a.tool == Tool::rect ||
                           (a.tool == Tool::ellipse && std::abs(a.arcEnd - a.arcStart) >= 359.5);
    const bool opaque = !isSolidKind(a.strokeKind) || a.color.alpha >= 0.999;
    if (a.filled && !F && a.dashStyle == 0 && !a.dashed && a.strokeOpacity > 0.999 && opaque &&
        fullShape)
        return std::min(a.lineWidth * 0.25, 0.5);
    return 0;
}

void drawStroke(QPainter &p, const Annotation &a, const QRectF &B, const QPainterPath &P,
                const QPainterPath &S, bool F, const PaintCall &c) {
    const double alpha = c.alpha;
    const StrokePath T = strokeLine(a, B, P, S, F);
    if (SmartInvertPainter::smartInvertActive(a, SmartInvertPainter::Role::stroke, c.index,
                                              c.document)) {
        // At the stroke's full width, overlap included: the inverted stroke meets the inverted
        // fill without a seam.
        if (const auto Z = StrokeRegions::shapeStrokeRegion(T.path, a, T.lineWidth)) {
            p.save();
            p.setClipPath(*Z, Qt::IntersectClip);
            SmartInvertPainter::drawSmartInvertArea(p, a, *Z, a.color, alpha * a.strokeOpacity,
                                                    std::max(2 * a.lineWidth, 2.0), *c.index,
                                                    c.document, c.below);
            p.restore();
            return;
        }
    }
    if (isSolidKind(a.strokeKind) && std::abs(a.strokeBrightness) < 0.001) {
        QPen pen = T.pen(toQColor(withAlpha(a.color, alpha * a.color.alpha * a.strokeOpacity)));
        pen.setMiterLimit(10);
        p.strokePath(T.path, pen);
        return;
    }
    if (const auto Z = StrokeRegions::shapeStrokeRegion(T.path, a))
        paintStep(p, PaintSource::stroke(a), *Z, alpha * a.strokeOpacity, BrightnessAt::afterPaint,
                  &c.document);
}

} // namespace

std::optional<OutlineRing> outlineRing(const Annotation &a, const QRectF &B, const QPainterPath &P,
                                       bool F) {
    const double w = a.lineWidth, K = a.outlineWidth;
    const bool strokeOn = a.strokeEnabled;
    const double D = 2 * K, R = 2 * std::max(w, 1.0), G = D + 3 * std::max(w, 1.0);
    OutlineRing ring;
    if (a.filled && F) {
        const double half = K + (strokeOn ? w / 2 : 0);
        ring.area = strokedOutline(P, 2 * half, Qt::RoundCap);
        ring.clip = outsideOf(B, half + 8, P);
    } else if (a.filled) {
        const double w1 = strokeOn ? w : 0;
        ring.area = ShapePaths::shapeStrokePath(a, B, 2 * (K + w1));
        // The ring starts 0.75 points inside the stroke's outer edge (at the outline itself
        // without a stroke), so no seam shows between them.
        ring.area.addPath(
            ShapePaths::shapeStrokePath(a, B, std::max(2 * w1 - 1.5, 0.0)).toReversed());
        ring.area.setFillRule(Qt::OddEvenFill);
    } else if (strokeOn && w > kMinWidth) {
        const QPainterPath U = F ? P : ShapePaths::shapeStrokePath(a, B, w);
        Qt::PenCapStyle cap = a.lineCapRound ? Qt::RoundCap : Qt::FlatCap;
        std::vector<double> dashes;
        double phase = 0;
        if (a.dashStyle == 2) {
            dashes = {0.01, std::max(a.dashGap, 0.1) * (w > 1 ? 2 * w : 2)};
            cap = Qt::RoundCap;
        } else if (a.dashStyle == 1) {
            // Each dash of the ring encloses a dash of the stroke by K on every side.
            const double gap = std::max(a.dashGap, 0.1) * R - D;
            if (gap >= 1.5) {
                dashes = {G, gap};
                phase = K;
                cap = Qt::FlatCap;
            }
        }
        ring.area = strokedOutline(U, w + D, cap, dashes, phase);
    } else {
        return std::nullopt; // no ring without a stroke around an unfilled shape
    }
    return ring;
}

StrokePath strokeLine(const Annotation &a, const QRectF &B, const QPainterPath &P,
                      const QPainterPath &S, bool F) {
    const double w = a.lineWidth;
    const double O = strokeOverlap(a, F);
    StrokePath T;
    T.path = F ? P : (O > 0 ? ShapePaths::shapeStrokePath(a, B, w - O) : S);
    if (a.tool == Tool::rect && (a.strokeEdges & 15) != 15) {
        // Only the chosen edges, each running half a width past the corners.
        const double h = w / 2;
        QPainterPath edges;
        const auto edge = [&](QPointF from, QPointF to) {
            edges.moveTo(from);
            edges.lineTo(to);
        };
        const QRectF r = grown(B, h); // the stroke's centre line
        if (a.strokeEdges & 1)
            edge({r.left() - h, r.top()}, {r.right() + h, r.top()});
        if (a.strokeEdges & 2)
            edge({r.right(), r.top() - h}, {r.right(), r.bottom() + h});
        if (a.strokeEdges & 4)
            edge({r.left() - h, r.bottom()}, {r.right() + h, r.bottom()});
        if (a.strokeEdges & 8)
            edge({r.left(), r.top() - h}, {r.left(), r.bottom() + h});
        T.path = edges;
    }
    T.lineWidth = F ? w : w + O;
    T.join = Qt::RoundJoin;
    T.cap = a.lineCapRound ? Qt::RoundCap : Qt::FlatCap;
    StrokeRegions::applyDash(T, a);
    return T;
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

void drawShape(const PaintCall &c) {
    const Annotation &a = c.annotation;
    QPainter &p = c.painter;
    const QRectF B = QRectF(a.start, a.end).normalized();
    const double w = a.lineWidth, alpha = c.alpha;
    const QPainterPath P = ShapePaths::shapePath(a, B);
    const auto bounds = ShapePaths::safeBounds(P);
    if (!bounds)
        return;
    const bool F = strokesOnOutline(a);
    const QPainterPath S = ShapePaths::shapeStrokePath(a, B, w);
    const Color C = a.fillColor ? *a.fillColor : withAlpha(a.color, 0.9);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (ToolInfo::isShape(a.tool) && a.outline2Width > kMinWidth)
        drawOutline2(p, a, B, P, alpha, &c.document);
    if (a.outlineWidth > kMinWidth)
        drawOutline1(p, a, B, P, F, alpha, &c.document);
    if (a.filled && !P.isEmpty() && !bounds->isEmpty()) {
        p.save();
        if (SmartInvertPainter::smartInvertActive(a, SmartInvertPainter::Role::fill, c.index,
                                                  c.document)) {
            p.setClipPath(P, Qt::IntersectClip);
            const double feather =
                std::max(std::min(bounds->width(), bounds->height()) * 0.12, 4.0);
            SmartInvertPainter::drawSmartInvertArea(p, a, P, C, alpha * a.fillOpacity, feather,
                                                    *c.index, c.document, c.below);
        } else {
            paintStep(p, PaintSource::fill(a, C), P, alpha * a.fillOpacity,
                      BrightnessAt::afterPaint, &c.document);
            if (a.fillPattern > 0) {
                p.setClipPath(P, Qt::IntersectClip);
                FillPatterns::drawFillPattern(p, a, *bounds, alpha * a.fillOpacity);
            }
        }
        p.restore();
    }
    if (a.strokeEnabled && w > kMinWidth)
        drawStroke(p, a, B, P, S, F, c);
    p.restore();
}

void drawHighlight(const PaintCall &c) {
    const Annotation &a = c.annotation;
    const QRectF B = QRectF(a.start, a.end).normalized();
    if (!(B.width() > 0 && B.height() > 0))
        return;
    const std::int64_t style = a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
    c.painter.save();
    c.painter.setRenderHint(QPainter::Antialiasing);
    paintStep(c.painter, PaintSource::stroke(a), styledRoundedRect(B, a.cornerRadius, style),
              c.alpha * 0.35, BrightnessAt::insidePaint, &c.document);
    c.painter.restore();
}

void paintBoxFill(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                  const CanvasDocument *document) {
    if (rect.isEmpty())
        return;
    const Color fill = a.fillColor ? *a.fillColor : AutoContrast::autoContrastColor(a.color);
    QPainterPath area;
    area.addRect(rect);
    paintStep(p, PaintSource::fill(a, fill), area, alpha * a.fillOpacity, BrightnessAt::insidePaint,
              document);
}

Color outlineColorResolved(const Annotation &a) {
    if (a.outlineColor)
        return *a.outlineColor;
    const bool fromFill = ToolInfo::isShape(a.tool) && a.filled && a.fillColor;
    return AutoContrast::autoContrastColor(fromFill ? *a.fillColor : a.color);
}

QPainterPath styledRoundedRect(const QRectF &rect, double radius, std::int64_t style) {
    const double r = std::max(std::min(radius, std::min(rect.width(), rect.height()) / 2), 0.0);
    if (style == 1 || r < 0.01) {
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        return path;
    }
    return CornerPath::cornerPath(rect, {style, style, style, style}, {r, r, r, r}, 0);
}

bool usesStrokePaint(Tool tool) {
    switch (tool) {
    case Tool::select:
    case Tool::blur:
    case Tool::spotlight:
    case Tool::crop:
    case Tool::object:
    case Tool::pen:
        return false;
    default:
        return true;
    }
}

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
